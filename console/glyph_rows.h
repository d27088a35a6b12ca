// Characters of the 8 x 8 font drawn into the plane eight pixels at a time.
#pragma once

#include <array>
#include <cstdint>

namespace varnholt {

// Each glyph row (one byte, the leftmost pixel in bit 7) as its eight plane
// bytes in the colour in use, for all 256 rows, and the font beside them, so
// that drawing a glyph calls nothing. Made again when the colour changes;
// the machine keeps one (Machine::Glyphs).
struct GlyphRows {
  int colour = -1;  // none yet
  const std::uint8_t* font = nullptr;
  std::array<std::uint64_t, 256> rows{};
};

// The glyph of `code` in the cell whose top-left pixel is `cell`: glyph
// pixels in `colour`, the others in colour 0, the whole cell overwritten.
void DrawGlyph8x8(GlyphRows& table, std::uint8_t* cell, std::uint8_t code, std::uint8_t colour);

// The same, testing each glyph pixel in turn: the general route.
void DrawGlyph8x8PixelByPixel(std::uint8_t* cell, std::uint8_t code, std::uint8_t colour);

}  // namespace varnholt
