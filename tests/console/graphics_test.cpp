#include "console/graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "base/palette.h"
#include "console/text.h"
#include "tests/console/console_fixture.h"

namespace varnholt {
namespace {

// An image block of width_bits / 8 by height pixels, pixel (c, r) given by
// `pixel`, packed two to a word with the earlier pixel in the low byte.
std::vector<std::int16_t> Block(int width_bits, int height,
                                const std::function<std::uint8_t(int, int)>& pixel) {
  const int w = width_bits / 8;
  std::vector<std::uint8_t> bytes;
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < w; ++c) bytes.push_back(pixel(c, r));
  }
  if (bytes.size() % 2 != 0) bytes.push_back(0);
  std::vector<std::int16_t> block{static_cast<std::int16_t>(width_bits),
                                  static_cast<std::int16_t>(height)};
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    block.push_back(static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8));
  }
  return block;
}

std::vector<std::int16_t> Filled(int width, int height, std::uint8_t colour) {
  return Block(width * 8, height, [colour](int, int) { return colour; });
}

// A 16 x 16 picture whose pixels tell where they came from: 256 different
// values, none of them the plane's 0 at the top-left corner.
std::uint8_t PatternPixel(int c, int r) { return static_cast<std::uint8_t>((r * 16 + c) ^ 0xA5); }

std::vector<std::int16_t> Pattern() { return Block(128, 16, PatternPixel); }

class GraphicsTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    SetScreenMode(machine(), 13);
  }

  // A plane of varied pixels, so that an unchanged plane means something.
  void Scribble() {
    for (std::size_t i = 0; i < Video().plane.size(); ++i) {
      Video().plane[i] = static_cast<std::uint8_t>(i * 7 % 251);
    }
  }

  // The 16 x 16 pattern stands with its top-left pixel at (x, y).
  ::testing::AssertionResult PatternAt(int x, int y) {
    for (int r = 0; r < 16; ++r) {
      for (int c = 0; c < 16; ++c) {
        if (PixelAt(x + c, y + r) != PatternPixel(c, r)) {
          return ::testing::AssertionFailure() << "pixel (" << x + c << ", " << y + r << ")";
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  // The call fails with error 5 and leaves the plane as it was.
  void ExpectRefused(float x, float y, const std::vector<std::int16_t>& block,
                     PutAction action = PutAction::Copy) {
    Scribble();
    const auto plane = Video().plane;
    ExpectIllegalFunctionCall([&] { PutImage(machine(), x, y, block, action); });
    EXPECT_EQ(Video().plane, plane) << "at (" << x << ", " << y << ")";
    Restart();  // the error ended the program
    SetScreenMode(machine(), 13);
  }
};

// Entering the mode clears the whole plane to colour 0 and loads the default
// palette; drawing may then use the whole plane, and the current point is
// its centre, as after any change of screen mode.
TEST_F(GraphicsTest, EnteringMode13) {
  constexpr int kWidth = 320;
  constexpr int kHeight = 200;
  static_assert(DisplayMemory::kPlaneBytes == std::size_t{kWidth} * kHeight);
  Restart();
  Video().plane.fill(9);
  Graphics().current_x = 3;
  SetScreenMode(machine(), 13);
  for (const std::uint8_t pixel : Video().plane) ASSERT_EQ(pixel, 0);
  EXPECT_EQ(Video().palette, DefaultVgaPalette());
  EXPECT_EQ(Graphics().clip_min_x, 0);
  EXPECT_EQ(Graphics().clip_max_x, kWidth - 1);
  EXPECT_EQ(Graphics().clip_min_y, 0);
  EXPECT_EQ(Graphics().clip_max_y, kHeight - 1);
  EXPECT_EQ(Graphics().current_x, kWidth / 2);
  EXPECT_EQ(Graphics().current_y, kHeight / 2);
}

TEST_F(GraphicsTest, SelectingMode13AgainKeepsThePixels) {
  Scribble();
  PutImage(machine(), 10, 10, Pattern(), PutAction::Copy);
  const auto plane = Video().plane;
  SetScreenMode(machine(), 13);
  EXPECT_EQ(Video().plane, plane);
  EXPECT_EQ(Graphics().current_x, 10);
}

TEST_F(GraphicsTest, CopyPlacesEveryPixel) {
  Scribble();
  const auto before = Video().plane;
  const auto version = Video().version;
  PutImage(machine(), 100, 50, Pattern(), PutAction::Copy);
  EXPECT_TRUE(PatternAt(100, 50));
  EXPECT_EQ(Video().version, version + 1);
  // Nothing outside the picture changed.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (x >= 100 && x < 116 && y >= 50 && y < 66) continue;
      ASSERT_EQ(PixelAt(x, y), before[static_cast<std::size_t>(y * 320 + x)]) << x << ", " << y;
    }
  }
  EXPECT_EQ(Graphics().current_x, 100);
  EXPECT_EQ(Graphics().current_y, 50);
}

TEST_F(GraphicsTest, PixelsComeLowByteFirst) {
  // Words 2 and 3 of a 3 x 1 block: pixels 11h, 22h, then 33h.
  const std::vector<std::int16_t> block{24, 1, 0x2211, 0x0033};
  PutImage(machine(), 0, 0, block, PutAction::Copy);
  EXPECT_EQ(PixelAt(0, 0), 0x11);
  EXPECT_EQ(PixelAt(1, 0), 0x22);
  EXPECT_EQ(PixelAt(2, 0), 0x33);
  EXPECT_EQ(PixelAt(3, 0), 0);
}

TEST_F(GraphicsTest, Actions) {
  struct Case {
    PutAction action;
    std::uint8_t result;  // for plane pixel CAh under image pixel 5Ch
  };
  const std::uint8_t d = 0xCA;
  const std::uint8_t p = 0x5C;
  const Case cases[] = {{PutAction::Or, 0xDE},
                        {PutAction::And, 0x48},
                        {PutAction::Invert, 0xA3},
                        {PutAction::Copy, 0x5C},
                        {PutAction::Xor, 0x96}};
  for (const Case& c : cases) {
    Video().plane.fill(d);
    PutImage(machine(), 40, 30, Filled(5, 3, p), c.action);
    for (int y = 30; y < 33; ++y) {
      for (int x = 40; x < 45; ++x) {
        ASSERT_EQ(PixelAt(x, y), c.result) << static_cast<int>(c.action);
      }
    }
    EXPECT_EQ(PixelAt(45, 30), d);
    EXPECT_EQ(PixelAt(40, 33), d);
  }
}

TEST_F(GraphicsTest, EveryActionOnTileSizedAndOddSizedBlocksFollowsThePixelRule) {
  const struct {
    PutAction action;
    std::uint8_t (*rule)(std::uint8_t d, std::uint8_t p);
  } actions[] = {
      {PutAction::Or,
       [](std::uint8_t d, std::uint8_t p) { return static_cast<std::uint8_t>(d | p); }},
      {PutAction::And,
       [](std::uint8_t d, std::uint8_t p) { return static_cast<std::uint8_t>(d & p); }},
      {PutAction::Invert,
       [](std::uint8_t, std::uint8_t p) { return static_cast<std::uint8_t>(~p); }},
      {PutAction::Copy, [](std::uint8_t, std::uint8_t p) { return p; }},
      {PutAction::Xor,
       [](std::uint8_t d, std::uint8_t p) { return static_cast<std::uint8_t>(d ^ p); }},
  };
  // 16 pixels wide (the tiles' rows) and widths that are not a multiple of 8.
  for (const int width : {16, 13, 24}) {
    for (const auto& a : actions) {
      Scribble();
      const auto before = Video().plane;
      const auto block = Block(width * 8, 16, PatternPixel);
      PutImage(machine(), 33, 21, block, a.action);
      for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
          const std::uint8_t d = before[static_cast<std::size_t>(y * 320 + x)];
          const bool inside = x >= 33 && x < 33 + width && y >= 21 && y < 37;
          const std::uint8_t expected = inside ? a.rule(d, PatternPixel(x - 33, y - 21)) : d;
          ASSERT_EQ(PixelAt(x, y), expected)
              << "width " << width << " action " << static_cast<int>(a.action) << " at " << x
              << ", " << y;
        }
      }
    }
  }
}

