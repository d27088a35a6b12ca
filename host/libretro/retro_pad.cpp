/*
 * Turns a snapshot of the held buttons into key releases, presses and repeats. Update folds the
 * buttons into one bit for each key, compares these with the bits of the previous call, then asks
 * the repeat timer what has fallen due.
 */
#include "host/libretro/retro_pad.h"

#include <array>
#include <cstddef>

#include "host/libretro/libretro.h"

namespace varnholt {
namespace {

struct PadKey {
  PcKey key;
  std::uint32_t buttons = 0;  // the RetroPad buttons that hold it
};

constexpr std::uint32_t Bit(unsigned id) { return std::uint32_t{1} << id; }

// The window's gamepad keys: 8, 2, 4, 6 of the main row, Space and Esc.
constexpr std::array<PadKey, 6> kKeys{{
    {{0x09, false}, Bit(RETRO_DEVICE_ID_JOYPAD_UP)},
    {{0x03, false}, Bit(RETRO_DEVICE_ID_JOYPAD_DOWN)},
    {{0x05, false}, Bit(RETRO_DEVICE_ID_JOYPAD_LEFT)},
    {{0x07, false}, Bit(RETRO_DEVICE_ID_JOYPAD_RIGHT)},
    {{0x39, false}, Bit(RETRO_DEVICE_ID_JOYPAD_A) | Bit(RETRO_DEVICE_ID_JOYPAD_B)},
    {{0x01, false}, Bit(RETRO_DEVICE_ID_JOYPAD_START) | Bit(RETRO_DEVICE_ID_JOYPAD_SELECT)},
}};

}  // namespace

std::vector<RetroPadKey> RetroPadKeys::Update(std::uint32_t buttons, std::uint64_t now_ns) {
  std::vector<RetroPadKey> out;
  std::uint32_t held = 0;
  for (std::size_t k = 0; k < kKeys.size(); ++k) {
    if ((buttons & kKeys[k].buttons) != 0) held |= std::uint32_t{1} << k;
  }
  // Releases first, so a key that changes with another never overlaps it.
  for (const bool down : {false, true}) {
    for (std::size_t k = 0; k < kKeys.size(); ++k) {
      const std::uint32_t bit = std::uint32_t{1} << k;
      const bool is = (held & bit) != 0;
      // Skips a key whose state did not change, or whose change belongs to the other pass. With A
      // held, adding B gives no event, since both hold the same key.
      if (is == ((held_ & bit) != 0) || is != down) continue;
      if (is) {
        repeat_.Press(static_cast<int>(k), now_ns);
      } else {
        repeat_.Release(static_cast<int>(k));
      }
      out.push_back(RetroPadKey{kKeys[k].key, is, false});
    }
  }
  // Stored only after both passes, because each compares against the previous call's state.
  held_ = held;
  repeat_.Due(now_ns, [&out](int k) {
    out.push_back(RetroPadKey{kKeys[static_cast<std::size_t>(k)].key, true, true});
  });
  return out;
}

}  // namespace varnholt
