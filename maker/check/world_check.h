// The world checker: every problem that would stop the engine, with the
// error the engine would give, and what an author wants to know before it
// bites. The verdict comes from the engine's own loaders and redraw; the
// places (line and column, byte offset and cell) from reading the files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "format/picture_file.h"
#include "format/world_names.h"
#include "maker/check/engine_bridge.h"

namespace varnholt::tool {

struct HeldWorld;

struct Finding {
  bool error = false;                           // the engine would stop; otherwise a warning
  std::string file;                             // as named to the user: the directory and the entry
  std::optional<TextPosition> at;               // picture files
  std::optional<std::size_t> offset;            // map file: byte offset in the file
  std::optional<std::pair<int, int>> cell;      // map cell (x, y)
  std::optional<std::pair<int, int>> position;  // where the engine stands when it stops
  std::uint8_t number = 0;                      // the engine's error number, for errors
  bool when_drawn = false;                      // found by a redraw that stops, not by loading
  std::size_t file_order = 0;  // the file's place in the order the engine reads them
  std::string detail;
};

struct CheckReport {
  std::vector<Finding> findings;
  // How the engine's loaders ended: nothing, or their stop.
  std::optional<EngineStop> load_stop;
  // The redraw at the start position stopped the engine.
  std::optional<EngineStop> start_stop;
  [[nodiscard]] std::size_t Errors() const;
  [[nodiscard]] std::size_t Warnings() const;
};

// A ToolError when `dir` is not a directory. With `loaded`, the world as
// the engine's loaders left it (LoadWorld's, its first screen drawn) comes
// back too, for a caller that goes on with it.
CheckReport CheckWorld(const std::filesystem::path& dir, LoadedWorld* loaded = nullptr);
// The same of a world already read (world_read.h), which names the files
// by its folder.
CheckReport CheckWorld(const HeldWorld& held, LoadedWorld* loaded = nullptr);

// The checks of one file on its own, as the engine's loaders read it; the
// converters make them too, so that they warn as the check does. `name` is
// the file as named to the user; `file_size`, when larger, is the size of
// the file whose first bytes `bytes` are.
std::vector<Finding> CheckMapFile(const std::string& name, std::span<const std::uint8_t> bytes,
                                  std::uint64_t file_size = 0);

struct PictureCheck {
  std::vector<Finding> findings;
  PictureScan scan;
  PictureReading reading;
  bool words_ok = false;  // all 133 items read and stored: reading.words is the block
};
// `cut`: the bytes are the first kMostAssetBytes of a larger file.
// `engine_words`: the block as the engine's loader stored it, when it read
// the file to the end without an error, so the items need not be read
// again.
PictureCheck CheckPictureFile(const std::string& name, std::span<const std::uint8_t> bytes,
                              bool cut = false, const std::int16_t* engine_words = nullptr);

// The warning that several entries match `name` without regard to case,
// when they do; `shown` is the one the engine opens, as named to the user.
std::optional<Finding> SeveralMatchesFinding(const std::string& shown, std::string_view name,
                                             const NameMatches& matches);

// "t1.til:19:1" or "map.bsv: offset 5", the place a finding names.
std::string PlaceOf(const Finding& finding);

// A warning as a converter gives it: the place and the detail.
std::string WarningText(const Finding& finding);

// "t1.til:4:17: error: Overflow (6): 40000 does not fit a 16-bit word"
std::string FindingText(const Finding& finding);

// The same finding as one line of JSON.
std::string FindingJson(const Finding& finding);

}  // namespace varnholt::tool
