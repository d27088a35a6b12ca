#include "host/sdl_pad.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>

namespace varnholt {
namespace {

// The keys of the walk: 8, 2, 4, 6 of the main row, Space and Esc.
constexpr PcKey kKeys[] = {{0x09, false}, {0x03, false}, {0x05, false},
                           {0x07, false}, {0x39, false}, {0x01, false}};

constexpr std::uint8_t kDpad = 1;
constexpr std::uint8_t kStick = 2;
constexpr std::uint8_t kButton = 4;
constexpr std::uint8_t kSecondButton = 8;

}  // namespace

// The buttons that are keys, and which of a key's holders each is.
const PadKeys::ButtonKey PadKeys::kButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, kUp, kDpad},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kDown, kDpad},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kLeft, kDpad},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kRight, kDpad},
    {SDL_CONTROLLER_BUTTON_A, kSpace, kButton},
    {SDL_CONTROLLER_BUTTON_START, kEsc, kButton},
    {SDL_CONTROLLER_BUTTON_BACK, kEsc, kSecondButton},
};

void PadKeys::Set(std::int32_t pad, Source source, std::uint8_t holder, bool on,
                  std::uint64_t now_ns, std::vector<PadKey>& out) {
  std::uint8_t& holders = pads_[pad].holders[source];
  const bool was = holders != 0;
  holders = static_cast<std::uint8_t>(on ? holders | holder : holders & ~holder);
  const bool is = holders != 0;
  if (was == is) return;
  const auto id = std::make_pair(pad, static_cast<int>(source));
  if (is) {
    held_.Press(id, now_ns);
  } else {
    held_.Release(id);
  }
  out.push_back(PadKey{kKeys[source], is, false});
}

std::vector<PadKey> PadKeys::Take(const SDL_Event& event, std::uint64_t now_ns) {
  std::vector<PadKey> out;
  switch (event.type) {
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      for (const ButtonKey& button : kButtons) {
        if (button.button != event.cbutton.button) continue;
        Set(event.cbutton.which, button.source, button.holder,
            event.type == SDL_CONTROLLERBUTTONDOWN, now_ns, out);
      }
      break;
    case SDL_CONTROLLERAXISMOTION: {
      const std::int32_t pad = event.caxis.which;
      const int value = event.caxis.value;
      // The side the stick leaves lets go before the side it reaches.
      const auto sides = [&](Source low, Source high) {
        if (value < 0) {
          Set(pad, high, kStick, false, now_ns, out);
          Set(pad, low, kStick, value < -kDeadZone, now_ns, out);
        } else {
          Set(pad, low, kStick, false, now_ns, out);
          Set(pad, high, kStick, value > kDeadZone, now_ns, out);
        }
      };
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) sides(kLeft, kRight);
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) sides(kUp, kDown);
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      const auto pad = pads_.find(event.cdevice.which);
      if (pad == pads_.end()) break;
      for (int source = 0; source < kSources; ++source) {
        if (pad->second.holders[source] == 0) continue;
        held_.Release(std::make_pair(pad->first, source));
        out.push_back(PadKey{kKeys[source], false, false});
      }
      pads_.erase(pad);
      break;
    }
    default:
      break;
  }
  return out;
}

std::vector<PadKey> PadKeys::DueRepeats(std::uint64_t now_ns) {
  std::vector<PadKey> out;
  held_.Due(now_ns, [&out](const auto& id) {
    out.push_back(PadKey{kKeys[id.second], true, true});
  });
  return out;
}

std::optional<std::uint64_t> PadKeys::NextRepeatNs() const { return held_.NextDueNs(); }

void PadReading::DevicesChanged(std::uint64_t now_ns) {
  changed_ns_ = now_ns;
  look_now_ = true;
}

std::optional<std::uint64_t> PadReading::NextReadNs() const {
  std::optional<std::uint64_t> next;
  if (pads_open_) {
    // Resting once the last read came long after the last use.
    const bool resting = last_read_ns_ >= last_use_ns_ + kRestAfterNs;
    next = last_read_ns_ + (resting ? kRestingNs : kInUseNs);
  }
  if (changed_ns_ && last_read_ns_ < *changed_ns_ + kSettleForNs) {
    const std::uint64_t settle = look_now_ ? *changed_ns_ : last_read_ns_ + kSettleNs;
    next = next ? std::min(*next, settle) : settle;
  }
  return next;
}

}  // namespace varnholt
