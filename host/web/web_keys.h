// The browser's keys on the PC keyboard: KeyboardEvent.code names the
// physical key (its place on a US keyboard), whatever the layout, which is
// just what a PC BIOS without a keyboard driver sees.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "host/pc_keyboard.h"

namespace varnholt {

// The PC key of a KeyboardEvent.code ("KeyA", "Digit8", "Numpad8",
// "ArrowUp", ...); nullopt for keys the 101/102-key keyboard lacks.
std::optional<PcKey> PcKeyOfCode(std::string_view code);

// The modifier and lock state a page passes with each key event, one bit
// each (KeyboardEvent's shiftKey, ctrlKey, altKey or AltGraph, and
// getModifierState("CapsLock"), getModifierState("NumLock")).
enum WebModifier : std::uint32_t {
  kWebShift = 1,
  kWebCtrl = 2,
  kWebAlt = 4,
  kWebCapsLock = 8,
  kWebNumLock = 16,
};
PcShiftState ShiftStateOfWeb(std::uint32_t modifiers);

}  // namespace varnholt
