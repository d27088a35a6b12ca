// The BIOS's enhanced keyboard read (INT 16h, function 10h) for a US
// keyboard, from the rules its technical reference gives rather than from
// the host's tables: the legends of each row of keys with the make codes
// running on along the row (scan code set 1), ASCII's control characters
// for Ctrl, Alt's codes 78h to 83h on the digit row, the function keys'
// four columns, the keypad by NumLock and Shift, the grey keys as their
// keypad twins with character E0h.
#include "host/pc_keyboard.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace varnholt {
namespace {

struct Mods {
  bool shift = false, ctrl = false, alt = false, caps = false, num = false;
};

PcShiftState StateOf(Mods m) { return {m.shift, m.ctrl, m.alt, m.caps, m.num}; }

constexpr Mods kPlain{};
constexpr Mods kShift{.shift = true};
constexpr Mods kCtrl{.ctrl = true};
constexpr Mods kAlt{.alt = true};
constexpr Mods kCaps{.caps = true};
constexpr Mods kNum{.num = true};

std::string Word(std::optional<KeyWord> word) {
  if (!word) return "none";
  char text[8];
  std::snprintf(text, sizeof text, "%04X", *word);
  return text;
}

KeyWord W(unsigned scan, unsigned character) { return static_cast<KeyWord>(scan << 8 | character); }

std::optional<KeyWord> Down(PcKey key, Mods mods) {
  PcKeyboard keyboard;
  return keyboard.KeyDown(key, StateOf(mods));
}

void Expect(PcKey key, Mods mods, std::optional<KeyWord> want, const std::string& what) {
  EXPECT_EQ(Word(Down(key, mods)), Word(want))
      << what << " (make code " << std::hex << int{key.scan} << (key.grey ? " grey" : "") << ")";
}

constexpr PcKey Main(unsigned scan) { return PcKey{static_cast<std::uint8_t>(scan), false}; }
constexpr PcKey Grey(unsigned scan) { return PcKey{static_cast<std::uint8_t>(scan), true}; }

// The typing keys, row by row: the first key's make code, the legends
// without and with Shift.
struct LegendRow {
  unsigned first;
  const char* plain;
  const char* shifted;
};
const LegendRow kRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

// Ctrl gives the control character of the legend that has one: the
// characters 40h to 5Fh less 40h (letters, @, [, \, ], ^, _).
std::optional<unsigned> ControlOf(char plain, char shifted) {
  const auto upper = static_cast<unsigned>(std::toupper(static_cast<unsigned char>(plain)));
  if (upper >= 0x40 && upper <= 0x5F) return upper & 0x1F;
  const auto s = static_cast<unsigned>(static_cast<unsigned char>(shifted));
  if (s >= 0x40 && s <= 0x5F) return s & 0x1F;
  return std::nullopt;
}

TEST(BiosKeyboardRead, TypingKeysByTheirLegends) {
  for (const LegendRow& row : kRows) {
    const std::string plain = row.plain;
    for (std::size_t i = 0; i < plain.size(); ++i) {
      const unsigned scan = row.first + static_cast<unsigned>(i);
      const PcKey key = Main(scan);
      const char p = row.plain[i];
      const char s = row.shifted[i];
      const bool letter = std::isalpha(static_cast<unsigned char>(p)) != 0;
      const std::string what = std::string("key ") + p;
      Expect(key, kPlain, W(scan, static_cast<unsigned char>(p)), what);
      Expect(key, kShift, W(scan, static_cast<unsigned char>(s)), what + " with Shift");
      // CapsLock is a shift for letters only, and Shift undoes it.
      Expect(key, kCaps, W(scan, static_cast<unsigned char>(letter ? s : p)), what + " CapsLock");
      Expect(key, Mods{.shift = true, .caps = true},
             W(scan, static_cast<unsigned char>(letter ? p : s)), what + " Shift+CapsLock");
      const std::optional<unsigned> control = ControlOf(p, s);
      Expect(key, kCtrl, control ? std::optional{W(scan, *control)} : std::nullopt,
             what + " with Ctrl");
      // Alt: the digit row has codes of its own from 78h; the other keys
      // give their make code with character 0. Alt's column wins over Ctrl.
      const KeyWord alt = row.first == 0x02 ? W(0x78 + static_cast<unsigned>(i), 0) : W(scan, 0);
      Expect(key, kAlt, alt, what + " with Alt");
      Expect(key, Mods{.ctrl = true, .alt = true}, alt, what + " with Ctrl+Alt");
      Expect(key, Mods{.ctrl = true, .caps = true},
             control ? std::optional{W(scan, *control)} : std::nullopt, what + " Ctrl+CapsLock");
    }
  }
  // The 102nd key of the international keyboards: \ and | in the US
  // tables, with no Ctrl or Alt code.
  Expect(Main(0x56), kPlain, W(0x56, '\\'), "102nd key");
  Expect(Main(0x56), kShift, W(0x56, '|'), "102nd key with Shift");
  Expect(Main(0x56), kCtrl, std::nullopt, "102nd key with Ctrl");
  Expect(Main(0x56), kAlt, std::nullopt, "102nd key with Alt");
}

TEST(BiosKeyboardRead, ControlKeysAndSpace) {
  struct Row {
    unsigned scan;
    const char* name;
    KeyWord plain, shift, ctrl, alt;
  };
  const Row rows[] = {
      {0x01, "Esc", 0x011B, 0x011B, 0x011B, 0x0100},
      {0x0E, "Backspace", 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
      {0x0F, "Tab", 0x0F09, 0x0F00, 0x9400, 0xA500},
      {0x1C, "Enter", 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
      {0x39, "Space", 0x3920, 0x3920, 0x3920, 0x3920},
  };
  for (const Row& row : rows) {
    Expect(Main(row.scan), kPlain, row.plain, row.name);
    Expect(Main(row.scan), kShift, row.shift, std::string(row.name) + " with Shift");
    Expect(Main(row.scan), kCtrl, row.ctrl, std::string(row.name) + " with Ctrl");
    Expect(Main(row.scan), kAlt, row.alt, std::string(row.name) + " with Alt");
  }
}

TEST(BiosKeyboardRead, FunctionKeysInFourColumns) {
  struct Block {
    unsigned first_make;
    int count;
    unsigned plain, shift, ctrl, alt;  // the first key's code in each column
  };
  const Block blocks[] = {{0x3B, 10, 0x3B, 0x54, 0x5E, 0x68}, {0x57, 2, 0x85, 0x87, 0x89, 0x8B}};
  for (const Block& block : blocks) {
    for (int i = 0; i < block.count; ++i) {
      const PcKey key = Main(block.first_make + static_cast<unsigned>(i));
      const auto u = static_cast<unsigned>(i);
      const std::string what = "F" + std::to_string(block.first_make == 0x3B ? i + 1 : i + 11);
      Expect(key, kPlain, W(block.plain + u, 0), what);
      Expect(key, kShift, W(block.shift + u, 0), what + " with Shift");
      Expect(key, kCtrl, W(block.ctrl + u, 0), what + " with Ctrl");
      Expect(key, kAlt, W(block.alt + u, 0), what + " with Alt");
    }
  }
}

// The keypad as it is printed, row by row from 47h: 7 8 9 -, 4 5 6 +,
// 1 2 3, 0 and the point; its cursor legends give character 0.
struct Pad {
  unsigned scan;
  char legend;
  unsigned ctrl;  // the enhanced read's Ctrl code
};
const Pad kPad[] = {
    {0x47, '7', 0x77}, {0x48, '8', 0x8D}, {0x49, '9', 0x84}, {0x4B, '4', 0x73},
    {0x4C, '5', 0x8F}, {0x4D, '6', 0x74}, {0x4F, '1', 0x75}, {0x50, '2', 0x91},
    {0x51, '3', 0x76}, {0x52, '0', 0x92}, {0x53, '.', 0x93},
};

TEST(BiosKeyboardRead, KeypadByNumLockWithShiftInverting) {
  for (const Pad& pad : kPad) {
    const std::string what = std::string("keypad ") + pad.legend;
    const KeyWord digit = W(pad.scan, static_cast<unsigned char>(pad.legend));
    const KeyWord cursor = W(pad.scan, 0);
    Expect(Main(pad.scan), kNum, digit, what + " NumLock");
    Expect(Main(pad.scan), kPlain, cursor, what);
    Expect(Main(pad.scan), Mods{.shift = true, .num = true}, cursor, what + " NumLock+Shift");
    Expect(Main(pad.scan), kShift, digit, what + " Shift");
    Expect(Main(pad.scan), kCtrl, W(pad.ctrl, 0), what + " Ctrl");
    Expect(Main(pad.scan), Mods{.ctrl = true, .num = true}, W(pad.ctrl, 0), what + " NumLock+Ctrl");
  }
  // The operators are the same whatever NumLock says.
  struct Op {
    unsigned scan;
    char legend;
    KeyWord ctrl, alt;
  };
  const Op ops[] = {
      {0x37, '*', 0x9600, 0x3700}, {0x4A, '-', 0x8E00, 0x4A00}, {0x4E, '+', 0x9000, 0x4E00}};
  for (const Op& op : ops) {
    const std::string what = std::string("keypad ") + op.legend;
    const KeyWord word = W(op.scan, static_cast<unsigned char>(op.legend));
    for (const Mods mods : {kPlain, kShift, kNum}) {
      Expect(Main(op.scan), mods, word, what);
    }
    Expect(Main(op.scan), kCtrl, op.ctrl, what + " Ctrl");
    Expect(Main(op.scan), kAlt, op.alt, what + " Alt");
  }
}

// The grey cursor and edit keys give their keypad twin's cursor code with
// character E0h, NumLock or not; with Alt, code twin + 50h and character 0.
// Grey / and Enter give scan code E0h.
TEST(BiosKeyboardRead, GreyKeysAsTheirTwinsWithE0) {
  for (const Pad& pad : kPad) {
    if (pad.legend == '5') continue;  // the one keypad key without a grey twin
    const std::string what = std::string("grey twin of keypad ") + pad.legend;
    for (const Mods mods : {kPlain, kShift, kNum, Mods{.shift = true, .num = true}}) {
      Expect(Grey(pad.scan), mods, W(pad.scan, 0xE0), what);
    }
    Expect(Grey(pad.scan), kCtrl, W(pad.ctrl, 0xE0), what + " Ctrl");
    Expect(Grey(pad.scan), kAlt, W(pad.scan + 0x50, 0), what + " Alt");
  }
  Expect(Grey(0x1C), kPlain, W(0xE0, '\r'), "grey Enter");
  Expect(Grey(0x1C), kCtrl, W(0xE0, '\n'), "grey Enter Ctrl");
  Expect(Grey(0x1C), kAlt, 0xA600, "grey Enter Alt");
  Expect(Grey(0x35), kPlain, W(0xE0, '/'), "grey /");
  Expect(Grey(0x35), kShift, W(0xE0, '/'), "grey / Shift");
  Expect(Grey(0x35), kCtrl, 0x9500, "grey / Ctrl");
  Expect(Grey(0x35), kAlt, 0xA400, "grey / Alt");
  // Print Screen is an interrupt of its own; Ctrl+PrtSc is code 72h.
  Expect(Grey(0x37), kPlain, std::nullopt, "PrtSc");
  Expect(Grey(0x37), kAlt, std::nullopt, "Alt+PrtSc (SysRq)");
  Expect(Grey(0x37), kCtrl, 0x7200, "Ctrl+PrtSc");
  Expect(Grey(0x4C), kPlain, std::nullopt, "no grey 5");
}

// Break stores the null code; the pause (Pause, Ctrl+NumLock) is swallowed;
// shift and lock keys, the Windows and menu keys store nothing.
TEST(BiosKeyboardRead, BreakPauseAndKeysWithoutCode) {
  Expect(Grey(0x45), kCtrl, 0x0000, "Ctrl+Pause");
  Expect(Main(0x46), kCtrl, 0x0000, "Ctrl+ScrollLock");
  Expect(Grey(0x45), kPlain, std::nullopt, "Pause");
  Expect(Grey(0x45), kShift, std::nullopt, "Shift+Pause");
  Expect(Main(0x45), kCtrl, std::nullopt, "Ctrl+NumLock");
  for (const Mods mods : {kPlain, kShift, kAlt}) {
    Expect(Main(0x46), mods, std::nullopt, "ScrollLock");
  }
  for (const PcKey key : {Main(0x45), Main(0x3A), Main(0x2A), Main(0x36), Main(0x1D), Grey(0x1D),
                          Main(0x38), Grey(0x38), Grey(0x5B), Grey(0x5C), Grey(0x5D), Main(0x54),
                          Main(0x55), Main(0x7F), Grey(0x7F)}) {
    for (const Mods mods : {kPlain, kShift, kCtrl, kAlt}) {
      Expect(key, mods, std::nullopt, "no code");
    }
  }
}

// Alt held, keypad digits typed, Alt released: the character with that code
// and scan code 0, the code kept in one byte.
TEST(BiosKeyboardRead, AltKeypadComposesOnRelease) {
  constexpr PcKey kLeftAlt = Main(0x38);
  constexpr PcKey kRightAlt = Grey(0x38);
  const auto pad = [](char digit) {
    for (const Pad& p : kPad) {
      if (p.legend == digit) return Main(p.scan);
    }
    return Main(0);
  };
  const PcShiftState alt = StateOf(kAlt);
  const PcShiftState none = StateOf(kPlain);
  PcKeyboard keyboard;
  EXPECT_FALSE(keyboard.KeyDown(kLeftAlt, alt));
  EXPECT_FALSE(keyboard.KeyDown(pad('6'), StateOf(Mods{.alt = true, .num = true})));
  EXPECT_FALSE(keyboard.KeyDown(pad('5'), alt));  // NumLock does not matter
  EXPECT_EQ(Word(keyboard.KeyUp(kLeftAlt, none)), "0041");
  EXPECT_FALSE(keyboard.KeyUp(kLeftAlt, none)) << "once only";

  for (const char digit : {'3', '0', '0'}) keyboard.KeyDown(pad(digit), alt);
  EXPECT_EQ(Word(keyboard.KeyUp(kRightAlt, none)), "002C") << "300 mod 256";

  keyboard.KeyDown(pad('0'), alt);
  EXPECT_FALSE(keyboard.KeyUp(kLeftAlt, none)) << "code 0 stores nothing";

  keyboard.KeyDown(pad('9'), alt);
  EXPECT_FALSE(keyboard.KeyUp(kLeftAlt, alt)) << "the other Alt still held";
  EXPECT_EQ(Word(keyboard.KeyUp(kRightAlt, none)), "0009");

  keyboard.KeyDown(pad('9'), alt);
  EXPECT_EQ(Word(keyboard.KeyDown(Main(0x2D), alt)), "2D00");
  EXPECT_FALSE(keyboard.KeyUp(kLeftAlt, none)) << "another key ends the code unused";

  keyboard.KeyDown(pad('9'), alt);
  keyboard.KeyDown(Main(0x2A), StateOf(Mods{.shift = true, .alt = true}));  // Shift: no end
  EXPECT_EQ(Word(keyboard.KeyUp(kLeftAlt, StateOf(kShift))), "0009");

  keyboard.KeyDown(pad('9'), alt);
  keyboard.Reset();  // focus lost
  EXPECT_FALSE(keyboard.KeyUp(kLeftAlt, none));

  EXPECT_EQ(Word(keyboard.KeyDown(Grey(0x48), alt)), "9800") << "grey keys do not compose";
  EXPECT_FALSE(keyboard.KeyUp(kLeftAlt, none));
  EXPECT_FALSE(keyboard.KeyUp(Main(0x1E), none)) << "only Alt's release composes";
}

// Ctrl+NumLock is the PC's Pause: the BIOS's NumLock stays, whatever the
// host does with its own, until the host's is taken again.
TEST(BiosKeyboardRead, CtrlNumLockLeavesNumLockAsItWas) {
  constexpr PcKey kNumLock = Main(0x45);
  constexpr PcKey kPad8 = Main(0x48);
  PcKeyboard keyboard;
  const auto pad8 = [&keyboard, kPad8](bool host_num_lock) {
    return Word(keyboard.KeyDown(kPad8, StateOf(Mods{.num = host_num_lock})));
  };
  EXPECT_EQ(pad8(false), "4800");
  // NumLock alone: the host's flag turns, the PC's with it.
  EXPECT_FALSE(keyboard.KeyDown(kNumLock, StateOf(kNum)));
  EXPECT_EQ(pad8(true), "4838");
  // Ctrl+NumLock: the host's flag turns (off), the PC's stays on.
  EXPECT_FALSE(keyboard.KeyDown(kNumLock, StateOf(Mods{.ctrl = true})));
  EXPECT_EQ(pad8(false), "4838");
  EXPECT_EQ(Word(keyboard.KeyDown(kPad8, StateOf(kShift))), "4800") << "Shift still inverts";
  // A repeat of the held key turns nothing on either side.
  EXPECT_FALSE(keyboard.KeyDown(kNumLock, StateOf(Mods{.ctrl = true}), true));
  EXPECT_EQ(pad8(false), "4838");
  // Twice: both sides agree again.
  EXPECT_FALSE(keyboard.KeyDown(kNumLock, StateOf(Mods{.ctrl = true, .num = true})));
  EXPECT_EQ(pad8(true), "4838");
  EXPECT_FALSE(keyboard.KeyDown(kNumLock, StateOf(Mods{.ctrl = true})));
  EXPECT_EQ(pad8(false), "4838");
  // The window gains the focus: the host's state is the PC's.
  keyboard.ResyncNumLock();
  EXPECT_EQ(pad8(false), "4800");
  // Ctrl+Pause (grey 45h) is Break and turns no NumLock.
  EXPECT_EQ(Word(keyboard.KeyDown(Grey(0x45), StateOf(kCtrl))), "0000");
  EXPECT_EQ(pad8(false), "4800");
}

// Another layout: the character the host's layout types, with the key's own
// scan code, as that layout's keyboard driver stores it; keys that type no
// character, and characters outside code page 437, keep the US tables.
TEST(BiosKeyboardRead, TheHostLayoutsCharactersOnTheCharacterKeys) {
  struct Case {
    const char* what = "";
    PcKey key;
    Mods mods;
    char32_t character = 0;
    const char* want = "";
  };
  const Case cases[] = {
      {"AZERTY Shift+6: the digit, which walks right", Main(0x07), kShift, U'6', "0736"},
      {"AZERTY 6: a minus", Main(0x07), kPlain, U'-', "072D"},
      {"AZERTY A key types q", Main(0x10), kPlain, U'a', "1061"},
      {"French e grave: in code page 437's upper half", Main(0x1A), kPlain, U'\u00E8', "1A8A"},
      {"AltGr's character is the layout's", Main(0x0B), kAlt, U'@', "0B40"},
      {"US Shift+6 is unchanged", Main(0x07), kShift, U'^', "075E"},
      {"no character: the US tables", Main(0x07), kShift, 0, "075E"},
      {"outside code page 437: the US tables", Main(0x12), kPlain, U'\u20AC', "1265"},
      {"the keypad keeps its own codes", Main(0x48), kNum, U'x', "4838"},
      {"so do the grey keys", Grey(0x48), kPlain, U'x', "48E0"},
      {"the space bar", Main(0x39), kPlain, U' ', "3920"},
  };
  for (const Case& c : cases) {
    PcKeyboard keyboard;
    EXPECT_EQ(Word(keyboard.KeyDown(c.key, StateOf(c.mods), false, c.character)), c.want) << c.what;
  }
}

}  // namespace
}  // namespace varnholt