TEST_F(GraphicsTest, ActionsThatLeaveThePlane) {
  Scribble();
  const auto plane = Video().plane;
  PutImage(machine(), 7, 9, Filled(16, 16, 0xFF), PutAction::And);
  PutImage(machine(), 7, 9, Filled(16, 16, 0x00), PutAction::Or);
  PutImage(machine(), 7, 9, Filled(16, 16, 0x00), PutAction::Xor);
  PutImage(machine(), 7, 9, Pattern(), PutAction::Xor);
  PutImage(machine(), 7, 9, Pattern(), PutAction::Xor);
  EXPECT_EQ(Video().plane, plane);

  PutImage(machine(), 7, 9, Filled(16, 16, 0x00), PutAction::Invert);
  EXPECT_EQ(PixelAt(7, 9), 255);
  EXPECT_EQ(PixelAt(22, 24), 255);
  PutImage(machine(), 7, 9, Filled(16, 16, 0x00), PutAction::Copy);
  EXPECT_EQ(PixelAt(7, 9), 0);  // no colour is transparent
  EXPECT_EQ(PixelAt(22, 24), 0);
}

TEST_F(GraphicsTest, MaskThenFigure) {
  // Column 0: mask 0, figure 6Dh. Column 1: mask FFh, figure 0. Column 2:
  // mask FFh, figure 12h.
  const std::uint8_t mask[] = {0x00, 0xFF, 0xFF};
  const std::uint8_t figure[] = {0x6D, 0x00, 0x12};
  const auto mask_block = Block(24, 1, [&](int c, int) { return mask[c]; });
  const auto figure_block = Block(24, 1, [&](int c, int) { return figure[c]; });
  Video().plane.fill(0xA1);
  PutImage(machine(), 200, 150, mask_block, PutAction::And);
  PutImage(machine(), 200, 150, figure_block, PutAction::Or);
  EXPECT_EQ(PixelAt(200, 150), 0x6D);
  EXPECT_EQ(PixelAt(201, 150), 0xA1);
  EXPECT_EQ(PixelAt(202, 150), 0xA1 | 0x12);
}

TEST_F(GraphicsTest, TouchingTheRightAndBottomEdges) {
  PutImage(machine(), 304, 184, Pattern(), PutAction::Copy);
  EXPECT_TRUE(PatternAt(304, 184));
  EXPECT_EQ(PixelAt(319, 199), PatternPixel(15, 15));
}

TEST_F(GraphicsTest, PositionsRoundHalfToEven) {
  struct Case {
    float x;
    float y;
    int at_x;
    int at_y;
  };
  const Case cases[] = {{304.5f, 184.0f, 304, 184}, {-0.5f, 0.0f, 0, 0},      {0.5f, 0.5f, 0, 0},
                        {1.5f, 2.5f, 2, 2},         {151.5f, 91.5f, 152, 92}, {55.5f, 0.4f, 56, 0},
                        {10.49f, 183.6f, 10, 184}};
  for (const Case& c : cases) {
    Video().plane.fill(0);
    PutImage(machine(), c.x, c.y, Pattern(), PutAction::Copy);
    EXPECT_TRUE(PatternAt(c.at_x, c.at_y)) << c.x << ", " << c.y;
    EXPECT_EQ(Graphics().current_x, c.at_x);
    EXPECT_EQ(Graphics().current_y, c.at_y);
  }
}

