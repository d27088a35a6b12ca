// The world state of the engine, kept for the whole run, with the buffers
// the loaders fill (MapBuffer, TileImages, ManImages, MapFileName: see
// assets/asset_buffers.h). All numbers are single precision.
#pragma once

#include <string>

#include "assets/asset_buffers.h"
#include "engine/window_placements.h"

namespace varnholt {

struct World : AssetBuffers {
  float QuitFlag = 0;
  float PosX = 6;             // map column of the centre cell, 7 to 312 once drawn
  float PosY = 6;             // map row of the centre cell, 6 to 193 once drawn
  float ManScreenX = 151.5F;  // screen x of the figure and the middle tile
  float ManScreenY = 91.5F;
  std::string LastKey;
  // Where the short route puts the window's tiles and the figure.
  WindowPlacements Placements;
};

}  // namespace varnholt
