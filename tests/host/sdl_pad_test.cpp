#include "host/sdl_pad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnholt {
namespace {

constexpr std::uint64_t kMs = 1'000'000;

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
  EXPECT_EQ(pads.NextRepeatNs(), 1500 * kMs);
  EXPECT_EQ(Text(pads.DueRepeats(1499 * kMs)), "") << "not within the delay";
  EXPECT_EQ(Text(pads.DueRepeats(1500 * kMs)), "r07 ");
  EXPECT_EQ(Text(pads.DueRepeats(1550 * kMs)), "");
  EXPECT_EQ(Text(pads.DueRepeats(1600 * kMs)), "r07 ") << "ten a second";
  // Called late: one repeat, and the rate from then on, no burst.
  EXPECT_EQ(Text(pads.DueRepeats(2450 * kMs)), "r07 ");
  EXPECT_EQ(pads.NextRepeatNs(), 2550 * kMs);
  // Let go, or unplugged: no more repeats.
  pads.Take(Button(false, SDL_CONTROLLER_BUTTON_DPAD_RIGHT), 2500 * kMs);
  EXPECT_EQ(Text(pads.DueRepeats(9000 * kMs)), "");
  pads.Take(Button(true, SDL_CONTROLLER_BUTTON_A), 3000 * kMs);
  pads.Take(Removed(), 3100 * kMs);
  EXPECT_EQ(Text(pads.DueRepeats(9000 * kMs)), "");
  EXPECT_EQ(pads.NextRepeatNs(), std::nullopt);
}

}  // namespace
}  // namespace varnholt
