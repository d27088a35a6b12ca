// Conversion of single-precision values to integers: the nearest integer,
// halves to the even neighbour (151.5 gives 152, 2.5 gives 2, -0.5 gives 0).
#pragma once

#include <cmath>

namespace varnholt {

// Independent of the floating-point rounding mode in force.
constexpr double RoundHalfEven(double value) {
  const double below = std::floor(value);
  const double fraction = value - below;
  if (fraction > 0.5) return below + 1.0;
  if (fraction < 0.5) return below;
  return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

// Single precision in, single precision out: every float is exact as a
// double, and so is its rounded value.
constexpr float RoundHalfEven(float value) {
  return static_cast<float>(RoundHalfEven(static_cast<double>(value)));
}

}  // namespace varnholt
