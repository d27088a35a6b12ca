#include "console/number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/sanitizer_build.h"

namespace varnholt {
namespace {

struct Case {
  float value;
  const char* printed;  // sign character, form and trailing space
};

void PrintTo(const Case& c, std::ostream* os) { *os << "value " << c.value; }

class NumberFormat : public ::testing::TestWithParam<Case> {};

TEST_P(NumberFormat, PrintsSignFormAndTrailingSpace) {
  const Case& c = GetParam();
  const NumberText text = FormatNumber(c.value);
  EXPECT_EQ(std::string(text.view()), c.printed);
  EXPECT_EQ(text.length, std::string(c.printed).size());
}

// The table of the printing format, with the printed lengths 3, 5, 3, 3, 5,
// 4, 5, 10, 10, 9, 14, 7, 10 and 7.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberFormat,
    ::testing::Values(Case{7.0f, " 7 "}, Case{312.0f, " 312 "}, Case{-6.0f, "-6 "},
                      Case{0.0f, " 0 "}, Case{1.5f, " 1.5 "}, Case{0.5f, " .5 "},
                      Case{-0.25f, "-.25 "}, Case{1.0f / 3.0f, " .3333333 "},
                      Case{2.0f / 3.0f, " .6666667 "}, Case{1234567.0f, " 1234567 "},
                      Case{12345678.0f, " 1.234568E+07 "}, Case{10000000.0f, " 1E+07 "},
                      Case{0.0000001f, " .0000001 "}, Case{0.00000001f, " 1E-08 "}));

INSTANTIATE_TEST_SUITE_P(Edges, NumberFormat,
                         ::testing::Values(
                             // Negative zero prints as zero, with a space for its sign.
                             Case{-0.0f, " 0 "},
                             // Seven digits before the point still print plain; trailing zeros of
                             // a whole number come back as zeros, not as an exponent.
                             Case{9999999.0f, " 9999999 "}, Case{100.0f, " 100 "},
                             Case{-1000000.0f, "-1000000 "},
                             // The eighth digit rounds half up (half to even would give ...566).
                             Case{1234566.5f, " 1234567 "},
                             // 2^24 has eight digits: rounded to seven, exponent form.
                             Case{16777216.0f, " 1.677722E+07 "},
                             // The float nearest 0.1 is 0.10000000149...; trailing zeros go.
                             Case{0.1f, " .1 "}, Case{123.456f, " 123.456 "},
                             // Seven nines and an eighth digit of 5 or more carry to a single 1:
                             // 9.999999682655225E-23 prints as 1E-22.
                             Case{9.999999682655225e-23f, " 1E-22 "},
                             // e = -7 is the smallest power printed plain; 1.5E-07 has e = -8.
                             Case{0.1234567f, " .1234567 "}, Case{0.01234567f, " 1.234567E-02 "},
                             Case{1.5e-7f, " 1.5E-07 "},
                             // Large and tiny magnitudes: two exponent digits are enough for
                             // every float.
                             Case{std::numeric_limits<float>::max(), " 3.402823E+38 "},
                             Case{-std::numeric_limits<float>::max(), "-3.402823E+38 "},
                             Case{std::numeric_limits<float>::min(), " 1.175494E-38 "},
                             Case{std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
                             Case{-1e10f, "-1E+10 "}));

// The short route for whole numbers must print what the exact route prints.
// Every whole float below ten million takes it; a failure names the value.
::testing::AssertionResult SameAsExact(float value) {
  const std::string fast(FormatNumber(value).view());
  const std::string exact(FormatNumberExact(value).view());
  if (fast == exact) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "value " << value << " (bits " << std::hex << std::bit_cast<std::uint32_t>(value)
         << "): \"" << fast << "\" against the exact \"" << exact << "\"";
}

::testing::AssertionResult WholeNumbersMatch(std::uint32_t first, std::uint32_t last,
                                             std::uint32_t step) {
  for (std::uint64_t n = first; n <= last; n += step) {
    const auto value = static_cast<float>(n);
    if (auto result = SameAsExact(value); !result) return result;
    if (auto result = SameAsExact(-value); !result) return result;
  }
  return ::testing::AssertionSuccess();
}

using testing::kSanitized;

// All twenty million floats of the short route (about 2.5 s optimised); the
// sanitizers, which make the exact route many times slower, take every 97th
// above 100,000.
TEST(NumberFormatShortRoute, MatchesTheExactRouteForEveryWholeNumberBelowTenMillion) {
  EXPECT_TRUE(WholeNumbersMatch(0, 100'000, 1));
  EXPECT_TRUE(WholeNumbersMatch(100'001, 9'999'999, kSanitized ? 97 : 1));
}

// The edges of the route: the powers of ten, seven nines, 10^7 itself
// (exponent form, the exact route), and the floats next to them, which are
// not whole and must not take the short route.
TEST(NumberFormatShortRoute, LeavesEverythingElseToTheExactRoute) {
  std::vector<float> edges = {9'999'999.0f, 10'000'000.0f, 16'777'216.0f, 0.5f, 312.5f};
  for (float p = 1; p <= 1e7f; p *= 10) edges.push_back(p);
  for (const float edge : std::vector<float>(edges)) {
    edges.push_back(std::nextafter(edge, 0.0f));
    edges.push_back(std::nextafter(edge, 2e7f));
  }
  for (const float edge : edges) {
    EXPECT_TRUE(SameAsExact(edge));
    EXPECT_TRUE(SameAsExact(-edge));
  }
  EXPECT_TRUE(SameAsExact(-0.0f));
  EXPECT_EQ(std::string(FormatNumber(312.5f).view()), " 312.5 ");
  EXPECT_EQ(std::string(FormatNumber(-7.25f).view()), "-7.25 ");
  EXPECT_EQ(std::string(FormatNumber(std::nextafter(1e6f, 0.0f)).view()), " 999999.9 ");
}

}  // namespace
}  // namespace varnholt
