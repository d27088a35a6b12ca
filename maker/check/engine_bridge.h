// The tool's one door into the engine. Everything the tool knows about a
// world, it learns by running the engine's own loaders and redraw on the
// scripted host: these routines set up a run, call the engine and hand back
// what the run left (the loaded arrays, the plane, the error report).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/layout.h"

namespace varnholt {
struct World;
}

namespace varnholt::tool {

struct HeldWorld;

// How the engine stopped: the error its machine recorded and the report
// line made from it ("Overflow in module VARNHOLT at address 0013:0067").
struct EngineStop {
  std::uint8_t number = 0;
  std::uint16_t segment = 0;  // the failing address: code unit
  std::uint16_t offset = 0;   // and line
  std::string message;
  std::string report;
};

// The engine's fixed message for an error number.
std::string ErrorMessageOf(std::uint8_t number);

// What the tool keeps of a picture file (world_read.h): the engine reads a
// few kilobytes of one; anything past this is only counted by the
// checker's warnings, which say "at least".
inline constexpr std::size_t kMostAssetBytes = std::size_t{1} << 20;

// The arrays as LoadMap, LoadTiles and LoadMan left them.
struct LoadedWorld {
  std::vector<std::int16_t> map;         // MapBuffer: 32,001 words, used as kMapBufferBytes bytes
  std::vector<std::int16_t> tiles;       // TileImages: 4 slots of 130 words
  std::vector<std::int16_t> man;         // ManImages: figure, then mask
  std::optional<EngineStop> stop;        // the load stopped here; later arrays stay zero
  std::size_t files_loaded = 0;          // how many of kWorldFiles were read in full
  std::optional<EngineStop> start_stop;  // the first screen stopped the engine
};

// Cell k of MapBuffer (cell (x, y) is byte x + 320 y), as GetTile reads it.
inline const std::uint8_t* MapBytes(const LoadedWorld& world) {
  return reinterpret_cast<const std::uint8_t*>(world.map.data());
}

// Loads the world in `dir` with the engine's loaders. With `draw_start`,
// a world that loads then gets the engine's first screen, DrawView and
// DrawMan at the start position on a fresh graphics plane, and
// `start_stop` says whether that stopped the engine.
LoadedWorld LoadWorld(const std::filesystem::path& dir, bool draw_start = false);
// The same from a world already read (world_read.h): the engine reads the
// held bytes, not the folder.
LoadedWorld LoadWorld(const HeldWorld& held, bool draw_start = false);

// The loaded arrays put into a run's world, in place of what it holds.
void PutArrays(const LoadedWorld& loaded, World& world);

// One screen of the graphics plane, as palette indices, and where the
// engine stood: PosX and PosY after DrawView's limits.
struct Screen {
  std::vector<std::uint8_t> plane;  // kPlaneBytes
  int pos_x = 0;
  int pos_y = 0;
};

// The screen the engine draws on entering the graphics mode with the centre
// cell at (x, y): DrawView (with its limits) and DrawMan on a fresh plane.
// `stop` receives the error if the redraw stops the engine; the plane then
// holds what was drawn up to the failing call.
Screen RedrawAt(const LoadedWorld& world, int x, int y, std::optional<EngineStop>& stop);

// The whole program run from the start with a key for the title page and
// then `keys`, one key going down at a time: the screen of every redraw of
// the main loop, in order, goes to `on_frame`, or without one into
// `frames`. With `at_prompt`, standard output is the console, so that an
// error in the main loop is reported on the screen as well, and `prompt`
// is the graphics screen when the prompt waits: the report and "Hit any
// key to return to system" over what the engine had drawn.
using FrameHandler = std::function<void(const Screen&)>;
struct Walk {
  std::vector<Screen> frames;      // every screen, when no handler was given
  std::size_t redraws = 0;         // screens drawn in full
  std::optional<Screen> last;      // the last of them
  std::optional<EngineStop> stop;  // the program stopped with an error
  bool ended = false;              // the program ended (Esc and an empty poll)
  std::optional<Screen> prompt;    // the screen at the error prompt, with `at_prompt`
};
Walk WalkWithKeys(const std::filesystem::path& dir, std::string_view keys,
                  const FrameHandler& on_frame = {}, bool at_prompt = false);
Walk WalkWithKeys(const HeldWorld& held, std::string_view keys, const FrameHandler& on_frame = {},
                  bool at_prompt = false);

}  // namespace varnholt::tool
