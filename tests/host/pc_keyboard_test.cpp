#include "host/pc_keyboard.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/sdl_keys.h"

namespace varnholt {
namespace {

constexpr std::uint16_t kPlain = KMOD_NONE;
constexpr std::uint16_t kShift = KMOD_LSHIFT;
constexpr std::uint16_t kCtrl = KMOD_LCTRL;
constexpr std::uint16_t kAlt = KMOD_LALT;
constexpr std::uint16_t kNum = KMOD_NUM;
constexpr std::uint16_t kCaps = KMOD_CAPS;

struct Case {
  SDL_Scancode key;
  std::uint16_t mod;
  std::optional<KeyWord> word;  // nullopt: the BIOS stores nothing
};

std::string Describe(const Case& c) {
  char text[96];
  std::snprintf(text, sizeof text, "%s mod %04X", SDL_GetScancodeName(c.key), c.mod);
  return text;
}

std::string Word(std::optional<KeyWord> word) {
  if (!word) return "none";
  char text[8];
  std::snprintf(text, sizeof text, "%04X", *word);
  return text;
}

// The keyboard fed the way the SDL host feeds it.
std::optional<KeyWord> Down(PcKeyboard& keyboard, SDL_Scancode code, std::uint16_t mod) {
  const std::optional<PcKey> key = PcKeyOf(code);
  return key ? keyboard.KeyDown(*key, ShiftStateOf(mod)) : std::nullopt;
}
std::optional<KeyWord> Up(PcKeyboard& keyboard, SDL_Scancode code, std::uint16_t mod) {
  const std::optional<PcKey> key = PcKeyOf(code);
  return key ? keyboard.KeyUp(*key, ShiftStateOf(mod)) : std::nullopt;
}

void ExpectWords(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    PcKeyboard keyboard;
    EXPECT_EQ(Word(Down(keyboard, c.key, c.mod)), Word(c.word)) << Describe(c);
  }
}

// Every letter in all four columns, and CapsLock swapping only the first two.
TEST(PcKeyboard, LettersInEveryColumn) {
  struct Letter {
    SDL_Scancode key;
    std::uint8_t scan;
  };
  const std::vector<Letter> letters = {
      {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_C, 0x2E},
      {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_F, 0x21},
      {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_I, 0x17},
      {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25}, {SDL_SCANCODE_L, 0x26},
      {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_O, 0x18},
      {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_R, 0x13},
      {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_U, 0x16},
      {SDL_SCANCODE_V, 0x2F}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_X, 0x2D},
      {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_Z, 0x2C},
  };
  std::vector<Case> cases;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const auto scan = static_cast<KeyWord>(letters[i].scan << 8);
    const auto lower = static_cast<KeyWord>(scan | ('a' + i));
    const auto upper = static_cast<KeyWord>(scan | ('A' + i));
    const auto control = static_cast<KeyWord>(scan | (1 + i));
    cases.push_back({letters[i].key, kPlain, lower});
    cases.push_back({letters[i].key, kShift, upper});
    cases.push_back({letters[i].key, kCtrl, control});
    cases.push_back({letters[i].key, kAlt, scan});
    cases.push_back({letters[i].key, kCaps, upper});
    cases.push_back({letters[i].key, kCaps | kShift, lower});
    cases.push_back({letters[i].key, kCaps | kCtrl, control});
    cases.push_back({letters[i].key, kCtrl | kAlt, scan});  // Alt's column wins
  }
  ExpectWords(cases);
}

