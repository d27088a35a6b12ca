// 16 x 16 image blocks, the size of every tile and of the figure, drawn by
// callers that have made once, for many blocks, the checks that PutImage
// makes for each: the text mode, the display, the block's header and size,
// and the clip rectangle. The pixels and the state they leave are those of
// PutImage with the same block at the same place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "console/machine.h"
#include "format/block_fit.h"

namespace varnholt {

// The side of the blocks drawn here (IsBlock16, format/block_fit.h).
inline constexpr int kBlock16Side = kTileSide;

// Where PutImage puts one side of a 16-pixel block whose corner is at
// `position` on an axis clipped to low .. high, and whether the side lies
// within those bounds: the same rounding and the same test.
struct SidePlace {
  int at = 0;
  bool inside = false;
};
SidePlace PlaceSide16(float position, int low, int high);

// The machine's plane pixel (x, y), which must lie on the plane.
inline std::uint8_t* PlaneAt(Machine& machine, int x, int y) {
  return machine.Video.plane.data() + std::ptrdiff_t{kPlaneWidth} * y + x;
}

// The pixels of a 16 x 16 block, as IsBlock16 accepts it, at `at`.
inline void CopyBlock16(std::uint8_t* at, const std::int16_t* block) {
  const auto* pixels = reinterpret_cast<const std::uint8_t*>(block) + 4;
#pragma GCC unroll 16
  for (int r = 0; r < kBlock16Side; ++r) {
    std::memcpy(at + std::ptrdiff_t{kPlaneWidth} * r, pixels + kBlock16Side * r, kBlock16Side);
  }
}

// One row of a block as a single 16-byte value, on which the bitwise
// actions work for all sixteen pixels at once.
using Row16 = std::uint8_t __attribute__((vector_size(16)));

// A mask drawn with And and a figure with Or at `at`, in one pass: each
// plane pixel d becomes (d AND mask) OR figure.
inline void MaskBlock16(std::uint8_t* at, const std::int16_t* mask, const std::int16_t* figure) {
  const auto* m = reinterpret_cast<const std::uint8_t*>(mask) + 4;
  const auto* f = reinterpret_cast<const std::uint8_t*>(figure) + 4;
#pragma GCC unroll 16
  for (int r = 0; r < kBlock16Side; ++r) {
    std::uint8_t* row = at + std::ptrdiff_t{kPlaneWidth} * r;
    Row16 d;
    Row16 mask_row;
    Row16 figure_row;
    std::memcpy(&d, row, sizeof d);
    std::memcpy(&mask_row, m + kBlock16Side * r, sizeof mask_row);
    std::memcpy(&figure_row, f + kBlock16Side * r, sizeof figure_row);
    d = (d & mask_row) | figure_row;
    std::memcpy(row, &d, sizeof d);
  }
}

// What PutImage leaves beside the pixels after its last block at (x, y):
// the current point there, the cursor off, and a new display version.
void NoteBlocksDrawn(Machine& machine, int x, int y);

}  // namespace varnholt
