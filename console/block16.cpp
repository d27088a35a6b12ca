/*
 * Places block sides on one axis and records the state that drawing leaves.
 */
#include "console/block16.h"

#include "console/plane_coordinate.h"

namespace varnholt {

SidePlace PlaceSide16(float position, int low, int high) {
  const int at = PlaneCoordinate(position);
  if (at == kOutsidePlane) return {};
  // With high 319, a corner at 304 ends on 319 and is inside; 305 is not.
  return {at, at >= low && at + kBlock16Side - 1 <= high};
}

void NoteBlocksDrawn(Machine& machine, int x, int y) {
  machine.Graphics.current_x = static_cast<std::int16_t>(x);
  machine.Graphics.current_y = static_cast<std::int16_t>(y);
  machine.Console.cursor_shown = false;
  ++machine.Video.version;
}

}  // namespace varnholt
