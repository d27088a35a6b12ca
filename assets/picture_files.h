// The picture files: four tiles, the player figure and its mask.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "console/call_site.h"

namespace varnholt {

inline constexpr std::size_t kBlockWords = 130;  // one 16 x 16 image block
inline constexpr std::size_t kTileSlots = 4;
inline constexpr std::size_t kManSlots = 2;

// Element (j, t) is word 130 * t + j. Allocated by the driver, zero-filled.
extern std::int16_t* TileImages;  // slot t: tile number t
extern std::int16_t* ManImages;   // slot 0: the figure, slot 1: its mask

// The block that starts at element (0, slot), running to the end of its
// array. A slot outside 0 .. slots - 1 stops the program with error 9.
std::span<const std::int16_t> ImageSlot(const std::int16_t* array, std::size_t slots,
                                        long slot, CallSite where = CallSite::current());

void LoadTiles();  // "t0.til" .. "t3.til" into TileImages slots 0 .. 3
void LoadMan();    // "man.chr" into ManImages slot 0, "man.msk" into slot 1

}  // namespace varnholt
