// Where the plane has been written since the redraw last looked: a few
// rectangles, each added once by a service call that wrote the plane. The
// view window's redraw reads them to know which of its tiles may no longer
// show what it drew there, and clears them once it has drawn.
//
// A rectangle stands for every byte of the plane it covers, whatever the
// call wrote there; the record may say too much, never too little. When the
// rectangles run out, the last one grows to the bounding box of itself and
// the new one.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace varnholt {

// Plane pixels x0 .. x1 by y0 .. y1, bounds included.
struct PlaneRect {
  int x0 = 0;
  int y0 = 0;
  int x1 = -1;
  int y1 = -1;
};

inline constexpr PlaneRect kWholePlane = {0, 0, 319, 199};

class PlaneDamage {
 public:
  static constexpr std::size_t kRects = 8;

  // A rectangle just written. One that continues the last one along the
  // same rows (the characters of a line of text, one call each) widens it.
  constexpr void Add(const PlaneRect& rect) {
    if (count_ > 0) {
      PlaneRect& last = rects_[count_ - 1];
      if (rect.y0 == last.y0 && rect.y1 == last.y1 && rect.x0 <= last.x1 + 1 &&
          rect.x1 + 1 >= last.x0) {
        last.x0 = std::min(last.x0, rect.x0);
        last.x1 = std::max(last.x1, rect.x1);
        return;
      }
      if (count_ == kRects) {
        last = {std::min(last.x0, rect.x0), std::min(last.y0, rect.y0), std::max(last.x1, rect.x1),
                std::max(last.y1, rect.y1)};
        return;
      }
    }
    rects_[count_++] = rect;
  }

  constexpr void Clear() { count_ = 0; }

  [[nodiscard]] constexpr std::size_t Count() const { return count_; }
  [[nodiscard]] constexpr const PlaneRect& operator[](std::size_t i) const { return rects_[i]; }

 private:
  std::size_t count_ = 0;
  std::array<PlaneRect, kRects> rects_{};
};

}  // namespace varnholt
