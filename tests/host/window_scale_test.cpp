// The window's placement and our own nearest scaling, against the plain
// rule: target pixel (x, y) inside the picture shows source pixel
// ((x - left) / factor, (y - top) / factor); outside it is black.
#include "host/window_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace varnholt {
namespace {

TEST(WindowScale, PlacementCentresAtTheLargestWholeFactor) {
  struct Case {
    int width = 0;
    int height = 0;
    Placement want;
  };
  const Case cases[] = {
      {640, 400, {1, 0, 0}},       {1280, 800, {2, 0, 0}},  {1317, 891, {2, 18, 45}},
      {1920, 1080, {2, 320, 140}}, {1920, 1200, {3, 0, 0}}, {1921, 1203, {3, 0, 1}},
      {3840, 2160, {5, 320, 80}},  {639, 300, {1, 0, 0}},  // smaller: top left part
  };
  for (const Case& c : cases) {
    const Placement got = PlacementIn(c.width, c.height);
    EXPECT_EQ(got.scale, c.want.scale) << c.width << "x" << c.height;
    EXPECT_EQ(got.x, c.want.x) << c.width << "x" << c.height;
    EXPECT_EQ(got.y, c.want.y) << c.width << "x" << c.height;
  }
}

// Every factor the scaler has a special case for and some it has not, at
// corners and edges where the target cuts the picture off.
TEST(WindowScale, ScaleNearestFollowsThePixelRule) {
  constexpr int kWidth = 7;
  constexpr int kHeight = 5;
  constexpr std::size_t kPitch = 9;  // rows farther apart than their width
  std::vector<std::uint32_t> picture(kPitch * kHeight, 0xDEADBEEF);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      picture[static_cast<std::size_t>(y) * kPitch + static_cast<std::size_t>(x)] =
          0xFF000000U | static_cast<std::uint32_t>(y << 8 | x);
    }
  }
  struct Case {
    int factor = 1;
    int target_width = 0;
    int target_height = 0;
    int x = 0;
    int y = 0;
  };
  const Case cases[] = {
      {1, 7, 5, 0, 0},    {2, 20, 12, 3, 1}, {3, 21, 15, 0, 0}, {4, 30, 22, 1, 1},
      {5, 40, 30, 2, 3},  {6, 42, 30, 0, 0}, {8, 60, 41, 2, 0}, {12, 84, 60, 0, 0},
      {3, 13, 8, 2, 1},    // cut off on the right, mid-pixel, and at the bottom
      {2, 14, 10, 14, 0},  // entirely outside
  };
  for (const Case& c : cases) {
    const std::size_t target_pitch = static_cast<std::size_t>(c.target_width) + 3;
    std::vector<std::uint32_t> target(target_pitch * static_cast<std::size_t>(c.target_height),
                                      0x12345678);
    ScaleNearest(picture.data(), kWidth, kHeight, kPitch, c.factor,
                 {target.data(), c.target_width, c.target_height, target_pitch}, c.x, c.y);
    int wrong = 0;
    for (int y = 0; y < c.target_height; ++y) {
      for (std::size_t x = 0; x < target_pitch; ++x) {
        const int sx = (static_cast<int>(x) - c.x) / c.factor;
        const int sy = (y - c.y) / c.factor;
        const bool inside = static_cast<int>(x) >= c.x && y >= c.y && sx < kWidth && sy < kHeight &&
                            static_cast<int>(x) < c.target_width;
        const std::uint32_t want =
            inside ? picture[static_cast<std::size_t>(sy) * kPitch + static_cast<std::size_t>(sx)]
                   : 0x12345678;
        if (target[static_cast<std::size_t>(y) * target_pitch + x] != want) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << "factor " << c.factor << " in " << c.target_width << "x"
                        << c.target_height << " at " << c.x << "," << c.y;
  }
}

// A part of a picture of indices lands exactly where the whole picture,
// converted and scaled, has those pixels; nothing else is touched.
TEST(WindowScale, ScaleIndexedDrawsItsPartAsTheWholeWouldBe) {
  constexpr int kWidth = 9;
  constexpr int kHeight = 6;
  std::vector<std::uint8_t> indices(kWidth * kHeight);
  std::vector<std::uint32_t> colours(256);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = 0xFF000000U | static_cast<std::uint32_t>(i * 0x010203);
  }
  std::vector<std::uint32_t> converted(indices.size());
  for (std::size_t i = 0; i < indices.size(); ++i) {
    indices[i] = static_cast<std::uint8_t>(i * 37 + 11);
    converted[i] = colours[indices[i]];
  }
  struct Case {
    IndexRect part;
    int factor = 1;
    int target_width = 0;
    int target_height = 0;
    int x = 0;
    int y = 0;
  };
  const Case cases[] = {
      {{0, kWidth, 0, kHeight}, 2, 20, 14, 1, 1},  // whole
      {{3, 7, 2, 5}, 4, 40, 30, 2, 3},             // inside
      {{5, kWidth, 4, kHeight}, 3, 25, 16, 0, 0},  // cut at the right and the bottom
      {{0, 1, 0, 1}, 1, 9, 6, 0, 0},               // one pixel at factor 1
  };
  for (const Case& c : cases) {
    const auto pitch = static_cast<std::size_t>(c.target_width);
    std::vector<std::uint32_t> whole(pitch * static_cast<std::size_t>(c.target_height), 7);
    ScaleNearest(converted.data(), kWidth, kHeight, kWidth, c.factor,
                 {whole.data(), c.target_width, c.target_height, pitch}, c.x, c.y);
    std::vector<std::uint32_t> got(whole.size(), 7);
    ScaleIndexed(indices.data(), kWidth, colours.data(), c.part, c.factor,
                 {got.data(), c.target_width, c.target_height, pitch}, c.x, c.y);
    int wrong = 0;
    for (int y = 0; y < c.target_height; ++y) {
      for (int x = 0; x < c.target_width; ++x) {
        const int sx = (x - c.x) / c.factor;
        const int sy = (y - c.y) / c.factor;
        const bool in_part = x >= c.x && y >= c.y && sx >= c.part.first_column &&
                             sx < c.part.end_column && sy >= c.part.first_row &&
                             sy < c.part.end_row;
        const std::size_t at = static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x);
        if (got[at] != (in_part ? whole[at] : 7U)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << "part " << c.part.first_column << "-" << c.part.end_column << " x "
                        << c.part.first_row << "-" << c.part.end_row << " at factor " << c.factor;
  }
}

// The plane's scaling against the pixel rule itself, at every factor a
// window gives the plane (twice the window's scale) and a few more, with
// the target's rows and first pixel on and off 16-byte boundaries, the
// letterbox's offsets, and parts at the plane's edges cut by the target's
// right and bottom.
TEST(WindowScale, ScaleIndexedFollowsThePixelRule) {
  constexpr int kWidth = 40;
  constexpr int kHeight = 25;
  std::vector<std::uint8_t> indices(kWidth * kHeight);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    indices[i] = static_cast<std::uint8_t>(i * 29 + i / kWidth);
  }
  std::vector<std::uint32_t> colours(256);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = 0xFF000000U | static_cast<std::uint32_t>(i * 0x030507);
  }
  struct Placing {
    int x = 0;
    int y = 0;
    int spare_width = 0;  // target beyond the scaled picture; < 0 cuts it
    int spare_height = 0;
    std::size_t padding = 0;  // pitch beyond the target's width
    std::size_t shift = 0;    // pixels from a 16-byte boundary to the target
  };
  const Placing placings[] = {
      {0, 0, 0, 0, 0, 0}, {4, 2, 8, 4, 4, 0},   {1, 3, 2, 6, 0, 0},
      {2, 0, 4, 0, 3, 1}, {0, 0, -5, -3, 0, 0}, {8, 1, -1, -1, 2, 3},
  };
  const IndexRect parts[] = {
      {0, kWidth, 0, kHeight},    // the whole plane
      {4, 12, 8, 16},             // inside
      {36, kWidth, 0, 4},         // the top right corner
      {0, 4, 21, kHeight},        // the bottom left corner
      {28, kWidth, 20, kHeight},  // the bottom right, cut by a small target
      {13, 14, 5, 6},             // one index
  };
  constexpr std::uint32_t kUntouched = 0x12345678;
  for (const int factor : {1, 2, 3, 4, 5, 6, 8, 12}) {
    for (const Placing& p : placings) {
      const int width = p.x + kWidth * factor + p.spare_width;
      const int height = p.y + kHeight * factor + p.spare_height;
      const std::size_t pitch = static_cast<std::size_t>(width) + p.padding;
      std::vector<std::uint32_t> storage(pitch * static_cast<std::size_t>(height) + 8, kUntouched);
      std::uint32_t* base = storage.data();
      while ((reinterpret_cast<std::uintptr_t>(base) & 15U) != 0) ++base;
      base += p.shift;
      for (const IndexRect& part : parts) {
        std::fill(storage.begin(), storage.end(), kUntouched);
        ScaleIndexed(indices.data(), kWidth, colours.data(), part, factor,
                     {base, width, height, pitch}, p.x, p.y);
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
          for (std::size_t x = 0; x < pitch; ++x) {
            const int sx = (static_cast<int>(x) - p.x) / factor;
            const int sy = (y - p.y) / factor;
            const bool inside = static_cast<int>(x) >= p.x && y >= p.y &&
                                static_cast<int>(x) < width && sx >= part.first_column &&
                                sx < part.end_column && sy >= part.first_row && sy < part.end_row;
            const std::uint32_t want =
                inside ? colours[indices[static_cast<std::size_t>(sy * kWidth + sx)]] : kUntouched;
            if (base[static_cast<std::size_t>(y) * pitch + x] != want) ++wrong;
          }
        }
        // Nothing before the target or after its last row either.
        for (std::uint32_t* at = storage.data(); at < base; ++at) wrong += *at != kUntouched;
        for (std::uint32_t* at = base + pitch * static_cast<std::size_t>(height);
             at < storage.data() + storage.size(); ++at) {
          wrong += *at != kUntouched;
        }
        EXPECT_EQ(wrong, 0) << "factor " << factor << ", part " << part.first_column << "-"
                            << part.end_column << " x " << part.first_row << "-" << part.end_row
                            << ", at " << p.x << "," << p.y << " in " << width << "x" << height
                            << " (pitch " << pitch << ", shift " << p.shift << ")";
      }
    }
  }
}

