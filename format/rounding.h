// Conversion of single-precision values to integers: the nearest integer,
// halves to the even neighbour (151.5 gives 152, 2.5 gives 2, -0.5 gives 0).
#pragma once

#include <cstdint>

namespace varnholt {

// Independent of the floating-point rounding mode in force, and cheap: one
// truncating conversion and a few comparisons, for it runs several times for
// every tile of every redraw.
constexpr double RoundHalfEven(double value) {
  // Beyond 2^62 every double is a whole number already (and NaN stays NaN).
  if (!(value > -0x1p62 && value < 0x1p62)) return value;
  const auto whole = static_cast<std::int64_t>(value);         // toward zero, exact
  const double fraction = value - static_cast<double>(whole);  // exact, in (-1, 1)
  if (fraction == 0.0) return value;                           // the common case: a whole number
  std::int64_t nearest = whole;
  if (fraction > 0.5 || (fraction == 0.5 && (whole & 1) != 0)) {
    nearest = whole + 1;
  } else if (fraction < -0.5 || (fraction == -0.5 && (whole & 1) != 0)) {
    nearest = whole - 1;
  }
  return static_cast<double>(nearest);
}

// Single precision in, single precision out: every float is exact as a
// double, and so is its rounded value.
constexpr float RoundHalfEven(float value) {
  return static_cast<float>(RoundHalfEven(static_cast<double>(value)));
}

}  // namespace varnholt
