// When a host shows the display memory, the same rule for the window and the
// page: the program is idle when it finds no key waiting (or waits), and then
// what it drew is shown at once; while keys keep coming it is shown only once
// a refresh of the display has passed since the last present, so that a
// flood of keys is not held to the display's pace.
//
// Implements: the refresh interval, the time of the last present, and TakeKey
// by that rule. Lacks: a clock (each host passes its own) and the present.
#pragma once

#include <cstdint>
#include <optional>

#include "host/host.h"
#include "host/type_ahead.h"

namespace varnholt {

class PresentPacing {
 public:
  // `last_ns`: the last present's time to start from.
  PresentPacing(std::int64_t refresh_ns, std::int64_t last_ns)
      : refresh_ns_(refresh_ns), last_ns_(last_ns) {}

  void SetRefresh(std::int64_t refresh_ns) { refresh_ns_ = refresh_ns; }
  [[nodiscard]] bool Due(std::int64_t now_ns) const { return now_ns - last_ns_ >= refresh_ns_; }
  void Presented(std::int64_t now_ns) { last_ns_ = now_ns; }

 private:
  std::int64_t refresh_ns_;
  std::int64_t last_ns_;
};

// A host's TakeKey: the next key, with a present when one is due; with no
// key waiting, the idle present.
template <typename Now, typename Present>
std::optional<KeyWord> TakeKeyPaced(TypeAheadBuffer& keys, const PresentPacing& pacing, Now now_ns,
                                    Present present) {
  if (const auto key = keys.Take()) {
    if (pacing.Due(now_ns())) present();
    return key;
  }
  present();  // idle: show what the program drew
  return std::nullopt;
}

}  // namespace varnholt
