// Whole-factor placement and nearest scaling (see window_scale.h). The
// scaling widens one source row into the target once and copies that row
// for the other factor - 1 lines, so its cost is one store per target pixel
// plus row copies that run at memory speed.
// Implements: placement, nearest scaling of ARGB and of palette indices,
// the changed squares, the letterbox. Lacks: fractional factors.
#include "host/window_scale.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "host/frame.h"

namespace varnholt {

int WindowScaleFor(int usable_width, int usable_height) {
  const int by_width = usable_width * 9 / 10 / kLogicalWidth;
  const int by_height = usable_height * 9 / 10 / kLogicalHeight;
  return std::max(1, std::min(by_width, by_height));
}

Placement PlacementIn(int window_width, int window_height) {
  Placement placement;
  placement.scale =
      std::max(1, std::min(window_width / kLogicalWidth, window_height / kLogicalHeight));
  // Half the spare room, rounded down, as SDL's renderer places it.
  placement.x = std::max(0, (window_width - kLogicalWidth * placement.scale) / 2);
  placement.y = std::max(0, (window_height - kLogicalHeight * placement.scale) / 2);
  return placement;
}

namespace {

// One source row widened by `factor` into `out`, `count` source pixels from
// `first`.
template <int kFactor>
void WidenRow(const std::uint32_t* in, int count, std::uint32_t* out) {
  for (int i = 0; i < count; ++i) {
    const std::uint32_t pixel = in[i];
    for (int k = 0; k < kFactor; ++k) out[k] = pixel;
    out += kFactor;
  }
}

void WidenRow(const std::uint32_t* in, int count, int factor, std::uint32_t* out) {
  switch (factor) {
    case 1:
      std::memcpy(out, in, static_cast<std::size_t>(count) * sizeof *in);
      return;
    case 2:
      return WidenRow<2>(in, count, out);
    case 3:
      return WidenRow<3>(in, count, out);
    case 4:
      return WidenRow<4>(in, count, out);
    case 6:
      return WidenRow<6>(in, count, out);
    case 8:
      return WidenRow<8>(in, count, out);
    case 12:
      return WidenRow<12>(in, count, out);
    default:
      break;
  }
  for (int i = 0; i < count; ++i) {
    std::fill_n(out, factor, in[i]);
    out += factor;
  }
}

// The bits of the first and the second four bytes in memory of a word
// loaded from eight.
std::uint32_t FirstHalf(std::uint64_t word) {
  return static_cast<std::uint32_t>(std::endian::native == std::endian::little ? word : word >> 32);
}
std::uint32_t SecondHalf(std::uint64_t word) {
  return static_cast<std::uint32_t>(std::endian::native == std::endian::little ? word >> 32 : word);
}

}  // namespace

void ScaleNearest(const std::uint32_t* picture, int width, int height, std::size_t pitch,
                  int factor, Pixels target, int x, int y) {
  if (factor < 1 || x >= target.width || y >= target.height || x < 0 || y < 0) return;
  // Whole source pixels that fit, and the part of the last one that does.
  const int room = target.width - x;
  const int whole = std::min(width, room / factor);
  const int part = whole < width ? room - whole * factor : 0;
  const auto row_bytes = static_cast<std::size_t>(whole * factor + part) * sizeof(std::uint32_t);
  for (int row = 0; row < height; ++row) {
    const int top = y + row * factor;
    if (top >= target.height) break;
    const std::uint32_t* in = picture + static_cast<std::size_t>(row) * pitch;
    std::uint32_t* first =
        target.data + static_cast<std::size_t>(top) * target.pitch + static_cast<std::size_t>(x);
    WidenRow(in, whole, factor, first);
    if (part > 0) std::fill_n(first + whole * factor, part, in[whole]);
    const int lines = std::min(factor, target.height - top);
    for (int line = 1; line < lines; ++line) {
      std::memcpy(first + static_cast<std::size_t>(line) * target.pitch, first, row_bytes);
    }
  }
}

void ScaleIndexed(const std::uint8_t* indices, std::size_t pitch, const std::uint32_t* colours,
                  IndexRect part, int factor, Pixels target, int x, int y) {
  if (factor < 1 || x < 0 || y < 0 || part.first_column >= part.end_column) return;
  std::uint32_t row[1024];
  const int count = std::min(part.end_column - part.first_column, 1024);
  const int left = x + part.first_column * factor;
  if (left >= target.width) return;
  const int room = target.width - left;
  const int whole = std::min(count, room / factor);
  const int cut = whole < count ? room - whole * factor : 0;
  const auto row_bytes = static_cast<std::size_t>(whole * factor + cut) * sizeof(std::uint32_t);
  for (int r = part.first_row; r < part.end_row; ++r) {
    const int top = y + r * factor;
    if (top >= target.height) break;
    const std::uint8_t* in =
        indices + static_cast<std::size_t>(r) * pitch + static_cast<std::size_t>(part.first_column);
    for (int i = 0; i < count; ++i) row[i] = colours[in[i]];
    std::uint32_t* first =
        target.data + static_cast<std::size_t>(top) * target.pitch + static_cast<std::size_t>(left);
    WidenRow(row, whole, factor, first);
    if (cut > 0) std::fill_n(first + whole * factor, cut, row[whole]);
    const int lines = std::min(factor, target.height - top);
    for (int line = 1; line < lines; ++line) {
      std::memcpy(first + static_cast<std::size_t>(line) * target.pitch, first, row_bytes);
    }
  }
}

void ChangedRects(const std::uint8_t* before, const std::uint8_t* after, int width, int height,
                  int block, std::vector<IndexRect>& rects) {
  rects.clear();
  const auto w = static_cast<std::size_t>(width);
  const auto squares = (w + static_cast<std::size_t>(block) - 1) / static_cast<std::size_t>(block);
  std::vector<std::uint8_t> changed(squares);
  std::size_t band_start = 0;  // the first rectangle of the band above
  for (int top = 0; top < height; top += block) {
    const int bottom = std::min(top + block, height);
    const std::size_t above_end = rects.size();
    int run_start = -1;
    const auto close_run = [&](int end) {
      IndexRect rect{run_start, end, top, bottom};
      // The same columns right above: one taller rectangle.
      for (std::size_t i = band_start; i < above_end; ++i) {
        IndexRect& above = rects[i];
        if (above.first_column == rect.first_column && above.end_column == rect.end_column &&
            above.end_row == top) {
          above.end_row = bottom;
          return;
        }
      }
      rects.push_back(rect);
    };
    // Which squares of the band differ: for squares of 4 and 8, sixteen
    // bytes are compared at a time and only a difference is looked into;
    // other sizes, and the cut square at the right edge, byte by byte.
    std::fill(changed.begin(), changed.end(), std::uint8_t{0});
    const bool by_words = block == 4 || block == 8;
    const std::size_t word_end = by_words ? w / 16 * 16 : 0;
    for (int r = top; r < bottom; ++r) {
      const std::uint8_t* a = before + static_cast<std::size_t>(r) * w;
      const std::uint8_t* b = after + static_cast<std::size_t>(r) * w;
      for (std::size_t left = 0; left < word_end; left += 16) {
        std::uint64_t x[2] = {};
        std::uint64_t y[2] = {};
        std::memcpy(x, a + left, 16);
        std::memcpy(y, b + left, 16);
        const std::uint64_t low = x[0] ^ y[0];
        const std::uint64_t high = x[1] ^ y[1];
        if ((low | high) == 0) continue;
        std::uint8_t* mark = changed.data() + left / static_cast<std::size_t>(block);
        if (block == 8) {
          mark[0] |= static_cast<std::uint8_t>(low != 0);
          mark[1] |= static_cast<std::uint8_t>(high != 0);
        } else {
          mark[0] |= static_cast<std::uint8_t>(FirstHalf(low) != 0);
          mark[1] |= static_cast<std::uint8_t>(SecondHalf(low) != 0);
          mark[2] |= static_cast<std::uint8_t>(FirstHalf(high) != 0);
          mark[3] |= static_cast<std::uint8_t>(SecondHalf(high) != 0);
        }
      }
      for (std::size_t square = word_end / static_cast<std::size_t>(block); square < squares;
           ++square) {
        const std::size_t left = square * static_cast<std::size_t>(block);
        const std::size_t count = std::min(static_cast<std::size_t>(block), w - left);
        changed[square] |= static_cast<std::uint8_t>(std::memcmp(a + left, b + left, count) != 0);
      }
    }
    for (int left = 0; left < width; left += block) {
      const bool differs = changed[static_cast<std::size_t>(left / block)] != 0;
      if (differs && run_start < 0) run_start = left;
      if (!differs && run_start >= 0) {
        close_run(left);
        run_start = -1;
      }
    }
    if (run_start >= 0) close_run(width);
    // Rectangles that grew into this band are the ones the next band may
    // join; the new ones of this band too.
    std::size_t first_live = rects.size();
    for (std::size_t i = band_start; i < rects.size(); ++i) {
      if (rects[i].end_row == bottom) {
        first_live = i;
        break;
      }
    }
    band_start = first_live;
  }
}

void FillLetterbox(Pixels target, int x, int y, int width, int height) {
  const int left = std::clamp(x, 0, target.width);
  const int right = std::clamp(x + width, left, target.width);
  const int top = std::clamp(y, 0, target.height);
  const int bottom = std::clamp(y + height, top, target.height);
  for (int row = 0; row < target.height; ++row) {
    std::uint32_t* line = target.data + static_cast<std::size_t>(row) * target.pitch;
    if (row < top || row >= bottom) {
      std::fill_n(line, target.width, 0xFF000000U);
      continue;
    }
    std::fill_n(line, left, 0xFF000000U);
    std::fill_n(line + right, target.width - right, 0xFF000000U);
  }
}

}  // namespace varnholt
