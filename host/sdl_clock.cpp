// The window's first size: plain arithmetic, kept apart from the window so
// that it can be checked on its own.
#include <algorithm>

#include "host/frame.h"
#include "host/sdl_host.h"

namespace varnholt {
int WindowScaleFor(int usable_width, int usable_height) {
  const int by_width = usable_width * 9 / 10 / kLogicalWidth;
  const int by_height = usable_height * 9 / 10 / kLogicalHeight;
  return std::max(1, std::min(by_width, by_height));
}

}  // namespace varnholt
