// The tick arithmetic. Implements: ticks at a moment and the moment of a
// tick, exactly. Lacks: clock reads (the hosts read their own clocks).
#include "host/timer.h"

namespace varnholt {
namespace {
constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;
}  // namespace

std::uint64_t TicksAt(std::uint64_t nanoseconds) {
  // floor(ns * 1,193,182 / (65,536 * 10^9)) without overflowing 64 bits:
  // whole seconds first, then the remainder.
  const std::uint64_t seconds = nanoseconds / kNanosecondsPerSecond;
  const std::uint64_t rest = nanoseconds % kNanosecondsPerSecond;
  const std::uint64_t scaled = seconds * kTimerInputHz;
  const std::uint64_t whole = scaled / kTimerDivisor;
  const std::uint64_t left = scaled % kTimerDivisor;
  return whole + (left * kNanosecondsPerSecond + rest * kTimerInputHz) /
                     (kTimerDivisor * kNanosecondsPerSecond);
}

std::uint64_t NanosecondsAtTick(std::uint64_t tick) {
  // ceil(tick * 65,536 * 10^9 / 1,193,182), again in two steps.
  const std::uint64_t scaled = tick * kTimerDivisor;
  const std::uint64_t seconds = scaled / kTimerInputHz;
  const std::uint64_t left = scaled % kTimerInputHz;
  return seconds * kNanosecondsPerSecond +
         (left * kNanosecondsPerSecond + kTimerInputHz - 1) / kTimerInputHz;
}

}  // namespace varnholt
