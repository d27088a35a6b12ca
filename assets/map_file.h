// The world map: a memory-image file read into MapBuffer.
#pragma once

#include "assets/asset_buffers.h"
#include "console/machine.h"

namespace varnholt {

// Reads the file named by MapFileName into MapBuffer.
void LoadMap(Machine& machine, const AssetBuffers& assets);

}  // namespace varnholt
