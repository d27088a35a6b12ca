/*
 * Renders a world as binary PPM images: the whole map at one pixel per cell, or the window round
 * one cell with its tiles and the player figure. Both collect 6-bit red, green and blue values in
 * row order and hand them to WritePpm, which scales them to bytes.
 */
#include "maker/worldgen/preview.h"

#include <array>
#include <fstream>
#include <vector>

#include "maker/worldgen/palette.h"
#include "maker/worldgen/pictures.h"

namespace varnholt::worldgen {

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

bool WritePpm(const std::string& path, int width, int height, const std::vector<int>& rgb6) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << "P6\n" << width << " " << height << "\n255\n";
  // Maps 0 to 63 onto 0 to 255; 42 becomes 170.
  for (int v : rgb6) file.put(static_cast<char>(v * 255 / 63));
  return static_cast<bool>(file);
}

}  // namespace

bool WriteMapPreview(const std::string& path, const World& world) {
  std::array<std::array<int, 3>, 4> mean{};
  for (int t = 0; t < 4; ++t) {
    const Picture p = TilePicture(t);
    std::array<int, 3> sum{};
    for (std::uint8_t c : p) {
      const auto rgb = VgaColour(c);
      for (std::size_t k = 0; k < 3; ++k) sum[k] += rgb[k];
    }
    for (std::size_t k = 0; k < 3; ++k) mean[At(t)][k] = sum[k] / static_cast<int>(p.size());
  }
  std::vector<int> rgb;
  for (std::uint8_t cell : world.cells) {
    // The mask keeps the index within the four tiles.
    const auto& m = mean[cell & 3];
    rgb.insert(rgb.end(), m.begin(), m.end());
  }
  return WritePpm(path, kMapWidth, kMapHeight, rgb);
}

bool WriteViewPreview(const std::string& path, const World& world, int x, int y) {
  std::vector<std::uint8_t> plane(kPlaneBytes, 0);
  std::array<Picture, 4> tiles{};
  for (int t = 0; t < 4; ++t) tiles[At(t)] = TilePicture(t);
  for (int a = -kWindowHalfColumns; a <= kWindowHalfColumns; ++a) {
    for (int b = -kWindowHalfRows; b <= kWindowHalfRows; ++b) {
      const int cx = x + a;
      const int cy = y + b;
      const bool inside = cx >= 0 && cx < kMapWidth && cy >= 0 && cy < kMapHeight;
      // Positions beyond the map show water, tile 1. The test comes first because the index would
      // otherwise fall outside the cells or in a neighbouring row.
      const Picture& p = tiles[inside ? world.cells[At(cx + kMapWidth * cy)] & 3 : 1];
      for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
          plane[At(kCentreX + 16 * a + c + kPlaneWidth * (kCentreY + 16 * b + r))] =
              p[At(16 * r + c)];
        }
      }
    }
  }
  const Picture mask = ManMask();
  const Picture figure = ManFigure();
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; ++c) {
      auto& d = plane[At(kCentreX + c + kPlaneWidth * (kCentreY + r))];
      // Needs the tiles drawn already: 255 in the mask keeps the tile pixel, while 0 clears it so
      // that the OR puts in the figure's colour unchanged.
      d = static_cast<std::uint8_t>((d & mask[At(16 * r + c)]) | figure[At(16 * r + c)]);
    }
  }
  std::vector<int> rgb;
  for (std::uint8_t c : plane) {
    const auto v = VgaColour(c);
    rgb.insert(rgb.end(), v.begin(), v.end());
  }
  return WritePpm(path, kPlaneWidth, kPlaneHeight, rgb);
}

}  // namespace varnholt::worldgen
