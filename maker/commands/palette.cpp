// palette -o FILE: the default palette for a pixel editor.
#include "maker/commands/palette.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "maker/images/palette_file.h"
#include "maker/outputs/output_file.h"
#include "maker/outputs/tool_error.h"

namespace varnholt::tool {

void WritePalette(const std::string& output) {
  const std::vector<std::uint8_t> bytes = PaletteFile(output);
  // A .hex or .pal file has no room for the tool's mark: one that holds
  // these very bytes is left as it is.
  try {
    if (ReadWholeFile(output, bytes.size() + 1) == bytes) {
      std::printf("%s: the default palette, unchanged\n", output.c_str());
      return;
    }
  } catch (const ToolError&) {
    // missing or unreadable: written (or refused) below
  }
  Outputs outputs;
  outputs.Put(output, bytes);
  outputs.Commit();
  std::printf("%s: the default palette, 256 entries\n", output.c_str());
}

}  // namespace varnholt::tool