// Every differing byte in exactly one rectangle; no rectangle holds a square
// without a change; squares that line up are joined.
TEST(WindowScale, ChangedRectsCoverEveryDifferenceOnce) {
  constexpr int kWidth = 43;  // not a whole number of squares
  constexpr int kHeight = 21;
  const std::vector<std::uint8_t> before(kWidth * kHeight, 5);
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> changes;
    std::size_t most_rects;
  };
  const Case cases[] = {
      {"nothing", {}, 0},
      {"one byte", {{7, 3}}, 1},
      {"a run along a band", {{1, 1}, {9, 2}, {17, 7}}, 1},
      {"a column of squares", {{10, 0}, {12, 9}, {15, 20}}, 1},
      {"corners and the cut edges", {{0, 0}, {42, 0}, {0, 20}, {42, 20}, {41, 17}}, 4},
      {"scattered", {{3, 3}, {30, 4}, {20, 12}, {5, 19}, {6, 10}, {40, 11}}, 6},
  };
  std::vector<IndexRect> rects;
  // The host's squares of 8 and two other sizes, one that does not divide
  // a word; the joining is counted at 8, where the cases are laid out for it.
  for (const int kBlock : {8, 4, 5}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("squares of " + std::to_string(kBlock));
      std::vector<std::uint8_t> after = before;
      for (const auto& [x, y] : c.changes) after[static_cast<std::size_t>(y * kWidth + x)] = 6;
      ChangedRects(before.data(), after.data(), kWidth, kHeight, kBlock, rects);
      if (kBlock == 8) {
        EXPECT_LE(rects.size(), c.most_rects) << c.what;
      }
      std::vector<int> cover(kWidth * kHeight, 0);
      for (const IndexRect& r : rects) {
        ASSERT_LT(r.first_column, r.end_column) << c.what;
        ASSERT_LT(r.first_row, r.end_row) << c.what;
        ASSERT_LE(r.end_column, kWidth) << c.what;
        ASSERT_LE(r.end_row, kHeight) << c.what;
        for (int y = r.first_row; y < r.end_row; ++y) {
          for (int x = r.first_column; x < r.end_column; ++x) {
            ++cover[static_cast<std::size_t>(y * kWidth + x)];
          }
        }
        // Each square of the rectangle holds a change.
        for (int by = r.first_row; by < r.end_row; by += kBlock) {
          for (int bx = r.first_column; bx < r.end_column; bx += kBlock) {
            bool changed = false;
            for (const auto& [x, y] : c.changes) {
              changed |= x >= bx && x < bx + kBlock && y >= by && y < by + kBlock;
            }
            EXPECT_TRUE(changed) << c.what << ": square " << bx << "," << by << " sent unchanged";
          }
        }
      }
      for (std::size_t i = 0; i < cover.size(); ++i) {
        EXPECT_LE(cover[i], 1) << c.what << ": twice at " << i;
        if (after[i] != before[i]) {
          EXPECT_EQ(cover[i], 1) << c.what << ": missed at " << i;
        }
      }
    }
  }
}

TEST(WindowScale, LetterboxBlackensOnlyOutsideThePicture) {
  constexpr int kWidth = 11;
  constexpr int kHeight = 7;
  constexpr std::size_t kPitch = 12;
  std::vector<std::uint32_t> target(kPitch * kHeight, 0x11111111);
  FillLetterbox({target.data(), kWidth, kHeight, kPitch}, 3, 2, 5, 4);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < static_cast<int>(kPitch); ++x) {
      const bool picture = x >= 3 && x < 8 && y >= 2 && y < 6;
      const bool beyond_row = x >= kWidth;  // the pitch's padding is not the window's
      const std::uint32_t want = picture || beyond_row ? 0x11111111 : 0xFF000000U;
      EXPECT_EQ(target[static_cast<std::size_t>(y) * kPitch + static_cast<std::size_t>(x)], want)
          << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace varnholt
