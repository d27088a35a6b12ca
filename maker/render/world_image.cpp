/*
 * Builds palette-indexed pictures from a loaded world. TilePixels unpacks the tile blocks first
 * and checks their size; ComposeWorldImage copies those pixels into each map cell, while
 * ComposeCellImage reduces each tile to one colour through AverageColour. ScaleImage enlarges an
 * image, and ScreenImage wraps a screen's plane without changing it.
 */
#include "maker/render/world_image.h"

#include <cstring>

#include "format/block_fit.h"
#include "maker/outputs/tool_error.h"

namespace varnholt::tool {
namespace {

constexpr int kTileSize = 16;

}  // namespace

std::array<std::array<std::uint8_t, 256>, kTileSlots> TilePixels(const LoadedWorld& world) {
  std::array<std::array<std::uint8_t, 256>, kTileSlots> pixels{};
  for (std::size_t t = 0; t < kTileSlots; ++t) {
    const std::int16_t* block = world.tiles.data() + kBlockWords * t;
    // The size is checked before the loop below, which reads 128 words and fills 256 pixels
    // whatever the header says.
    if (!IsBlock16(std::span(block, kBlockWords))) {
      // The header's width counts 8 for each pixel, so a tile 16 pixels wide has 128 there.
      throw ToolError{std::string(kWorldFiles[1 + t]) + ": the block is " +
                      std::to_string(block[0] / 8) + " x " + std::to_string(block[1]) +
                      " pixels; a world picture needs 16 x 16 tiles"};
    }
    // The pixel bytes follow the two header words, the left pixel of each
    // word in its low byte.
    for (std::size_t i = 0; i < 128; ++i) {
      const auto word = static_cast<std::uint16_t>(block[2 + i]);
      pixels[t][2 * i] = static_cast<std::uint8_t>(word & 0xFF);
      pixels[t][2 * i + 1] = static_cast<std::uint8_t>(word >> 8);
    }
  }
  return pixels;
}

IndexedImage ComposeWorldImage(const LoadedWorld& world) {
  const auto tiles = TilePixels(world);
  constexpr int kWidth = kMapColumns * kTileSize;
  IndexedImage image{kWidth, kMapRows * kTileSize, {}};
  image.pixels.assign(std::size_t{kWidth} * static_cast<std::size_t>(image.height), 0);
  static constexpr std::array<std::uint8_t, 256> kBlank{};
  for (int cy = 0; cy < kMapRows; ++cy) {
    // The first pixel of this row of cells; row 2 starts at 2 * 16 * 5120 = 163840.
    std::uint8_t* band = image.pixels.data() + static_cast<std::ptrdiff_t>(cy) * kTileSize * kWidth;
    for (int cx = 0; cx < kMapColumns; ++cx) {
      const std::uint8_t cell = MapBytes(world)[cx + kMapColumns * cy];
      // The cell's value is tested before it is used as an index, because a map byte can exceed
      // the number of tiles.
      const std::uint8_t* tile = cell > kHighestTile ? kBlank.data() : tiles[cell].data();
      std::uint8_t* at = band + cx * kTileSize;
      for (int r = 0; r < kTileSize; ++r) {
        // A tile's rows lie 16 bytes apart, the picture's rows kWidth apart, so the copy goes row
        // by row.
        std::memcpy(at + static_cast<std::ptrdiff_t>(r) * kWidth, tile + r * kTileSize, kTileSize);
      }
    }
  }
  return image;
}

std::uint8_t AverageColour(const std::array<std::uint8_t, 256>& tile) {
  const auto& rgb = DefaultPaletteRgb();
  long sum[3] = {0, 0, 0};
  for (const std::uint8_t p : tile) {
    for (std::size_t c = 0; c < 3; ++c) sum[c] += rgb[3 * std::size_t{p} + c];
  }
  // The mean kept in 256ths of a unit, so the comparison below is exact.
  long best_distance = -1;
  std::uint8_t best = 0;
  for (std::size_t i = 0; i < 256; ++i) {
    long distance = 0;
    for (std::size_t c = 0; c < 3; ++c) {
      // Sum and entry are compared at 256 times their size, which avoids a rounding division and
      // keeps the order of the distances. A tile half 0 and half 252 in one channel sums to 32256,
      // exactly 256 * 126, so an entry of 126 is at distance 0 there.
      const long d = sum[c] - 256 * long{rgb[3 * i + c]};
      distance += d * d;
    }
    // A negative best means that nothing has been measured yet; the strict comparison keeps the
    // earlier entry on a tie.
    if (best_distance < 0 || distance < best_distance) {
      best_distance = distance;
      best = static_cast<std::uint8_t>(i);
    }
  }
  return best;
}

IndexedImage ComposeCellImage(const LoadedWorld& world) {
  const auto tiles = TilePixels(world);
  std::array<std::uint8_t, kTileSlots> colour{};
  // Averaged once per tile, since the palette search would be costly to repeat for each cell.
  for (std::size_t t = 0; t < kTileSlots; ++t) colour[t] = AverageColour(tiles[t]);
  IndexedImage image{kMapColumns, kMapRows, std::vector<std::uint8_t>(kMapCells, 0)};
  for (std::size_t i = 0; i < kMapCells; ++i) {
    const std::uint8_t cell = MapBytes(world)[i];
    if (cell <= kHighestTile) image.pixels[i] = colour[cell];
  }
  return image;
}

// The scale must be at least 1, and the enlarged width and height must fit an int.
IndexedImage ScaleImage(const IndexedImage& image, int scale) {
  if (scale == 1) return image;
  IndexedImage out{image.width * scale, image.height * scale, {}};
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  const auto s = static_cast<std::size_t>(scale);
  const auto w = static_cast<std::size_t>(image.width);
  for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); ++y) {
    // An enlarged row is w * s bytes and each source row fills s of them: at width 320 and scale
    // 3, source row 2 starts at 2 * 3 * 960 = 5760.
    std::uint8_t* row = out.pixels.data() + y * s * w * s;
    for (std::size_t x = 0; x < w; ++x) {
      std::memset(row + x * s, image.pixels[y * w + x], s);
    }
    // The first enlarged row is complete by now and is copied to the s - 1 rows below it.
    for (std::size_t k = 1; k < s; ++k) std::memcpy(row + k * w * s, row, w * s);
  }
  return out;
}

IndexedImage ScreenImage(const Screen& screen) { return {kPlaneWidth, kPlaneHeight, screen.plane}; }

}  // namespace varnholt::tool
