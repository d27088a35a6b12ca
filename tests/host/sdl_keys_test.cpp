// SDL's keys as the PC keyboard's: scan code set 1 as the PC's technical
// reference lays it out. Along each row of the main block the make codes
// run on by one; the keypad's rows likewise; the enhanced keyboard's grey
// keys send E0h and the code of their twin on the old keyboard. Keys are
// named as SDL names them, so nothing here repeats the host's table.
#include "host/sdl_keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnholt {
namespace {

std::optional<PcKey> KeyNamed(const char* name) {
  const SDL_Scancode code = SDL_GetScancodeFromName(name);
  EXPECT_NE(code, SDL_SCANCODE_UNKNOWN) << name;
  return PcKeyOf(code);
}

struct KeyRun {
  std::uint8_t first;             // the make code of the run's first key
  std::vector<const char*> keys;  // SDL's names, in the order of the row
};

TEST(ScanCodeSet1, MainBlockRowsRunOnByOne) {
  const std::vector<KeyRun> runs = {
      {0x01, {"Escape"}},
      {0x02, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=", "Backspace"}},
      {0x0F, {"Tab", "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "[", "]", "Return"}},
      {0x1D, {"Left Ctrl", "A", "S", "D", "F", "G", "H", "J", "K", "L", ";", "'", "`"}},
      {0x2A,
       {"Left Shift", "\\", "Z", "X", "C", "V", "B", "N", "M", ",", ".", "/", "Right Shift",
        "Keypad *", "Left Alt", "Space", "CapsLock"}},
      {0x3B,
       {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "Numlock", "ScrollLock"}},
      {0x47,
       {"Keypad 7", "Keypad 8", "Keypad 9", "Keypad -", "Keypad 4", "Keypad 5", "Keypad 6",
        "Keypad +", "Keypad 1", "Keypad 2", "Keypad 3", "Keypad 0", "Keypad ."}},
      {0x57, {"F11", "F12"}},
  };
  for (const KeyRun& run : runs) {
    for (std::size_t i = 0; i < run.keys.size(); ++i) {
      const auto want = PcKey{static_cast<std::uint8_t>(run.first + i), false};
      EXPECT_EQ(KeyNamed(run.keys[i]), want) << run.keys[i];
    }
  }
}

TEST(ScanCodeSet1, GreyKeysSendE0AndTheirTwinsCode) {
  struct Grey {
    const char* key;
    const char* twin;  // the key of the old keyboard with the same code
  };
  const std::vector<Grey> greys = {
      {"Home", "Keypad 7"},   {"Up", "Keypad 8"},         {"PageUp", "Keypad 9"},
      {"Left", "Keypad 4"},   {"Right", "Keypad 6"},      {"End", "Keypad 1"},
      {"Down", "Keypad 2"},   {"PageDown", "Keypad 3"},   {"Insert", "Keypad 0"},
      {"Delete", "Keypad ."}, {"Keypad Enter", "Return"}, {"Right Ctrl", "Left Ctrl"},
      {"Keypad /", "/"},      {"Right Alt", "Left Alt"},  {"PrintScreen", "Keypad *"},
  };
  for (const Grey& grey : greys) {
    const std::optional<PcKey> twin = KeyNamed(grey.twin);
    ASSERT_TRUE(twin) << grey.twin;
    EXPECT_EQ(KeyNamed(grey.key), (PcKey{twin->scan, true})) << grey.key;
  }
  // The Windows keys and the menu key: E0 5B, E0 5C, E0 5D. Pause sends
  // E1 1D 45, kept as a grey NumLock.
  EXPECT_EQ(KeyNamed("Left GUI"), (PcKey{0x5B, true}));
  EXPECT_EQ(KeyNamed("Right GUI"), (PcKey{0x5C, true}));
  EXPECT_EQ(KeyNamed("Application"), (PcKey{0x5D, true}));
  EXPECT_EQ(KeyNamed("Pause"), (PcKey{0x45, true}));
}

TEST(ScanCodeSet1, IsoKeysAndKeysThePcLacks) {
  // The 102nd key beside the left Shift is 56h; ISO's key left of Enter sits
  // where the US keyboard has \ |.
  EXPECT_EQ(PcKeyOf(SDL_SCANCODE_NONUSBACKSLASH), (PcKey{0x56, false}));
  EXPECT_EQ(PcKeyOf(SDL_SCANCODE_NONUSHASH), PcKeyOf(SDL_SCANCODE_BACKSLASH));
  for (const SDL_Scancode code : {SDL_SCANCODE_VOLUMEUP, SDL_SCANCODE_KP_EQUALS, SDL_SCANCODE_F13,
                                  SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_MUTE}) {
    EXPECT_FALSE(PcKeyOf(code)) << SDL_GetScancodeName(code);
  }
}

TEST(SdlKeys, ModifierStateAsShiftFlags) {
  struct Case {
    std::uint16_t mod = 0;
    PcShiftState want;  // shift, ctrl, alt, caps_lock, num_lock
  };
  const Case cases[] = {
      {KMOD_NONE, {false, false, false, false, false}},
      {KMOD_LSHIFT, {true, false, false, false, false}},
      {KMOD_RSHIFT, {true, false, false, false, false}},
      {KMOD_RCTRL, {false, true, false, false, false}},
      {KMOD_LALT, {false, false, true, false, false}},
      {KMOD_MODE, {false, false, true, false, false}},  // AltGr is the US right Alt
      {KMOD_CAPS | KMOD_NUM, {false, false, false, true, true}},
      {KMOD_LGUI, {false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    const PcShiftState got = ShiftStateOf(c.mod);
    EXPECT_EQ(got.shift, c.want.shift) << c.mod;
    EXPECT_EQ(got.ctrl, c.want.ctrl) << c.mod;
    EXPECT_EQ(got.alt, c.want.alt) << c.mod;
    EXPECT_EQ(got.caps_lock, c.want.caps_lock) << c.mod;
    EXPECT_EQ(got.num_lock, c.want.num_lock) << c.mod;
  }
}

TEST(SdlKeys, EveryKeyDownGoesDownRepeatsIncludedReleasesNot) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
  EXPECT_TRUE(IsKeyGoingDown(event));
  event.key.repeat = 1;
  EXPECT_TRUE(IsKeyGoingDown(event));
  event.type = SDL_KEYUP;
  EXPECT_FALSE(IsKeyGoingDown(event));
}

}  // namespace
}  // namespace varnholt
