/*
 * Draws font characters into the plane, by copying ready-made eight-byte rows from the caller's
 * table or by testing each glyph bit. The table is refilled only when the colour changes, so a run
 * in one colour just copies.
 */
#include "console/glyph_rows.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "base/rom_font.h"

namespace varnholt {
namespace {

constexpr std::size_t kPlaneWidth = 320;
constexpr std::size_t kCellSide = 8;

// Byte c of a row's eight bytes is pixel c from the left: the byte order
// of a little-endian word.
static_assert(std::endian::native == std::endian::little);

const GlyphRows& RowsIn(GlyphRows& table, std::uint8_t colour) {
  // The initial colour -1 equals no byte value, so the first call fills the rows and sets the font
  // pointer.
  if (table.colour != colour) {
    table.font = RomFont8x8().data();
    for (std::size_t bits = 0; bits < table.rows.size(); ++bits) {
      std::uint64_t row = 0;
      for (std::size_t c = 0; c < kCellSide; ++c) {
        // Bit 7 lands in byte 0, the leftmost pixel: bits 0x81 in colour 7 give
        // 0x0700000000000007.
        if ((bits & (0x80u >> c)) != 0) row |= std::uint64_t{colour} << (8 * c);
      }
      table.rows[bits] = row;
    }
    table.colour = colour;
  }
  return table;
}

}  // namespace

void DrawGlyph8x8(GlyphRows& rows, std::uint8_t* cell, std::uint8_t code, std::uint8_t colour) {
  const GlyphRows& table = RowsIn(rows, colour);
  const std::uint8_t* glyph = table.font + std::size_t{code} * kCellSide;
#pragma GCC unroll 8
  for (std::size_t r = 0; r < kCellSide; ++r) {
    std::memcpy(cell + r * kPlaneWidth, &table.rows[glyph[r]], kCellSide);
  }
}

void DrawGlyph8x8PixelByPixel(std::uint8_t* cell, std::uint8_t code, std::uint8_t colour) {
  const std::uint8_t* glyph = RomFont8x8().data() + std::size_t{code} * kCellSide;
  for (std::size_t r = 0; r < kCellSide; ++r, cell += kPlaneWidth) {
    for (std::size_t c = 0; c < kCellSide; ++c) {
      cell[c] = (glyph[r] & (0x80u >> c)) != 0 ? colour : std::uint8_t{0};
    }
  }
}

}  // namespace varnholt
