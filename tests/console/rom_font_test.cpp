#include "base/rom_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>

namespace varnholt {
namespace {

using Glyphs = std::span<const std::uint8_t>;

Glyphs Glyph(Glyphs font, int code) {
  const std::size_t rows = font.size() / 256;
  return font.subspan(static_cast<std::size_t>(code) * rows, rows);
}

bool Blank(Glyphs glyph) {
  return std::all_of(glyph.begin(), glyph.end(), [](std::uint8_t row) { return row == 0; });
}

bool Same(Glyphs a, Glyphs b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

void ExpectPcCharacterSet(Glyphs font) {
  const std::size_t rows = font.size() / 256;
  // Code 0, the space and code 255 are blank; every other code of the set,
  // the graphical characters for 1 to 31 and 127 included, has ink.
  EXPECT_TRUE(Blank(Glyph(font, 0x00)));
  EXPECT_TRUE(Blank(Glyph(font, 0x20)));
  EXPECT_TRUE(Blank(Glyph(font, 0xFF)));
  for (int code = 1; code < 255; ++code) {
    if (code == 0x20) continue;
    EXPECT_FALSE(Blank(Glyph(font, code))) << "code " << code;
  }
  // No two characters share a drawing: a face that labels a glyph with the
  // wrong character shows up as a duplicate.
  for (int a = 1; a < 255; ++a) {
    for (int b = a + 1; b < 255; ++b) {
      EXPECT_FALSE(Same(Glyph(font, a), Glyph(font, b))) << "codes " << a << " and " << b;
    }
  }
  // The full block has every pixel set, the lower half block only its lower
  // half, the left half block the left four pixels of every row.
  for (const std::uint8_t row : Glyph(font, 0xDB)) EXPECT_EQ(row, 0xFF);
  const Glyphs lower = Glyph(font, 0xDC);
  for (std::size_t r = 0; r < rows; ++r) EXPECT_EQ(lower[r], r < rows / 2 ? 0x00 : 0xFF) << r;
  for (const std::uint8_t row : Glyph(font, 0xDD)) EXPECT_EQ(row, 0xF0);
  // The single vertical line is one column pattern from top to bottom.
  const Glyphs line = Glyph(font, 0xB3);
  EXPECT_TRUE(
      std::all_of(line.begin(), line.end(), [&](std::uint8_t row) { return row == line[0]; }));
  EXPECT_NE(line[0], 0);
}

TEST(RomFont, Font8x8IsThePcCharacterSet) { ExpectPcCharacterSet(RomFont8x8()); }

TEST(RomFont, Font8x16IsThePcCharacterSet) { ExpectPcCharacterSet(RomFont8x16()); }

TEST(RomFont, LettersDiffer) {
  EXPECT_FALSE(Same(Glyph(RomFont8x8(), 'A'), Glyph(RomFont8x8(), 'B')));
  EXPECT_FALSE(Same(Glyph(RomFont8x16(), 'A'), Glyph(RomFont8x16(), 'B')));
  EXPECT_FALSE(Same(Glyph(RomFont8x8(), 'O'), Glyph(RomFont8x8(), '0')));
}

TEST(RomFont, UnderscoreSitsLowAndCaretHigh) {
  const Glyphs underscore = Glyph(RomFont8x8(), '_');
  for (std::size_t r = 0; r < 6; ++r) EXPECT_EQ(underscore[r], 0) << r;
  const Glyphs caret = Glyph(RomFont8x16(), '^');
  for (std::size_t r = 8; r < 16; ++r) EXPECT_EQ(caret[r], 0) << r;
}

}  // namespace
}  // namespace varnholt
