// Game controllers as keys: SDL's game controller events (its mapping
// database names the buttons and sticks of each pad) into the PC keys the
// walk answers to, with the keyboard's typematic repeat. Only the SDL host
// and its tests include this.
//
// Implements: the d-pad and the left stick past a dead zone as 8, 2, 4 and 6
// of the main row; the south button (A) as Space; Start or Back as Esc; the
// repeat after about 500 ms at about 10 a second; a pad removed releases
// its keys; when the host reads the controllers (PadReading). Lacks: the
// right stick, the triggers, rumble.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "host/pc_keyboard.h"
#include "host/typematic.h"

union SDL_Event;

namespace varnholt {

// A key of a pad going down (a repeat too) or up.
struct PadKey {
  PcKey key;
  bool down = false;
  bool repeat = false;
  friend bool operator==(const PadKey&, const PadKey&) = default;
};

class PadKeys {
 public:
  static constexpr std::uint64_t kRepeatDelayNs = Typematic<int>::kDelayNs;
  static constexpr std::uint64_t kRepeatNs = Typematic<int>::kRepeatNs;
  // Stick positions beyond half way count; SDL's axes run to 32767.
  static constexpr int kDeadZone = 16384;

  // The keys an SDL event of a game controller gives at `now_ns` (button,
  // axis or removal events; anything else gives none).
  std::vector<PadKey> Take(const SDL_Event& event, std::uint64_t now_ns);
  // The repeats due by `now_ns`, each held key's at most once a call.
  std::vector<PadKey> DueRepeats(std::uint64_t now_ns);
  // When the next repeat falls due; nullopt while nothing is held.
  [[nodiscard]] std::optional<std::uint64_t> NextRepeatNs() const;
  [[nodiscard]] bool AnyHeld() const { return held_.AnyHeld(); }

 private:
  enum Source : std::uint8_t { kUp, kDown, kLeft, kRight, kSpace, kEsc, kSources };
  struct Pad {
    // What holds each key: the d-pad or the stick (bit 0, bit 1), the
    // buttons (bit 2, bit 3 for the second of Start and Back).
    std::uint8_t holders[kSources] = {};
  };
  struct ButtonKey {
    int button;  // SDL_GameControllerButton
    Source source;
    std::uint8_t holder;
  };
  static const ButtonKey kButtons[7];
  void Set(std::int32_t pad, Source source, std::uint8_t holder, bool on, std::uint64_t now_ns,
           std::vector<PadKey>& out);

  std::map<std::int32_t, Pad> pads_;
  // Held keys by pad and source, each with its repeat.
  Typematic<std::pair<std::int32_t, int>> held_;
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
