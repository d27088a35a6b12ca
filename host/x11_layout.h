// The user's keyboard layout in an X window: the character the X server's
// layout gives a key press, read from the window system's own event (SDL
// passes it on as a window-manager event), as a keyboard driver for that
// layout would type it. Only the SDL host and its tests include this.
//
// Implements: Shift, CapsLock and AltGr (the third level) as the layout
// has them; none with Ctrl or Alt, which keep the PC's own codes.
// Lacks: Wayland (no X events: the US tables), dead keys' composition.
#pragma once

#include <cstdint>
#include <optional>

struct SDL_SysWMmsg;

namespace varnholt {

// The Unicode character of an X keysym, 0 for a keysym that is none
// (function keys, modifiers, dead keys).
char32_t CharacterOfKeysym(std::uint64_t keysym);

// For an X key press: the character its layout types with the modifiers of
// the press, 0 for none; nullopt for every other message.
std::optional<char32_t> X11PressCharacter(const SDL_SysWMmsg& message);

}  // namespace varnholt