TEST(PcKeyboard, MainRowDigitsAndPunctuation) {
  ExpectWords({
      {SDL_SCANCODE_1, kPlain, 0x0231},
      {SDL_SCANCODE_1, kShift, 0x0221},
      {SDL_SCANCODE_1, kCtrl, std::nullopt},
      {SDL_SCANCODE_1, kAlt, 0x7800},
      {SDL_SCANCODE_2, kPlain, 0x0332},
      {SDL_SCANCODE_2, kShift, 0x0340},
      {SDL_SCANCODE_2, kCtrl, 0x0300},
      {SDL_SCANCODE_2, kAlt, 0x7900},
      {SDL_SCANCODE_4, kPlain, 0x0534},
      {SDL_SCANCODE_6, kShift, 0x075E},
      {SDL_SCANCODE_6, kCtrl, 0x071E},
      {SDL_SCANCODE_8, kPlain, 0x0938},
      {SDL_SCANCODE_8, kShift, 0x092A},
      {SDL_SCANCODE_9, kAlt, 0x8000},
      {SDL_SCANCODE_0, kPlain, 0x0B30},
      {SDL_SCANCODE_0, kShift, 0x0B29},
      {SDL_SCANCODE_0, kAlt, 0x8100},
      {SDL_SCANCODE_0, kCaps, 0x0B30},
      {SDL_SCANCODE_MINUS, kPlain, 0x0C2D},
      {SDL_SCANCODE_MINUS, kShift, 0x0C5F},
      {SDL_SCANCODE_MINUS, kCtrl, 0x0C1F},
      {SDL_SCANCODE_MINUS, kAlt, 0x8200},
      {SDL_SCANCODE_EQUALS, kPlain, 0x0D3D},
      {SDL_SCANCODE_EQUALS, kShift, 0x0D2B},
      {SDL_SCANCODE_EQUALS, kCtrl, std::nullopt},
      {SDL_SCANCODE_EQUALS, kAlt, 0x8300},
      {SDL_SCANCODE_LEFTBRACKET, kPlain, 0x1A5B},
      {SDL_SCANCODE_LEFTBRACKET, kShift, 0x1A7B},
      {SDL_SCANCODE_LEFTBRACKET, kCtrl, 0x1A1B},
      {SDL_SCANCODE_LEFTBRACKET, kAlt, 0x1A00},
      {SDL_SCANCODE_RIGHTBRACKET, kCtrl, 0x1B1D},
      {SDL_SCANCODE_BACKSLASH, kPlain, 0x2B5C},
      {SDL_SCANCODE_BACKSLASH, kShift, 0x2B7C},
      {SDL_SCANCODE_BACKSLASH, kCtrl, 0x2B1C},
      {SDL_SCANCODE_BACKSLASH, kAlt, 0x2B00},
      {SDL_SCANCODE_SEMICOLON, kPlain, 0x273B},
      {SDL_SCANCODE_SEMICOLON, kShift, 0x273A},
      {SDL_SCANCODE_SEMICOLON, kCtrl, std::nullopt},
      {SDL_SCANCODE_SEMICOLON, kAlt, 0x2700},
      {SDL_SCANCODE_APOSTROPHE, kShift, 0x2822},
      {SDL_SCANCODE_APOSTROPHE, kAlt, 0x2800},
      {SDL_SCANCODE_GRAVE, kPlain, 0x2960},
      {SDL_SCANCODE_GRAVE, kShift, 0x297E},
      {SDL_SCANCODE_GRAVE, kAlt, 0x2900},
      {SDL_SCANCODE_COMMA, kPlain, 0x332C},
      {SDL_SCANCODE_COMMA, kShift, 0x333C},
      {SDL_SCANCODE_COMMA, kAlt, 0x3300},
      {SDL_SCANCODE_PERIOD, kShift, 0x343E},
      {SDL_SCANCODE_SLASH, kPlain, 0x352F},
      {SDL_SCANCODE_SLASH, kShift, 0x353F},
      {SDL_SCANCODE_SLASH, kCtrl, std::nullopt},
      {SDL_SCANCODE_SLASH, kAlt, 0x3500},
      {SDL_SCANCODE_NONUSHASH, kPlain, 0x2B5C},
      {SDL_SCANCODE_NONUSBACKSLASH, kPlain, 0x565C},
      {SDL_SCANCODE_NONUSBACKSLASH, kShift, 0x567C},
  });
}

