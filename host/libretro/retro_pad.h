// The RetroPad as keys: the d-pad as 8, 2, 4 and 6 of the main row, A and B
// (the east and south face buttons) as Space, Start and Select as Esc, each
// repeating while held as the window's game controllers repeat
// (host/typematic.h). The front end's own mapping decides which physical
// buttons those are.
//
// Implements: the buttons' changes between frames as keys going down and
// up, their repeats. Lacks: the analog sticks (the front end can map a
// stick to the d-pad), the other buttons.
#pragma once

#include <cstdint>
#include <vector>

#include "host/pc_keyboard.h"
#include "host/typematic.h"

namespace varnholt {

struct RetroPadKey {
  PcKey key;
  bool down = false;
  bool repeat = false;
  friend bool operator==(const RetroPadKey&, const RetroPadKey&) = default;
};

class RetroPadKeys {
 public:
  // The buttons held at `now_ns`, bit n for RETRO_DEVICE_ID_JOYPAD n: the
  // keys that went up, went down or repeat since the last call.
  std::vector<RetroPadKey> Update(std::uint32_t buttons, std::uint64_t now_ns);
  // When the next repeat falls due; nullopt while no key is held.
  [[nodiscard]] std::optional<std::uint64_t> NextRepeatNs() const { return repeat_.NextDueNs(); }

 private:
  std::uint32_t held_ = 0;  // by key: bit k for kKeys[k]
  Typematic<int> repeat_;
};

}  // namespace varnholt
