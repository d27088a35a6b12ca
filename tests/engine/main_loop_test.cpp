// The whole program on the scripted host: start-up, the first frame, the
// moves and their limits, the quit rule and redirected input.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/text.h"
#include "engine/engine.h"
#include "tests/engine/world_fixture.h"

namespace varnholt::testing {
namespace {

// Runs the whole program on a scripted host and checks the position, quit flag and picture it
// leaves. Each test writes a world to disk and scripts keys, input bytes or a close request before
// RunWorld takes over. The outcome is idle when the script ran out while the program still wanted
// keys, and exited when the program ended.
constexpr KeyWord kEsc = Key('\x1b', 0x01);
constexpr KeyWord kSix = Key('6', 0x07);
constexpr KeyWord kFour = Key('4', 0x05);
constexpr KeyWord kEight = Key('8', 0x09);
constexpr KeyWord kTwo = Key('2', 0x03);
constexpr KeyWord kSpace = Key(' ', 0x39);

// Runs the program with the title page ended by its first key and the given
// keys waiting in the type-ahead buffer behind it.
RunOutcome RunWithKeys(const TestWorld& world, ScriptedHost& host,
                       const std::vector<KeyWord>& keys) {
  world.WriteAll();
  host.QueueKey(kSpace);  // read and discarded by the title page
  // All keys are queued before the program starts, so together with the space they have to fit the
  // 15-key buffer.
  for (const KeyWord key : keys) host.QueueKey(key);
  return RunWorld(host);
}

// A fresh run holds 6 in PosX, so the program has already set 7 by this frame. The view reaches 6
// columns and 5 rows to each side: columns 1 to 13, rows 1 to 11.
TEST(MainLoop, FirstFrameShowsTheTopLeftCornerAtSevenSix) {
  TestWorld world;
  ScriptedHost host(world.dir.string());
  const RunOutcome outcome = RunWithKeys(world, host, {});
  ASSERT_TRUE(outcome.idle);
  EXPECT_EQ(outcome.world().PosX, 7);
  EXPECT_EQ(outcome.world().PosY, 6);
  EXPECT_EQ(outcome.video().mode, 13);
  EXPECT_TRUE(outcome.video().plane == world.ExpectedPlane(7, 6));
  EXPECT_GE(host.Presents(), 1);
}

struct MoveCase {
  const char* name;
  std::vector<KeyWord> keys;
  int x;
  int y;
};

// The case's name, so that the test's name is the same in every build.
void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }

class Moves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(Moves, EndAtTheExpectedCellWithItsView) {
  TestWorld world;
  ScriptedHost host(world.dir.string());
  const RunOutcome outcome = RunWithKeys(world, host, GetParam().keys);
  ASSERT_TRUE(outcome.idle);
  EXPECT_EQ(outcome.world().PosX, static_cast<float>(GetParam().x));
  EXPECT_EQ(outcome.world().PosY, static_cast<float>(GetParam().y));
  EXPECT_TRUE(outcome.video().plane == world.ExpectedPlane(GetParam().x, GetParam().y));
}

// Three steps down and one up give 6 + 3 - 1 = 8. Words with character 0 or E0 poll as
// two-character strings, so scan codes 0x48 and 0x4D move nothing here. Names become part of test
// names and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Keys, Moves,
    ::testing::Values(MoveCase{"right_twice", {kSix, kSix}, 9, 6},
                      MoveCase{"down_and_up", {kTwo, kTwo, kTwo, kEight}, 7, 8},
                      MoveCase{"left_at_the_limit_redraws_unchanged", {kFour, kFour}, 7, 6},
                      MoveCase{"up_at_the_limit", {kEight}, 7, 6},
                      MoveCase{"other_keys_move_nothing",
                               {Key('a', 0x1E), Key('\r', 0x1C), Key('\0', 0x48), Key('\xE0', 0x4D),
                                Key('5', 0x4C)},
                               7,
                               6}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(MainLoop, TheFarCornerShowsColumns306To318AndRows188To198) {
  TestWorld world;
  ScriptedHost host(world.dir.string());
  std::vector<KeyWord> keys;
  world.WriteAll();
  host.QueueKey(kSpace);
  // More keys than the buffer holds, so feed them while the program runs.
  std::uint64_t tick = 1;
  // From 7 to 312 takes 305 steps, so the last 5 keys push against the limit; going down, 187
  // steps lead from 6 to 193 and 3 are left over.
  for (int i = 0; i < 310; ++i) host.KeyDownAt(tick++, kSix);
  for (int i = 0; i < 190; ++i) host.KeyDownAt(tick++, kTwo);
  const RunOutcome outcome = RunWorld(host);
  ASSERT_TRUE(outcome.idle);
  EXPECT_EQ(outcome.world().PosX, 312);
  EXPECT_EQ(outcome.world().PosY, 193);
  EXPECT_TRUE(outcome.video().plane == world.ExpectedPlane(312, 193));
}

// Esc sets QuitFlag but the loop goes on polling: the 6 moves 7 to 8, the second Esc leaves the
// flag at 1, and the next poll, finding nothing, ends the program.
TEST(MainLoop, EscEndsAtTheFirstEmptyPollAfterHandlingKeysTypedAhead) {
  TestWorld world;
  ScriptedHost host(world.dir.string());
  const RunOutcome outcome = RunWithKeys(world, host, {kEsc, kSix, kEsc});
  ASSERT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.world().PosX, 8);  // the 6 after Esc still moved and redrew
  EXPECT_EQ(outcome.world().QuitFlag, 1);
  EXPECT_TRUE(host.DisplayWasClosed());
  EXPECT_TRUE(host.MachineRestored());
  EXPECT_EQ(host.Stdout(), "");  // the normal end prints nothing
}

// The bracket word polls as an empty string although a key is still queued behind it. With
// QuitFlag set that is enough to end, so the 6 stays unread and PosX stays 7.
TEST(MainLoop, ADiscardedKeyWhileQuittingEndsEvenWithKeysPending) {
  TestWorld world;
  ScriptedHost host(world.dir.string());
  const KeyWord alt_bracket = Key('\0', 0x1A);
  const RunOutcome outcome = RunWithKeys(world, host, {kEsc, alt_bracket, kSix});
  ASSERT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.world().PosX, 7);
  EXPECT_EQ(host.KeysWaiting(), 1U);
}

