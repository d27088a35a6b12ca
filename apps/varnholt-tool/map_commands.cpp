// map-to-tiled, map-from-tiled, map-from-png, map-to-png.
#include <filesystem>
#include <memory>
#include <string>

#include "apps/varnholt-tool/commands.h"
#include "maker/check/world_files.h"
#include "maker/commands/converters.h"
#include "maker/commands/world_sources.h"

namespace varnholt::tool {

// Registers four converters between the engine's map file and Tiled maps or PNGs. Each block makes
// its own Options, which parsing fills; the callback then hands the fields to one converter and
// prints the warnings it returns. The callbacks hold the Options by shared pointer, because they
// run after this function has returned. The blocks share no state, only the struct type.
void AddMapCommands(CLI::App& app) {
  // One struct serves all four commands, and each binds only the fields it needs: tsx and png
  // belong to map-to-tiled, layer to map-from-tiled, reading to map-from-png.
  struct Options {
    // The default suits the two commands that read a world directory; the two that read a single
    // file clear it.
    std::string input = ".";
    std::string output;
    std::string tsx;
    std::string png;
    std::string layer;
    PngReading reading;
  };

  {
    auto o = std::make_shared<Options>();
    auto* c = app.add_subcommand(
        "map-to-tiled",
        "Write the world's map as a Tiled map (TMX, or TMJ for a .tmj name; 320 x 200\n"
        "cells of 16 x 16 in one CSV layer) with an external tileset (TSX, or TSJ for a\n"
        ".tsj name) and its picture of the four tiles, ready to paint with\n"
        "`tiled world.tmx`. The map file's header words are kept as the map\n"
        "properties bsv-segment and bsv-offset. A cell above 3 has no tile and becomes an\n"
        "empty cell, with a warning.");
    c->add_option("dir", o->input,
                  "The world directory, or its map file (default: the current directory)");
    c->add_option("-o,--output", o->output, "The map to write: world.tmx or world.tmj")->required();
    // Left out, the name stays empty and goes to MapToTiled that way; the default in the help text
    // depends on -o and is not worked out here. The same holds for --tiles-png.
    c->add_option("--tileset", o->tsx,
                  "The tileset to write, .tsx or .tsj (default: the map's name with .tsx)");
    c->add_option("--tiles-png", o->png,
                  "The tileset's picture to write (default: tiles.png beside the map)");
    AddForceFlag(*c);
    c->callback([o] {
      // Stands before the conversion because MapToTiled writes its outputs. It is the only one of
      // the four commands to make this check.
      RefuseAWorldWithSources(o->input);
      PrintWarnings(MapToTiled(o->input, {o->output, o->tsx, o->png}));
    });
  }
  {
    auto o = std::make_shared<Options>();
    // The input is a required file here, so the struct's "." must not stand in for it.
    o->input.clear();
    auto* c = app.add_subcommand(
        "map-from-tiled",
        "Make map.bsv from a Tiled map, TMX or TMJ (JSON), in any layer encoding (CSV,\n"
        "base64, base64 with zlib, gzip or zstd). Tile ids go through the map's first\n"
        "tileset (tiles 0 to 3); an empty cell is tile 0. The map must be 320 x 200\n"
        "cells, not infinite, without flipped tiles. What makes Tiled's picture differ\n"
        "from the engine's (layer offsets, opacity, tint, parallax, another orientation\n"
        "or tile size) is warned of, naming the element.");
    c->add_option("map", o->input, "The .tmx or .tmj map")->required();
    c->add_option("-o,--output", o->output, "The map file to write (map.bsv)")->required();
    // Without --layer the name is empty, and MapFromTiled gets the empty string.
    c->add_option("--layer", o->layer, "The tile layer to read, when the map has several");
    // The output is a world file, so --allow-broken applies as well as --force. The two commands
    // that write Tiled files or a PNG take --force alone.
    AddAllowBrokenFlag(*c);
    AddForceFlag(*c);
    c->callback([o] { PrintWarnings(MapFromTiled(o->input, o->output, o->layer)); });
  }
  {
    auto o = std::make_shared<Options>();
    o->input.clear();
    auto* c = app.add_subcommand(
        "map-from-png",
        "Make map.bsv from a 320 x 200 PNG, one pixel per cell, the cell's tile number\n"
        "the pixel's entry of the default palette: an indexed PNG in the default palette\n"
        "by its indices, any other PNG by colour (as map-to-png drew them: 0 black, 1 blue,\n"
        "2 green, 3 cyan). The header words come back from map-to-png's text chunks.");
    c->add_option("png", o->input, "The 320 x 200 PNG")->required();
    c->add_option("-o,--output", o->output, "The map file to write (map.bsv)")->required();
    // This flag and --nearest set separate fields of the same PngReading, and neither excludes the
    // other.
    c->add_flag("--by-index", o->reading.by_index,
                "Take an indexed PNG's indices as the cells, whatever its palette says");
    AddNearestFlag(*c, o->reading);
    AddAllowBrokenFlag(*c);
    AddForceFlag(*c);
    // The warnings are printed once the converter has returned; if it throws, only the exception
    // gets out.
    c->callback([o] { PrintWarnings(MapFromPng(o->input, o->output, o->reading)); });
  }
  {
    auto o = std::make_shared<Options>();
    auto* c = app.add_subcommand(
        "map-to-png",
        "Draw the map as a 320 x 200 indexed PNG, one pixel per cell, the cell's value as\n"
        "its palette index.");
    c->add_option("dir", o->input,
                  "The world directory, or its map file (default: the current directory)");
    c->add_option("-o,--output", o->output, "The PNG to write")->required();
    AddForceFlag(*c);
    c->callback([o] { PrintWarnings(MapToPng(o->input, o->output)); });
  }
}

}  // namespace varnholt::tool
