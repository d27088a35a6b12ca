// new-world: the demo world, as a start for a world of one's own.
#include "maker/commands/new_world.h"

#include <dirent.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "format/layout.h"
#include "format/world_names.h"
#include "maker/check/engine_bridge.h"
#include "maker/commands/converters.h"
#include "maker/commands/world_sources.h"
#include "maker/outputs/output_file.h"
#include "maker/outputs/own_output.h"
#include "maker/outputs/tool_error.h"
#include "maker/worldgen/files.h"
#include "maker/worldgen/pictures.h"
#include "maker/worldgen/terrain.h"

namespace varnholt::tool {
namespace {

// An entry of `dir` that the engine would take for one of the world's
// files (names match without regard to case), or empty.
std::string ExistingAsset(const std::filesystem::path& dir) {
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr) return {};
  std::string found;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    for (const std::string_view asset : kWorldFiles) {
      if (SameNameIgnoringCase(name, asset)) found = name;
    }
    if (!found.empty()) break;
  }
  ::closedir(listing);
  return found;
}

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The seven files and the world's sources (world_sources.h), by name:
// the demo world, or with `fill` every cell that tile.
std::vector<std::pair<std::string, std::string>> NewWorldFiles(const std::filesystem::path& dir,
                                                               int fill) {
  using namespace varnholt::worldgen;
  worldgen::World world = GenerateWorld();
  if (fill >= 0) std::fill(world.cells.begin(), world.cells.end(), static_cast<std::uint8_t>(fill));
  std::vector<std::pair<std::string, std::string>> files;
  files.emplace_back(kWorldFiles[kMapFileIndex], MapFileBytes(world.cells));
  std::array<PicturePixels, kTileSlots> tiles{};
  for (int t = 0; t < static_cast<int>(kTileSlots); ++t) {
    tiles[static_cast<std::size_t>(t)] = TilePicture(t);
    files.emplace_back(kWorldFiles[kFirstTileFile + static_cast<std::size_t>(t)],
                       PictureFileBytes(TilePicture(t)));
  }
  files.emplace_back(kWorldFiles[kFigureFile], PictureFileBytes(ManFigure()));
  files.emplace_back(kWorldFiles[kMaskFile], PictureFileBytes(ManMask()));
  const std::string& map_bytes = files.front().second;
  const MapFile map = DecodeMapFile(
      std::span(reinterpret_cast<const std::uint8_t*>(map_bytes.data()), map_bytes.size()),
      std::string(kWorldFiles[kMapFileIndex]));
  // The sources first: written before the world files, they are not newer
  // than them, and build finds nothing to do until one is saved.
  std::vector<std::pair<std::string, std::string>> sources;
  for (auto& [name, bytes] : SourceFiles(dir, map, tiles, ManFigure(), ManMask())) {
    sources.emplace_back(name, std::string(bytes.begin(), bytes.end()));
  }
  sources.insert(sources.end(), files.begin(), files.end());
  return sources;
}

void SayWritten(const std::string& dir, int fill) {
  const std::string what = fill < 0 ? std::string("the demo world's seven files")
                                    : "a world of tile " + std::to_string(fill);
  std::printf(
      "%s: %s and its sources, ready to change (paint the .tmx in Tiled and the PNGs in a pixel "
      "editor, then varnholt-tool build %s)\n",
      dir.c_str(), what.c_str(), dir.c_str());
}

}  // namespace

void NewWorld(const NewWorldOptions& o) {
  // "w/" and "w/." name the directory w, which a rename must be given as such.
  std::filesystem::path dir = std::filesystem::path(o.dir).lexically_normal();
  while (!dir.has_filename() && dir.has_relative_path()) dir = dir.parent_path();
  std::error_code error;
  const bool exists = std::filesystem::exists(dir, error);
  if (exists && !std::filesystem::is_directory(dir, error)) {
    throw ToolError{o.dir + ": exists and is not a directory"};
  }
  if (!exists) {
    // A new directory appears with all its files or not at all.
    const std::filesystem::path parent = dir.parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, error);
    if (error) throw ToolError{o.dir + ": cannot create the directory: " + error.message()};
    NewDirectory made(dir);
    for (const auto& [name, bytes] : NewWorldFiles(dir, o.fill)) made.Put(name, Bytes(bytes));
    made.Commit();
    SayWritten(o.dir, o.fill);
    return;
  }
  ReplaceMakersFiles(o.force);
  if (!o.force) {
    const std::string existing = ExistingAsset(dir);
    if (!existing.empty()) {
      throw ToolError{(dir / existing).string() +
                      ": a world file is already there; new-world leaves it alone (--force "
                      "replaces the world's seven files)"};
    }
  }
  Outputs outputs;
  for (const auto& [name, bytes] : NewWorldFiles(dir, o.fill)) {
    outputs.Put(dir / name, Bytes(bytes));
  }
  outputs.Commit();
  SayWritten(o.dir, o.fill);
}

}  // namespace varnholt::tool
