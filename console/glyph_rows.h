// Characters of the 8 x 8 font drawn into the plane eight pixels at a time.
#pragma once

#include <cstdint>

namespace varnholt {

// The glyph of `code` in the cell whose top-left pixel is `cell`: glyph
// pixels in `colour`, the others in colour 0, the whole cell overwritten.
// Each glyph row (one byte, the leftmost pixel in bit 7) becomes its eight
// plane bytes through a table of all 256 rows in the colour in use, made
// again when the colour changes.
void DrawGlyph8x8(std::uint8_t* cell, std::uint8_t code, std::uint8_t colour);

// The same, testing each glyph pixel in turn: the general route.
void DrawGlyph8x8PixelByPixel(std::uint8_t* cell, std::uint8_t code, std::uint8_t colour);

}  // namespace varnholt