TEST(MainLoop, TheWindowsCloseButtonIsTheNormalEnd) {
  TestWorld world;
  ScriptedHost host(world.dir.string());
  world.WriteAll();
  host.QueueKey(kSpace);
  // The key comes before the close request, so its step from 7 to 8 must survive the end.
  host.KeyDownAt(5, kSix);
  host.CloseRequestAt(9);
  const RunOutcome outcome = RunWorld(host);
  ASSERT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.world().PosX, 8);
  EXPECT_TRUE(host.DisplayWasClosed());
  EXPECT_EQ(host.Stdout(), "");
}

TEST(MainLoop, RedirectedInputDrivesTheEngineByteByByteAndEndsAtItsEnd) {
  struct Case {
    std::string input;
    float x;
    float quit;
  };
  // The leading byte moves nothing: "x66" plus Esc goes from 7 to 9 and sets the flag, "q6"
  // reaches 8. The last two cases exit with the flag at 0, so the end of input needs no Esc.
  for (const Case& c : {Case{"x66\x1b", 9, 1}, Case{"q6", 8, 0}, Case{"z", 7, 0}}) {
    TestWorld world;
    world.WriteAll();
    ScriptedHost host(world.dir.string());
    host.SetStdin(c.input);
    const RunOutcome outcome = RunWorld(host);
    ASSERT_TRUE(outcome.exited) << c.input;
    EXPECT_EQ(outcome.world().PosX, c.x) << c.input;
    EXPECT_EQ(outcome.world().QuitFlag, c.quit) << c.input;
    EXPECT_EQ(host.Stdout(), "");
    // Only the keyboard shortens the title pause: with none, all 91 ticks.
    EXPECT_EQ(host.LastWaitTicks(), 91U);
  }
}

}  // namespace
}  // namespace varnholt::testing
