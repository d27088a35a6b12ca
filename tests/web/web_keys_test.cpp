/*
 * Checks that browser key codes lead to the same PC keys as SDL scancodes, that codes outside the
 * table give no key, and that the page's modifier bits become the PC shift state. The last test
 * joins these steps: a code goes through PcKeyOfCode and the modifiers through ShiftStateOfWeb,
 * and both go into PcKeyboard::KeyDown, whose optional word is compared. The tests share no state:
 * the pair list is built by a helper on request, and each keyboard case gets its own PcKeyboard.
 */
#include "host/web/web_keys.h"

#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/sdl_keys.h"

namespace varnholt {
namespace {

// The same physical keys by the browser's code and by SDL's scancode: the
// two hosts' tables were written apart, so each checks the other.
std::vector<std::pair<std::string, SDL_Scancode>> SamePhysicalKeys() {
  std::vector<std::pair<std::string, SDL_Scancode>> keys;
  // 26 letters, 20 digits (main row and keypad), 12 function keys and 50 named keys make 108.
  keys.reserve(108);
  for (int i = 0; i < 26; ++i) {
    keys.emplace_back(std::string("Key") + static_cast<char>('A' + i),
                      static_cast<SDL_Scancode>(SDL_SCANCODE_A + i));
  }
  // SDL numbers the digit keys 1 to 9 and then 0, so i runs to 10: i % 10 gives "Digit0" while the
  // scancode is SDL_SCANCODE_1 + 9, which is SDL_SCANCODE_0. The keypad follows the same order.
  for (int i = 1; i <= 10; ++i) {
    keys.emplace_back("Digit" + std::to_string(i % 10),
                      static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i - 1));
    keys.emplace_back("Numpad" + std::to_string(i % 10),
                      static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + i - 1));
  }
  for (int i = 1; i <= 12; ++i) {
    keys.emplace_back(
        "F" + std::to_string(i),
        static_cast<SDL_Scancode>(i <= 10 ? SDL_SCANCODE_F1 + i - 1 : SDL_SCANCODE_F11 + i - 11));
  }
  // MetaLeft and OSLeft are two browser names for one key, as are MetaRight and OSRight, so there
  // are more codes here than distinct scancodes.
  const std::vector<std::pair<std::string, SDL_Scancode>> named = {
      {"Escape", SDL_SCANCODE_ESCAPE},
      {"Minus", SDL_SCANCODE_MINUS},
      {"Equal", SDL_SCANCODE_EQUALS},
      {"Backspace", SDL_SCANCODE_BACKSPACE},
      {"Tab", SDL_SCANCODE_TAB},
      {"BracketLeft", SDL_SCANCODE_LEFTBRACKET},
      {"BracketRight", SDL_SCANCODE_RIGHTBRACKET},
      {"Enter", SDL_SCANCODE_RETURN},
      {"ControlLeft", SDL_SCANCODE_LCTRL},
      {"Semicolon", SDL_SCANCODE_SEMICOLON},
      {"Quote", SDL_SCANCODE_APOSTROPHE},
      {"Backquote", SDL_SCANCODE_GRAVE},
      {"ShiftLeft", SDL_SCANCODE_LSHIFT},
      {"Backslash", SDL_SCANCODE_BACKSLASH},
      {"IntlHash", SDL_SCANCODE_NONUSHASH},
      {"Comma", SDL_SCANCODE_COMMA},
      {"Period", SDL_SCANCODE_PERIOD},
      {"Slash", SDL_SCANCODE_SLASH},
      {"ShiftRight", SDL_SCANCODE_RSHIFT},
      {"NumpadMultiply", SDL_SCANCODE_KP_MULTIPLY},
      {"AltLeft", SDL_SCANCODE_LALT},
      {"Space", SDL_SCANCODE_SPACE},
      {"CapsLock", SDL_SCANCODE_CAPSLOCK},
      {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR},
      {"ScrollLock", SDL_SCANCODE_SCROLLLOCK},
      {"NumpadSubtract", SDL_SCANCODE_KP_MINUS},
      {"NumpadAdd", SDL_SCANCODE_KP_PLUS},
      {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD},
      {"IntlBackslash", SDL_SCANCODE_NONUSBACKSLASH},
      {"NumpadEnter", SDL_SCANCODE_KP_ENTER},
      {"ControlRight", SDL_SCANCODE_RCTRL},
      {"NumpadDivide", SDL_SCANCODE_KP_DIVIDE},
      {"PrintScreen", SDL_SCANCODE_PRINTSCREEN},
      {"AltRight", SDL_SCANCODE_RALT},
      {"Pause", SDL_SCANCODE_PAUSE},
      {"Home", SDL_SCANCODE_HOME},
      {"ArrowUp", SDL_SCANCODE_UP},
      {"PageUp", SDL_SCANCODE_PAGEUP},
      {"ArrowLeft", SDL_SCANCODE_LEFT},
      {"ArrowRight", SDL_SCANCODE_RIGHT},
      {"End", SDL_SCANCODE_END},
      {"ArrowDown", SDL_SCANCODE_DOWN},
      {"PageDown", SDL_SCANCODE_PAGEDOWN},
      {"Insert", SDL_SCANCODE_INSERT},
      {"Delete", SDL_SCANCODE_DELETE},
      {"MetaLeft", SDL_SCANCODE_LGUI},
      {"MetaRight", SDL_SCANCODE_RGUI},
      {"OSLeft", SDL_SCANCODE_LGUI},
      {"OSRight", SDL_SCANCODE_RGUI},
      {"ContextMenu", SDL_SCANCODE_APPLICATION},
  };
  keys.insert(keys.end(), named.begin(), named.end());
  return keys;
}

