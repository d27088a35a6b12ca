#define VARNHOLT_CODE_UNIT 0x0022

#include "console/graphics.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "base/error_numbers.h"
#include "base/palette.h"
#include "console/ending.h"
#include "console/plane_coordinate.h"
#include "console/text.h"
#include "format/block_fit.h"

namespace varnholt {

namespace {

// The pixel bytes of a block are read straight from its words: word k holds
// pixels 2(k - 2) and 2(k - 2) + 1, the earlier one in the low byte, which is
// the byte order of the words in memory on a little-endian machine.
static_assert(std::endian::native == std::endian::little);

// Rows of a picture combined with the plane under it. The actions are
// bitwise, so they act on eight pixels at once as well as on one: a width
// known at compile time (the engine's 16-pixel tiles) goes through in 64-bit
// lanes, any other width pixel by pixel.
template <int kWidth, typename Combine>
void CombineRows(std::uint8_t* plane, const std::uint8_t* pixels, int w, int h, Combine combine) {
  const int width = kWidth > 0 ? kWidth : w;
  for (int r = 0; r < h; ++r) {
    std::uint8_t* row = plane + static_cast<std::ptrdiff_t>(r) * kPlaneWidth;
    const std::uint8_t* source = pixels + static_cast<std::ptrdiff_t>(r) * width;
    if constexpr (kWidth > 0 && kWidth % 8 == 0) {
      for (int c = 0; c < kWidth; c += 8) {
        std::uint64_t d = 0;
        std::uint64_t p = 0;
        std::memcpy(&d, row + c, 8);
        std::memcpy(&p, source + c, 8);
        const std::uint64_t result = combine(d, p);
        std::memcpy(row + c, &result, 8);
      }
    } else {
      for (int c = 0; c < width; ++c) {
        row[c] = static_cast<std::uint8_t>(combine(unsigned{row[c]}, unsigned{source[c]}));
      }
    }
  }
}

template <int kWidth>
void CopyRows(std::uint8_t* plane, const std::uint8_t* pixels, int w, int h) {
  const auto width = static_cast<std::size_t>(kWidth > 0 ? kWidth : w);
  for (int r = 0; r < h; ++r) {
    std::memcpy(plane + static_cast<std::ptrdiff_t>(r) * kPlaneWidth,
                pixels + static_cast<std::ptrdiff_t>(r) * static_cast<std::ptrdiff_t>(width),
                width);
  }
}

template <int kWidth>
void Draw(PutAction action, std::uint8_t* plane, const std::uint8_t* pixels, int w, int h) {
  switch (action) {
    case PutAction::Copy:
      CopyRows<kWidth>(plane, pixels, w, h);
      break;
    case PutAction::Or:
      CombineRows<kWidth>(plane, pixels, w, h, [](auto d, auto p) { return d | p; });
      break;
    case PutAction::And:
      CombineRows<kWidth>(plane, pixels, w, h, [](auto d, auto p) { return d & p; });
      break;
    case PutAction::Invert:
      CombineRows<kWidth>(plane, pixels, w, h, [](auto, auto p) { return ~p; });
      break;
    case PutAction::Xor:
      CombineRows<kWidth>(plane, pixels, w, h, [](auto d, auto p) { return d ^ p; });
      break;
  }
}

}  // namespace

void EnterMode13(Machine& m) {
  m.Video.plane.fill(0);
  m.Graphics = GraphicsState{};
  m.Video.palette = DefaultVgaPalette();
  ++m.Video.version;
}

void PutImage(Machine& m, float x, float y, std::span<const std::int16_t> block, PutAction action,
              CallSite where) {
  UseDisplay(m, where);
  m.Console.cursor_shown = false;
  GraphicsState& graphics = m.Graphics;

  const int left = PlaneCoordinate(x);
  const int top = PlaneCoordinate(y);
  if (left != kOutsidePlane) graphics.current_x = static_cast<std::int16_t>(left);
  if (top != kOutsidePlane) graphics.current_y = static_cast<std::int16_t>(top);

  if (m.Console.mode != 13) StopWithError(m, kIllegalFunctionCall, where);
  if (block.size() < 2) StopWithError(m, kIllegalFunctionCall, where);
  const BlockSize size = SizeOfBlock(block);
  const int w = size.width;
  const int h = size.height;
  if (left == kOutsidePlane || top == kOutsidePlane || w < 1 || h < 1) {
    StopWithError(m, kIllegalFunctionCall, where);
  }
  const int at_x = left;
  const int at_y = top;
  if (at_x < graphics.clip_min_x || at_y < graphics.clip_min_y ||
      at_x + w - 1 > graphics.clip_max_x || at_y + h - 1 > graphics.clip_max_y) {
    StopWithError(m, kIllegalFunctionCall, where);
  }
  // A block that claims more pixels than its array holds is refused whole.
  if (!BlockHeldWhole(size, block.size())) StopWithError(m, kIllegalFunctionCall, where);
  if (static_cast<std::uint8_t>(action) > static_cast<std::uint8_t>(PutAction::Xor)) {
    StopWithError(m, kIllegalFunctionCall, where);
  }

  const auto* pixels = reinterpret_cast<const std::uint8_t*>(block.data()) + 4;
  std::uint8_t* plane =
      m.Video.plane.data() + static_cast<std::ptrdiff_t>(at_y) * kPlaneWidth + at_x;
  if (w == 16) {
    Draw<16>(action, plane, pixels, w, h);
  } else {
    Draw<0>(action, plane, pixels, w, h);
  }
  ++m.Video.version;
}

}  // namespace varnholt
