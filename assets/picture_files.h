// The picture files: four tiles, the player figure and its mask.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "assets/asset_buffers.h"
#include "base/call_site.h"
#include "console/machine.h"

namespace varnholt {

// The block that starts at element (0, slot), running to the end of its
// array. A slot outside 0 .. slots - 1 stops the program with error 9.
std::span<const std::int16_t> ImageSlot(Machine& machine, const std::int16_t* array,
                                        std::size_t slots, long slot,
                                        CallSite where = CallSite::Here(VARNHOLT_CODE_UNIT));

// "t0.til" .. "t3.til" into TileImages slots 0 .. 3
void LoadTiles(Machine& machine, AssetBuffers& assets);
// "man.chr" into ManImages slot 0, "man.msk" into slot 1
void LoadMan(Machine& machine, AssetBuffers& assets);

}  // namespace varnholt
