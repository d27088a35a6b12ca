// Game controllers as keys, whichever host reads them: a pad's raw state
// (its buttons in the standard layout, its left stick) into the PC keys the
// walk answers to, with the keyboard's typematic repeat (host/typematic.h).
// The window (host/sdl_pad.h) and the web page (host/web) each read their
// pads their own way and hand the state here; no SDL and no browser in it.
//
// Implements: the d-pad and the left stick past a dead zone of half way as
// 8, 2, 4 and 6 of the main row (a diagonal holds both of its keys); the
// south button as Space; Start or Back as Esc; a key held by the d-pad and
// the stick at once goes up when both let go; the repeat after about 500 ms
// at about 10 a second; a pad gone lets go of its keys. Lacks: the right
// stick, the triggers, rumble.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "host/pc_keyboard.h"
#include "host/typematic.h"

namespace varnholt {

// The buttons of the standard layout by their numbers there (the browser's
// Gamepad API numbers them so; other hosts convert): bit n of
// `PadState::buttons` is button n.
enum PadButton : std::uint8_t {
  kPadSouth = 0,
  kPadEast = 1,
  kPadWest = 2,
  kPadNorth = 3,
  kPadLeftShoulder = 4,
  kPadRightShoulder = 5,
  kPadBack = 8,
  kPadStart = 9,
  kPadLeftStick = 10,
  kPadRightStick = 11,
  kPadUp = 12,
  kPadDown = 13,
  kPadLeft = 14,
  kPadRight = 15,
  kPadGuide = 16,
};

constexpr std::uint32_t PadBit(PadButton button) { return std::uint32_t{1} << button; }

// One reading of a pad.
struct PadState {
  std::uint32_t buttons = 0;  // bit n: button n is down
  // The left stick, -1 (left, up) to 1 (right, down).
  float x = 0;
  float y = 0;
  friend bool operator==(const PadState&, const PadState&) = default;
};

// A key of a pad going down (a repeat too) or up.
struct PadKey {
  PcKey key;
  bool down = false;
  bool repeat = false;
  friend bool operator==(const PadKey&, const PadKey&) = default;
};

class PadModel {
 public:
  static constexpr std::uint64_t kRepeatDelayNs = Typematic<int>::kDelayNs;
  static constexpr std::uint64_t kRepeatNs = Typematic<int>::kRepeatNs;
  // A stick counts beyond half way; exactly half way is still rest.
  static constexpr float kDeadZone = 0.5F;

  // Pad `pad` reads `state` at `now_ns`: the keys that went up, then those
  // that went down, each in the order 8, 2, 4, 6, Space, Esc.
  std::vector<PadKey> Update(std::int32_t pad, const PadState& state, std::uint64_t now_ns);
  // Pad `pad` is gone: the keys it held go up.
  std::vector<PadKey> Remove(std::int32_t pad);
  // The repeats due by `now_ns`, each held key's at most once a call.
  std::vector<PadKey> DueRepeats(std::uint64_t now_ns);
  // When the next repeat falls due; nullopt while nothing is held.
  [[nodiscard]] std::optional<std::uint64_t> NextRepeatNs() const { return repeat_.NextDueNs(); }
  [[nodiscard]] bool AnyHeld() const { return repeat_.AnyHeld(); }

 private:
  // By pad: bit k for the k-th of the walk's keys.
  std::map<std::int32_t, std::uint8_t> held_;
  Typematic<std::pair<std::int32_t, int>> repeat_;
};

}  // namespace varnholt
