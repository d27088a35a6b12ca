/*
 * Builds SDL controller events by hand and checks what the pad code makes of them. Events go into
 * PadKeys one at a time, and the key presses, repeats and releases it hands back are turned into
 * short strings for comparison. A second group of tests asks PadReading when the controllers are
 * next due to be read. The tests pass the time in as nanoseconds, so none of them waits, and the
 * order of the calls and their times decides each result.
 */
#include "host/sdl_pad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace varnholt {
namespace {

// Nanoseconds in a millisecond. The 64-bit type matters: 9000 * kMs is 9,000,000,000,000, far
// beyond 32 bits.
constexpr std::uint64_t kMs = 1'000'000;

// The helpers share the default pad id 3, so a plain Removed() unplugs the same pad that a plain
// Button() or Axis() used.
SDL_Event Button(bool down, SDL_GameControllerButton button, std::int32_t pad = 3) {
  SDL_Event event{};
  event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  event.cbutton.which = pad;
  event.cbutton.button = static_cast<std::uint8_t>(button);
  return event;
}

SDL_Event Axis(SDL_GameControllerAxis axis, int value, std::int32_t pad = 3) {
  SDL_Event event{};
  event.type = SDL_CONTROLLERAXISMOTION;
  event.caxis.which = pad;
  event.caxis.axis = static_cast<std::uint8_t>(axis);
  // The event field holds 16 bits, so callers must stay within -32768 to 32767.
  event.caxis.value = static_cast<std::int16_t>(value);
  return event;
}

SDL_Event Removed(std::int32_t pad = 3) {
  SDL_Event event{};
  event.type = SDL_CONTROLLERDEVICEREMOVED;
  event.cdevice.which = pad;
  return event;
}

// "+09" a key going down (make code 09h), "r09" its repeat, "-09" up.
std::string Text(const std::vector<PadKey>& keys) {
  std::string text;
  for (const PadKey& key : keys) {
    // One entry is a sign, two hex digits, a blank and the terminating zero: five bytes. The blank
    // also follows the last key, which is why the expected strings end in one.
    char part[8];
    std::snprintf(part, sizeof part, "%c%02X ",
                  key.repeat ? 'r'
                  : key.down ? '+'
                             : '-',
                  key.key.scan);
    text += part;
  }
  return text;
}

TEST(GamePad, ButtonsAndTheStickAreTheWalksKeys) {
  struct Case {
    const char* what = "";
    std::vector<SDL_Event> events;
    const char* want = "";
  };
  // One event can yield two keys. In the dead zone case 16000 gives nothing, 20000 gives "+07",
  // 30000 adds nothing because the key is already down, and the jump to -32768 gives "-07 +05",
  // the old direction released before the new one goes down.
  const Case cases[] = {
      {"d-pad up, down, left, right: 8 2 4 6",
       {Button(true, SDL_CONTROLLER_BUTTON_DPAD_UP), Button(false, SDL_CONTROLLER_BUTTON_DPAD_UP),
        Button(true, SDL_CONTROLLER_BUTTON_DPAD_DOWN),
        Button(true, SDL_CONTROLLER_BUTTON_DPAD_LEFT),
        Button(true, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)},
       "+09 -09 +03 +05 +07 "},
      {"A is Space, Start and Back are Esc",
       {Button(true, SDL_CONTROLLER_BUTTON_A), Button(true, SDL_CONTROLLER_BUTTON_START),
        Button(false, SDL_CONTROLLER_BUTTON_START), Button(true, SDL_CONTROLLER_BUTTON_BACK)},
       "+39 +01 -01 +01 "},
      {"other buttons and the right stick are no keys",
       {Button(true, SDL_CONTROLLER_BUTTON_B), Button(true, SDL_CONTROLLER_BUTTON_LEFTSHOULDER),
        Axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767), Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767)},
       ""},
      {"the stick within its dead zone, then past it, then across",
       {Axis(SDL_CONTROLLER_AXIS_LEFTX, 16000), Axis(SDL_CONTROLLER_AXIS_LEFTX, 20000),
        Axis(SDL_CONTROLLER_AXIS_LEFTX, 30000), Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768),
        Axis(SDL_CONTROLLER_AXIS_LEFTX, 0), Axis(SDL_CONTROLLER_AXIS_LEFTY, -20000)},
       "+07 -07 +05 -05 +09 "},
      {"SDL's half way, 16384 either side, is still rest; one more is past it",
       {Axis(SDL_CONTROLLER_AXIS_LEFTX, 16384), Axis(SDL_CONTROLLER_AXIS_LEFTX, -16384),
        Axis(SDL_CONTROLLER_AXIS_LEFTY, 16384), Axis(SDL_CONTROLLER_AXIS_LEFTY, 16385),
        Axis(SDL_CONTROLLER_AXIS_LEFTX, -16385)},
       "+03 +05 "},
      {"the d-pad and the stick on one key: up when both let go",
       {Button(true, SDL_CONTROLLER_BUTTON_DPAD_RIGHT), Axis(SDL_CONTROLLER_AXIS_LEFTX, 30000),
        Button(false, SDL_CONTROLLER_BUTTON_DPAD_RIGHT), Axis(SDL_CONTROLLER_AXIS_LEFTX, 0)},
       "+07 -07 "},
      {"Start and Back together: one Esc",
       {Button(true, SDL_CONTROLLER_BUTTON_START), Button(true, SDL_CONTROLLER_BUTTON_BACK),
        Button(false, SDL_CONTROLLER_BUTTON_START), Button(false, SDL_CONTROLLER_BUTTON_BACK)},
       "+01 -01 "},
      {"two pads hold the same key apart",
       {Button(true, SDL_CONTROLLER_BUTTON_A, 1), Button(true, SDL_CONTROLLER_BUTTON_A, 2),
        Button(false, SDL_CONTROLLER_BUTTON_A, 1)},
       "+39 +39 -39 "},
      {"a pad removed lets go of what it held, once",
       {Button(true, SDL_CONTROLLER_BUTTON_DPAD_UP), Axis(SDL_CONTROLLER_AXIS_LEFTX, -30000),
        Removed(), Removed(), Button(false, SDL_CONTROLLER_BUTTON_DPAD_UP)},
       "+09 +05 -09 -05 "},
  };
  for (const Case& c : cases) {
    // A fresh object for each case, so that keys left held at the end of one do not leak into the
    // next.
    PadKeys pads;
    std::vector<PadKey> keys;
    for (const SDL_Event& event : c.events) {
      const std::vector<PadKey> more = pads.Take(event, 0);
      keys.insert(keys.end(), more.begin(), more.end());
    }
    EXPECT_EQ(Text(keys), c.want) << c.what;
  }
}

