// The buffers the asset loaders fill and the name of the map file, as the
// engine's world holds them (engine/world.h derives its World from this).
//
// The loaders take the buffers they fill as an argument, beside the machine
// whose files and error report they use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "format/layout.h"

namespace varnholt {

struct AssetBuffers {
  // Name of the map file that LoadMap reads.
  std::string MapFileName{kWorldFiles[kMapFileIndex]};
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

}  // namespace varnholt
