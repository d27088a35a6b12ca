#include "host/frame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/rom_font.h"

namespace varnholt {
namespace {

// A 6-bit DAC level on the 8-bit scale: the six bits become the top six and
// their own top two fill the bottom two, so 0 stays 0, 63 reaches 255 and
// every level lies within one step of its exact share of full scale,
// v * 255 / 63. The two bits above the six are not stored.
TEST(Frame, SixBitComponentsRepeatTheirTopBitsToFillEight) {
  for (int v = 0; v < 64; ++v) {
    for (const int upper : {0x00, 0x40, 0x80, 0xC0}) {
      const int widened = WidenComponent(static_cast<std::uint8_t>(upper | v));
      EXPECT_EQ(widened >> 2, v) << upper + v;
      EXPECT_EQ(widened & 3, v >> 4) << upper + v;
      EXPECT_LT(std::abs(widened * 63 - v * 255), 63) << upper + v;
    }
  }
  EXPECT_EQ(WidenComponent(63), 255);
  EXPECT_EQ(ArgbOf(63, 42, 0), 0xFFFFAA00U);
}

// The sixteen text colours in eight bits, by the colour adapter's 4-bit
// scheme: blue, green and red bits at two thirds of full scale (AAh), the
// intensity bit adding a third (55h) to each, and brown's green halved.
TEST(Frame, TextColoursFollowTheFourBitScheme) {
  const auto& colours = TextColours();
  for (std::uint32_t i = 0; i < 16; ++i) {
    const std::uint32_t bright = (i & 8) != 0 ? 0x55 : 0;
    const std::uint32_t red = ((i & 4) != 0 ? 0xAA : 0) + bright;
    const std::uint32_t green = i == 6 ? 0x55 : ((i & 2) != 0 ? 0xAA : 0) + bright;
    const std::uint32_t blue = ((i & 1) != 0 ? 0xAA : 0) + bright;
    EXPECT_EQ(colours[i], 0xFF000000U | red << 16 | green << 8 | blue) << i;
  }
  EXPECT_EQ(colours[6], 0xFFAA5500U);  // brown, not dark yellow
}

TEST(Frame, ConvertPlaneHonoursThePitch) {
  DisplayMemory memory;
  for (std::size_t i = 0; i < memory.plane.size(); ++i) {
    memory.plane[i] = static_cast<std::uint8_t>(i * 7);
  }
  ColourTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = 0xFF000000U | static_cast<std::uint32_t>(i);
  }
  constexpr std::size_t kPitch = 333;
  std::vector<std::uint32_t> out(kPitch * kPlaneHeight, 0xDEADBEEF);
  ConvertPlane(memory.plane, table, out.data(), kPitch);
  for (std::size_t y : {0UL, 1UL, 117UL, 199UL}) {
    for (std::size_t x : {0UL, 1UL, 160UL, 319UL}) {
      EXPECT_EQ(out[y * kPitch + x], table[memory.plane[y * 320 + x]]) << x << "," << y;
    }
    EXPECT_EQ(out[y * kPitch + 320], 0xDEADBEEF) << "beyond the row is left alone";
  }
}

// A part of the plane, of any width (the indices are read eight at a time,
// so widths around eight and its multiples, and odd starts), lands where
// the whole conversion puts it, and every pixel outside it is left.
TEST(Frame, ConvertPlaneAreaDrawsOnlyItsRectangle) {
  DisplayMemory memory;
  for (std::size_t i = 0; i < memory.plane.size(); ++i) {
    memory.plane[i] = static_cast<std::uint8_t>(i * 131 + (i >> 8));
  }
  ColourTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = 0xFF000000U | static_cast<std::uint32_t>(i * 0x010203);
  }
  std::vector<std::uint32_t> whole(std::size_t{kPlaneWidth} * kPlaneHeight);
  ConvertPlane(memory.plane, table, whole.data(), kPlaneWidth);
  const IndexRect areas[] = {
      {0, 320, 0, 200}, {0, 1, 0, 1},         {3, 10, 5, 6},  {8, 16, 0, 200},
      {1, 18, 7, 9},    {311, 320, 199, 200}, {40, 40, 3, 9}, {313, 320, 0, 3},
  };
  for (const IndexRect& area : areas) {
    constexpr std::uint32_t kUntouched = 0x12345678;
    std::vector<std::uint32_t> out(whole.size(), kUntouched);
    ConvertPlaneArea(memory.plane, table, area, out.data(), kPlaneWidth);
    for (int y = 0; y < kPlaneHeight; ++y) {
      for (int x = 0; x < kPlaneWidth; ++x) {
        const bool inside = x >= area.first_column && x < area.end_column && y >= area.first_row &&
                            y < area.end_row;
        const auto at = static_cast<std::size_t>((y * kPlaneWidth) + x);
        ASSERT_EQ(out[at], inside ? whole[at] : kUntouched)
            << x << "," << y << " in " << area.first_column << ".." << area.end_column << " x "
            << area.first_row << ".." << area.end_row;
      }
    }
  }
}

