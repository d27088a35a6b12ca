// palette -o FILE: the default palette for a pixel editor.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "apps/varnholt-tool/commands.h"
#include "maker/commands/palette.h"

namespace varnholt::tool {

// Registers the palette subcommand, which hands one file name to WritePalette. The name is
// required, so the callback never runs without one.
void AddPaletteCommand(CLI::App& app) {
  auto output = std::make_shared<std::string>();
  auto* cmd = app.add_subcommand(
      "palette",
      "Write the default palette, the 256 colours the engine draws with, for a pixel\n"
      "editor, in the format the file's extension names: .gpl (GIMP, Inkscape, Krita;\n"
      "entries that share a colour, such as the blacks 0, 16 and 248 to 255, are named\n"
      "so), .hex (one RRGGBB a line), .pal (JASC-PAL: Aseprite, GraphicsGale, Paint\n"
      "Shop Pro) or .png (a 16 x 16 swatch, entry i at column i % 16, row i / 16, for\n"
      "editors that take a palette from a picture). Paint with its entries and save an\n"
      "indexed picture: picture-from-png keeps the indices.");
  cmd->add_option("-o,--output", *output, "The palette file to write: .gpl, .hex, .pal or .png")
      ->required();
  AddForceFlag(*cmd);
  // The extension is not looked at here: a name such as colours.txt reaches WritePalette as typed.
  // The captured pointer keeps the string alive until this runs, after AddPaletteCommand has
  // returned.
  cmd->callback([output] { WritePalette(*output); });
}

}  // namespace varnholt::tool