TEST(PcKeyboard, ControlKeys) {
  ExpectWords({
      {SDL_SCANCODE_ESCAPE, kPlain, 0x011B},    {SDL_SCANCODE_ESCAPE, kShift, 0x011B},
      {SDL_SCANCODE_ESCAPE, kCtrl, 0x011B},     {SDL_SCANCODE_ESCAPE, kAlt, 0x0100},
      {SDL_SCANCODE_BACKSPACE, kPlain, 0x0E08}, {SDL_SCANCODE_BACKSPACE, kShift, 0x0E08},
      {SDL_SCANCODE_BACKSPACE, kCtrl, 0x0E7F},  {SDL_SCANCODE_BACKSPACE, kAlt, 0x0E00},
      {SDL_SCANCODE_TAB, kPlain, 0x0F09},       {SDL_SCANCODE_TAB, kShift, 0x0F00},
      {SDL_SCANCODE_TAB, kCtrl, 0x9400},        {SDL_SCANCODE_TAB, kAlt, 0xA500},
      {SDL_SCANCODE_RETURN, kPlain, 0x1C0D},    {SDL_SCANCODE_RETURN, kShift, 0x1C0D},
      {SDL_SCANCODE_RETURN, kCtrl, 0x1C0A},     {SDL_SCANCODE_RETURN, kAlt, 0x1C00},
      {SDL_SCANCODE_SPACE, kPlain, 0x3920},     {SDL_SCANCODE_SPACE, kShift, 0x3920},
      {SDL_SCANCODE_SPACE, kCtrl, 0x3920},      {SDL_SCANCODE_SPACE, kAlt, 0x3920},
      {SDL_SCANCODE_C, kCtrl, 0x2E03},          {SDL_SCANCODE_C, kCtrl | kShift, 0x2E03},
  });
}

TEST(PcKeyboard, FunctionKeysWithEveryModifier) {
  std::vector<Case> cases;
  for (int i = 0; i < 10; ++i) {
    const auto key = static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i);
    cases.push_back({key, kPlain, static_cast<KeyWord>((0x3B + i) << 8)});
    cases.push_back({key, kShift, static_cast<KeyWord>((0x54 + i) << 8)});
    cases.push_back({key, kCtrl, static_cast<KeyWord>((0x5E + i) << 8)});
    cases.push_back({key, kAlt, static_cast<KeyWord>((0x68 + i) << 8)});
  }
  cases.insert(cases.end(), {
                                {SDL_SCANCODE_F11, kPlain, 0x8500},
                                {SDL_SCANCODE_F12, kPlain, 0x8600},
                                {SDL_SCANCODE_F11, kShift, 0x8700},
                                {SDL_SCANCODE_F12, kShift, 0x8800},
                                {SDL_SCANCODE_F11, kCtrl, 0x8900},
                                {SDL_SCANCODE_F12, kCtrl, 0x8A00},
                                {SDL_SCANCODE_F11, kAlt, 0x8B00},
                                {SDL_SCANCODE_F12, kAlt, 0x8C00},
                            });
  ExpectWords(cases);
}

// NumLock chooses digit or cursor key, Shift inverts it; Ctrl has its own
// codes whatever NumLock says. The keypad's twins of the grey keys carry
// character 00h.
TEST(PcKeyboard, KeypadByNumLockWithShiftInverting) {
  struct Pad {
    SDL_Scancode key;
    KeyWord digit;
    KeyWord cursor;
    KeyWord ctrl;
  };
  const std::vector<Pad> pads = {
      {SDL_SCANCODE_KP_7, 0x4737, 0x4700, 0x7700},      {SDL_SCANCODE_KP_8, 0x4838, 0x4800, 0x8D00},
      {SDL_SCANCODE_KP_9, 0x4939, 0x4900, 0x8400},      {SDL_SCANCODE_KP_4, 0x4B34, 0x4B00, 0x7300},
      {SDL_SCANCODE_KP_5, 0x4C35, 0x4C00, 0x8F00},      {SDL_SCANCODE_KP_6, 0x4D36, 0x4D00, 0x7400},
      {SDL_SCANCODE_KP_1, 0x4F31, 0x4F00, 0x7500},      {SDL_SCANCODE_KP_2, 0x5032, 0x5000, 0x9100},
      {SDL_SCANCODE_KP_3, 0x5133, 0x5100, 0x7600},      {SDL_SCANCODE_KP_0, 0x5230, 0x5200, 0x9200},
      {SDL_SCANCODE_KP_PERIOD, 0x532E, 0x5300, 0x9300},
  };
  std::vector<Case> cases;
  for (const Pad& pad : pads) {
    cases.push_back({pad.key, kNum, pad.digit});
    cases.push_back({pad.key, kPlain, pad.cursor});
    cases.push_back({pad.key, kNum | kShift, pad.cursor});
    cases.push_back({pad.key, kShift, pad.digit});
    cases.push_back({pad.key, kCtrl, pad.ctrl});
    cases.push_back({pad.key, kNum | kCtrl, pad.ctrl});
  }
  cases.insert(cases.end(), {
                                {SDL_SCANCODE_KP_MULTIPLY, kPlain, 0x372A},
                                {SDL_SCANCODE_KP_MULTIPLY, kCtrl, 0x9600},
                                {SDL_SCANCODE_KP_MULTIPLY, kAlt, 0x3700},
                                {SDL_SCANCODE_KP_MINUS, kNum, 0x4A2D},
                                {SDL_SCANCODE_KP_MINUS, kPlain, 0x4A2D},
                                {SDL_SCANCODE_KP_MINUS, kCtrl, 0x8E00},
                                {SDL_SCANCODE_KP_MINUS, kAlt, 0x4A00},
                                {SDL_SCANCODE_KP_PLUS, kShift, 0x4E2B},
                                {SDL_SCANCODE_KP_PLUS, kCtrl, 0x9000},
                                {SDL_SCANCODE_KP_PLUS, kAlt, 0x4E00},
                                {SDL_SCANCODE_KP_DIVIDE, kPlain, 0xE02F},
                                {SDL_SCANCODE_KP_DIVIDE, kNum, 0xE02F},
                                {SDL_SCANCODE_KP_DIVIDE, kCtrl, 0x9500},
                                {SDL_SCANCODE_KP_DIVIDE, kAlt, 0xA400},
                                {SDL_SCANCODE_KP_ENTER, kPlain, 0xE00D},
                                {SDL_SCANCODE_KP_ENTER, kCtrl, 0xE00A},
                                {SDL_SCANCODE_KP_ENTER, kAlt, 0xA600},
                            });
  ExpectWords(cases);
}