TEST(WebKeys, EveryCodeIsTheKeyTheWindowHasAtTheSamePlace) {
  const auto keys = SamePhysicalKeys();
  // The loop judges only the pairs it is given, so a row dropped from the list would go unnoticed
  // without this count.
  ASSERT_EQ(keys.size(), 108U);  // the whole table of the page
  for (const auto& [code, scancode] : keys) {
    const auto web = PcKeyOfCode(code);
    const auto sdl = PcKeyOf(scancode);
    // Both lookups must have a value before they are dereferenced below; ASSERT leaves the test
    // where EXPECT would go on.
    ASSERT_TRUE(web.has_value()) << code;
    ASSERT_TRUE(sdl.has_value()) << code;
    EXPECT_EQ(*web, *sdl) << code;
  }
}

TEST(WebKeys, KeysThePcKeyboardLacksAreNone) {
  // "keya" and "KeyA " pin down exact matching: letter case and a trailing space both count.
  for (const char* code : {"", "F13", "AudioVolumeMute", "NumpadEqual", "Lang1", "Fn", "keya",
                           "KeyA ", "Unidentified"}) {
    EXPECT_FALSE(PcKeyOfCode(code).has_value()) << '"' << code << '"';
  }
}

TEST(WebKeys, ModifierBitsAreTheBiosShiftFlags) {
  const PcShiftState none = ShiftStateOfWeb(0);
  EXPECT_FALSE(none.shift || none.ctrl || none.alt || none.caps_lock || none.num_lock);
  const PcShiftState all =
      ShiftStateOfWeb(kWebShift | kWebCtrl | kWebAlt | kWebCapsLock | kWebNumLock);
  EXPECT_TRUE(all.shift && all.ctrl && all.alt && all.caps_lock && all.num_lock);
  // One bit alone shows that the flags are told apart; the all-off and all-on checks would also
  // pass if any set bit switched on every flag.
  const PcShiftState num = ShiftStateOfWeb(kWebNumLock);
  EXPECT_TRUE(num.num_lock);
  EXPECT_FALSE(num.shift || num.ctrl || num.alt || num.caps_lock);
}

// The page's keys through the PC keyboard: what the enhanced read returns.
TEST(WebKeys, KeypadByNumLockAndGreyKeysThroughTheKeyboard) {
  struct Case {
    const char* code = nullptr;
    std::uint32_t modifiers = 0;
    // An empty optional means that the key press yields no word, which differs from the word
    // 0x0000 expected for Break.
    std::optional<KeyWord> word;
  };
  // The high byte is the scan code and the low byte the character: 0x4838 is 48h with '8' (38h),
  // and 0x1051 is 10h with 'Q' (51h). The grey Up has E0h in the low byte, which sets it apart
  // from the keypad's 0x4800.
  const Case cases[] = {
      {"Numpad8", kWebNumLock, 0x4838},              // digit
      {"Numpad8", 0, 0x4800},                        // Up, NumLock off
      {"Numpad8", kWebNumLock | kWebShift, 0x4800},  // Shift inverts NumLock
      {"ArrowUp", kWebNumLock, 0x48E0},              // the grey Up
      {"Digit6", 0, 0x0736},
      {"Escape", 0, 0x011B},
      {"KeyQ", kWebCapsLock, 0x1051},
      {"ShiftLeft", kWebShift, std::nullopt},  // no word of its own
      {"Pause", kWebCtrl, 0x0000},             // Break
  };
  for (const Case& c : cases) {
    // A new keyboard for each case keeps keys held down in one case from affecting the next.
    PcKeyboard keyboard;
    const auto key = PcKeyOfCode(c.code);
    ASSERT_TRUE(key.has_value()) << c.code;
    EXPECT_EQ(keyboard.KeyDown(*key, ShiftStateOfWeb(c.modifiers)), c.word) << c.code;
  }
}

}  // namespace
}  // namespace varnholt