TEST(Frame, LogicalFrameDoublesThePlane) {
  DisplayMemory memory;
  memory.mode = 13;
  memory.palette[3 * 9 + 0] = 63;  // colour 9: red
  memory.palette[3 * 200 + 1] = 42;
  memory.plane[0] = 9;
  memory.plane[319 + 320 * 199] = 200;
  memory.plane[5 + 320 * 3] = 9;
  const auto frame = RenderLogicalFrame(memory);
  ASSERT_EQ(frame.size(), 640U * 400U);
  auto at = [&](int x, int y) { return frame[static_cast<std::size_t>(y * 640 + x)]; };
  for (int dy = 0; dy < 2; ++dy) {
    for (int dx = 0; dx < 2; ++dx) {
      EXPECT_EQ(at(dx, dy), 0xFFFF0000U);
      EXPECT_EQ(at(638 + dx, 398 + dy), 0xFF00AA00U);
      EXPECT_EQ(at(10 + dx, 6 + dy), 0xFFFF0000U);
    }
  }
  EXPECT_EQ(at(2, 0), 0xFF000000U);
  EXPECT_EQ(at(12, 6), 0xFF000000U);
  EXPECT_EQ(at(10, 8), 0xFF000000U);
}

// One cell at row 3, column 5, drawn from the 8 x 16 font in its colours;
// the blink bit shows steady; the cells around stay in their own colours.
TEST(Frame, LogicalFrameDrawsTextCellsWithTheFont) {
  DisplayMemory memory;
  memory.mode = 0;
  const std::size_t cell = 2 * (80 * 2 + 4);
  memory.text[cell] = 'A';
  memory.text[cell + 1] = 0x9E;  // blink, blue background, yellow foreground
  const auto frame = RenderLogicalFrame(memory);
  const auto& font = RomFont8x16();
  const auto& colours = TextColours();
  int lit = 0;
  for (int line = 0; line < 16; ++line) {
    for (int bit = 0; bit < 8; ++bit) {
      const bool on = ((font[65 * 16 + static_cast<std::size_t>(line)] >> (7 - bit)) & 1) != 0;
      lit += on ? 1 : 0;
      const std::size_t x = 4 * 8 + static_cast<std::size_t>(bit);
      const std::size_t y = 2 * 16 + static_cast<std::size_t>(line);
      EXPECT_EQ(frame[y * 640 + x], on ? colours[14] : colours[1]) << x << "," << y;
    }
  }
  EXPECT_GT(lit, 10) << "the font has a glyph for A";
  EXPECT_EQ(frame[(2 * 16) * 640 + 3 * 8 + 7], colours[0]);   // the cell to the left
  EXPECT_EQ(frame[(2 * 16 + 15) * 640 + 5 * 8], colours[0]);  // the cell to the right
}

TEST(Frame, PpmHasHeaderAndRgb) {
  const std::vector<std::uint32_t> pixels = {0xFF102030U, 0xFFA0B0C0U};
  const std::string ppm = EncodePpm(pixels, 2, 1);
  EXPECT_EQ(ppm, std::string("P6\n2 1\n255\n\x10\x20\x30\xA0\xB0\xC0", 17));
}

}  // namespace
}  // namespace varnholt
