#include "console/palette.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace varnholt {
namespace {

std::array<int, 3> Entry(int index) {
  const auto& palette = DefaultVgaPalette();
  const auto at = static_cast<std::size_t>(index * 3);
  return {palette[at], palette[at + 1], palette[at + 2]};
}

TEST(DefaultVgaPalette, TextColours) {
  const std::array<std::array<int, 3>, 16> colours{{{0, 0, 0},
                                                    {0, 0, 42},
                                                    {0, 42, 0},
                                                    {0, 42, 42},
                                                    {42, 0, 0},
                                                    {42, 0, 42},
                                                    {42, 21, 0},
                                                    {42, 42, 42},
                                                    {21, 21, 21},
                                                    {21, 21, 63},
                                                    {21, 63, 21},
                                                    {21, 63, 63},
                                                    {63, 21, 21},
                                                    {63, 21, 63},
                                                    {63, 63, 21},
                                                    {63, 63, 63}}};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Entry(i), colours[static_cast<std::size_t>(i)]) << i;
}

TEST(DefaultVgaPalette, GreyRamp) {
  const int greys[] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(Entry(16 + i), (std::array<int, 3>{greys[i], greys[i], greys[i]})) << 16 + i;
  }
}

TEST(DefaultVgaPalette, FirstRingOfHues) {
  const std::array<std::array<int, 3>, 24> ring{{
      {0, 0, 63},  {16, 0, 63}, {31, 0, 63}, {47, 0, 63}, {63, 0, 63}, {63, 0, 47},
      {63, 0, 31}, {63, 0, 16}, {63, 0, 0},  {63, 16, 0}, {63, 31, 0}, {63, 47, 0},
      {63, 63, 0}, {47, 63, 0}, {31, 63, 0}, {16, 63, 0}, {0, 63, 0},  {0, 63, 16},
      {0, 63, 31}, {0, 63, 47}, {0, 63, 63}, {0, 47, 63}, {0, 31, 63}, {0, 16, 63},
  }};
  for (int i = 0; i < 24; ++i)
    EXPECT_EQ(Entry(32 + i), ring[static_cast<std::size_t>(i)]) << 32 + i;
}

TEST(DefaultVgaPalette, OtherRings) {
  struct Spot {
    int index;
    std::array<int, 3> colour;
  };
  const Spot spots[] = {
      {56, {31, 31, 63}},                        // ring 2 starts at its blue
      {60, {63, 31, 63}},                        // ring 2 magenta
      {69, {55, 63, 31}},                        // ring 2, red falling from yellow towards green
      {80, {45, 45, 63}},                        // ring 3 blue
      {83, {58, 45, 63}},  {104, {0, 0, 28}},    // ring 4, medium intensity
      {112, {28, 0, 0}},                         // ring 4 red
      {121, {0, 28, 7}},   {128, {14, 14, 28}},  // ring 5
      {152, {20, 20, 28}},                       // ring 6
      {163, {28, 26, 20}}, {176, {0, 0, 16}},    // ring 7, low intensity
      {200, {8, 8, 16}},                         // ring 8
      {224, {11, 11, 16}},                       // ring 9
      {247, {11, 12, 16}},                       // its last hue, green falling back towards blue
  };
  for (const Spot& spot : spots) EXPECT_EQ(Entry(spot.index), spot.colour) << spot.index;
}

TEST(DefaultVgaPalette, LastEightAreBlack) {
  for (int i = 248; i < 256; ++i) EXPECT_EQ(Entry(i), (std::array<int, 3>{0, 0, 0})) << i;
}

TEST(DefaultVgaPalette, SixBitComponents) {
  for (const std::uint8_t component : DefaultVgaPalette()) ASSERT_LE(component, 63);
}

}  // namespace
}  // namespace varnholt
