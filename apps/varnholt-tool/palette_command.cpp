// palette -o FILE: the default palette for a pixel editor.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "apps/varnholt-tool/commands.h"
#include "maker/images/palette_file.h"
#include "maker/outputs/output_file.h"
#include "maker/outputs/own_output.h"
#include "maker/outputs/tool_error.h"

namespace varnholt::tool {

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
  cmd->callback([output] {
    const std::vector<std::uint8_t> bytes = PaletteFile(*output);
    // A .hex or .pal file has no room for the tool's mark: one that holds
    // these very bytes is left as it is.
    try {
      if (ReadWholeFile(*output, bytes.size() + 1) == bytes) {
        std::printf("%s: the default palette, unchanged\n", output->c_str());
        return;
      }
    } catch (const ToolError&) {
      // missing or unreadable: written (or refused) below
    }
    Outputs outputs;
    outputs.Put(*output, bytes);
    outputs.Commit();
    std::printf("%s: the default palette, 256 entries\n", output->c_str());
  });
}

}  // namespace varnholt::tool
