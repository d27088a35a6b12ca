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
// at about 10 a second; a pad gone lets go of its keys; up to kMaxPads pads
// holding keys at once (a further pad's readings are no keys until one of
// them lets go of all of its). Lacks: the right stick, the triggers, rumble.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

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

// The walk's keys a pad can hold: 8, 2, 4, 6, Space, Esc.
inline constexpr std::size_t kPadWalkKeys = 6;
// The pads that may hold keys at the same time. The browser's Gamepad API
// has a handful of places for pads; no desk has more players than this.
inline constexpr std::size_t kMaxPads = 8;

// The keys of one call, in order; never more than all pads' walk keys.
class PadKeyList {
 public:
  static constexpr std::size_t kCapacity = kMaxPads * kPadWalkKeys;
  void Add(const PadKey& key) {
    if (size_ < kCapacity) keys_[size_++] = key;
  }
  [[nodiscard]] const PadKey* begin() const { return keys_.data(); }
  [[nodiscard]] const PadKey* end() const { return keys_.data() + size_; }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }

 private:
  std::array<PadKey, kCapacity> keys_;  // the first size_ are the list
  std::size_t size_ = 0;
};

class PadModel {
 public:
  static constexpr std::uint64_t kRepeatDelayNs = Typematic<int>::kDelayNs;
  static constexpr std::uint64_t kRepeatNs = Typematic<int>::kRepeatNs;
  // A stick counts beyond half way; exactly half way is still rest.
  static constexpr float kDeadZone = 0.5F;

  // Pad `pad` reads `state` at `now_ns`: the keys that went up, then those
  // that went down, each in the order 8, 2, 4, 6, Space, Esc. With kMaxPads
  // other pads holding keys, a new pad's reading gives none.
  PadKeyList Update(std::int32_t pad, const PadState& state, std::uint64_t now_ns);
  // Pad `pad` is gone: the keys it held go up.
  PadKeyList Remove(std::int32_t pad);
  // The repeats due by `now_ns`, each held key's at most once a call.
  PadKeyList DueRepeats(std::uint64_t now_ns);
  // When the next repeat falls due; nullopt while nothing is held.
  [[nodiscard]] std::optional<std::uint64_t> NextRepeatNs() const;
  [[nodiscard]] bool AnyHeld() const;

 private:
  // A pad that holds keys; a slot holding none is free.
  struct Slot {
    std::int32_t pad = 0;
    std::uint8_t held = 0;                                // bit k for the k-th of the walk's keys
    std::array<std::uint64_t, kPadWalkKeys> repeat_ns{};  // each held key's next repeat
  };
  // The first slot that `is`, or nullptr.
  template <typename Is>
  Slot* Find(Is&& is) {
    for (Slot& slot : slots_) {
      if (is(slot)) return &slot;
    }
    return nullptr;
  }

  std::array<Slot, kMaxPads> slots_{};
};

}  // namespace varnholt