TEST_F(GraphicsTest, PicturesOutsideThePlaneAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float cases[][2] = {
      {305, 184}, {304, 185}, {305.5f, 184}, {-0.6f, 0},  {0, -0.6f}, {-1, 0},  {0, -1},
      {319, 0},   {0, 199},   {40000, 0},    {0, -40000}, {1e30f, 0}, {nan, 0}, {0, nan},
  };
  for (const auto& at : cases) ExpectRefused(at[0], at[1], Pattern());
}

TEST_F(GraphicsTest, WidthAndHeight) {
  // WidthBits 0 to 7 give no pixel; neither do negative sizes.
  for (int bits = -8; bits < 8; ++bits) {
    ExpectRefused(0, 0, Block(bits, 1, [](int, int) { return 1; }));
  }
  ExpectRefused(0, 0, Filled(4, 0, 1));
  ExpectRefused(0, 0, Filled(4, -1, 1));

  // 8 bits: one pixel per row.
  Video().plane.fill(0);
  PutImage(machine(), 20, 20,
           Block(8, 2, [](int, int r) { return static_cast<std::uint8_t>(r + 5); }),
           PutAction::Copy);
  EXPECT_EQ(PixelAt(20, 20), 5);
  EXPECT_EQ(PixelAt(20, 21), 6);
  EXPECT_EQ(PixelAt(21, 20), 0);
  EXPECT_EQ(PixelAt(21, 21), 0);

  // 130 bits: rows of 16 pixels, the two further bits ignored.
  auto block = Pattern();
  block[0] = 130;
  Video().plane.fill(0);
  PutImage(machine(), 50, 60, block, PutAction::Copy);
  EXPECT_TRUE(PatternAt(50, 60));
  EXPECT_EQ(PixelAt(66, 60), 0);
}

TEST_F(GraphicsTest, BlocksMustHoldTheirPixels) {
  const auto full = Pattern();  // 130 words, exactly enough
  ASSERT_EQ(full.size(), 130u);
  PutImage(machine(), 0, 0, full, PutAction::Copy);
  EXPECT_TRUE(PatternAt(0, 0));

  const std::span<const std::int16_t> whole(full);
  const std::vector<std::int16_t> short_block(whole.begin(), whole.begin() + 129);
  ExpectRefused(0, 0, short_block);
  ExpectRefused(0, 0, std::vector<std::int16_t>{128});
  ExpectRefused(0, 0, std::vector<std::int16_t>{});
  // An odd pixel count needs only the low byte of its last word.
  PutImage(machine(), 0, 0, std::vector<std::int16_t>{8, 3, 0x0201, 0x0003}, PutAction::Copy);
  EXPECT_EQ(PixelAt(0, 2), 3);
}

TEST_F(GraphicsTest, TextModeRefusesButMovesTheCurrentPoint) {
  SetScreenMode(machine(), 0);
  ExpectIllegalFunctionCall([this] { PutImage(machine(), 12.5f, 31, Pattern(), PutAction::Copy); });
  EXPECT_EQ(Graphics().current_x, 12);
  EXPECT_EQ(Graphics().current_y, 31);
}

TEST_F(GraphicsTest, AFailedPictureStillMovesTheCurrentPoint) {
  ExpectIllegalFunctionCall([this] { PutImage(machine(), 310, 7, Pattern(), PutAction::Copy); });
  EXPECT_EQ(Graphics().current_x, 310);
  EXPECT_EQ(Graphics().current_y, 7);
}

TEST_F(GraphicsTest, PutImageIsAServiceThatUsesTheDisplay) {
  // Straight after start-up, with no console call before it: the call opens
  // the display (ExpectIllegalFunctionCall sees it closed again at the end).
  Restart();
  EXPECT_FALSE(host_->DisplayOpen());
  ExpectIllegalFunctionCall([this] { PutImage(machine(), 0, 0, Pattern(), PutAction::Copy); });
}

}  // namespace
}  // namespace varnholt
