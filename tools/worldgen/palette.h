// The VGA default palette, worked out here so that previews show the
// colours the engine's plane shows.
#pragma once

#include <array>
#include <cstdint>

namespace varnholt::worldgen {

// Red, green and blue of a colour index, 6 bits each.
std::array<int, 3> VgaColour(int index);

}  // namespace varnholt::worldgen
