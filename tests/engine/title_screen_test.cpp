// The title page: its cells and colours, the centred title and the pause.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/ending.h"
#include "console/text.h"
#include "engine/engine.h"
#include "tests/engine/world_fixture.h"

namespace varnholt::testing {
namespace {

std::string RowText(const Machine& machine, int row) {
  std::string text;
  for (int column = 1; column <= 80; ++column) {
    text += static_cast<char>(
        machine.Video.text[static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2)]);
  }
  return text;
}

std::uint8_t Attribute(const Machine& machine, int row, int column) {
  return machine.Video.text[static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2 + 1)];
}

TEST(TitleScreen, ThePageHasItsRowsTextsAndColours) {
  ScriptedHost host;
  const FreshRun fresh(host);
  Machine& machine = fresh.run.machine;
  StartUpSettings(machine);
  // With no key scripted the pause never ends: the page stays.
  EXPECT_THROW(TitleScreen(machine), ScriptEnded);
  EXPECT_EQ(RowText(machine, 1), std::string(32, ' ') + "<<<Varnholt>>>" + std::string(34, ' '));
  EXPECT_EQ(Attribute(machine, 1, 32), 0x07);
  for (int column = 33; column <= 46; ++column) EXPECT_EQ(Attribute(machine, 1, column), 0x1F);
  EXPECT_EQ(Attribute(machine, 1, 47), 0x07);
  EXPECT_EQ(RowText(machine, 2), std::string(80, ' '));
  const struct {
    int row;
    const char* text;
  } quoted[] = {
      {5, "  RPG's and for intermediate to advanced"},
      {6, "  programmers. The reason why it is so incredible"},
      {7, "  is that it can support up to 320 x 200 maps!"},
      {9, "  It reads pixels off an offscreen buffer and"},
      {10, "  puts em on the screen at port &HA000."},
      {11, "  There is no flickering! It comes with 4 tiles"},
      {22, "  Turn NumLock ON!"},
  };
  for (const auto& line : quoted) {
    const std::string text = line.text;
    EXPECT_EQ(RowText(machine, line.row), text + std::string(80 - text.size(), ' ')) << line.row;
  }
  for (const int row : {8, 13, 16, 18, 20, 21, 23, 24, 25}) {
    EXPECT_EQ(RowText(machine, row), std::string(80, ' ')) << row;
  }
  // The implementer's rows: indented as the page says, shorter than 80.
  for (const int row : {3, 4, 12, 14, 15, 17, 19}) {
    const std::string text = RowText(machine, row);
    const std::size_t indent = row == 3 ? 6 : 2;
    EXPECT_EQ(text.find_first_not_of(' '), indent) << row;
    EXPECT_EQ(text.back(), ' ') << row;
  }
  EXPECT_EQ(Attribute(machine, 3, 7), 0x0F);
  EXPECT_EQ(Attribute(machine, 11, 3), 0x0F);
  EXPECT_EQ(Attribute(machine, 17, 3), 0x04);
  EXPECT_EQ(Attribute(machine, 22, 3), 0x02);
  EXPECT_EQ(machine.Console.cursor_row, 23);
  EXPECT_EQ(machine.Console.cursor_column, 1);
  EXPECT_FALSE(machine.Console.cursor_shown);
}

TEST(TitleScreen, ColumnRoundsHalvesToEven) {
  EXPECT_EQ(TitleColumn(14), 33);
  EXPECT_EQ(TitleColumn(15), 32);  // 32.5
  EXPECT_EQ(TitleColumn(17), 32);  // 31.5
  EXPECT_EQ(TitleColumn(16), 32);
}

TEST(TitleScreen, AKeyDuringThePauseClearsThePageAndIsNotSeenLater) {
  ScriptedHost host;
  const FreshRun fresh(host);
  Machine& machine = fresh.run.machine;
  StartUpSettings(machine);
  host.KeyDownAt(36, Key('a', 0x1E));  // two seconds in
  TitleScreen(machine);
  EXPECT_EQ(host.LastWaitTicks(), 36U);
  EXPECT_EQ(host.KeysWaiting(), 0U);
  EXPECT_EQ(RowText(machine, 1), std::string(80, ' '));
  EXPECT_EQ(Attribute(machine, 1, 33), 0x02);
  EXPECT_EQ(machine.Console.cursor_row, 1);
  EXPECT_EQ(machine.Console.foreground, 2);
}

TEST(TitleScreen, KeysTypedBeforeThePauseDoNotShortenIt) {
  ScriptedHost host;
  const FreshRun fresh(host);
  Machine& machine = fresh.run.machine;
  StartUpSettings(machine);
  host.QueueKey(Key('a', 0x1E));
  host.QueueKey(Key('b', 0x30));
  TitleScreen(machine);
  EXPECT_EQ(host.LastWaitTicks(), 91U);
  EXPECT_EQ(host.KeysWaiting(), 1U);  // the second reaches the main loop
}

TEST(TitleScreen, AKeyWithoutACodeEndsThePauseButNotThePage) {
  ScriptedHost host;
  const FreshRun fresh(host);
  Machine& machine = fresh.run.machine;
  StartUpSettings(machine);
  host.KeyDownAt(10, std::nullopt);     // NumLock
  host.KeyDownAt(500, Key('x', 0x2D));  // long after the pause would have ended
  TitleScreen(machine);
  EXPECT_EQ(host.LastWaitTicks(), 10U);
  EXPECT_EQ(host.Now(), 500U);
}

// The pause counts 18.2 ticks to the second, the nearest whole tick (a
// tenth of a tick is the finest step, so no count lies half-way), for 1 to
// 131,071 seconds; outside that range no time-out is armed.
std::uint32_t TicksOfSeconds(std::int32_t seconds) {
  if (seconds < 1 || seconds > 131071) return 0;
  return static_cast<std::uint32_t>((182 * std::int64_t{seconds} + 5) / 10);
}

TEST(PauseForKey, ArmsTheTickCountOfItsSeconds) {
  for (std::int32_t seconds = 1; seconds <= 131071; ++seconds) {
    ASSERT_EQ(PauseTicks(seconds), TicksOfSeconds(seconds)) << seconds;
  }
  EXPECT_EQ(TicksOfSeconds(5), 91U);  // the title's pause
  for (const std::int32_t seconds : {0, -1, -5, 131072, 131073, INT32_MAX, INT32_MIN}) {
    EXPECT_EQ(PauseTicks(seconds), 0U) << seconds;
  }

  // The host waits for the ticks armed, or only for the key.
  for (const std::int32_t seconds : {0, -1, 1, 3, 4, 5, 8, 131071, 131072, -131072}) {
    ScriptedHost host;
    const FreshRun fresh(host);
    Machine& machine = fresh.run.machine;
    if (TicksOfSeconds(seconds) == 0) {
      host.KeyDownAt(1000000, std::nullopt);
      PauseForKey(machine, seconds);
      EXPECT_EQ(host.LastWaitTicks(), 1000000U) << seconds;  // only the key ended it
    } else {
      PauseForKey(machine, seconds);
      EXPECT_EQ(host.LastWaitTicks(), TicksOfSeconds(seconds)) << seconds;
    }
  }
}

}  // namespace
}  // namespace varnholt::testing
