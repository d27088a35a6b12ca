#include "host/pc_keyboard.h"

#include <array>

namespace varnholt {
namespace {

// An empty place in the tables: the BIOS stores nothing for it.
constexpr KeyWord N = 0xFFFF;

enum class Kind : std::uint8_t {
  None,    // no word in any column (modifiers, lock keys, unused codes)
  Plain,   // the column by Alt, else Ctrl, else Shift
  Letter,  // as Plain, but CapsLock swaps the plain and Shift columns
  Keypad,  // NumLock and Shift choose: first column digit, second cursor key
};

struct Row {
  Kind kind;
  KeyWord plain;  // Keypad: the digit (NumLock on, no Shift)
  KeyWord shift;  // Keypad: the cursor key (NumLock off, or Shift)
  KeyWord ctrl;
  KeyWord alt;
};

constexpr Row kNone{Kind::None, N, N, N, N};

// The keys without the E0h prefix, by make code. Scan code in the high byte
// of every word, character code in the low byte.
constexpr std::array<Row, 0x59> kMainKeys{{
    /* 00        */ kNone,
    /* 01 Esc    */ {Kind::Plain, 0x011B, 0x011B, 0x011B, 0x0100},
    /* 02 1 !    */ {Kind::Plain, 0x0231, 0x0221, N, 0x7800},
    /* 03 2 @    */ {Kind::Plain, 0x0332, 0x0340, 0x0300, 0x7900},
    /* 04 3 #    */ {Kind::Plain, 0x0433, 0x0423, N, 0x7A00},
    /* 05 4 $    */ {Kind::Plain, 0x0534, 0x0524, N, 0x7B00},
    /* 06 5 %    */ {Kind::Plain, 0x0635, 0x0625, N, 0x7C00},
    /* 07 6 ^    */ {Kind::Plain, 0x0736, 0x075E, 0x071E, 0x7D00},
    /* 08 7 &    */ {Kind::Plain, 0x0837, 0x0826, N, 0x7E00},
    /* 09 8 *    */ {Kind::Plain, 0x0938, 0x092A, N, 0x7F00},
    /* 0A 9 (    */ {Kind::Plain, 0x0A39, 0x0A28, N, 0x8000},
    /* 0B 0 )    */ {Kind::Plain, 0x0B30, 0x0B29, N, 0x8100},
    /* 0C - _    */ {Kind::Plain, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    /* 0D = +    */ {Kind::Plain, 0x0D3D, 0x0D2B, N, 0x8300},
    /* 0E BkSp   */ {Kind::Plain, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    /* 0F Tab    */ {Kind::Plain, 0x0F09, 0x0F00, 0x9400, 0xA500},
    /* 10 Q      */ {Kind::Letter, 0x1071, 0x1051, 0x1011, 0x1000},
    /* 11 W      */ {Kind::Letter, 0x1177, 0x1157, 0x1117, 0x1100},
    /* 12 E      */ {Kind::Letter, 0x1265, 0x1245, 0x1205, 0x1200},
    /* 13 R      */ {Kind::Letter, 0x1372, 0x1352, 0x1312, 0x1300},
    /* 14 T      */ {Kind::Letter, 0x1474, 0x1454, 0x1414, 0x1400},
    /* 15 Y      */ {Kind::Letter, 0x1579, 0x1559, 0x1519, 0x1500},
    /* 16 U      */ {Kind::Letter, 0x1675, 0x1655, 0x1615, 0x1600},
    /* 17 I      */ {Kind::Letter, 0x1769, 0x1749, 0x1709, 0x1700},
    /* 18 O      */ {Kind::Letter, 0x186F, 0x184F, 0x180F, 0x1800},
    /* 19 P      */ {Kind::Letter, 0x1970, 0x1950, 0x1910, 0x1900},
    /* 1A [ {    */ {Kind::Plain, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},
    /* 1B ] }    */ {Kind::Plain, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},
    /* 1C Enter  */ {Kind::Plain, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    /* 1D Ctrl   */ kNone,
    /* 1E A      */ {Kind::Letter, 0x1E61, 0x1E41, 0x1E01, 0x1E00},
    /* 1F S      */ {Kind::Letter, 0x1F73, 0x1F53, 0x1F13, 0x1F00},
    /* 20 D      */ {Kind::Letter, 0x2064, 0x2044, 0x2004, 0x2000},
    /* 21 F      */ {Kind::Letter, 0x2166, 0x2146, 0x2106, 0x2100},
    /* 22 G      */ {Kind::Letter, 0x2267, 0x2247, 0x2207, 0x2200},
    /* 23 H      */ {Kind::Letter, 0x2368, 0x2348, 0x2308, 0x2300},
    /* 24 J      */ {Kind::Letter, 0x246A, 0x244A, 0x240A, 0x2400},
    /* 25 K      */ {Kind::Letter, 0x256B, 0x254B, 0x250B, 0x2500},
    /* 26 L      */ {Kind::Letter, 0x266C, 0x264C, 0x260C, 0x2600},
    /* 27 ; :    */ {Kind::Plain, 0x273B, 0x273A, N, 0x2700},
    /* 28 ' "    */ {Kind::Plain, 0x2827, 0x2822, N, 0x2800},
    /* 29 ` ~    */ {Kind::Plain, 0x2960, 0x297E, N, 0x2900},
    /* 2A LShift */ kNone,
    /* 2B \ |    */ {Kind::Plain, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},
    /* 2C Z      */ {Kind::Letter, 0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},
    /* 2D X      */ {Kind::Letter, 0x2D78, 0x2D58, 0x2D18, 0x2D00},
    /* 2E C      */ {Kind::Letter, 0x2E63, 0x2E43, 0x2E03, 0x2E00},
    /* 2F V      */ {Kind::Letter, 0x2F76, 0x2F56, 0x2F16, 0x2F00},
    /* 30 B      */ {Kind::Letter, 0x3062, 0x3042, 0x3002, 0x3000},
    /* 31 N      */ {Kind::Letter, 0x316E, 0x314E, 0x310E, 0x3100},
    /* 32 M      */ {Kind::Letter, 0x326D, 0x324D, 0x320D, 0x3200},
    /* 33 , <    */ {Kind::Plain, 0x332C, 0x333C, N, 0x3300},
    /* 34 . >    */ {Kind::Plain, 0x342E, 0x343E, N, 0x3400},
    /* 35 / ?    */ {Kind::Plain, 0x352F, 0x353F, N, 0x3500},
    /* 36 RShift */ kNone,
    /* 37 KP *   */ {Kind::Plain, 0x372A, 0x372A, 0x9600, 0x3700},
    /* 38 Alt    */ kNone,
    /* 39 Space  */ {Kind::Plain, 0x3920, 0x3920, 0x3920, 0x3920},
    /* 3A Caps   */ kNone,
    /* 3B F1     */ {Kind::Plain, 0x3B00, 0x5400, 0x5E00, 0x6800},
    /* 3C F2     */ {Kind::Plain, 0x3C00, 0x5500, 0x5F00, 0x6900},
    /* 3D F3     */ {Kind::Plain, 0x3D00, 0x5600, 0x6000, 0x6A00},
    /* 3E F4     */ {Kind::Plain, 0x3E00, 0x5700, 0x6100, 0x6B00},
    /* 3F F5     */ {Kind::Plain, 0x3F00, 0x5800, 0x6200, 0x6C00},
    /* 40 F6     */ {Kind::Plain, 0x4000, 0x5900, 0x6300, 0x6D00},
    /* 41 F7     */ {Kind::Plain, 0x4100, 0x5A00, 0x6400, 0x6E00},
    /* 42 F8     */ {Kind::Plain, 0x4200, 0x5B00, 0x6500, 0x6F00},
    /* 43 F9     */ {Kind::Plain, 0x4300, 0x5C00, 0x6600, 0x7000},
    /* 44 F10    */ {Kind::Plain, 0x4400, 0x5D00, 0x6700, 0x7100},
    /* 45 NumLk  */ kNone,
    /* 46 ScrLk  */ kNone,  // Ctrl+ScrollLock is Break, handled below
    /* 47 KP 7   */ {Kind::Keypad, 0x4737, 0x4700, 0x7700, N},
    /* 48 KP 8   */ {Kind::Keypad, 0x4838, 0x4800, 0x8D00, N},
    /* 49 KP 9   */ {Kind::Keypad, 0x4939, 0x4900, 0x8400, N},
    /* 4A KP -   */ {Kind::Plain, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
    /* 4B KP 4   */ {Kind::Keypad, 0x4B34, 0x4B00, 0x7300, N},
    /* 4C KP 5   */ {Kind::Keypad, 0x4C35, 0x4C00, 0x8F00, N},
    /* 4D KP 6   */ {Kind::Keypad, 0x4D36, 0x4D00, 0x7400, N},
    /* 4E KP +   */ {Kind::Plain, 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
    /* 4F KP 1   */ {Kind::Keypad, 0x4F31, 0x4F00, 0x7500, N},
    /* 50 KP 2   */ {Kind::Keypad, 0x5032, 0x5000, 0x9100, N},
    /* 51 KP 3   */ {Kind::Keypad, 0x5133, 0x5100, 0x7600, N},
    /* 52 KP 0   */ {Kind::Keypad, 0x5230, 0x5200, 0x9200, N},
    /* 53 KP .   */ {Kind::Keypad, 0x532E, 0x5300, 0x9300, N},
    /* 54 SysRq  */ kNone,
    /* 55        */ kNone,
    /* 56 \ |    */ {Kind::Plain, 0x565C, 0x567C, N, N},  // the 102nd key
    /* 57 F11    */ {Kind::Plain, 0x8500, 0x8700, 0x8900, 0x8B00},
    /* 58 F12    */ {Kind::Plain, 0x8600, 0x8800, 0x8A00, 0x8C00},
}};

struct GreyRow {
  std::uint8_t scan;
  Row row;
};

// The grey keys (E0h prefix). The enhanced read marks them with character
// E0h where the keypad's twins have 00h; with Alt they have codes of their
// own.
constexpr std::array<GreyRow, 13> kGreyKeys{{
    {0x1C, {Kind::Plain, 0xE00D, 0xE00D, 0xE00A, 0xA600}},  // Enter
    {0x35, {Kind::Plain, 0xE02F, 0xE02F, 0x9500, 0xA400}},  // /
    {0x37, {Kind::Plain, N, N, 0x7200, N}},                 // PrtSc
    {0x47, {Kind::Plain, 0x47E0, 0x47E0, 0x77E0, 0x9700}},  // Home
    {0x48, {Kind::Plain, 0x48E0, 0x48E0, 0x8DE0, 0x9800}},  // Up
    {0x49, {Kind::Plain, 0x49E0, 0x49E0, 0x84E0, 0x9900}},  // Page Up
    {0x4B, {Kind::Plain, 0x4BE0, 0x4BE0, 0x73E0, 0x9B00}},  // Left
    {0x4D, {Kind::Plain, 0x4DE0, 0x4DE0, 0x74E0, 0x9D00}},  // Right
    {0x4F, {Kind::Plain, 0x4FE0, 0x4FE0, 0x75E0, 0x9F00}},  // End
    {0x50, {Kind::Plain, 0x50E0, 0x50E0, 0x91E0, 0xA000}},  // Down
    {0x51, {Kind::Plain, 0x51E0, 0x51E0, 0x76E0, 0xA100}},  // Page Down
    {0x52, {Kind::Plain, 0x52E0, 0x52E0, 0x92E0, 0xA200}},  // Insert
    {0x53, {Kind::Plain, 0x53E0, 0x53E0, 0x93E0, 0xA300}},  // Delete
}};

constexpr std::uint8_t kNumLockScan = 0x45;  // grey: Pause
constexpr std::uint8_t kScrollLockScan = 0x46;
constexpr KeyWord kBreakCode = 0x0000;

const Row& RowOf(PcKey key) {
  if (!key.grey) return key.scan < kMainKeys.size() ? kMainKeys[key.scan] : kNone;
  for (const GreyRow& grey : kGreyKeys) {
    if (grey.scan == key.scan) return grey.row;
  }
  return kNone;
}

// The digit of a keypad key for Alt composition, or -1.
int KeypadDigit(PcKey key) {
  if (key.grey) return -1;
  switch (key.scan) {
    case 0x47:
      return 7;
    case 0x48:
      return 8;
    case 0x49:
      return 9;
    case 0x4B:
      return 4;
    case 0x4C:
      return 5;
    case 0x4D:
      return 6;
    case 0x4F:
      return 1;
    case 0x50:
      return 2;
    case 0x51:
      return 3;
    case 0x52:
      return 0;
    default:
      return -1;
  }
}

constexpr std::optional<KeyWord> Stored(KeyWord word) {
  if (word == N) return std::nullopt;
  return word;
}

}  // namespace

PcShiftState ShiftStateOf(std::uint16_t sdl_mod) {
  PcShiftState state;
  state.shift = (sdl_mod & KMOD_SHIFT) != 0;
  state.ctrl = (sdl_mod & KMOD_CTRL) != 0;
  state.alt = (sdl_mod & (KMOD_ALT | KMOD_MODE)) != 0;
  state.caps_lock = (sdl_mod & KMOD_CAPS) != 0;
  state.num_lock = (sdl_mod & KMOD_NUM) != 0;
  return state;
}

std::optional<PcKey> PcKeyOf(SDL_Scancode scancode) {
  // Letters in SDL's alphabetical order, by their place on the keyboard.
  static constexpr std::array<std::uint8_t, 26> kLetters{
      0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    return PcKey{kLetters[static_cast<std::size_t>(scancode - SDL_SCANCODE_A)], false};
  }
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
    return PcKey{static_cast<std::uint8_t>(0x02 + (scancode - SDL_SCANCODE_1)), false};
  }
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
    return PcKey{static_cast<std::uint8_t>(0x3B + (scancode - SDL_SCANCODE_F1)), false};
  }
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
      return main(0x2B);
    case SDL_SCANCODE_NONUSHASH:
      return main(0x2B);  // same place on ISO keyboards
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
      return main(kNumLockScan);
    case SDL_SCANCODE_SCROLLLOCK:
      return main(kScrollLockScan);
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
      return grey(kNumLockScan);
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
    default:
      return std::nullopt;
  }
}

std::optional<KeyWord> EnhancedKeyWord(PcKey key, PcShiftState state) {
  // Break: Ctrl with Pause (which sends the ScrollLock code then) or with
  // ScrollLock. The BIOS empties nothing and stores the null code.
  const bool pause = key.grey && key.scan == kNumLockScan;
  if (pause || (!key.grey && key.scan == kScrollLockScan)) {
    if (state.ctrl) return kBreakCode;
    return std::nullopt;  // Pause alone: the pause, swallowed by the hook
  }
  const Row& row = RowOf(key);
  switch (row.kind) {
    case Kind::None:
      return std::nullopt;
    case Kind::Plain:
    case Kind::Letter:
      if (state.alt) return Stored(row.alt);
      if (state.ctrl) return Stored(row.ctrl);
      if (row.kind == Kind::Letter && state.caps_lock) {
        return Stored(state.shift ? row.plain : row.shift);
      }
      return Stored(state.shift ? row.shift : row.plain);
    case Kind::Keypad:
      if (state.alt) return Stored(row.alt);
      if (state.ctrl) return Stored(row.ctrl);
      return Stored(state.num_lock != state.shift ? row.plain : row.shift);
  }
  return std::nullopt;
}

std::optional<KeyWord> PcKeyboard::KeyDown(SDL_Scancode scancode, std::uint16_t sdl_mod) {
  const std::optional<PcKey> key = PcKeyOf(scancode);
  if (!key) return std::nullopt;
  const PcShiftState state = ShiftStateOf(sdl_mod);
  if (state.alt) {
    const int digit = KeypadDigit(*key);
    if (digit >= 0) {
      // The BIOS keeps the code in one byte: it wraps at 256.
      composed_ = static_cast<std::uint8_t>(composed_ * 10 + digit);
      composing_ = true;
      return std::nullopt;
    }
    // Any other key but a shift key ends the composition unused.
    if (RowOf(*key).kind != Kind::None) Reset();
  }
  return EnhancedKeyWord(*key, state);
}

std::optional<KeyWord> PcKeyboard::KeyUp(SDL_Scancode scancode, std::uint16_t sdl_mod) {
  if (scancode != SDL_SCANCODE_LALT && scancode != SDL_SCANCODE_RALT) return std::nullopt;
  if (ShiftStateOf(sdl_mod).alt) return std::nullopt;  // the other Alt is still held
  const bool composed = composing_ && composed_ != 0;
  const std::uint8_t character = composed_;
  Reset();
  if (!composed) return std::nullopt;
  return KeyWord{character};
}

}  // namespace varnholt
