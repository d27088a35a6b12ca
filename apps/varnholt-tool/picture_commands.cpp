// picture-from-png, picture-to-png, mask-from-png, tileset-png.
#include <memory>
#include <string>

#include "apps/varnholt-tool/commands.h"
#include "maker/check/world_files.h"
#include "maker/commands/converters.h"

namespace varnholt::tool {

// Registers six commands that convert between the engine's 16 x 16 picture files and PNGs, one way
// or the other. Each block has its own Options, filled by parsing and kept alive by the callback
// that passes it to a converter. The commands that make world files from a PNG take --nearest,
// --allow-broken and --force; those that draw a PNG take only --force, as they write no world
// file.
void AddPictureCommands(CLI::App& app) {
  struct Options {
    // Empty by default, since four of the six commands require a file here. The two that read a
    // world directory set it to "." themselves.
    std::string input;
    std::string output;
    // Used by mask-from-png alone, as inverted_mask is by figure-to-png.
    std::string mask;
    PngReading reading;
    bool inverted_mask = false;
  };
  {
    auto o = std::make_shared<Options>();
    auto* c = app.add_subcommand(
        "picture-from-png",
        "Make a picture file (a tile t0.til to t3.til, or the figure) from a 16 x 16 PNG:\n"
        "an indexed PNG in the default palette keeps its indices; any other PNG is read\n"
        "by colour, each colour to the entry of the default palette that has it (the\n"
        "lowest, with a warning, when several have it).");
    c->add_option("png", o->input, "The 16 x 16 PNG")->required();
    c->add_option("-o,--output", o->output, "The picture file to write")->required();
    AddNearestFlag(*c, o->reading);
    AddAllowBrokenFlag(*c);
    AddForceFlag(*c);
    c->callback([o] { PrintWarnings(PictureFromPng(o->input, o->output, o->reading)); });
  }
  {
    auto o = std::make_shared<Options>();
    auto* c = app.add_subcommand(
        "picture-to-png", "Draw a picture file as a 16 x 16 indexed PNG in the default palette.");
    c->add_option("picture", o->input, "The picture file (t0.til, man.chr, ...)")->required();
    c->add_option("-o,--output", o->output, "The PNG to write")->required();
    AddForceFlag(*c);
    c->callback([o] { PrintWarnings(PictureToPng(o->input, o->output)); });
  }
  {
    auto o = std::make_shared<Options>();
    auto* c = app.add_subcommand(
        "mask-from-png",
        "Make the figure and its mask from one 16 x 16 PNG with transparency: transparent\n"
        "pixels show the tile (mask 255, figure 0), the others are the figure (mask 0).");
    c->add_option("png", o->input, "The 16 x 16 PNG with an alpha channel")->required();
    c->add_option("-o,--output", o->output, "The figure file to write (man.chr)")->required();
    // Required like -o, because one PNG yields both files and no name is derived for either. A
    // transparent pixel becomes 0 in the figure and 255 in the mask.
    c->add_option("--mask", o->mask, "The mask file to write (man.msk)")->required();
    AddNearestFlag(*c, o->reading);
    AddAllowBrokenFlag(*c);
    AddForceFlag(*c);
    c->callback([o] { PrintWarnings(MaskFromPng(o->input, o->output, o->mask, o->reading)); });
  }
  {
    auto o = std::make_shared<Options>();
    // Set before the option is bound, so leaving out DIR means the current directory.
    o->input = ".";
    auto* c = app.add_subcommand(
        "tileset-png", "Draw the world's four tiles side by side (64 x 16 pixels, indexed).");
    c->add_option("dir", o->input, "The world directory (default: the current one)");
    c->add_option("-o,--output", o->output, "The PNG to write")->required();
    AddForceFlag(*c);
    c->callback([o] { PrintWarnings(TilesetPng(o->input, o->output)); });
  }
  {
    auto o = std::make_shared<Options>();
    // Here the output is the world directory, not a file, so it has a default and -o is optional,
    // unlike in the other five commands.
    o->output = ".";
    auto* c = app.add_subcommand(
        "tileset-from-png",
        "Bring a 64 x 16 picture of the four tiles side by side (as tileset-png and\n"
        "map-to-tiled write it) back into the world's t0.til to t3.til, all four or none.\n"
        "Colours are read as picture-from-png reads them.");
    c->add_option("png", o->input, "The 64 x 16 PNG")->required();
    c->add_option("-o,--output", o->output, "The world directory (default: the current one)");
    AddNearestFlag(*c, o->reading);
    AddAllowBrokenFlag(*c);
    AddForceFlag(*c);
    // All four tiles go through one call with the directory as its target, which leaves the choice
    // of file names to TilesetFromPng.
    c->callback([o] { PrintWarnings(TilesetFromPng(o->input, o->output, o->reading)); });
  }
  {
    auto o = std::make_shared<Options>();
    o->input = ".";
    auto* c = app.add_subcommand(
        "figure-to-png",
        "Draw the world's figure and its mask as one 16 x 16 RGBA PNG, transparent where\n"
        "the mask shows the tile: edit it and bring it back with mask-from-png.");
    c->add_option("dir", o->input, "The world directory (default: the current one)");
    c->add_option("-o,--output", o->output, "The PNG to write (man.png)")->required();
    // For example, a mask value of 0 normally marks the figure and is drawn opaque; with this flag
    // it marks the tile and is drawn transparent.
    c->add_flag("--inverted-mask", o->inverted_mask,
                "Read the mask the other way round (0 where the tile shows, 255 inside the\n"
                "figure), for a mask that check says looks inverted");
    AddForceFlag(*c);
    // The flag travels as an argument, so it affects only this drawing and leaves the mask file's
    // meaning to the other commands unchanged.
    c->callback([o] { FigureToPng(o->input, o->output, o->inverted_mask); });
  }
}

}  // namespace varnholt::tool
