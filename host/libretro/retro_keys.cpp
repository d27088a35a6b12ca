/*
 * Translates a front end key code into a PC make code plus a flag that tells apart keys sharing a
 * code, and modifier bits into a shift state. Printable codes are looked up in a table built at
 * compile time, F1 to F10 and the keypad digits are worked out from their ranges, and the rest go
 * through a switch. Neither function keeps state, so calls may come in any order.
 */
#include "host/libretro/retro_keys.h"

#include <array>
#include <cstddef>

#include "host/libretro/libretro.h"

namespace varnholt {
namespace {

// The printable key symbols 32 to 127, by the US key that types them
// (0: none). Letters, digits and punctuation take their own key; the
// shifted symbols the key under them.
constexpr std::array<std::uint8_t, 96> kPrintable = [] {
  std::array<std::uint8_t, 96> scans{};
  // Indexes by distance from the space, so '1' (49) lands in slot 17. Slots that no call fills
  // stay 0, which the lookup takes as no key; the capital letters are among them.
  const auto set = [&scans](char symbol, std::uint8_t scan) {
    scans[static_cast<std::size_t>(symbol - ' ')] = scan;
  };
  set(' ', 0x39);
  const char* const digits = "1234567890";
  const char* const shifted_digits = "!@#$%^&*()";
  // The two strings run in step along the row: i = 9 gives both '0' and ')' the code 0x0B.
  for (std::uint8_t i = 0; i < 10; ++i) {
    set(digits[i], static_cast<std::uint8_t>(0x02 + i));
    set(shifted_digits[i], static_cast<std::uint8_t>(0x02 + i));
  }
  const char* const letters = "qwertyuiop";
  for (std::uint8_t i = 0; i < 10; ++i) set(letters[i], static_cast<std::uint8_t>(0x10 + i));
  const char* const home_row = "asdfghjkl";
  for (std::uint8_t i = 0; i < 9; ++i) set(home_row[i], static_cast<std::uint8_t>(0x1E + i));
  const char* const bottom_row = "zxcvbnm";
  for (std::uint8_t i = 0; i < 7; ++i) set(bottom_row[i], static_cast<std::uint8_t>(0x2C + i));
  // Both symbols of a pair share one code. The codes have gaps between them, so they are listed
  // rather than counted up.
  const std::pair<const char*, std::uint8_t> punctuation[] = {
      {"-_", 0x0C}, {"=+", 0x0D},  {"[{", 0x1A}, {"]}", 0x1B}, {";:", 0x27}, {"'\"", 0x28},
      {"`~", 0x29}, {"\\|", 0x2B}, {",<", 0x33}, {".>", 0x34}, {"/?", 0x35}};
  for (const auto& [symbols, scan] : punctuation) {
    set(symbols[0], scan);
    set(symbols[1], scan);
  }
  return scans;
}();

}  // namespace

std::optional<PcKey> PcKeyOfRetroKey(unsigned keycode) {
  const auto main = [](unsigned scan) { return PcKey{static_cast<std::uint8_t>(scan), false}; };
  const auto grey = [](unsigned scan) { return PcKey{static_cast<std::uint8_t>(scan), true}; };
  // The key symbols in this range equal the ASCII codes, so the difference is the table index.
  // Delete, 127, is left out although the table has a slot for it: it is a grey key, found in the
  // switch.
  if (keycode >= RETROK_SPACE && keycode < RETROK_DELETE) {
    const std::uint8_t scan = kPrintable[keycode - RETROK_SPACE];
    if (scan == 0) return std::nullopt;
    return main(scan);
  }
  // F1 to F10 have consecutive codes, F10 being 0x3B + 9 = 0x44. F11 and F12 do not follow on from
  // it, so the switch has them.
  if (keycode >= RETROK_F1 && keycode <= RETROK_F10) return main(0x3B + keycode - RETROK_F1);
  // The keypad's keys, 0 to 9, in the order of their make codes.
  static constexpr std::array<std::uint8_t, 10> kKeypadDigits{0x52, 0x4F, 0x50, 0x51, 0x4B,
                                                              0x4C, 0x4D, 0x47, 0x48, 0x49};
  if (keycode >= RETROK_KP0 && keycode <= RETROK_KP9) {
    return main(kKeypadDigits[keycode - RETROK_KP0]);
  }
  switch (keycode) {
    case RETROK_ESCAPE:
      return main(0x01);
    case RETROK_BACKSPACE:
      return main(0x0E);
    case RETROK_TAB:
      return main(0x0F);
    case RETROK_RETURN:
      return main(0x1C);
    case RETROK_LCTRL:
      return main(0x1D);
    case RETROK_LSHIFT:
      return main(0x2A);
    case RETROK_RSHIFT:
      return main(0x36);
    case RETROK_KP_MULTIPLY:
      return main(0x37);
    case RETROK_LALT:
      return main(0x38);
    case RETROK_CAPSLOCK:
      return main(0x3A);
    case RETROK_NUMLOCK:
      return main(0x45);
    case RETROK_SCROLLOCK:
      return main(0x46);
    case RETROK_KP_MINUS:
      return main(0x4A);
    case RETROK_KP_PLUS:
      return main(0x4E);
    case RETROK_KP_PERIOD:
      return main(0x53);
    case RETROK_OEM_102:
      return main(0x56);
    case RETROK_F11:
      return main(0x57);
    case RETROK_F12:
      return main(0x58);
    case RETROK_KP_ENTER:
      // The flag is what keeps these apart from the main keys: keypad Enter shares 0x1C with
      // Return, and Pause shares 0x45 with Num Lock.
      return grey(0x1C);
    case RETROK_RCTRL:
      return grey(0x1D);
    case RETROK_KP_DIVIDE:
      return grey(0x35);
    case RETROK_PRINT:
    case RETROK_SYSREQ:
      return grey(0x37);
    case RETROK_RALT:
    case RETROK_MODE:  // AltGr on many layouts
      return grey(0x38);
    case RETROK_PAUSE:
    case RETROK_BREAK:
      return grey(0x45);
    case RETROK_HOME:
      return grey(0x47);
    case RETROK_UP:
      return grey(0x48);
    case RETROK_PAGEUP:
      return grey(0x49);
    case RETROK_LEFT:
      return grey(0x4B);
    case RETROK_RIGHT:
      return grey(0x4D);
    case RETROK_END:
      return grey(0x4F);
    case RETROK_DOWN:
      return grey(0x50);
    case RETROK_PAGEDOWN:
      return grey(0x51);
    case RETROK_INSERT:
      return grey(0x52);
    case RETROK_DELETE:
      return grey(0x53);
    case RETROK_LSUPER:
    case RETROK_LMETA:
      return grey(0x5B);
    case RETROK_RSUPER:
    case RETROK_RMETA:
      return grey(0x5C);
    case RETROK_MENU:
    case RETROK_COMPOSE:
      return grey(0x5D);
    default:
      return std::nullopt;
  }
}

// Bits other than these five are dropped, and the result depends on this call's modifiers alone.
PcShiftState ShiftStateOfRetro(std::uint16_t modifiers) {
  PcShiftState state;
  state.shift = (modifiers & RETROKMOD_SHIFT) != 0;
  state.ctrl = (modifiers & RETROKMOD_CTRL) != 0;
  state.alt = (modifiers & RETROKMOD_ALT) != 0;
  state.caps_lock = (modifiers & RETROKMOD_CAPSLOCK) != 0;
  state.num_lock = (modifiers & RETROKMOD_NUMLOCK) != 0;
  return state;
}

}  // namespace varnholt