// The separate cursor and edit block: character E0h, whatever NumLock says;
// with Alt, codes 97h to A3h and character 0.
TEST(PcKeyboard, GreyKeysCarryE0) {
  struct Grey {
    SDL_Scancode key;
    KeyWord plain;
    KeyWord ctrl;
    KeyWord alt;
  };
  const std::vector<Grey> greys = {
      {SDL_SCANCODE_HOME, 0x47E0, 0x77E0, 0x9700},
      {SDL_SCANCODE_UP, 0x48E0, 0x8DE0, 0x9800},
      {SDL_SCANCODE_PAGEUP, 0x49E0, 0x84E0, 0x9900},
      {SDL_SCANCODE_LEFT, 0x4BE0, 0x73E0, 0x9B00},
      {SDL_SCANCODE_RIGHT, 0x4DE0, 0x74E0, 0x9D00},
      {SDL_SCANCODE_END, 0x4FE0, 0x75E0, 0x9F00},
      {SDL_SCANCODE_DOWN, 0x50E0, 0x91E0, 0xA000},
      {SDL_SCANCODE_PAGEDOWN, 0x51E0, 0x76E0, 0xA100},
      {SDL_SCANCODE_INSERT, 0x52E0, 0x92E0, 0xA200},
      {SDL_SCANCODE_DELETE, 0x53E0, 0x93E0, 0xA300},
  };
  std::vector<Case> cases;
  for (const Grey& grey : greys) {
    cases.push_back({grey.key, kPlain, grey.plain});
    cases.push_back({grey.key, kNum, grey.plain});
    cases.push_back({grey.key, kShift, grey.plain});
    cases.push_back({grey.key, kCtrl, grey.ctrl});
    cases.push_back({grey.key, kAlt, grey.alt});
  }
  cases.push_back({SDL_SCANCODE_PRINTSCREEN, kCtrl, 0x7200});
  cases.push_back({SDL_SCANCODE_PRINTSCREEN, kPlain, std::nullopt});
  cases.push_back({SDL_SCANCODE_PRINTSCREEN, kAlt, std::nullopt});
  ExpectWords(cases);
}

