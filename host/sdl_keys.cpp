// SDL's side of the PC keyboard: its scancodes as PC keys, its modifier
// state as the BIOS shift flags.
//
// Implements: every key of the US 101/102-key keyboard by its place (ISO's
// extra keys on the 102nd key and on \ |), the Windows and menu keys.
// Lacks: keys the PC keyboard does not have (media keys, the extra keypad
// keys of other keyboards), which map to nothing.
#include "host/sdl_keys.h"

#include <SDL_events.h>

#include <array>
#include <cstddef>

namespace varnholt {
namespace {

// NumLock and Pause share this scan number, so only the second field of PcKey tells them apart,
// and code that compares the number alone would take one for the other.
constexpr std::uint8_t kNumLock = 0x45;  // grey: Pause
constexpr std::uint8_t kScrollLock = 0x46;

}  // namespace

// Each KMOD mask here covers the left and the right key, so either one sets its flag and letting
// go of one while the other is held keeps it. Modifier bits not tested here, such as those of the
// Windows keys, are dropped.
PcShiftState ShiftStateOf(std::uint16_t sdl_mod) {
  PcShiftState state;
  state.shift = (sdl_mod & KMOD_SHIFT) != 0;
  state.ctrl = (sdl_mod & KMOD_CTRL) != 0;
  // SDL may report AltGr as KMOD_MODE instead of as the right Alt, so both are tested.
  state.alt = (sdl_mod & (KMOD_ALT | KMOD_MODE)) != 0;
  state.caps_lock = (sdl_mod & KMOD_CAPS) != 0;
  state.num_lock = (sdl_mod & KMOD_NUM) != 0;
  return state;
}

// Looks at the place of a key, not at what the layout types there. The three runs that SDL numbers
// without gaps are computed first, and the switch takes the single keys. The lock state plays no
// part: keypad 7 gives 0x47 whether NumLock is on or off.
std::optional<PcKey> PcKeyOf(SDL_Scancode scancode) {
  // Letters in SDL's alphabetical order, by their place on the keyboard.
  static constexpr std::array<std::uint8_t, 26> kLetters{
      0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  // The range test must come before the lookup, as it keeps the index within the 26 entries. Q,
  // for example, is 16 after A and gives 0x10.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    return PcKey{kLetters[static_cast<std::size_t>(scancode - SDL_SCANCODE_A)], false};
  }
  // SDL places 0 after 9, as the keyboard row does, so one offset serves all ten digits: 1 gives
  // 0x02, 9 gives 0x0A and 0 gives 0x0B.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
    return PcKey{static_cast<std::uint8_t>(0x02 + (scancode - SDL_SCANCODE_1)), false};
  }
  // The run must stop at F10, which gives 0x44, because the next number, 0x45, is NumLock. F11 and
  // F12 have numbers of their own in the switch.
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
    return PcKey{static_cast<std::uint8_t>(0x3B + (scancode - SDL_SCANCODE_F1)), false};
  }
  // The two helpers differ only in the flag that separates keys with the same number: Enter is
  // 0x1C by main, keypad Enter is 0x1C by grey.
  auto main = [](std::uint8_t scan) { return PcKey{scan, false}; };
  auto grey = [](std::uint8_t scan) { return PcKey{scan, true}; };
  switch (scancode) {
    case SDL_SCANCODE_ESCAPE:
      return main(0x01);
    case SDL_SCANCODE_MINUS:
      return main(0x0C);
    case SDL_SCANCODE_EQUALS:
      return main(0x0D);
    case SDL_SCANCODE_BACKSPACE:
      return main(0x0E);
    case SDL_SCANCODE_TAB:
      return main(0x0F);
    case SDL_SCANCODE_LEFTBRACKET:
      return main(0x1A);
    case SDL_SCANCODE_RIGHTBRACKET:
      return main(0x1B);
    case SDL_SCANCODE_RETURN:
      return main(0x1C);
    case SDL_SCANCODE_LCTRL:
      return main(0x1D);
    case SDL_SCANCODE_SEMICOLON:
      return main(0x27);
    case SDL_SCANCODE_APOSTROPHE:
      return main(0x28);
    case SDL_SCANCODE_GRAVE:
      return main(0x29);
    case SDL_SCANCODE_LSHIFT:
      return main(0x2A);
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH:  // the same place on ISO keyboards
      return main(0x2B);
    case SDL_SCANCODE_COMMA:
      return main(0x33);
    case SDL_SCANCODE_PERIOD:
      return main(0x34);
    case SDL_SCANCODE_SLASH:
      return main(0x35);
    case SDL_SCANCODE_RSHIFT:
      return main(0x36);
    case SDL_SCANCODE_KP_MULTIPLY:
      return main(0x37);
    case SDL_SCANCODE_LALT:
      return main(0x38);
    case SDL_SCANCODE_SPACE:
      return main(0x39);
    case SDL_SCANCODE_CAPSLOCK:
      return main(0x3A);
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return main(kNumLock);
    case SDL_SCANCODE_SCROLLLOCK:
      return main(kScrollLock);
    case SDL_SCANCODE_KP_7:
      return main(0x47);
    case SDL_SCANCODE_KP_8:
      return main(0x48);
    case SDL_SCANCODE_KP_9:
      return main(0x49);
    case SDL_SCANCODE_KP_MINUS:
      return main(0x4A);
    case SDL_SCANCODE_KP_4:
      return main(0x4B);
    case SDL_SCANCODE_KP_5:
      return main(0x4C);
    case SDL_SCANCODE_KP_6:
      return main(0x4D);
    case SDL_SCANCODE_KP_PLUS:
      return main(0x4E);
    case SDL_SCANCODE_KP_1:
      return main(0x4F);
    case SDL_SCANCODE_KP_2:
      return main(0x50);
    case SDL_SCANCODE_KP_3:
      return main(0x51);
    case SDL_SCANCODE_KP_0:
      return main(0x52);
    case SDL_SCANCODE_KP_PERIOD:
      return main(0x53);
    // The extra ISO key beside the left Shift has its own number, so it stays distinct from the
    // backslash key at 0x2B.
    case SDL_SCANCODE_NONUSBACKSLASH:
      return main(0x56);
    case SDL_SCANCODE_F11:
      return main(0x57);
    case SDL_SCANCODE_F12:
      return main(0x58);
    case SDL_SCANCODE_KP_ENTER:
      return grey(0x1C);
    case SDL_SCANCODE_RCTRL:
      return grey(0x1D);
    case SDL_SCANCODE_KP_DIVIDE:
      return grey(0x35);
    case SDL_SCANCODE_PRINTSCREEN:
      return grey(0x37);
    case SDL_SCANCODE_RALT:
      return grey(0x38);
    case SDL_SCANCODE_PAUSE:
      return grey(kNumLock);
    // The separate cursor block repeats the numbers of the keypad keys with the same function:
    // Home is 0x47 like keypad 7, Delete 0x53 like the keypad period.
    case SDL_SCANCODE_HOME:
      return grey(0x47);
    case SDL_SCANCODE_UP:
      return grey(0x48);
    case SDL_SCANCODE_PAGEUP:
      return grey(0x49);
    case SDL_SCANCODE_LEFT:
      return grey(0x4B);
    case SDL_SCANCODE_RIGHT:
      return grey(0x4D);
    case SDL_SCANCODE_END:
      return grey(0x4F);
    case SDL_SCANCODE_DOWN:
      return grey(0x50);
    case SDL_SCANCODE_PAGEDOWN:
      return grey(0x51);
    case SDL_SCANCODE_INSERT:
      return grey(0x52);
    case SDL_SCANCODE_DELETE:
      return grey(0x53);
    case SDL_SCANCODE_LGUI:
      return grey(0x5B);
    case SDL_SCANCODE_RGUI:
      return grey(0x5C);
    case SDL_SCANCODE_APPLICATION:
      return grey(0x5D);
    // An unknown key must yield nothing here, since any number returned would pass for a real key.
    default:
      return std::nullopt;
  }
}

bool IsKeyGoingDown(const SDL_Event& event) { return event.type == SDL_KEYDOWN; }

}  // namespace varnholt
