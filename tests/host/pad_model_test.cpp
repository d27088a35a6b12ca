/*
 * Feeds PadModel scripted pad readings and times and compares the key events it returns, written
 * as short text such as "+39 -39 ". Each Update takes a pad's whole state and answers only with
 * what changed since that pad's previous one, so the order of calls matters within a test. Repeats
 * come from DueRepeats instead, on a clock the tests pass in as nanoseconds, so nothing here waits
 * on real time.
 */
#include "host/pad_model.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace varnholt {
namespace {

constexpr std::uint64_t kMs = 1'000'000;

// "+09" a key going down (make code 09h), "r09" its repeat, "-09" up.
template <typename Keys>
std::string Text(const Keys& keys) {
  std::string text;
  for (const PadKey& key : keys) {
    // An event takes four characters and the terminating zero, so it fits in eight. The trailing
    // space stays, which is why expected strings end in one and no events give "".
    char part[8];
    // The repeat flag is tested first, so a repeat prints as r whatever its down flag says.
    std::snprintf(part, sizeof part, "%c%02X ",
                  key.repeat ? 'r'
                  : key.down ? '+'
                             : '-',
                  key.key.scan);
    text += part;
  }
  return text;
}

// The stick is centred here, so a reading made this way also lets go of keys the stick held.
PadState Buttons(std::uint32_t buttons) { return PadState{buttons, 0, 0}; }
// No button is down; negative y is up (09h) and positive y is down (03h).
PadState Stick(float x, float y) { return PadState{0, x, y}; }

TEST(PadModel, ReadingsAreTheWalksKeys) {
  struct Case {
    const char* what = "";
    std::vector<PadState> readings;  // one pad's, in turn
    const char* want = "";
  };
  // Within one reading releases come before presses, and each group runs in the order 09h, 03h,
  // 05h, 07h, 39h, 01h. From stick (0.8, 0) to (-0.9, 0.9) that makes "-07 +03 +05 ".
  const Case cases[] = {
      {"d-pad up, down, left, right: 8 2 4 6",
       {Buttons(PadBit(kPadUp)), Buttons(0), Buttons(PadBit(kPadDown)),
        Buttons(PadBit(kPadDown) | PadBit(kPadLeft)),
        Buttons(PadBit(kPadDown) | PadBit(kPadLeft) | PadBit(kPadRight))},
       "+09 -09 +03 +05 +07 "},
      {"south is Space, Start and Back are Esc, once for both",
       {Buttons(PadBit(kPadSouth)), Buttons(PadBit(kPadStart)),
        Buttons(PadBit(kPadStart) | PadBit(kPadBack)), Buttons(PadBit(kPadBack)), Buttons(0)},
       "+39 -39 +01 -01 "},
      {"the other buttons are no keys",
       {Buttons(PadBit(kPadEast) | PadBit(kPadNorth) | PadBit(kPadLeftShoulder) |
                PadBit(kPadGuide) | PadBit(kPadRightStick) | (1U << 20))},
       ""},
      {"the dead zone's edges: half way is rest, past it a key, either side",
       {Stick(0.5F, 0), Stick(0.51F, 0), Stick(0.5F, 0), Stick(-0.5F, 0), Stick(-0.51F, 0),
        Stick(0, -0.5F), Stick(0, -0.51F), Stick(0, 0.51F)},
       "+07 -07 +05 -05 +09 -09 +03 "},
      {"across from one side to the other: the side left lets go first",
       {Stick(1, 0), Stick(-1, 0), Stick(0, 1), Stick(0, -1)},
       "+07 -07 +05 -05 +03 -03 +09 "},
      {"a diagonal holds both keys; back to one axis lets go of the other",
       {Stick(0.8F, -0.8F), Stick(0.8F, 0), Stick(-0.9F, 0.9F)},
       "+09 +07 -09 -07 +03 +05 "},
      {"the d-pad and the stick on one key: up when both let go",
       {Buttons(PadBit(kPadRight)), PadState{PadBit(kPadRight), 1, 0}, Stick(1, 0), Stick(0, 0)},
       "+07 -07 "},
      {"the same reading again gives nothing",
       {Buttons(PadBit(kPadSouth)), Buttons(PadBit(kPadSouth))},
       "+39 "},
  };
  for (const Case& c : cases) {
    // A fresh model for each case, since several cases end with keys still held.
    PadModel model;
    std::vector<PadKey> keys;
    for (const PadState& reading : c.readings) {
      const PadKeyList more = model.Update(7, reading, 0);
      keys.insert(keys.end(), more.begin(), more.end());
    }
    EXPECT_EQ(Text(keys), c.want) << c.what;
  }
}

TEST(PadModel, PadsHoldKeysApartAndAPadGoneLetsGoOnce) {
  PadModel model;
  EXPECT_EQ(Text(model.Update(1, Buttons(PadBit(kPadSouth)), 0)), "+39 ");
  // Pad 2 reports its own 39h down although pad 1 already holds that key; downs and ups are per
  // pad, not merged.
  EXPECT_EQ(Text(model.Update(2, PadState{PadBit(kPadSouth), -1, 0}, 0)), "+05 +39 ");
  EXPECT_EQ(Text(model.Update(1, Buttons(0), 0)), "-39 ") << "pad 2 still holds Space";
  EXPECT_EQ(Text(model.Remove(2)), "-05 -39 ");
  EXPECT_EQ(Text(model.Remove(2)), "");
  EXPECT_FALSE(model.AnyHeld());
  EXPECT_EQ(Text(model.Update(2, Buttons(0), 0)), "") << "a gone pad's release is no key";
}

TEST(PadModel, AsManyPadsHoldKeysAsThereAreSlotsAndAFreedSlotServesTheNext) {
  PadModel model;
  for (std::size_t pad = 0; pad < kMaxPads; ++pad) {
    EXPECT_EQ(Text(model.Update(static_cast<std::int32_t>(100 + pad), Stick(1, 0), 0)), "+07 ")
        << "pad " << pad;
  }
  constexpr std::int32_t kOneMore = 100 + static_cast<std::int32_t>(kMaxPads);
  EXPECT_EQ(Text(model.Update(kOneMore, Buttons(PadBit(kPadSouth)), 0)), "")
      << "every slot holds keys";
  // Its press was never taken, so the release has nothing to let go.
  EXPECT_EQ(Text(model.Update(kOneMore, Buttons(0), 0)), "");
  // Every held key repeats: the list holds all of the pads' keys at once.
  for (std::int32_t pad = 100; pad < kOneMore; ++pad) {
    // All button bits and both axes hold the six keys at once. They all go down at time 0, the 07h
    // from the first loop included, so they fall due together.
    model.Update(pad, PadState{~std::uint32_t{0}, 1, 1}, 0);
  }
  EXPECT_EQ(model.DueRepeats(PadModel::kRepeatDelayNs).size(), kMaxPads * kPadWalkKeys);
  EXPECT_EQ(Text(model.Update(103, Buttons(0), 0)), "-09 -03 -05 -07 -39 -01 ");
  EXPECT_EQ(Text(model.Update(kOneMore, Buttons(PadBit(kPadSouth)), 0)), "+39 ")
      << "a pad that let go of all its keys leaves its slot to the next";
  // Pad 103's old slot now belongs to the extra pad, so the model is full again.
  EXPECT_EQ(Text(model.Update(103, Buttons(PadBit(kPadSouth)), 0)), "");
}

TEST(PadModel, AHeldKeyRepeatsAtTheTypematicRate) {
  // When each repeat falls due, for a key held at 1000 ms and read at
  // these times.
  struct Step {
    std::uint64_t at_ms;
    const char* want;
  };
  const Step steps[] = {
      {1499, ""},                      // within the delay
      {1500, "r07 "},                  // half a second
      {1550, ""},     {1600, "r07 "},  // then ten a second
      {2450, "r07 "},                  // called late: one repeat, no burst
      {2549, ""},                      // and the rate from then on
      {2550, "r07 "},
  };
  PadModel model;
  EXPECT_EQ(model.NextRepeatNs(), std::nullopt);
  EXPECT_EQ(Text(model.Update(0, Stick(1, 0), 1000 * kMs)), "+07 ");
  EXPECT_EQ(model.NextRepeatNs(), 1500 * kMs);
  // DueRepeats moves the schedule on, so the steps must run in rising time. After the late call at
  // 2450 the next repeat is due 100 ms from that call, at 2550, and the missed ones are dropped.
  for (const Step& step : steps) {
    EXPECT_EQ(Text(model.DueRepeats(step.at_ms * kMs)), step.want) << step.at_ms << " ms";
  }
  // A second key keeps its own schedule; the first's release stops only it.
  model.Update(0, PadState{PadBit(kPadSouth), 1, 0}, 2600 * kMs);
  // Releasing 07h discards its repeat due at 2650, which leaves the second key's: pressed at 2600,
  // plus 500, is 3100.
  model.Update(0, Buttons(PadBit(kPadSouth)), 2700 * kMs);
  EXPECT_EQ(model.NextRepeatNs(), 3100 * kMs);
  EXPECT_EQ(Text(model.DueRepeats(3100 * kMs)), "r39 ");
  model.Remove(0);
  // Removing the pad dropped the held key's schedule too, so even a much later call finds nothing
  // due.
  EXPECT_EQ(Text(model.DueRepeats(9000 * kMs)), "");
  EXPECT_EQ(model.NextRepeatNs(), std::nullopt);
}

}  // namespace
}  // namespace varnholt
