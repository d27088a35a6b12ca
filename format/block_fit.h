// How PutImage takes an image block: its size from the header, whether the
// array holds all its bytes, and where in the view window it fits the
// plane. The console draws by these rules; the tools judge worlds by them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "format/layout.h"

namespace varnholt {

// Width in pixels is WidthBits / 8, toward zero (the bits beyond whole
// pixels are ignored); the height is Height.
struct BlockSize {
  int width = 0;
  int height = 0;
};
constexpr BlockSize SizeOfBlock(std::span<const std::int16_t> block) {
  return {block[0] / 8, block[1]};
}

// At least one pixel, and all 4 + w * h bytes inside `words` words.
constexpr bool BlockHeldWhole(BlockSize size, std::size_t words) {
  return size.width >= 1 && size.height >= 1 &&
         4 + static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) <=
             2 * words;
}

// Whether PutImage takes the block as a 16 x 16 picture held whole by its
// array: WidthBits 128 to 135, Height 16, and all 130 words inside the span.
constexpr bool IsBlock16(std::span<const std::int16_t> block) {
  return block.size() >= kBlockWords && block[0] / 8 == kTileSide && block[1] == kTileSide;
}

// Where a block fails when the view window draws it: everywhere (less than
// a pixel, or more than its array holds), or from window column a0 and
// window row b0 on, where its right or bottom edge passes the plane's.
// Columns run -6 to 6, rows -5 to 5; 7 and 6 mean never.
struct WindowFit {
  BlockSize size;
  bool everywhere = false;
  int a0 = kWindowHalfColumns + 1;
  int b0 = kWindowHalfRows + 1;
  [[nodiscard]] constexpr bool Fails(int a, int b) const {
    return everywhere || a >= a0 || b >= b0;
  }
  [[nodiscard]] constexpr bool FailsSomewhere() const {
    return everywhere || a0 <= kWindowHalfColumns || b0 <= kWindowHalfRows;
  }
};

// The fit of the block at the start of `block`, whose array runs to the
// span's end.
constexpr WindowFit FitInWindow(std::span<const std::int16_t> block) {
  WindowFit fit;
  fit.size = SizeOfBlock(block);
  fit.everywhere = !BlockHeldWhole(fit.size, block.size());
  for (int a = -kWindowHalfColumns; a <= kWindowHalfColumns; ++a) {
    if (kCentreX + kTileSide * a + fit.size.width - 1 > kPlaneWidth - 1) {
      fit.a0 = a;
      break;
    }
  }
  for (int b = -kWindowHalfRows; b <= kWindowHalfRows; ++b) {
    if (kCentreY + kTileSide * b + fit.size.height - 1 > kPlaneHeight - 1) {
      fit.b0 = b;
      break;
    }
  }
  return fit;
}

}  // namespace varnholt
