// The colours of the VGA default palette, so that previews show what the
// engine's plane shows.
#pragma once

#include <array>
#include <cstdint>

namespace varnholt::worldgen {

// Red, green and blue of a colour index, 6 bits each.
std::array<int, 3> VgaColour(int index);

}  // namespace varnholt::worldgen
