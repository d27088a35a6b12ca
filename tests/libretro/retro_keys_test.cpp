/*
 * Checks how key symbols, modifier bits and pad buttons from the libretro side turn into PC keys.
 * Symbols and modifiers are tested as plain lookups, one value in and one result out. The pad is
 * tested as a sequence on a single object, whose held buttons and repeat time carry over from one
 * update to the next, so its steps can't be reordered.
 */
#include "host/libretro/retro_keys.h"

#include <gtest/gtest.h>

#include "host/libretro/libretro.h"
#include "host/libretro/retro_pad.h"

namespace varnholt {
namespace {

TEST(RetroKeys, KeySymbolsAreThePcKeysThatTypeThem) {
  struct Case {
    unsigned keycode = 0;
    // Empty for a symbol that has no PC key.
    std::optional<PcKey> key;
  };
  // Keys with the same code are told apart by the flag: keypad 8 is 0x48 without it, Up is 0x48
  // with it. A shifted symbol gives the key that carries it, so & gives 0x08, the 7 key.
  const Case cases[] = {
      {RETROK_a, PcKey{0x1E, false}},
      {RETROK_z, PcKey{0x2C, false}},
      {RETROK_0, PcKey{0x0B, false}},
      {RETROK_0 + 6, PcKey{0x07, false}},
      {RETROK_EXCLAIM, PcKey{0x02, false}},
      {RETROK_ASTERISK, PcKey{0x09, false}},
      {RETROK_COLON, PcKey{0x27, false}},
      {RETROK_QUOTEDBL, PcKey{0x28, false}},
      {RETROK_BACKQUOTE, PcKey{0x29, false}},
      {RETROK_SPACE, PcKey{0x39, false}},
      {RETROK_ESCAPE, PcKey{0x01, false}},
      {RETROK_KP0, PcKey{0x52, false}},
      {RETROK_KP0 + 8, PcKey{0x48, false}},
      {RETROK_KP_ENTER, PcKey{0x1C, true}},
      {RETROK_UP, PcKey{0x48, true}},
      {RETROK_DELETE, PcKey{0x53, true}},
      {RETROK_F1 + 9, PcKey{0x44, false}},
      {RETROK_F12, PcKey{0x58, false}},
      {RETROK_NUMLOCK, PcKey{0x45, false}},
      {RETROK_PAUSE, PcKey{0x45, true}},
      {RETROK_RALT, PcKey{0x38, true}},
      {RETROK_OEM_102, PcKey{0x56, false}},
      {RETROK_UNKNOWN, std::nullopt},
      {RETROK_F15, std::nullopt},
      {RETROK_EURO, std::nullopt},
      {RETROK_AMPERSAND, PcKey{0x08, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PcKeyOfRetroKey(c.keycode), c.key) << "keycode " << c.keycode;
  }
}

TEST(RetroKeys, ModifiersAreTheShiftFlags) {
  const PcShiftState all = ShiftStateOfRetro(RETROKMOD_SHIFT | RETROKMOD_CTRL | RETROKMOD_ALT |
                                             RETROKMOD_CAPSLOCK | RETROKMOD_NUMLOCK);
  EXPECT_TRUE(all.shift && all.ctrl && all.alt && all.caps_lock && all.num_lock);
  const PcShiftState meta = ShiftStateOfRetro(RETROKMOD_META | RETROKMOD_SCROLLOCK);
  EXPECT_FALSE(meta.shift || meta.ctrl || meta.alt || meta.caps_lock || meta.num_lock);
}

constexpr std::uint64_t kMs = 1'000'000;
// Update takes a mask with one bit for each button id, so an id has to stay below 32.
constexpr std::uint32_t Bit(unsigned id) { return std::uint32_t{1} << id; }

TEST(RetroPad, ButtonsAreTheWalksKeysAndRepeatAsTheWindowsPad) {
  RetroPadKeys pad;
  using K = RetroPadKey;
  const PcKey right{0x07, false};
  const PcKey space{0x39, false};
  EXPECT_EQ(pad.Update(Bit(RETRO_DEVICE_ID_JOYPAD_RIGHT), 0), (std::vector<K>{{right, true}}));
  EXPECT_TRUE(pad.Update(Bit(RETRO_DEVICE_ID_JOYPAD_RIGHT), 499 * kMs).empty());
  // The third member marks a repeat: the first comes 500 ms after the press, the next is due 100
  // ms later.
  EXPECT_EQ(pad.Update(Bit(RETRO_DEVICE_ID_JOYPAD_RIGHT), 500 * kMs),
            (std::vector<K>{{right, true, true}}));
  EXPECT_EQ(pad.NextRepeatNs(), 600 * kMs);
  // A and B are one key: the second to go down and the first to go up
  // change nothing.
  const std::uint32_t a = Bit(RETRO_DEVICE_ID_JOYPAD_A);
  const std::uint32_t b = Bit(RETRO_DEVICE_ID_JOYPAD_B);
  // Right goes up before Space goes down, both in one update.
  EXPECT_EQ(pad.Update(a, 550 * kMs), (std::vector<K>{{right, false}, {space, true}}));
  EXPECT_TRUE(pad.Update(a | b, 560 * kMs).empty());
  EXPECT_TRUE(pad.Update(b, 570 * kMs).empty());
  EXPECT_EQ(pad.Update(0, 580 * kMs), (std::vector<K>{{space, false}}));
  EXPECT_EQ(pad.NextRepeatNs(), std::nullopt);
  // Start and Select are Esc; the other buttons are nothing.
  EXPECT_EQ(pad.Update(Bit(RETRO_DEVICE_ID_JOYPAD_SELECT) | Bit(RETRO_DEVICE_ID_JOYPAD_Y), kMs),
            (std::vector<K>{{PcKey{0x01, false}, true}}));
}

}  // namespace
}  // namespace varnholt
