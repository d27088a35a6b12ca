// The nearest integer, halves to even, whatever the rounding mode.
#include "format/rounding.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <random>

namespace varnholt {
namespace {

// Tests RoundHalfEven with chosen values, NaN and float arguments, then with 200000 seeded random
// values judged against std::nearbyint. EXPECT_EQ holds 0 and -0 equal, so the sign of a zero
// result is not checked.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  const struct {
    double value;
    double expected;
  } cases[] = {
      {151.5, 152},
      {91.5, 92},
      {55.5, 56},
      {0.5, 0},
      {-0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {3.5, 4},
      {-1.5, -2},
      {-2.5, -2},
      {-3.5, -4},
      {304.5, 304},
      {305.5, 306},
      {-0.6, -1},
      {0.49999997, 0},
      {0.50000001, 1},
      {7, 7},
      {-32768.5, -32768},
      {32767.5, 32768},
      {0x1p61 + 0.5 * 0, 0x1p61},
      {0x1p62, 0x1p62},
      {-0x1p70, -0x1p70},
      {4503599627370495.5, 4503599627370496},
      {-4503599627370494.5, -4503599627370494},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.expected) << c.value;
  EXPECT_TRUE(std::isnan(RoundHalfEven(std::nan(""))));
  EXPECT_EQ(RoundHalfEven(2.5F), 2.0F);
  EXPECT_EQ(RoundHalfEven(-6.5F), -6.0F);
}

TEST(RoundHalfEven, AgreesWithTheMachinesNearestModeAndIgnoresTheModeInForce) {
  std::mt19937_64 random(20261223);
  std::uniform_real_distribution<double> spread(-70000.0, 70000.0);
  for (int i = 0; i < 200000; ++i) {
    // Quarters and halves as well as arbitrary values.
    const double value = i % 2 == 0 ? std::round(spread(random) * 4) / 4 : spread(random);
    // nearbyint obeys the mode in force, so it is a fair judge of halves to even only under
    // FE_TONEAREST.
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    const double expected = std::nearbyint(value);
    // A function that leaned on the mode would now turn 2.25 into 3. The mode goes back before the
    // assertion, since a failed ASSERT_EQ leaves the test at once.
    std::fesetround(FE_UPWARD);
    const double got = RoundHalfEven(value);
    std::fesetround(FE_TONEAREST);
    ASSERT_EQ(got, expected) << value;
  }
}

}  // namespace
}  // namespace varnholt
