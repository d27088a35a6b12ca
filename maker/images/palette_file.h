// The default palette as the files pixel editors read palettes from.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace varnholt::tool {

// The palette file for `path`'s extension: .gpl (GIMP, Inkscape, Krita;
// entries that share a colour say so in their names, and the tool's mark
// is a comment), .hex (one RRGGBB a line), .pal (JASC-PAL) or .png (a
// 16 x 16 indexed swatch, entry i at (i % 16, i / 16)). Another extension
// is a UsageError.
std::vector<std::uint8_t> PaletteFile(const std::filesystem::path& path);

}  // namespace varnholt::tool
