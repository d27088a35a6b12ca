// Where the view window's tiles and the figure land on the plane, kept per
// run so that the short route (engine/view_short.h) works them out again
// only when what they depend on changes.
#pragma once

#include <array>
#include <cstdint>

namespace varnholt {

inline constexpr int kWindowColumns = 13;  // column offsets -6 to 6
inline constexpr int kWindowRows = 11;     // row offsets -5 to 5

// What the places of the window's tiles and of the figure depend on:
// ManScreenX and ManScreenY bit for bit, and the clip rectangle (min x,
// max x, min y, max y).
struct WindowPlace {
  std::uint32_t man_x_bits = 0;
  std::uint32_t man_y_bits = 0;
  std::array<std::int16_t, 4> clip{};

  // Field by field, which the compiler keeps inline (a defaulted comparison
  // of the array became a call of memcmp).
  bool operator==(const WindowPlace& other) const {
    return man_x_bits == other.man_x_bits && man_y_bits == other.man_y_bits &&
           clip[0] == other.clip[0] && clip[1] == other.clip[1] && clip[2] == other.clip[2] &&
           clip[3] == other.clip[3];
  }
};

// Where the window's columns and rows and the figure land on the plane, from
// the same single-precision sums that DrawView and DrawMan pass to PutImage,
// made again by the short route whenever what they depend on (the place)
// changes. Kept by the run's world.
struct WindowPlacements {
  bool made = false;
  WindowPlace place;

  bool window_inside = false;   // every column and every row inside the clip
  bool window_regular = false;  // columns and rows 16 pixels apart: no tile over another
  int column_x[kWindowColumns] = {};
  int row_y[kWindowRows] = {};

  bool man_inside = false;
  int man_x = 0;
  int man_y = 0;
};

}  // namespace varnholt
