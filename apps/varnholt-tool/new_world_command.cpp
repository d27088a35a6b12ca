// new-world: the demo world, as a start for a world of one's own.
#include <dirent.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/varnholt-tool/commands.h"
#include "apps/varnholt-tool/engine_bridge.h"
#include "apps/varnholt-tool/output_file.h"
#include "apps/varnholt-tool/tool_error.h"
#include "format/layout.h"
#include "format/world_names.h"
#include "tools/worldgen/files.h"
#include "tools/worldgen/pictures.h"
#include "tools/worldgen/terrain.h"

namespace varnholt::tool {
namespace {

struct NewWorldOptions {
  std::string dir;
  bool force = false;
};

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

// The seven files, by name.
std::vector<std::pair<std::string, std::string>> DemoWorldFiles() {
  using namespace varnholt::worldgen;
  const worldgen::World world = GenerateWorld();
  std::vector<std::pair<std::string, std::string>> files;
  files.emplace_back(kWorldFiles[kMapFileIndex], MapFileBytes(world.cells));
  for (int t = 0; t < static_cast<int>(kTileSlots); ++t) {
    files.emplace_back(kWorldFiles[kFirstTileFile + static_cast<std::size_t>(t)],
                       PictureFileBytes(TilePicture(t)));
  }
  files.emplace_back(kWorldFiles[kFigureFile], PictureFileBytes(ManFigure()));
  files.emplace_back(kWorldFiles[kMaskFile], PictureFileBytes(ManMask()));
  return files;
}

void SayWritten(const std::string& dir) {
  std::printf("%s: the demo world's seven files, ready to change (varnholt-tool check %s)\n",
              dir.c_str(), dir.c_str());
}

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
    for (const auto& [name, bytes] : DemoWorldFiles()) made.Put(name, Bytes(bytes));
    made.Commit();
    SayWritten(o.dir);
    return;
  }
  if (!o.force) {
    const std::string existing = ExistingAsset(dir);
    if (!existing.empty()) {
      throw ToolError{(dir / existing).string() +
                      ": a world file is already there; new-world leaves it alone (--force "
                      "replaces the world's seven files)"};
    }
  }
  Outputs outputs;
  for (const auto& [name, bytes] : DemoWorldFiles()) outputs.Put(dir / name, Bytes(bytes));
  outputs.Commit();
  SayWritten(o.dir);
}

}  // namespace

void AddNewWorldCommand(CLI::App& app) {
  auto o = std::make_shared<NewWorldOptions>();
  auto* cmd = app.add_subcommand(
      "new-world",
      "Write the demo world (map.bsv, t0.til to t3.til, man.chr, man.msk) into DIR,\n"
      "made if it is missing, as a start for a world of your own. A directory that\n"
      "already holds one of these files is left alone unless --force is given.");
  cmd->add_option("dir", o->dir, "The directory to write the world into")->required();
  cmd->add_flag("--force", o->force, "Replace the world files that are already there");
  cmd->callback([o] { NewWorld(*o); });
}

}  // namespace varnholt::tool
