// Pictures made from a loaded world: the whole map drawn with its tiles, the
// map one pixel per cell, and whole-number enlargement.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "maker/check/engine_bridge.h"
#include "maker/images/png_io.h"

namespace varnholt::tool {

// The 16 x 16 picture of each tile, row by row, as Copy would draw it. A
// block that is not 128 x 16 is a ToolError naming its file: the world
// picture puts one 16 x 16 tile in each cell.
std::array<std::array<std::uint8_t, 256>, kTileSlots> TilePixels(const LoadedWorld& world);

// 5,120 x 3,200 pixels: cell (x, y) is the tile at pixel (16x, 16y). A
// cell above 3 names no tile and is drawn in colour 0.
IndexedImage ComposeWorldImage(const LoadedWorld& world);

// The palette entry nearest to the mean red, green and blue of the tile's
// 256 pixels (in the default palette widened to 8 bits; squared distance,
// the lowest entry on a tie).
std::uint8_t AverageColour(const std::array<std::uint8_t, 256>& tile);

// 320 x 200 pixels, one per cell in its tile's average colour (colour 0 for
// a cell above 3).
IndexedImage ComposeCellImage(const LoadedWorld& world);

// Every pixel as a square of `scale` x `scale`.
IndexedImage ScaleImage(const IndexedImage& image, int scale);

// A screen of the engine as an image.
IndexedImage ScreenImage(const Screen& screen);

}  // namespace varnholt::tool
