/*
 * Folds controller events into one state per pad and passes the whole state to the model, whose
 * keys go back to the caller. Separately, it works out when controllers are next due a read from
 * recorded times alone, so each read must be reported through Read or the due time stays put.
 */
#include "host/sdl_pad.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>

namespace varnholt {
namespace {

// SDL's buttons in the standard layout, by SDL_GameControllerButton.
constexpr PadButton kButtons[] = {
    kPadSouth,         kPadEast,  kPadWest,      kPadNorth,      kPadBack,
    kPadGuide,         kPadStart, kPadLeftStick, kPadRightStick, kPadLeftShoulder,
    kPadRightShoulder, kPadUp,    kPadDown,      kPadLeft,       kPadRight,
};
static_assert(std::size(kButtons) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1);

// SDL's axes run from -32768 to 32767: half way is exactly 0.5 either side.
constexpr float kAxisScale = 1.0F / 32768.0F;

std::vector<PadKey> Listed(const PadKeyList& keys) { return {keys.begin(), keys.end()}; }

}  // namespace

std::vector<PadKey> PadKeys::Take(const SDL_Event& event, std::uint64_t now_ns) {
  switch (event.type) {
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      // Checked before the lookup, so a button past the table neither reads beyond it nor adds a
      // pad to states_.
      if (event.cbutton.button >= std::size(kButtons)) return {};
      PadState& state = states_[event.cbutton.which];
      const std::uint32_t bit = PadBit(kButtons[event.cbutton.button]);
      state.buttons =
          event.type == SDL_CONTROLLERBUTTONDOWN ? state.buttons | bit : state.buttons & ~bit;
      return Listed(model_.Update(event.cbutton.which, state, now_ns));
    }
    case SDL_CONTROLLERAXISMOTION: {
      const bool x = event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX;
      if (!x && event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) return {};
      PadState& state = states_[event.caxis.which];
      (x ? state.x : state.y) = static_cast<float>(event.caxis.value) * kAxisScale;
      return Listed(model_.Update(event.caxis.which, state, now_ns));
    }
    case SDL_CONTROLLERDEVICEREMOVED:
      states_.erase(event.cdevice.which);
      return Listed(model_.Remove(event.cdevice.which));
    default:
      return {};
  }
}

void PadReading::DevicesChanged(std::uint64_t now_ns) {
  changed_ns_ = now_ns;
  look_now_ = true;
}

std::vector<PadKey> PadKeys::DueRepeats(std::uint64_t now_ns) {
  return Listed(model_.DueRepeats(now_ns));
}

std::optional<std::uint64_t> PadReading::NextReadNs() const {
  std::optional<std::uint64_t> next;
  if (pads_open_) {
    // Resting once the last read came long after the last use.
    const bool resting = last_read_ns_ >= last_use_ns_ + kRestAfterNs;
    // With the last use at 5 s, a read at 6.9 s is followed 16 ms later, one at 7 s 100 ms later.
    next = last_read_ns_ + (resting ? kRestingNs : kInUseNs);
  }
  if (changed_ns_ && last_read_ns_ < *changed_ns_ + kSettleForNs) {
    // Until Read clears look_now_, the change's own time is returned, which is already due; after
    // that, looks come 50 ms apart until one falls 2 s or more after the change.
    const std::uint64_t settle = look_now_ ? *changed_ns_ : last_read_ns_ + kSettleNs;
    // Settling can only bring a read forward: a pad in use keeps its 16 ms.
    next = next ? std::min(*next, settle) : settle;
  }
  return next;
}

}  // namespace varnholt