TEST(GamePad, AHeldKeyRepeatsAtTheTypematicRate) {
  PadKeys pads;
  EXPECT_EQ(pads.NextRepeatNs(), std::nullopt);
  EXPECT_EQ(Text(pads.Take(Button(true, SDL_CONTROLLER_BUTTON_DPAD_RIGHT), 1000 * kMs)), "+07 ");
  // The first repeat is due 500 ms after the press: 1000 + 500.
  EXPECT_EQ(pads.NextRepeatNs(), 1500 * kMs);
  EXPECT_EQ(Text(pads.DueRepeats(1499 * kMs)), "") << "not within the delay";
  EXPECT_EQ(Text(pads.DueRepeats(1500 * kMs)), "r07 ");
  EXPECT_EQ(Text(pads.DueRepeats(1550 * kMs)), "");
  EXPECT_EQ(Text(pads.DueRepeats(1600 * kMs)), "r07 ") << "ten a second";
  // Called late: one repeat, and the rate from then on, no burst.
  EXPECT_EQ(Text(pads.DueRepeats(2450 * kMs)), "r07 ");
  // Counted from the late call, 2450 + 100, and not from the missed time of 1700.
  EXPECT_EQ(pads.NextRepeatNs(), 2550 * kMs);
  // Let go, or unplugged: no more repeats.
  pads.Take(Button(false, SDL_CONTROLLER_BUTTON_DPAD_RIGHT), 2500 * kMs);
  // 9000 ms is long past any repeat that was pending, so an empty answer means that the release
  // cancelled it.
  EXPECT_EQ(Text(pads.DueRepeats(9000 * kMs)), "");
  pads.Take(Button(true, SDL_CONTROLLER_BUTTON_A), 3000 * kMs);
  pads.Take(Removed(), 3100 * kMs);
  EXPECT_EQ(Text(pads.DueRepeats(9000 * kMs)), "");
  EXPECT_EQ(pads.NextRepeatNs(), std::nullopt);
}

