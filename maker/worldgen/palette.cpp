/*
 * Looks up a colour in the flat default palette, where index i starts at entry 3 * i.
 */
#include "maker/worldgen/palette.h"

#include <cstddef>

#include "base/palette.h"

namespace varnholt::worldgen {

std::array<int, 3> VgaColour(int index) {
  const auto& palette = DefaultVgaPalette();
  const auto at = static_cast<std::size_t>(index) * 3;
  return {palette[at], palette[at + 1], palette[at + 2]};
}

}  // namespace varnholt::worldgen
