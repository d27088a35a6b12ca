// The PC keyboard and its BIOS: host key events into the words that the
// BIOS keyboard service (INT 16h, function 10h, the enhanced read) returns
// for a US 101/102-key keyboard.
//
// Keys are taken by their physical position (the make code the key sends),
// never by the host's layout, as a PC BIOS without a keyboard driver knows
// only the scan codes the keyboard sends. Each host maps its own key codes to
// PcKey (host/sdl_keys.h for SDL's scancodes); nothing here knows a host.
//
// Implements: scan code set 1 keys of the US 101/102-key keyboard, the
// enhanced read's words in the plain, Shift, Ctrl and Alt columns, CapsLock
// on letters, NumLock and Shift on the keypad, Alt+keypad composition, Break.
// Other national layouts as a keyboard driver for them stores their keys:
// the character the host's layout gives, in code page 437, with the key's
// own scan code (KeyDown's `character`).
// Lacks: the AT's 84-key keyboard and the old (function 00h) read's
// filtering, SysRq and Print Screen's interrupts, dead keys' composition.
#pragma once

#include <cstdint>
#include <optional>

#include "host/host.h"

namespace varnholt {

// The BIOS shift flags that choose a column of its tables.
struct PcShiftState {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool caps_lock = false;
  bool num_lock = false;
};

// A key of the PC keyboard: its make code in scan code set 1, and whether it
// is one of the enhanced keyboard's grey keys that send an E0h prefix
// (the separate cursor and edit block, grey Enter and /, right Ctrl and
// Alt, Print Screen). Pause is kept as a grey 45h.
struct PcKey {
  std::uint8_t scan = 0;
  bool grey = false;
  friend bool operator==(const PcKey&, const PcKey&) = default;
};

// The word that the enhanced read returns for the key going down with the
// given shift flags, or nullopt where the BIOS stores nothing: lone
// modifiers and lock keys, the Windows and menu keys, combinations its
// tables leave empty, Print Screen and SysRq (handled by interrupts of their
// own), Pause and Ctrl+NumLock (the pause, which the program's keyboard hook
// swallows). Ctrl+Break (Ctrl+Pause, Ctrl+ScrollLock) gives the null code.
std::optional<KeyWord> EnhancedKeyWord(PcKey key, PcShiftState state);

// The code page 437 code of a Unicode character, or nullopt (0 included:
// no character).
std::optional<std::uint8_t> Cp437Code(char32_t character);

// The keyboard with the state the BIOS keeps between keys: the character
// code being composed from keypad digits while Alt is held, and NumLock.
//
// NumLock follows the host's flag, which each key event carries, with one
// exception: Ctrl+NumLock is the PC's Pause, which leaves NumLock as it is,
// while a window system toggles its own NumLock for it. The keyboard then
// keeps the PC's state apart from the host's until the host's is taken again
// (ResyncNumLock, when the window gains the focus).
class PcKeyboard {
 public:
  // A key going down with the shift flags in force (num_lock: the host's):
  // its word, if it has one. Auto-repeats count, with `repeat` set.
  // `character` is what the host's layout types with the key (0: the host
  // does not say, or the key types none with these modifiers): a key of the
  // main block's character keys then stores that character, if code page
  // 437 has it, where the US tables would store theirs.
  std::optional<KeyWord> KeyDown(PcKey key, PcShiftState state, bool repeat = false,
                                 char32_t character = 0);
  // A key going up, with the shift flags after the release: releasing the
  // last Alt after keypad digits gives the composed character (scan code 0),
  // if it is not 0.
  std::optional<KeyWord> KeyUp(PcKey key, PcShiftState state);
  // A key a gamepad presses or lets go of: typed as a key of the keyboard
  // with no shift flags, whatever the keyboard's own keys hold; letting go
  // types nothing.
  std::optional<KeyWord> PadKey(PcKey key, bool down, bool repeat) {
    const PcShiftState plain{};
    if (down) return KeyDown(key, plain, repeat);
    KeyUp(key, plain);
    return std::nullopt;
  }
  // Forgets the composition, when the keyboard focus leaves the window.
  void Reset() {
    composing_ = false;
    composed_ = 0;
  }
  // Takes the host's NumLock as the PC's again.
  void ResyncNumLock() { num_lock_differs_ = false; }
  // The PC's NumLock for the host's.
  [[nodiscard]] bool NumLock(bool host_num_lock) const {
    return host_num_lock != num_lock_differs_;
  }

 private:
  bool composing_ = false;
  std::uint8_t composed_ = 0;
  bool num_lock_differs_ = false;
};

}  // namespace varnholt