// The reads a host makes when it reads exactly when due, from `from_ms`
// to `to_ms`: their times in milliseconds.
std::vector<std::uint64_t> ReadsBetween(PadReading& reading, std::uint64_t from_ms,
                                        std::uint64_t to_ms) {
  std::vector<std::uint64_t> reads;
  // The loop has no step of its own: it moves on only because Read() pushes the next due time
  // later.
  for (std::uint64_t now = from_ms * kMs; now <= to_ms * kMs;) {
    const auto due = reading.NextReadNs();
    if (!due || *due > to_ms * kMs) break;
    // A read already overdue happens now, not in the past.
    now = std::max(now, *due);
    reading.Read(now);
    reads.push_back(now / kMs);
  }
  return reads;
}

TEST(PadReadingTest, OftenWhileInUseSeldomAtRestNeverWithoutAPad) {
  PadReading reading;
  EXPECT_EQ(reading.NextReadNs(), std::nullopt) << "no pad, no change: nothing runs";
  // A pad opened at 1000 ms: read at once, then every 16 ms.
  reading.SetPadsOpen(true);
  reading.Used(1000 * kMs);
  std::vector<std::uint64_t> reads = ReadsBetween(reading, 1000, 1050);
  // The next would be 1064, past the limit of 1050.
  EXPECT_EQ(reads, (std::vector<std::uint64_t>{1000, 1016, 1032, 1048}));
  // Untouched for 2 s: every 100 ms from then on.
  reads = ReadsBetween(reading, 1050, 3300);
  // Guards the reads.end() - 5 below.
  ASSERT_GE(reads.size(), 5U);
  // 2984 is 1000 + 124 * 16. The read at 3000 comes a full 2 s after the last use, so the next
  // follows 100 ms later.
  EXPECT_EQ(std::vector<std::uint64_t>(reads.end() - 5, reads.end()),
            (std::vector<std::uint64_t>{2984, 3000, 3100, 3200, 3300}));
  // Used again (by a read's events): the next read falls due at once.
  reading.Used(3350 * kMs);
  // The last read was at 3300, and the fast rate counts from there: 3300 + 16 is already past at
  // 3350.
  EXPECT_EQ(reading.NextReadNs(), 3316 * kMs);
  reading.Read(3350 * kMs);
  EXPECT_EQ(reading.NextReadNs(), 3366 * kMs);
  // The last pad gone: nothing more.
  reading.SetPadsOpen(false);
  EXPECT_EQ(reading.NextReadNs(), std::nullopt);
}

TEST(PadReadingTest, AChangeAmongTheDevicesIsLookedAtForTwoSeconds) {
  PadReading reading;
  reading.Read(500 * kMs);
  reading.DevicesChanged(1000 * kMs);
  const std::vector<std::uint64_t> reads = ReadsBetween(reading, 1000, 5000);
  // 2000 / 50 is 40 steps, plus the read at the start.
  ASSERT_EQ(reads.size(), 41U) << "at once, then every 50 ms up to 2 s after";
  EXPECT_EQ(reads[0], 1000U);
  EXPECT_EQ(reads[1], 1050U);
  EXPECT_EQ(reads.back(), 3000U);
  EXPECT_EQ(reading.NextReadNs(), std::nullopt) << "then nothing";
  // A second change while settling starts the two seconds again; a pad in
  // use is read at its own, faster rate meanwhile.
  reading.DevicesChanged(6000 * kMs);
  reading.Read(6000 * kMs);
  reading.DevicesChanged(7000 * kMs);
  // Due at the change itself, not at 6050, where the earlier settling would have put it.
  EXPECT_EQ(reading.NextReadNs(), 7000 * kMs);
  reading.Read(7000 * kMs);
  reading.SetPadsOpen(true);
  reading.Used(7000 * kMs);
  // The earlier of two due times wins: 7000 + 16 for the pad in use, 7000 + 50 for the settling.
  EXPECT_EQ(reading.NextReadNs(), 7016 * kMs);
  reading.SetPadsOpen(false);
  // Closing the pads ends only their own schedule; the settling goes on.
  EXPECT_EQ(reading.NextReadNs(), 7050 * kMs);
  // 7000 + 2000, so the two seconds run from the second change; from the first they would have
  // ended at 8000.
  EXPECT_EQ(ReadsBetween(reading, 7000, 20000).back(), 9000U);
}

}  // namespace
}  // namespace varnholt
