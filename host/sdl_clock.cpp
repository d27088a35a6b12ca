// The timer tick and the window's first size: plain arithmetic, kept apart
// from the window so that it can be checked on its own.
#include <algorithm>

#include "host/frame.h"
#include "host/sdl_host.h"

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

int WindowScaleFor(int usable_width, int usable_height) {
  const int by_width = usable_width * 9 / 10 / kLogicalWidth;
  const int by_height = usable_height * 9 / 10 / kLogicalHeight;
  return std::max(1, std::min(by_width, by_height));
}

}  // namespace varnholt
