#include "host/present_pacing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace varnholt {
namespace {

// A host's TakeKey on a clock the test moves: while keys keep coming the
// screen is shown once a refresh has passed since the last present; with no
// key waiting it is shown at once, however recent the last present.
TEST(PresentPacing, KeysPresentOncePerRefreshAndAnEmptyPollPresentsAtOnce) {
  constexpr std::int64_t kRefresh = 1000;
  TypeAheadBuffer keys;
  PresentPacing pacing(kRefresh, 0);
  std::int64_t now = 0;
  std::vector<std::int64_t> presents;
  const auto take = [&] {
    return TakeKeyPaced(
        keys, pacing, [&] { return now; },
        [&] {
          presents.push_back(now);
          pacing.Presented(now);
        });
  };

  for (int i = 0; i < 5; ++i) keys.Put(KeyWord{0x0736});
  for (const std::int64_t at : {400, 999, 1000, 1500, 2100}) {
    now = at;
    EXPECT_TRUE(take().has_value()) << "at " << at;
  }
  EXPECT_EQ(presents, (std::vector<std::int64_t>{1000, 2100}));

  now = 2101;  // no key: idle, shown at once
  EXPECT_FALSE(take().has_value());
  EXPECT_EQ(presents.back(), 2101);
}

// A pacing that starts with its last present far in the past (the page's)
// presents the first key at once.
TEST(PresentPacing, APastStartMakesTheFirstKeyDue) {
  const PresentPacing from_start(16'666'667, 0);
  const PresentPacing from_the_past(16'666'667, -1'000'000'000'000'000);
  EXPECT_FALSE(from_start.Due(1'000'000));
  EXPECT_TRUE(from_the_past.Due(0));
}

}  // namespace
}  // namespace varnholt
