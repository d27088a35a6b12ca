// The monitor's picture in a window of any size: the window's first size,
// the whole-factor placement with its black letterbox, and the nearest
// scaling of a picture into a window's pixels. Plain arithmetic on ARGB
// pixels, no SDL, so the window route and the tests share it.
//
// Implements: whole factors only (as a fixed-frequency monitor shows every
// logical pixel the same size), centring as SDL's renderer centres (half the
// spare room, rounded down), black bars.
// Lacks: fractional scaling and filtering, on purpose: both would blur the
// 8 x 16 font and the plane's pixel art.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/frame.h"  // IndexRect

namespace varnholt {

// The window scale: the largest whole factor of 640 x 400 that fits within
// nine tenths of the usable desktop, at least 1.
int WindowScaleFor(int usable_width, int usable_height);

// Where the logical 640 x 400 picture lies in a window: the whole factor
// and the top left corner. A window smaller than the picture gets factor 1
// and shows its top left part.
struct Placement {
  int scale = 1;
  int x = 0;
  int y = 0;
};
Placement PlacementIn(int window_width, int window_height);

// A picture of `width` x `height` ARGB pixels (row distance `pitch`), each
// pixel drawn as a `factor` x `factor` block at (x, y) of a target of
// `target_width` x `target_height` pixels (row distance `target_pitch`); the
// parts outside the target are cut off.
struct Pixels {
  std::uint32_t* data = nullptr;
  int width = 0;
  int height = 0;
  std::size_t pitch = 0;  // in pixels
};
void ScaleNearest(const std::uint32_t* picture, int width, int height, std::size_t pitch,
                  int factor, Pixels target, int x, int y);

// The same for a picture of palette indices: the part of `width` x `height`
// indices (row distance `pitch`) from column `first_column` to before
// `end_column` and row `first_row` to before `end_row`, each index through
// `colours`, drawn where ScaleNearest would draw those pixels of the whole
// picture placed at (x, y).
void ScaleIndexed(const std::uint8_t* indices, std::size_t pitch, const std::uint32_t* colours,
                  IndexRect part, int factor, Pixels target, int x, int y);

// The parts of a `width` x `height` picture of bytes where `before` and
// `after` differ, as rectangles of whole `block` x `block` squares (cut at
// the picture's edges): the changed squares of each band of `block` rows,
// joined along the band, and joined with the band above where the columns
// agree. Every differing byte lies in exactly one rectangle; `rects` is
// cleared first.
void ChangedRects(const std::uint8_t* before, const std::uint8_t* after, int width, int height,
                  int block, std::vector<IndexRect>& rects);

// Black over the target outside the rectangle (x, y, width, height).
void FillLetterbox(Pixels target, int x, int y, int width, int height);

}  // namespace varnholt
