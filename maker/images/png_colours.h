// Colours of a picture to entries of the default palette.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace varnholt::tool {

// 0xRRGGBB.
using Rgb24 = std::uint32_t;

// Maps each pixel's colour to the default palette entry of that colour; a
// colour that several entries share (black is entries 0, 16 and 248 to 255)
// takes the lowest of them, with one warning for the file that says so
// (with `warn_shared`). A colour that no
// entry has is a ToolError naming the first such pixel and its colour, or,
// with `nearest`, takes the nearest entry (lowest on a tie), with a warning
// counting the pixels that moved. A fully transparent pixel (alpha 0) whose
// colour is not in the palette takes entry 0 and counts for nothing: editors
// leave any colour under a cleared pixel. `alpha` is empty for an opaque
// picture.
std::vector<std::uint8_t> EntriesOfColours(std::span<const Rgb24> colours,
                                           std::span<const std::uint8_t> alpha, int width,
                                           const std::string& name, bool nearest, bool warn_shared,
                                           std::vector<std::string>& warnings);

}  // namespace varnholt::tool
