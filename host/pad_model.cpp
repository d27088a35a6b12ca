#include "host/pad_model.h"

#include <array>
#include <cstddef>

namespace varnholt {
namespace {

struct WalkKey {
  PcKey key;
  std::uint32_t buttons = 0;  // the buttons that hold it
};

// The keys of the walk: 8, 2, 4, 6 of the main row, Space and Esc.
constexpr std::array<WalkKey, 6> kKeys{{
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

}  // namespace

std::vector<PadKey> PadModel::Update(std::int32_t pad, const PadState& state,
                                     std::uint64_t now_ns) {
  std::vector<PadKey> out;
  const std::uint8_t keys = KeysOf(state);
  std::uint8_t& held = held_[pad];
  // Releases first: the side a stick leaves lets go before the side it
  // reaches.
  for (const bool down : {false, true}) {
    for (std::size_t k = 0; k < kKeys.size(); ++k) {
      const auto bit = static_cast<std::uint8_t>(1U << k);
      const bool is = (keys & bit) != 0;
      if (is == ((held & bit) != 0) || is != down) continue;
      const auto id = std::make_pair(pad, static_cast<int>(k));
      if (is) {
        repeat_.Press(id, now_ns);
      } else {
        repeat_.Release(id);
      }
      out.push_back(PadKey{kKeys[k].key, is, false});
    }
  }
  held = keys;
  if (held == 0) held_.erase(pad);
  return out;
}

std::vector<PadKey> PadModel::Remove(std::int32_t pad) {
  return Update(pad, PadState{}, 0);  // a pad that holds nothing is forgotten
}

std::vector<PadKey> PadModel::DueRepeats(std::uint64_t now_ns) {
  std::vector<PadKey> out;
  repeat_.Due(now_ns, [&out](const auto& id) {
    out.push_back(PadKey{kKeys[static_cast<std::size_t>(id.second)].key, true, true});
  });
  return out;
}

}  // namespace varnholt
