// Game controllers as keys: SDL's game controller events (its mapping
// database names the buttons and sticks of each pad) into the PC keys the
// walk answers to, with the keyboard's typematic repeat. Only the SDL host
// and its tests include this.
//
// Implements: the d-pad and the left stick past a dead zone as 8, 2, 4 and 6
// of the main row; the south button (A) as Space; Start or Back as Esc; the
// repeat after about 500 ms at about 10 a second; a pad removed releases
// its keys. Lacks: the right stick, the triggers, rumble.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "host/pc_keyboard.h"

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
  static constexpr std::uint64_t kRepeatDelayNs = 500'000'000;
  static constexpr std::uint64_t kRepeatNs = 100'000'000;
  // Stick positions beyond half way count; SDL's axes run to 32767.
  static constexpr int kDeadZone = 16384;

  // The keys an SDL event of a game controller gives at `now_ns` (button,
  // axis or removal events; anything else gives none).
  std::vector<PadKey> Take(const SDL_Event& event, std::uint64_t now_ns);
  // The repeats due by `now_ns`, each held key's at most once a call.
  std::vector<PadKey> DueRepeats(std::uint64_t now_ns);
  // When the next repeat falls due; nullopt while nothing is held.
  [[nodiscard]] std::optional<std::uint64_t> NextRepeatNs() const;
  [[nodiscard]] bool AnyHeld() const { return !held_.empty(); }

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
  // Held keys by source and pad: when each repeats next.
  std::map<std::pair<std::int32_t, int>, std::uint64_t> held_;
};

}  // namespace varnholt
