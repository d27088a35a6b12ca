// Questions the tests ask of the plane's damage record: whether it holds a
// pixel, whether it meets a rectangle.
#pragma once

#include <cstddef>

#include "console/plane_damage.h"

namespace varnholt::testing {

constexpr bool Holds(const PlaneRect& rect, int x, int y) {
  return x >= rect.x0 && x <= rect.x1 && y >= rect.y0 && y <= rect.y1;
}

constexpr bool Meets(const PlaneRect& a, const PlaneRect& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// Whether any recorded rectangle holds the pixel.
constexpr bool Holds(const PlaneDamage& damage, int x, int y) {
  for (std::size_t i = 0; i < damage.Count(); ++i) {
    if (Holds(damage[i], x, y)) return true;
  }
  return false;
}

// Whether any recorded rectangle shares a pixel with the rectangle.
constexpr bool Meets(const PlaneDamage& damage, const PlaneRect& rect) {
  for (std::size_t i = 0; i < damage.Count(); ++i) {
    if (Meets(damage[i], rect)) return true;
  }
  return false;
}

}  // namespace varnholt::testing
