// A position of PutImage as the plane takes it.
#pragma once

#include <cstdint>
#include <limits>

#include "format/rounding.h"

namespace varnholt {

// The nearest integer, halves to even, when it fits a signed 16-bit
// coordinate; a position beyond that (or NaN) lies outside any clip
// rectangle and comes back as kOutsidePlane. A plain int, not an optional:
// the value goes straight on in a register.
inline constexpr int kOutsidePlane = std::numeric_limits<int>::min();

inline int PlaneCoordinate(float value) {
  const double rounded = RoundHalfEven(static_cast<double>(value));
  if (!(rounded >= std::numeric_limits<std::int16_t>::min() &&
        rounded <= std::numeric_limits<std::int16_t>::max())) {
    return kOutsidePlane;
  }
  return static_cast<int>(rounded);
}

}  // namespace varnholt
