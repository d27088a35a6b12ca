/*
 * Works out the 256 default VGA colours from small tables and arithmetic. An index falls into one
 * of four ranges: 16 text colours, 16 greys, nine rings of 24 hues, and black from 248 up. The
 * tables are constant, so calls share no changing state and may come in any order.
 */
#include "tools/worldgen/palette.h"

namespace varnholt::worldgen {

// The index must be 0 or more, since the first range test checks only the upper bound.
std::array<int, 3> VgaColour(int index) {
  // Entry 6 has its green halved to 21, which breaks the regular pattern of 0 and 42 around it.
  static constexpr std::array<std::array<int, 3>, 16> kText = {{{0, 0, 0},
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
  // The steps are uneven, from 3 up to 7, so the greys are listed rather than computed.
  static constexpr std::array<int, 16> kGreys = {0,  5,  8,  11, 14, 17, 20, 24,
                                                 28, 32, 36, 40, 45, 50, 56, 63};
  // Nine rings of 24 hues: three brightnesses, each in three saturations;
  // the five levels that a component steps through in each ring.
  static constexpr std::array<std::array<int, 5>, 9> kLevels = {{{0, 16, 31, 47, 63},
                                                                 {31, 39, 47, 55, 63},
                                                                 {45, 49, 54, 58, 63},
                                                                 {0, 7, 14, 21, 28},
                                                                 {14, 17, 21, 24, 28},
                                                                 {20, 22, 24, 26, 28},
                                                                 {0, 4, 8, 12, 16},
                                                                 {8, 10, 12, 14, 16},
                                                                 {11, 12, 13, 15, 16}}};
  if (index < 16) return kText[static_cast<std::size_t>(index)];
  if (index < 32) {
    const int g = kGreys[static_cast<std::size_t>(index - 16)];
    return {g, g, g};
  }
  // The rings end at 32 + 9 * 24 = 248, so this test keeps ring within 0 to 8.
  if (index >= 248) return {0, 0, 0};
  // Index 110 gives 78 past the start: ring 3, hue 6, t 2. Case 1 then makes step {4, 0, 2}, and
  // ring 3 turns that into {28, 0, 14}.
  const int ring = (index - 32) / 24;
  const int hue = (index - 32) % 24;
  const int t = hue % 4;
  // Blue to magenta to red to yellow to green to cyan and back to blue.
  std::array<int, 3> step{};
  // In each case one component stays at 4, one at 0, and the third moves with t. As t stops at 3,
  // the corner colour comes only once, as the next case's t = 0.
  switch (hue / 4) {
    case 0:
      step = {t, 0, 4};
      break;
    case 1:
      step = {4, 0, 4 - t};
      break;
    case 2:
      step = {4, t, 0};
      break;
    case 3:
      step = {4 - t, 4, 0};
      break;
    case 4:
      step = {0, 4, t};
      break;
    default:
      step = {0, 4 - t, 4};
      break;
  }
  // The steps are positions in the ring's row, not brightnesses: position 0 is 31 in ring 1, which
  // makes its hues paler.
  const auto& levels = kLevels[static_cast<std::size_t>(ring)];
  return {levels[static_cast<std::size_t>(step[0])], levels[static_cast<std::size_t>(step[1])],
          levels[static_cast<std::size_t>(step[2])]};
}

}  // namespace varnholt::worldgen
