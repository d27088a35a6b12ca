/*
 * Turns the X key press inside an SDL window-manager message into a Unicode character: Xlib's
 * lookup, found at run time, gives the keysym, and range checks map that to a code point.
 */
#include "host/x11_layout.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cstring>

namespace varnholt {
namespace {

using LookupString = int (*)(XKeyEvent*, char*, int, KeySym*, XComposeStatus*);

// Xlib's XLookupString, from the library SDL has loaded; null without one.
LookupString Lookup() {
  // Searched for once and the result kept, null included, so the first call must come after libX11
  // is loaded: RTLD_NOLOAD only finds a library already there.
  static const LookupString lookup = [] {
    LookupString function = nullptr;
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    void* symbol = xlib != nullptr ? dlsym(xlib, "XLookupString") : nullptr;
    if (symbol != nullptr) std::memcpy(&function, &symbol, sizeof function);
    return function;
  }();
  return lookup;
}

}  // namespace

char32_t CharacterOfKeysym(std::uint64_t keysym) {
  // Latin-1's printable characters are their own keysyms; the rest of
  // Unicode is 0x01000000 plus the code point.
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) {
    return static_cast<char32_t>(keysym);
  }
  // For example, 0x010020AC becomes 0x20AC, the euro sign.
  if (keysym >= 0x01000100 && keysym <= 0x0110FFFF) {
    return static_cast<char32_t>(keysym - 0x01000000);
  }
  return 0;
}

std::optional<char32_t> X11PressCharacter(const SDL_SysWMmsg& message) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (message.subsystem != SDL_SYSWM_X11) return std::nullopt;
  // A copy, since the lookup takes a pointer to a non-const event.
  XEvent event = message.msg.x11.event;
  if (event.type != KeyPress) return std::nullopt;
  // 0 rather than nullopt: this is still a key press, only one without a character.
  if ((event.xkey.state & (ControlMask | Mod1Mask)) != 0) return char32_t{0};
  const LookupString lookup = Lookup();
  if (lookup == nullptr) return char32_t{0};
  char text[8];
  KeySym keysym = NoSymbol;
  lookup(&event.xkey, text, sizeof text, &keysym, nullptr);
  return CharacterOfKeysym(keysym);
#else
  (void)message;
  return std::nullopt;
#endif
}

}  // namespace varnholt
