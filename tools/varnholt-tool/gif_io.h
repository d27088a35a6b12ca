// Animated GIFs of 320 x 200 screens in the default palette.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/varnholt-tool/png_io.h"

namespace varnholt::tool {

// An animated GIF, looping forever, of same-sized frames, each shown for
// `delay_hundredths` of a second. Each frame after the first stores only the
// rectangle that changed, so a step of the walk costs what it changes.
std::vector<std::uint8_t> EncodeAnimatedGif(const std::vector<IndexedImage>& frames,
                                            int delay_hundredths);

}  // namespace varnholt::tool
