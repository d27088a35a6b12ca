// The keyboard's typematic repeat for keys that have none of their own: a
// held key repeats after a delay, then at a steady rate, as a PC keyboard's
// held key does at its usual setting. The game controllers' model
// (host/pad_model.h) and the libretro core's RetroPad share it.
//
// Implements: the repeat after about 500 ms at about 10 a second, each held
// key on its own schedule, a late caller's one repeat. Lacks: other rates
// (the program never sets them).
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>

namespace varnholt {

// `Id` names one held key (a pad and a button, say); it must be ordered.
template <typename Id>
class Typematic {
 public:
  static constexpr std::uint64_t kDelayNs = 500'000'000;
  static constexpr std::uint64_t kRepeatNs = 100'000'000;

  // The key went down at `now_ns`: its first repeat falls due a delay later.
  void Press(const Id& id, std::uint64_t now_ns) { next_[id] = now_ns + kDelayNs; }
  void Release(const Id& id) { next_.erase(id); }
  void ReleaseAll() { next_.clear(); }

  // A repeat due at `due_ns` came at `now_ns`: when the next one falls due.
  // A late call repeats once, then keeps the rate from now.
  static constexpr std::uint64_t NextAfter(std::uint64_t due_ns, std::uint64_t now_ns) {
    return due_ns + kRepeatNs > now_ns ? due_ns + kRepeatNs : now_ns + kRepeatNs;
  }

  // Calls `repeat(id)` for each held key whose repeat is due by `now_ns`,
  // at most once a call; a late call repeats once, then keeps the rate from
  // now.
  template <typename Repeat>
  void Due(std::uint64_t now_ns, Repeat&& repeat) {
    for (auto& [id, next_ns] : next_) {
      if (next_ns > now_ns) continue;
      repeat(id);
      next_ns = NextAfter(next_ns, now_ns);
    }
  }

  // When the next repeat falls due; nullopt while nothing is held.
  [[nodiscard]] std::optional<std::uint64_t> NextDueNs() const {
    if (next_.empty()) return std::nullopt;
    return std::min_element(next_.begin(), next_.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->second;
  }
  [[nodiscard]] bool AnyHeld() const { return !next_.empty(); }

 private:
  std::map<Id, std::uint64_t> next_;
};

}  // namespace varnholt
