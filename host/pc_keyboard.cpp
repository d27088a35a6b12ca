// The enhanced keyboard read's tables for the US layout. Implements: the
// main block and keypad by make code, the grey keys, Break, Alt+keypad
// composition, NumLock kept as the PC keeps it, the characters of the host's
// layout on the main block's character keys. Lacks: the old read's
// filtering of the enhanced codes.
#include "host/pc_keyboard.h"

#include <array>

#include "base/cp437.h"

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
constexpr std::uint8_t kAltScan = 0x38;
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

// The main block's keys that type a character: the digit row, the three
// letter rows with their punctuation, the space bar and the 102nd key.
bool TypesCharacter(PcKey key) {
  if (key.grey) return false;
  const std::uint8_t s = key.scan;
  return (s >= 0x02 && s <= 0x0D) || (s >= 0x10 && s <= 0x1B) || (s >= 0x1E && s <= 0x29) ||
         (s >= 0x2B && s <= 0x35) || s == 0x39 || s == 0x56;
}

constexpr std::optional<KeyWord> Stored(KeyWord word) {
  if (word == N) return std::nullopt;
  return word;
}

}  // namespace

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

std::optional<std::uint8_t> Cp437Code(char32_t character) {
  if (character == 0) return std::nullopt;
  if (character < 0x80) return static_cast<std::uint8_t>(character);
  for (std::size_t code = 0x80; code < kCp437.size(); ++code) {
    if (kCp437[code] == character) return static_cast<std::uint8_t>(code);
  }
  return std::nullopt;
}

std::optional<KeyWord> PcKeyboard::KeyDown(PcKey key, PcShiftState state, bool repeat,
                                           char32_t character) {
  if (!key.grey && key.scan == kNumLockScan && state.ctrl && !repeat) {
    // The host toggles its NumLock for this key; the PC does not.
    num_lock_differs_ = !num_lock_differs_;
  }
  state.num_lock = NumLock(state.num_lock);
  if (state.alt) {
    const int digit = KeypadDigit(key);
    if (digit >= 0) {
      // The BIOS keeps the code in one byte: it wraps at 256.
      composed_ = static_cast<std::uint8_t>(composed_ * 10 + digit);
      composing_ = true;
      return std::nullopt;
    }
    // Any other key but a shift key ends the composition unused.
    if (RowOf(key).kind != Kind::None) Reset();
  }
  if (TypesCharacter(key)) {
    if (const auto code = Cp437Code(character)) {
      return static_cast<KeyWord>((key.scan << 8) | *code);
    }
  }
  return EnhancedKeyWord(key, state);
}

std::optional<KeyWord> PcKeyboard::KeyUp(PcKey key, PcShiftState state) {
  if (key.scan != kAltScan) return std::nullopt;  // either Alt, left or grey right
  if (state.alt) return std::nullopt;             // the other Alt is still held
  const bool composed = composing_ && composed_ != 0;
  const std::uint8_t character = composed_;
  Reset();
  if (!composed) return std::nullopt;
  return KeyWord{character};
}

}  // namespace varnholt
