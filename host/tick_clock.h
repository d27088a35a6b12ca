// The PC's timer tick: the 8253 timer's input clock of 1,193,182 Hz divided
// by 65,536, about 18.2065 ticks a second. Plain arithmetic, no clock: each
// host counts from its own monotonic start.
#pragma once

#include <cstdint>

namespace varnholt {

// The timer tick: tick k falls at k * 65,536 / 1,193,182 seconds.
inline constexpr std::uint64_t kTimerInputHz = 1'193'182;
inline constexpr std::uint64_t kTimerDivisor = 65'536;
// The ticks that have fallen `nanoseconds` after the start (exact).
std::uint64_t TicksAt(std::uint64_t nanoseconds);
// The first moment, in nanoseconds after the start, at which `tick` has
// fallen: TicksAt(NanosecondsAtTick(k)) == k, and one nanosecond earlier it
// is k - 1.
std::uint64_t NanosecondsAtTick(std::uint64_t tick);

}  // namespace varnholt
