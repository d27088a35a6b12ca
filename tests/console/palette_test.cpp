// The default palette checked against the rules it is made of, written here
// independently of the table code: the sixteen colours of the colour
// adapter's 4-bit scheme, the sixteen documented grey steps, and nine hue
// circles, each a walk around the colour cube's six edges between a low and
// a high component in four steps per edge.
#include "base/palette.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace varnholt {
namespace {

using Rgb = std::array<int, 3>;

Rgb Entry(int index) {
  const auto& palette = DefaultVgaPalette();
  const auto at = static_cast<std::size_t>(index * 3);
  return {palette[at], palette[at + 1], palette[at + 2]};
}

// Colour i of the 4-bit scheme: bit 0 blue, bit 1 green, bit 2 red at two
// thirds of full scale (42), bit 3 adds a third (21) to every component.
// Colour 6 is brown: its green is halved to 21.
Rgb TextColourRule(int i) {
  const int bright = (i & 8) != 0 ? 21 : 0;
  Rgb rgb{(i & 4) != 0 ? 42 : 0, (i & 2) != 0 ? 42 : 0, (i & 1) != 0 ? 42 : 0};
  for (int& c : rgb) c += bright;
  if (i == 6) rgb[1] = 21;
  return rgb;
}

TEST(DefaultVgaPalette, TextColoursFollowTheFourBitScheme) {
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Entry(i), TextColourRule(i)) << i;
  EXPECT_EQ(Entry(6), (Rgb{42, 21, 0})) << "brown, not dark yellow";
  EXPECT_EQ(Entry(15), (Rgb{63, 63, 63}));
}

TEST(DefaultVgaPalette, GreyStepsRiseFromBlackToWhite) {
  // The sixteen grey steps as the adapter's documentation lists them.
  const int greys[] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(Entry(16 + i), (Rgb{greys[i], greys[i], greys[i]})) << 16 + i;
  }
}

// The nine circles: high, medium and low intensity, each at full, medium and
// low saturation; the five component levels that each one steps through.
struct Circle {
  int levels[5];
};
constexpr Circle kCircles[9] = {
    {{0, 16, 31, 47, 63}}, {{31, 39, 47, 55, 63}}, {{45, 49, 54, 58, 63}},
    {{0, 7, 14, 21, 28}},  {{14, 17, 21, 24, 28}}, {{20, 22, 24, 26, 28}},
    {{0, 4, 8, 12, 16}},   {{8, 10, 12, 14, 16}},  {{11, 12, 13, 15, 16}},
};

// Hue step h (0 to 23) of a circle, walked as a point moving along the cube's
// edges: it starts at blue and visits magenta, red, yellow, green and cyan,
// each corner four steps after the last; on each edge exactly one component
// moves, up or down, through the circle's levels.
Rgb CircleRule(const Circle& circle, int h) {
  struct Corner {
    int r, g, b;  // 0: the low level, 1: the high level
  };
  constexpr Corner kCorners[7] = {{0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {1, 1, 0},
                                  {0, 1, 0}, {0, 1, 1}, {0, 0, 1}};
  const Corner from = kCorners[h / 4];
  const Corner to = kCorners[h / 4 + 1];
  const int step = h % 4;
  auto component = [&](int a, int b) {
    if (a == b) return circle.levels[a * 4];
    return a < b ? circle.levels[step] : circle.levels[4 - step];
  };
  return {component(from.r, to.r), component(from.g, to.g), component(from.b, to.b)};
}

TEST(DefaultVgaPalette, NineHueCirclesWalkTheCubesEdges) {
  for (int c = 0; c < 9; ++c) {
    for (int h = 0; h < 24; ++h) {
      const int index = 32 + 24 * c + h;
      EXPECT_EQ(Entry(index), CircleRule(kCircles[c], h)) << "circle " << c << " hue " << h;
    }
  }
  // Corners read off the documented table, as a check on the rule itself.
  EXPECT_EQ(Entry(32), (Rgb{0, 0, 63}));    // blue
  EXPECT_EQ(Entry(36), (Rgb{63, 0, 63}));   // magenta
  EXPECT_EQ(Entry(40), (Rgb{63, 0, 0}));    // red
  EXPECT_EQ(Entry(44), (Rgb{63, 63, 0}));   // yellow
  EXPECT_EQ(Entry(69), (Rgb{55, 63, 31}));  // circle 2, red falling towards green
  EXPECT_EQ(Entry(247), (Rgb{11, 12, 16}));
}

TEST(DefaultVgaPalette, LastEightAreBlack) {
  for (int i = 248; i < 256; ++i) EXPECT_EQ(Entry(i), (Rgb{0, 0, 0})) << i;
}

TEST(DefaultVgaPalette, SixBitComponents) {
  for (const std::uint8_t component : DefaultVgaPalette()) ASSERT_LE(component, 63);
}

}  // namespace
}  // namespace varnholt
