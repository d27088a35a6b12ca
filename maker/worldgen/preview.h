// Pictures of the world to look at while shaping it (PPM files).
#pragma once

#include <string>

#include "maker/worldgen/terrain.h"

namespace varnholt::worldgen {

// The whole map, one pixel per cell in its tile's average colour.
bool WriteMapPreview(const std::string& path, const World& world);

// The 320 x 200 screen as the engine shows it centred on (x, y): the 13 x 11
// tile window and the figure on the centre cell (no status lines).
bool WriteViewPreview(const std::string& path, const World& world, int x, int y);

}  // namespace varnholt::worldgen
