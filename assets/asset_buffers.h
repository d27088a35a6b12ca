// The buffers the asset loaders fill and the name of the map file, as the
// engine's world holds them (engine/world.h derives its World from this).
//
// The loaders reach the buffers of the run bound to the calling thread
// (TheAssets()); ActiveAssets binds them, and the engine's ActiveRun does it
// for a whole run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "format/layout.h"

namespace varnholt {

struct AssetBuffers {
  // Name of the map file that LoadMap reads.
  std::string MapFileName = "map.bsv";
  // Allocated by the driver's start-up, zero-filled, for the whole run.
  // MapBuffer: cell (x, y) is byte x + 320 * y.
  std::unique_ptr<std::int16_t[]> MapBuffer;
  // Element (j, t) is word 130 * t + j. TileImages slot t: tile number t;
  // ManImages slot 0: the figure, slot 1: its mask.
  std::unique_ptr<std::int16_t[]> TileImages;
  std::unique_ptr<std::int16_t[]> ManImages;
  // The picture loaders read each file's three leading numbers into it.
  float Scratch = 0;
};

namespace detail {
extern constinit thread_local AssetBuffers* bound_assets;
}  // namespace detail

// The buffers of the run bound to this thread. Only valid inside a binding.
inline AssetBuffers& TheAssets() { return *detail::bound_assets; }

// Binds buffers to the calling thread for the binder's lifetime, then
// restores the binding it found.
class ActiveAssets {
 public:
  explicit ActiveAssets(AssetBuffers& assets);
  ActiveAssets(const ActiveAssets&) = delete;
  ActiveAssets& operator=(const ActiveAssets&) = delete;
  ~ActiveAssets();

 private:
  AssetBuffers* previous_;
};

}  // namespace varnholt
