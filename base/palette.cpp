#include "base/palette.h"

#include <cstddef>

namespace varnholt {
namespace {

struct Colour {
  std::uint8_t red, green, blue;
};

// The sixteen text colours: what the text mode's sixteen palette registers
// select from the colour registers.
constexpr Colour kTextColours[16] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

constexpr std::uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// Nine rings of 24 hues: high intensity, then medium, then low, each at full,
// medium and low saturation. Each ramp runs in five steps from the ring's low
// component to its high one.
constexpr std::uint8_t kRamps[9][5] = {
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
};

// Hue h of a ring: six legs of four steps, blue to magenta (red rises),
// to red (blue falls), to yellow (green rises), to green (red falls), to
// cyan (blue rises), and back towards blue (green falls).
constexpr Colour RingColour(const std::uint8_t (&ramp)[5], std::size_t h) {
  const std::uint8_t low = ramp[0];
  const std::uint8_t high = ramp[4];
  const std::uint8_t rising = ramp[h % 4];
  const std::uint8_t falling = ramp[4 - h % 4];
  switch (h / 4) {
    case 0:
      return {rising, low, high};
    case 1:
      return {high, low, falling};
    case 2:
      return {high, rising, low};
    case 3:
      return {falling, high, low};
    case 4:
      return {low, high, rising};
    default:
      return {low, falling, high};
  }
}

constexpr std::array<std::uint8_t, 256 * 3> BuildPalette() {
  std::array<std::uint8_t, 256 * 3> palette{};
  std::size_t entry = 0;
  auto put = [&palette, &entry](Colour colour) {
    palette[entry * 3] = colour.red;
    palette[entry * 3 + 1] = colour.green;
    palette[entry * 3 + 2] = colour.blue;
    ++entry;
  };
  for (const Colour colour : kTextColours) put(colour);
  for (const std::uint8_t grey : kGreys) put({grey, grey, grey});
  for (const auto& ramp : kRamps) {
    for (std::size_t h = 0; h < 24; ++h) put(RingColour(ramp, h));
  }
  // Entries 248 to 255 stay black.
  return palette;
}

constexpr std::array<std::uint8_t, 256 * 3> kDefaultPalette = BuildPalette();

}  // namespace

const std::array<std::uint8_t, 256 * 3>& DefaultVgaPalette() { return kDefaultPalette; }

}  // namespace varnholt
