// The PC's timer tick on the host's monotonic clock: plain arithmetic, no
// clock read and no SDL, so every host and the tests share it.
//
// Implements: channel 0 of the 8253/8254 at its BIOS setting (the 1,193,182 Hz
// input divided by 65,536), exact in 64 bits for more than 400 years.
// Lacks: other divisors (the program never reprograms the timer), the tick
// count's midnight wrap (the BIOS's daily reset), which no run reaches.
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
