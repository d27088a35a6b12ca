// The world map: 320 x 200 cells, each a tile number.
#pragma once

#include <cstdint>
#include <vector>

#include "format/layout.h"

namespace varnholt::worldgen {

constexpr int kMapWidth = kMapColumns;
constexpr int kMapHeight = kMapRows;

// Tile numbers as the map stores them.
enum Tile : std::uint8_t { kGrass = 0, kWater = 1, kForest = 2, kPath = 3 };

struct Place {
  int x;
  int y;
};

struct World {
  std::vector<std::uint8_t> cells;  // x + 320 * y
  std::vector<Place> villages;      // the first is the start village
};

// Shapes the whole world from the fixed seed; the same world every run.
World GenerateWorld();

}  // namespace varnholt::worldgen
