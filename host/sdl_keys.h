// SDL's key events as the PC keyboard's keys and shift flags
// (host/pc_keyboard.h). Only the SDL host and its tests include this.
//
// Implements: the scancode and modifier conversions, the key-down test of the
// keyboard interrupt. Lacks: the keyboard state itself (host/pc_keyboard.h).
#pragma once

#include <SDL_scancode.h>

#include <cstdint>
#include <optional>

#include "host/pc_keyboard.h"

union SDL_Event;

namespace varnholt {

// The PC key at an SDL scancode; nullopt for keys the 101/102-key keyboard
// does not have (media keys, the keypad's extra keys of other keyboards).
std::optional<PcKey> PcKeyOf(SDL_Scancode scancode);

// The shift flags of an SDL modifier state. AltGr counts as Alt: on the US
// keyboard the right Alt key is just Alt.
PcShiftState ShiftStateOf(std::uint16_t sdl_mod);

// A key going down in the sense of the keyboard interrupt: every make code,
// auto-repeats and lone modifier or lock keys included; releases are not.
bool IsKeyGoingDown(const SDL_Event& event);

}  // namespace varnholt
