/*
 * Translates what a browser reports about a key event into the PC keyboard's terms. A constant
 * table pairs each code string with a scan code and a grey flag, and a lookup returns the pair or
 * nothing; a separate function unpacks the modifier bits into a shift state. WebHost::KeyEvent
 * uses both and passes the results to its PcKeyboard. Nothing here keeps state between events.
 */
#include "host/web/web_keys.h"

#include <array>

namespace varnholt {
namespace {

// One row of the table. The view points at a string literal, so it stays valid for the whole run.
struct CodeKey {
  std::string_view code;
  PcKey key;
};

// The flag is what tells keys with the same scan code apart: Enter is {0x1C, false} and
// NumpadEnter is {0x1C, true}.
constexpr PcKey Main(std::uint8_t scan) { return PcKey{scan, false}; }
constexpr PcKey Grey(std::uint8_t scan) { return PcKey{scan, true}; }

// Every key of the US 101/102-key keyboard by its code, in the order of the
// make codes; the grey keys (E0h prefix) after them.
constexpr std::array<CodeKey, 108> kKeys{{
    {"Escape", Main(0x01)},
    {"Digit1", Main(0x02)},
    {"Digit2", Main(0x03)},
    {"Digit3", Main(0x04)},
    {"Digit4", Main(0x05)},
    {"Digit5", Main(0x06)},
    {"Digit6", Main(0x07)},
    {"Digit7", Main(0x08)},
    {"Digit8", Main(0x09)},
    {"Digit9", Main(0x0A)},
    {"Digit0", Main(0x0B)},
    {"Minus", Main(0x0C)},
    {"Equal", Main(0x0D)},
    {"Backspace", Main(0x0E)},
    {"Tab", Main(0x0F)},
    {"KeyQ", Main(0x10)},
    {"KeyW", Main(0x11)},
    {"KeyE", Main(0x12)},
    {"KeyR", Main(0x13)},
    {"KeyT", Main(0x14)},
    {"KeyY", Main(0x15)},
    {"KeyU", Main(0x16)},
    {"KeyI", Main(0x17)},
    {"KeyO", Main(0x18)},
    {"KeyP", Main(0x19)},
    {"BracketLeft", Main(0x1A)},
    {"BracketRight", Main(0x1B)},
    {"Enter", Main(0x1C)},
    {"ControlLeft", Main(0x1D)},
    {"KeyA", Main(0x1E)},
    {"KeyS", Main(0x1F)},
    {"KeyD", Main(0x20)},
    {"KeyF", Main(0x21)},
    {"KeyG", Main(0x22)},
    {"KeyH", Main(0x23)},
    {"KeyJ", Main(0x24)},
    {"KeyK", Main(0x25)},
    {"KeyL", Main(0x26)},
    {"Semicolon", Main(0x27)},
    {"Quote", Main(0x28)},
    {"Backquote", Main(0x29)},
    {"ShiftLeft", Main(0x2A)},
    {"Backslash", Main(0x2B)},
    {"KeyZ", Main(0x2C)},
    {"KeyX", Main(0x2D)},
    {"KeyC", Main(0x2E)},
    {"KeyV", Main(0x2F)},
    {"KeyB", Main(0x30)},
    {"KeyN", Main(0x31)},
    {"KeyM", Main(0x32)},
    {"Comma", Main(0x33)},
    {"Period", Main(0x34)},
    {"Slash", Main(0x35)},
    {"ShiftRight", Main(0x36)},
    {"NumpadMultiply", Main(0x37)},
    {"AltLeft", Main(0x38)},
    {"Space", Main(0x39)},
    {"CapsLock", Main(0x3A)},
    {"F1", Main(0x3B)},
    {"F2", Main(0x3C)},
    {"F3", Main(0x3D)},
    {"F4", Main(0x3E)},
    {"F5", Main(0x3F)},
    {"F6", Main(0x40)},
    {"F7", Main(0x41)},
    {"F8", Main(0x42)},
    {"F9", Main(0x43)},
    {"F10", Main(0x44)},
    {"NumLock", Main(0x45)},
    {"ScrollLock", Main(0x46)},
    {"Numpad7", Main(0x47)},
    {"Numpad8", Main(0x48)},
    {"Numpad9", Main(0x49)},
    {"NumpadSubtract", Main(0x4A)},
    {"Numpad4", Main(0x4B)},
    {"Numpad5", Main(0x4C)},
    {"Numpad6", Main(0x4D)},
    {"NumpadAdd", Main(0x4E)},
    {"Numpad1", Main(0x4F)},
    {"Numpad2", Main(0x50)},
    {"Numpad3", Main(0x51)},
    {"Numpad0", Main(0x52)},
    {"NumpadDecimal", Main(0x53)},
    {"IntlBackslash", Main(0x56)},
    {"F11", Main(0x57)},
    {"F12", Main(0x58)},
    // The grey keys.
    {"NumpadEnter", Grey(0x1C)},
    {"ControlRight", Grey(0x1D)},
    {"NumpadDivide", Grey(0x35)},
    {"PrintScreen", Grey(0x37)},
    {"AltRight", Grey(0x38)},
    {"Pause", Grey(0x45)},
    {"Home", Grey(0x47)},
    {"ArrowUp", Grey(0x48)},
    {"PageUp", Grey(0x49)},
    {"ArrowLeft", Grey(0x4B)},
    {"ArrowRight", Grey(0x4D)},
    {"End", Grey(0x4F)},
    {"ArrowDown", Grey(0x50)},
    {"PageDown", Grey(0x51)},
    {"Insert", Grey(0x52)},
    {"Delete", Grey(0x53)},
    {"MetaLeft", Grey(0x5B)},
    {"MetaRight", Grey(0x5C)},
    {"ContextMenu", Grey(0x5D)},
    // Older names of the same keys, still sent by some browsers.
    {"OSLeft", Grey(0x5B)},
    {"OSRight", Grey(0x5C)},
    // The ISO keyboard's key by Enter sits where the US keyboard has \ |.
    {"IntlHash", Main(0x2B)},
}};

}  // namespace

// The match is exact and case-sensitive, and it goes by the key's position, not by the character
// the layout types. Several codes may give one key: MetaLeft and OSLeft both return {0x5B, true}.
std::optional<PcKey> PcKeyOfCode(std::string_view code) {
  // A linear scan over 108 rows is enough at the rate of key events. The first match wins, so a
  // second row with the same code would never be reached.
  for (const CodeKey& entry : kKeys) {
    if (entry.code == code) return entry.key;
  }
  // An unknown code is no error: KeyEvent still counts its key-down, then returns false without
  // touching the keyboard state.
  return std::nullopt;
}

// The state is built afresh from each event's bits, so nothing carries over from an earlier one.
// With kWebShift | kWebNumLock, shift and num_lock become true and the other three false; bits not
// tested here are ignored.
PcShiftState ShiftStateOfWeb(std::uint32_t modifiers) {
  PcShiftState state;
  state.shift = (modifiers & kWebShift) != 0;
  state.ctrl = (modifiers & kWebCtrl) != 0;
  state.alt = (modifiers & kWebAlt) != 0;
  state.caps_lock = (modifiers & kWebCapsLock) != 0;
  state.num_lock = (modifiers & kWebNumLock) != 0;
  return state;
}

}  // namespace varnholt
