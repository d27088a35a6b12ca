#include "host/pad_model.h"

namespace varnholt {
namespace {

struct WalkKey {
  PcKey key;
  std::uint32_t buttons = 0;  // the buttons that hold it
};

// The keys of the walk: 8, 2, 4, 6 of the main row, Space and Esc.
constexpr std::array<WalkKey, kPadWalkKeys> kKeys{{
    {{0x09, false}, PadBit(kPadUp)},
    {{0x03, false}, PadBit(kPadDown)},
    {{0x05, false}, PadBit(kPadLeft)},
    {{0x07, false}, PadBit(kPadRight)},
    {{0x39, false}, PadBit(kPadSouth)},
    {{0x01, false}, PadBit(kPadStart) | PadBit(kPadBack)},
}};
enum : std::uint8_t { kUp = 1, kDown = 2, kLeft = 4, kRight = 8 };

// The keys `state` holds, bit k for kKeys[k]. Each axis holds at most one
// side, so a diagonal holds both of its keys.
std::uint8_t KeysOf(const PadState& state) {
  std::uint8_t keys = 0;
  for (std::size_t k = 0; k < kKeys.size(); ++k) {
    if ((state.buttons & kKeys[k].buttons) != 0) keys |= static_cast<std::uint8_t>(1U << k);
  }
  if (state.y < -PadModel::kDeadZone) keys |= kUp;
  if (state.y > PadModel::kDeadZone) keys |= kDown;
  if (state.x < -PadModel::kDeadZone) keys |= kLeft;
  if (state.x > PadModel::kDeadZone) keys |= kRight;
  return keys;
}

// Calls `each(k)` for each bit k of `keys`, the lowest first. A loop as
// long as the bits, which the compiler leaves a loop: the page stays small.
template <typename Each>
void EachKey(unsigned keys, Each&& each) {
  for (std::size_t k = 0; keys != 0; ++k, keys >>= 1U) {
    if ((keys & 1U) != 0) each(k);
  }
}

}  // namespace

PadKeyList PadModel::Update(std::int32_t pad, const PadState& state, std::uint64_t now_ns) {
  PadKeyList out;
  const std::uint8_t keys = KeysOf(state);
  // The pad's slot, else a free one for a pad that starts holding keys.
  Slot* slot = Find([pad](const Slot& s) { return s.held != 0 && s.pad == pad; });
  if (slot == nullptr) {
    if (keys == 0) return out;
    slot = Find([](const Slot& s) { return s.held == 0; });
    if (slot == nullptr) return out;
    slot->pad = pad;
  }
  // Releases first: the side a stick leaves lets go before the side it
  // reaches.
  EachKey(static_cast<unsigned>(slot->held & ~keys), [&out](std::size_t k) {
    out.Add(PadKey{kKeys[k].key, false, false});
  });
  EachKey(static_cast<unsigned>(keys & ~slot->held), [&](std::size_t k) {
    slot->repeat_ns[k] = now_ns + kRepeatDelayNs;
    out.Add(PadKey{kKeys[k].key, true, false});
  });
  slot->held = keys;  // a slot that holds nothing is free again
  return out;
}

PadKeyList PadModel::Remove(std::int32_t pad) { return Update(pad, PadState{}, 0); }

PadKeyList PadModel::DueRepeats(std::uint64_t now_ns) {
  PadKeyList out;
  // One loop over every slot's keys (one loop keeps the page small).
  for (std::size_t i = 0; i < kMaxPads * kPadWalkKeys; ++i) {
    Slot& slot = slots_[i / kPadWalkKeys];
    const std::size_t k = i % kPadWalkKeys;
    if ((slot.held & (1U << k)) == 0 || slot.repeat_ns[k] > now_ns) continue;
    out.Add(PadKey{kKeys[k].key, true, true});
    slot.repeat_ns[k] = Typematic<int>::NextAfter(slot.repeat_ns[k], now_ns);
  }
  return out;
}

std::optional<std::uint64_t> PadModel::NextRepeatNs() const {
  std::optional<std::uint64_t> next;
  for (std::size_t i = 0; i < kMaxPads * kPadWalkKeys; ++i) {
    const Slot& slot = slots_[i / kPadWalkKeys];
    const std::size_t k = i % kPadWalkKeys;
    if ((slot.held & (1U << k)) != 0 && (!next || slot.repeat_ns[k] < *next)) {
      next = slot.repeat_ns[k];
    }
  }
  return next;
}

bool PadModel::AnyHeld() const {
  for (const Slot& slot : slots_) {
    if (slot.held != 0) return true;
  }
  return false;
}

}  // namespace varnholt
