/*
 * Checks the conversion between nanoseconds and ticks, the choice of window scale and the
 * fifteen-place key buffer. NanosecondsAtTick rounds up to the first whole nanosecond at which
 * TicksAt reports that tick, so one nanosecond less must give the tick before; several tests rest
 * on this pairing.
 */
#include "host/timer.h"

#include <gtest/gtest.h>

#include "host/type_ahead.h"
#include "host/window_scale.h"

namespace varnholt {
namespace {

// Tick k falls at k * 65,536 / 1,193,182 s: tick 1 at 54,925,401.15 ns,
// tick 91 (the title's pause) at 4,998,211,505.03 ns.
TEST(TimerTick, Boundaries) {
  EXPECT_EQ(TicksAt(0), 0U);
  EXPECT_EQ(TicksAt(54'925'401), 0U);
  EXPECT_EQ(TicksAt(54'925'402), 1U);
  EXPECT_EQ(NanosecondsAtTick(1), 54'925'402U);
  EXPECT_EQ(TicksAt(4'998'211'505), 90U);
  EXPECT_EQ(TicksAt(4'998'211'506), 91U);
  EXPECT_EQ(NanosecondsAtTick(91), 4'998'211'506U);
  // 1,193,182 ticks are exactly 65,536 s.
  EXPECT_EQ(NanosecondsAtTick(1'193'182), 65'536'000'000'000U);
  EXPECT_EQ(TicksAt(65'536'000'000'000), 1'193'182U);
  EXPECT_EQ(TicksAt(65'535'999'999'999), 1'193'181U);
}

TEST(TimerTick, NoOverflowOverLongRuns) {
  // A year, a century: ns * 1,193,182 would overflow 64 bits after 4 hours.
  for (const std::uint64_t seconds : {3'600ULL * 5, 31'536'000ULL, 3'153'600'000ULL}) {
    // Five hours are 1.8e13 ns; times 1,193,182 that is about 2.15e19, beyond the 1.84e19 that 64
    // bits hold.
    const std::uint64_t ns = seconds * 1'000'000'000ULL;
    const long double exact = static_cast<long double>(ns) * 1193182.0L / 65536e9L;
    EXPECT_EQ(TicksAt(ns), static_cast<std::uint64_t>(exact)) << seconds;
  }
  // The other direction has the same limit: tick * 65,536e9 no longer fits from tick 281,475 on.
  for (const std::uint64_t tick : {2'385'492ULL, 100'000'000ULL, 10'000'000'000ULL}) {
    const std::uint64_t ns = NanosecondsAtTick(tick);
    EXPECT_EQ(TicksAt(ns), tick);
    EXPECT_EQ(TicksAt(ns - 1), tick - 1);
  }
}

TEST(TimerTick, EveryTickBoundaryIsExact) {
  // Starts at 1 because tick 0 falls at 0 ns, where ns - 1 would wrap around.
  for (std::uint64_t tick = 1; tick < 5'000; ++tick) {
    const std::uint64_t ns = NanosecondsAtTick(tick);
    ASSERT_EQ(TicksAt(ns), tick);
    ASSERT_EQ(TicksAt(ns - 1), tick - 1);
  }
}

TEST(WindowScale, LargestWholeFactorWithinNineTenths) {
  EXPECT_EQ(WindowScaleFor(1920, 1080), 2);  // 1728 x 972 fits 1280 x 800
  EXPECT_EQ(WindowScaleFor(2560, 1440), 3);  // 1296: 3 x 400 = 1200
  // Height decides: 1944 / 400 gives 4, while 3456 / 640 would allow 5.
  EXPECT_EQ(WindowScaleFor(3840, 2160), 4);
  EXPECT_EQ(WindowScaleFor(1280, 1024), 1);
  EXPECT_EQ(WindowScaleFor(1423, 1000), 2);  // 1280.7 x 900: just fits
  // Nine tenths of 1422 is 1279.8, just short of the 1280 that factor 2 needs.
  EXPECT_EQ(WindowScaleFor(1422, 1000), 1);
  EXPECT_EQ(WindowScaleFor(320, 200), 1) << "at least 1";
}

TEST(TypeAhead, HoldsFifteenAndDropsTheSixteenth) {
  TypeAheadBuffer buffer;
  for (KeyWord k = 1; k <= 15; ++k) EXPECT_TRUE(buffer.Put(k)) << k;
  // A full buffer refuses the new key and keeps the old ones.
  EXPECT_FALSE(buffer.Put(16));
  EXPECT_EQ(buffer.Size(), 15U);
  EXPECT_EQ(buffer.Take(), KeyWord{1});
  EXPECT_TRUE(buffer.Put(17)) << "one taken, one place free";
  EXPECT_FALSE(buffer.Put(18));
  for (KeyWord k = 2; k <= 15; ++k) EXPECT_EQ(buffer.Take(), k);
  EXPECT_EQ(buffer.Take(), KeyWord{17}) << "the dropped key never comes";
  EXPECT_FALSE(buffer.Take());
  // Since 0 is a valid key, an empty buffer has to be told by the missing value and not by a zero.
  EXPECT_TRUE(buffer.Put(0x0000)) << "the null code is a key";
  buffer.Clear();
  EXPECT_TRUE(buffer.Empty());
}

}  // namespace
}  // namespace varnholt