// Break stores the null code; the pause (Pause, Ctrl+NumLock) is swallowed;
// keys with no code give nothing.
TEST(PcKeyboard, BreakPauseAndKeysWithoutCode) {
  ExpectWords({
      {SDL_SCANCODE_PAUSE, kCtrl, 0x0000},
      {SDL_SCANCODE_SCROLLLOCK, kCtrl, 0x0000},
      {SDL_SCANCODE_PAUSE, kPlain, std::nullopt},
      {SDL_SCANCODE_PAUSE, kShift, std::nullopt},
      {SDL_SCANCODE_NUMLOCKCLEAR, kCtrl, std::nullopt},
      {SDL_SCANCODE_NUMLOCKCLEAR, kPlain, std::nullopt},
      {SDL_SCANCODE_SCROLLLOCK, kPlain, std::nullopt},
      {SDL_SCANCODE_CAPSLOCK, kPlain, std::nullopt},
      {SDL_SCANCODE_LSHIFT, kShift, std::nullopt},
      {SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, std::nullopt},
      {SDL_SCANCODE_LCTRL, kCtrl, std::nullopt},
      {SDL_SCANCODE_RCTRL, KMOD_RCTRL, std::nullopt},
      {SDL_SCANCODE_LALT, kAlt, std::nullopt},
      {SDL_SCANCODE_RALT, KMOD_RALT, std::nullopt},
      {SDL_SCANCODE_LGUI, KMOD_LGUI, std::nullopt},
      {SDL_SCANCODE_RGUI, KMOD_RGUI, std::nullopt},
      {SDL_SCANCODE_APPLICATION, kPlain, std::nullopt},
      {SDL_SCANCODE_VOLUMEUP, kPlain, std::nullopt},
      {SDL_SCANCODE_KP_EQUALS, kPlain, std::nullopt},
  });
}

// The right-hand modifiers and AltGr act as their left twins.
TEST(PcKeyboard, EitherModifierKey) {
  ExpectWords({
      {SDL_SCANCODE_A, KMOD_RSHIFT, 0x1E41},
      {SDL_SCANCODE_A, KMOD_RCTRL, 0x1E01},
      {SDL_SCANCODE_A, KMOD_RALT, 0x1E00},
      {SDL_SCANCODE_A, KMOD_MODE, 0x1E00},
  });
}

// Alt held, keypad digits typed, Alt released: the character with that code
// and scan code 0, the code kept in one byte.
TEST(PcKeyboard, AltKeypadComposesOnRelease) {
  PcKeyboard keyboard;
  EXPECT_FALSE(Down(keyboard, SDL_SCANCODE_LALT, kAlt));
  EXPECT_FALSE(Down(keyboard, SDL_SCANCODE_KP_6, kAlt | kNum));
  EXPECT_FALSE(Down(keyboard, SDL_SCANCODE_KP_5, kAlt));  // NumLock does not matter
  EXPECT_EQ(Word(Up(keyboard, SDL_SCANCODE_LALT, kPlain)), "0041");
  EXPECT_FALSE(Up(keyboard, SDL_SCANCODE_LALT, kPlain));  // once only

  for (const SDL_Scancode digit : {SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_0}) {
    Down(keyboard, digit, kAlt);
  }
  EXPECT_EQ(Word(Up(keyboard, SDL_SCANCODE_RALT, kPlain)), "002C");  // 300 mod 256

  Down(keyboard, SDL_SCANCODE_KP_0, kAlt);
  EXPECT_FALSE(Up(keyboard, SDL_SCANCODE_LALT, kPlain)) << "code 0 stores nothing";

  Down(keyboard, SDL_SCANCODE_KP_9, kAlt);
  EXPECT_FALSE(Up(keyboard, SDL_SCANCODE_LALT, KMOD_RALT)) << "the other Alt still held";
  EXPECT_EQ(Word(Up(keyboard, SDL_SCANCODE_RALT, kPlain)), "0009");

  Down(keyboard, SDL_SCANCODE_KP_9, kAlt);
  EXPECT_EQ(Word(Down(keyboard, SDL_SCANCODE_X, kAlt)), "2D00");
  EXPECT_FALSE(Up(keyboard, SDL_SCANCODE_LALT, kPlain)) << "another key ends the code unused";

  Down(keyboard, SDL_SCANCODE_KP_9, kAlt);
  Down(keyboard, SDL_SCANCODE_LSHIFT, kAlt | kShift);  // a shift key does not end it
  EXPECT_EQ(Word(Up(keyboard, SDL_SCANCODE_LALT, kShift)), "0009");

  Down(keyboard, SDL_SCANCODE_KP_9, kAlt);
  keyboard.Reset();  // focus lost
  EXPECT_FALSE(Up(keyboard, SDL_SCANCODE_LALT, kPlain));

  EXPECT_EQ(Word(Down(keyboard, SDL_SCANCODE_UP, kAlt)), "9800") << "grey keys do not compose";
  EXPECT_FALSE(Up(keyboard, SDL_SCANCODE_LALT, kPlain));
}

TEST(PcKeyboard, KeyGoingDown) {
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
