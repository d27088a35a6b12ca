// The four tile pictures and the player figure with its mask, 16 x 16
// pixels of default-palette colour indices.
#pragma once

#include <array>
#include <cstdint>

namespace varnholt::worldgen {

constexpr int kPictureSize = 16;

// Row by row from the top, each row from the left.
using Picture = std::array<std::uint8_t, std::size_t{kPictureSize} * kPictureSize>;

// Tile t for t = 0 (grass), 1 (water), 2 (forest), 3 (path and sand).
Picture TilePicture(int t);

// The figure: its colours inside, 0 where the tile shows.
Picture ManFigure();

// The mask: 0 inside the figure, 255 where the tile shows.
Picture ManMask();

}  // namespace varnholt::worldgen
