// A world's sources, kept beside its seven files by one convention, in the
// world folder W whose name is N:
//
//   N.tmx (or N.tmj)  the map, painted in Tiled: one CSV tile layer over the
//                     tileset N.tsx, and an object layer "varnholt" with the
//                     start and the walk's range, which the converters ignore
//   N-tiles.png       the tileset's picture: the four tiles side by side
//   man.png           the figure and its mask, transparent where the tile shows
//   N.gpl             the default palette, for the pixel editor
//   N.tiled-project   a Tiled project of the folder that loads the extension
//
// `build` brings every source that is newer than the world files it makes
// into the world, all or nothing, after the check of the world it would make.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "format/memory_image.h"
#include "format/picture_file.h"
#include "maker/commands/world_to_be.h"

namespace varnholt::tool {

struct WorldSources {
  std::filesystem::path map;      // N.tmx, or N.tmj when only that exists
  std::filesystem::path tiles;    // N-tiles.png
  std::filesystem::path figure;   // man.png
  std::filesystem::path tileset;  // N.tsx
  std::filesystem::path palette;  // N.gpl
  std::filesystem::path project;  // N.tiled-project
};

// The names the convention gives the sources of the world in `dir`.
WorldSources SourcesOf(const std::filesystem::path& dir);

// The sources of `dir` that exist, as named to the user.
std::vector<std::filesystem::path> ExistingSources(const std::filesystem::path& dir);

// The source files of a world of these cells, tiles, figure and mask, by
// name (relative to the world folder), for new-world.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> SourceFiles(
    const std::filesystem::path& dir, const MapFile& map, const std::array<PicturePixels, 4>& tiles,
    const PicturePixels& figure, const PicturePixels& mask);

// build: prints what it brings in; a ToolError naming the source and the
// place when one does not convert; ExitStatus 1 when check calls the world
// it would make broken (unless --allow-broken), with nothing written.
void BuildWorld(const std::filesystem::path& dir);

// The same for play --watch: nothing when no source is newer; otherwise
// check's findings and what it brought in on standard error, and a world
// that does not build is a ToolError (the world files stay as they were).
void BuildWorldForPlay(const std::filesystem::path& dir);

// The file names of the sources that build reads, for a watch.
std::vector<std::string> SourceNames(const std::filesystem::path& dir);

// map-to-tiled's refusal of a world whose map is painted in its own Tiled
// map already (`input` is the world or its map file): a second one from the
// world's cells would be an old copy beside it. Nothing with --force.
void RefuseAWorldWithSources(const std::string& input);

}  // namespace varnholt::tool
