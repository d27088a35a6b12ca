// The display adapter's read-only fonts of the PC character set (code page
// 437): 8 x 8 glyphs for text drawn on the graphics plane, 8 x 16 glyphs for
// the text page. One byte per glyph row, the leftmost pixel in bit 7.
//
// Implements: both fonts, embedded at build time from Debian's PSF console
// fonts. Lacks: the 8 x 14 font and user-loaded fonts (the program uses
// neither).
#pragma once

#include <array>
#include <cstdint>

namespace varnholt {

const std::array<std::uint8_t, 256 * 8>& RomFont8x8();
const std::array<std::uint8_t, 256 * 16>& RomFont8x16();

}  // namespace varnholt
