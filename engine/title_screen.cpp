// The title page in the text mode, shown between loading and the graphics
// screen, and the timed pause that ends on a key.
#define VARNHOLT_CODE_UNIT 0x0004

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/call_sites.h"
#include "console/machine.h"
#include "console/text.h"
#include "engine/engine.h"
#include "format/rounding.h"

namespace varnholt {
namespace {

// One entry per screen row, the empty ones included: each is printed with a line end, so it moves
// the rows below it down. The last line end leaves the cursor on row 23; two more rows in these
// tables would reach row 24 and scroll the title off.
constexpr std::array<std::string_view, 14> kWhiteRows = {
    "      Varnholt is a tile engine that walks a world far",           // 3
    "  larger than the screen, one window at a time, for making",       // 4
    "  RPG's and for intermediate to advanced",                         // 5
    "  programmers. The reason why it is so incredible",                // 6
    "  is that it can support up to 320 x 200 maps!",                   // 7
    "",                                                                 // 8
    "  It reads pixels off an offscreen buffer and",                    // 9
    "  puts em on the screen at port &HA000.",                          // 10
    "  There is no flickering! It comes with 4 tiles",                  // 11
    "  (grass, water, forest and path) and a figure to walk.",          // 12
    "",                                                                 // 13
    "  Walk with 8 (up), 2 (down), 4 (left) and 6 (right).",            // 14
    "  Esc leaves. The map and pictures are plain files: make yours!",  // 15
    "",                                                                 // 16
};

constexpr std::array<std::string_view, 5> kRedRows = {
    "  The window shows 13 x 11 of the world's 320 x 200 cells.",  // 17
    "",                                                            // 18
    "  Press any key to begin.",                                   // 19
    "",                                                            // 20
    "",                                                            // 21
};

constexpr std::string_view kGreenRow = "  Turn NumLock ON!";  // 22

}  // namespace

void TitleScreen(Machine& machine) {
  // Blanks the page itself, because SetScreenMode returns without clearing when mode 0 is already
  // set.
  ClearScreen(machine, sites::kTitleClear);
  SetScreenMode(machine, 0, sites::kTitleMode);
  const std::string title = "<<<Varnholt>>>";
  SetColour(machine, 15, 1, sites::kTitleColour);
  MoveCursor(machine, 1, TitleColumn(title.size()), sites::kTitleCursor);
  PrintText(machine, title, true, sites::kTitleText);
  SetColour(machine, 15, 0, sites::kWhiteColour);
  MoveCursor(machine, 3, 1, sites::kWhiteCursor);
  for (const std::string_view row : kWhiteRows) PrintText(machine, row, true, sites::kWhiteRows);
  SetColour(machine, 4, 0, sites::kRedColour);
  for (const std::string_view row : kRedRows) PrintText(machine, row, true, sites::kRedRows);
  // Without a background argument the 0 set for the red rows stays in force.
  SetColour(machine, 2, sites::kGreenColour);
  PrintText(machine, kGreenRow, true, sites::kGreenRow);

  PauseForKey(machine, 5);

  // A time-out alone does not leave the page: a key must still come through PollKey. It is dropped
  // here and never reaches HandleKey, so Esc at this point starts the main loop instead of ending
  // the program.
  for (int empty_polls = 1; PollKey(machine).empty(); ++empty_polls) {
    if (empty_polls >= 2) machine.host.WaitForEvent();
  }

  ClearScreen(machine, sites::kTitleLeft);
}

int TitleColumn(std::size_t length) {
  // Divided as a float so that an odd length keeps its half: 14 gives column 33, 13 gives 33.5 and
  // so 34, 15 gives 32.5 and so 32. From length 79 on the result is below 1, which MoveCursor
  // answers with error 5.
  const float half = static_cast<float>(length) / 2;
  return static_cast<int>(RoundHalfEven(40 - half));
}

std::uint32_t PauseTicks(std::int32_t seconds) {
  if (seconds < 1 || seconds > 131071) return 0;
  const auto s = static_cast<std::uint32_t>(seconds);
  // The sum is 18.2 ticks a second rounded to the nearest whole tick in integers: s / 5 drops the
  // fraction, and remainders 3 and 4 (.6 and .8) round up. 5 seconds give 90 + 1 = 91, 3 seconds
  // give 54 + 0 + 1 = 55.
  const std::uint32_t extra = (s % 5 == 3 || s % 5 == 4) ? 1 : 0;
  return 18 * s + s / 5 + extra;
}

void PauseForKey(Machine& machine, std::int32_t seconds) {
  Host& host = machine.host;
  // Stays empty when PauseTicks gives 0, so that 0 is not taken for a deadline at the current
  // tick.
  std::optional<std::uint64_t> until;
  if (const std::uint32_t ticks = PauseTicks(seconds); ticks != 0) {
    until = host.TickCount() + ticks;
  }
  host.WaitForKeyDown(until);
}

}  // namespace varnholt
