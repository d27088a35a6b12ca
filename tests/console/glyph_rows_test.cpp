#include "console/glyph_rows.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace varnholt {
namespace {

constexpr std::size_t kWidth = 320;

// A cell of the plane with a border around it, so that a store outside the
// cell shows; filled with `fill` before each glyph.
struct Plane {
  std::array<std::uint8_t, kWidth * 10> bytes{};
  std::uint8_t* Cell() { return bytes.data() + kWidth + 1; }
};

// The table's eight-at-a-time rows against the pixel-by-pixel route: every
// code in colours that change and come back (the table is made again for
// each change), over a cell that held something else.
TEST(GlyphRows, EveryCodeInEveryColourChangeIsTheGeneralRoutesCell) {
  GlyphRows table;
  for (const int shade : {15, 0, 200, 15, 1, 255}) {
    const auto colour = static_cast<std::uint8_t>(shade);
    for (int code = 0; code < 256; ++code) {
      Plane fast;
      Plane general;
      fast.bytes.fill(0x5A);
      general.bytes.fill(0x5A);
      DrawGlyph8x8(table, fast.Cell(), static_cast<std::uint8_t>(code), colour);
      DrawGlyph8x8PixelByPixel(general.Cell(), static_cast<std::uint8_t>(code), colour);
      ASSERT_EQ(fast.bytes, general.bytes) << "code " << code << ", colour " << shade;
    }
  }
}

}  // namespace
}  // namespace varnholt
