// The libretro front end's keyboard as the PC keyboard: its key symbols
// (RETROK_*) as PC keys, its modifier bits as the BIOS shift flags. No
// front end in it, so the tests call it directly.
//
// Implements: every key of the US 101/102-key keyboard that the key symbols
// name; a shifted symbol (!, ", :, ...), which some layouts report for the
// key itself, as the US key that types it. Lacks: keys the PC keyboard does
// not have (F13 to F15, Power, Euro, Undo), which map to nothing.
#pragma once

#include <cstdint>
#include <optional>

#include "host/pc_keyboard.h"

namespace varnholt {

std::optional<PcKey> PcKeyOfRetroKey(unsigned keycode);
PcShiftState ShiftStateOfRetro(std::uint16_t modifiers);

}  // namespace varnholt
