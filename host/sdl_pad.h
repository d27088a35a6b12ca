// Game controllers as keys: SDL's game controller events (its mapping
// database names the buttons and sticks of each pad) as each pad's state,
// which host/pad_model.h turns into the walk's keys and their repeats. Only
// the SDL host and its tests include this.
//
// Implements: the buttons of SDL's layout as the standard layout's, the
// left stick's axes from SDL's range, a pad removed; when the host reads the
// controllers (PadReading); as many controllers as SDL opens, of which the
// model's kMaxPads may hold keys at once. Lacks: the right stick, the
// triggers, rumble.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "host/pad_model.h"

union SDL_Event;

namespace varnholt {

class PadKeys {
 public:
  static constexpr std::uint64_t kRepeatDelayNs = PadModel::kRepeatDelayNs;
  static constexpr std::uint64_t kRepeatNs = PadModel::kRepeatNs;

  // The keys an SDL event of a game controller gives at `now_ns` (button,
  // axis or removal events; anything else gives none).
  std::vector<PadKey> Take(const SDL_Event& event, std::uint64_t now_ns);
  // The repeats due by `now_ns`, each held key's at most once a call.
  std::vector<PadKey> DueRepeats(std::uint64_t now_ns);
  // When the next repeat falls due; nullopt while nothing is held.
  [[nodiscard]] std::optional<std::uint64_t> NextRepeatNs() const { return model_.NextRepeatNs(); }
  [[nodiscard]] bool AnyHeld() const { return model_.AnyHeld(); }

 private:
  // Each pad's state as its events have left it, by instance id.
  std::map<std::int32_t, PadState> states_;
  PadModel model_;
};

// When the host reads the game controllers (SDL_GameControllerUpdate). SDL
// would read them every millisecond of a wait while one is open, and look
// for new ones every three seconds; here they are read on a timer while one
// is open, often while it is in use and seldom once it has lain untouched,
// and looked for only for a while after the device directory changed
// (udev finishes a new device a little after its node appears). Nothing
// runs while no controller is open and no device changed.
class PadReading {
 public:
  static constexpr std::uint64_t kInUseNs = 16'000'000;
  static constexpr std::uint64_t kRestingNs = 100'000'000;
  static constexpr std::uint64_t kRestAfterNs = 2'000'000'000;
  // After a change among the devices: a look this often, for this long.
  static constexpr std::uint64_t kSettleNs = 50'000'000;
  static constexpr std::uint64_t kSettleForNs = 2'000'000'000;

  // The controllers were read at `now_ns`.
  void Read(std::uint64_t now_ns) {
    last_read_ns_ = now_ns;
    look_now_ = false;
  }
  // A pad's keys changed, or a pad was opened.
  void Used(std::uint64_t now_ns) { last_use_ns_ = now_ns; }
  // A device node came, went or changed: read at once, then settle.
  void DevicesChanged(std::uint64_t now_ns);
  void SetPadsOpen(bool open) { pads_open_ = open; }
  // When the next read falls due (at or before now: read now); nullopt
  // while nothing needs reading.
  [[nodiscard]] std::optional<std::uint64_t> NextReadNs() const;

 private:
  bool pads_open_ = false;
  std::uint64_t last_read_ns_ = 0;
  std::uint64_t last_use_ns_ = 0;
  std::optional<std::uint64_t> changed_ns_;
  bool look_now_ = false;  // a change not yet looked at
};

}  // namespace varnholt
