// Any bytes as host key events: keys going down (with repeats), up, the
// focus leaving, and polls. Every event goes through the PC keyboard's
// translation into the type-ahead buffer; every poll must give a key string
// of the three kinds, the buffer never holds more than 15 keys, and the
// polls give what the keyboard service's rules say for the keys as stored.
#include <algorithm>
#include <array>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "console/ending.h"
#include "console/machine.h"
#include "engine/engine.h"
#include "fuzz/checks.h"
#include "host/pc_keyboard.h"
#include "host/scripted_host.h"
#include "host/sdl_keys.h"

namespace varnholt::fuzz {
namespace {

constexpr std::size_t kBufferKeys = 15;

// The extended keys the program is given as the character 0 and the scan
// code, written out from the keyboard service's list.
constexpr bool Recognised(unsigned scan) {
  constexpr std::array<std::pair<unsigned, unsigned>, 15> kRanges{{
      {0x03, 0x03},
      {0x0F, 0x0F},
      {0x10, 0x19},
      {0x1E, 0x26},
      {0x2C, 0x32},
      {0x3B, 0x44},
      {0x47, 0x49},
      {0x4B, 0x4B},
      {0x4D, 0x4D},
      {0x4F, 0x53},
      {0x54, 0x71},
      {0x72, 0x77},
      {0x78, 0x83},
      {0x84, 0x84},
      {0x85, 0x8C},
  }};
  return std::any_of(kRanges.begin(), kRanges.end(),
                     [scan](const auto& r) { return scan >= r.first && scan <= r.second; });
}

// The key string the rules give for the oldest keys of the model buffer.
std::string ExpectedPoll(std::deque<KeyWord>& model) {
  while (!model.empty()) {
    const KeyWord key = model.front();
    model.pop_front();
    if (key == 0x0000) continue;  // Ctrl+Break: skipped within the poll
    const auto character = static_cast<char>(key & 0xFF);
    const unsigned scan = key >> 8;
    const bool grey_mark = (key & 0xFF) == 0xE0 && scan != 0;
    if (character != 0 && !grey_mark) return std::string(1, character);
    if (Recognised(scan)) return std::string{'\0', static_cast<char>(scan)};
    return {};  // discarded
  }
  return {};
}

void CheckPollResult(const std::string& got) {
  Require(got.size() <= 2, "keys: a key string longer than two");
  if (got.size() == 1) Require(got[0] != '\0', "keys: the character 0 alone");
  if (got.size() == 2) {
    Require(got[0] == '\0', "keys: two characters not led by 0");
    Require(Recognised(static_cast<std::uint8_t>(got[1])), "keys: an unrecognised extended key");
  }
}

bool Plain(const PcShiftState& s) { return !s.shift && !s.ctrl && !s.alt; }

// What the engine relies on: the moves on the main row and on the keypad by
// the PC's NumLock (Shift inverting it), and the keys the program's hook
// takes. The PC's NumLock is the host's, except that each Ctrl+NumLock since
// the window last gained the focus left the PC's as it was while the host
// toggled its own: `pc_differs` says whether an odd number of them came.
void CheckTranslation(SDL_Scancode code, std::uint16_t mod, std::optional<KeyWord> word,
                      bool pc_differs) {
  const PcShiftState state = ShiftStateOf(mod);
  if (!PcKeyOf(code)) Require(!word, "keys: a word for a key the keyboard lacks");
  if (code == SDL_SCANCODE_NUMLOCKCLEAR) Require(!word, "keys: a word for NumLock");
  if (code == SDL_SCANCODE_PAUSE) {
    Require(state.ctrl ? word == KeyWord{0x0000} : !word, "keys: Pause or Break wrong");
  }
  struct Move {
    SDL_Scancode main;
    SDL_Scancode keypad;
    char digit;
    std::uint8_t keypad_scan;
  };
  constexpr std::array<Move, 4> kMoves{{{SDL_SCANCODE_8, SDL_SCANCODE_KP_8, '8', 0x48},
                                        {SDL_SCANCODE_2, SDL_SCANCODE_KP_2, '2', 0x50},
                                        {SDL_SCANCODE_4, SDL_SCANCODE_KP_4, '4', 0x4B},
                                        {SDL_SCANCODE_6, SDL_SCANCODE_KP_6, '6', 0x4D}}};
  for (const Move& move : kMoves) {
    if (code == move.main && Plain(state)) {
      Require(word && (*word & 0xFF) == static_cast<unsigned>(move.digit), "keys: a main-row move");
    }
    if (code == move.keypad && !state.ctrl && !state.alt) {
      const bool digit = (state.num_lock != pc_differs) != state.shift;
      const KeyWord want = digit ? static_cast<KeyWord>(move.keypad_scan << 8 | move.digit)
                                 : static_cast<KeyWord>(move.keypad_scan << 8);
      Require(word == want, "keys: a keypad move by NumLock and Shift");
    }
  }
}

}  // namespace

void CheckKeys(Bytes data) {
  ScriptedHost host;
  const auto machine = std::make_unique<Machine>(host);
  StartUpSettings(*machine);
  PcKeyboard keyboard;
  std::deque<KeyWord> model;
  bool pc_num_lock_differs = false;

  const auto put = [&](std::optional<KeyWord> word) {
    if (!word) return;
    host.QueueKey(*word);
    if (model.size() < kBufferKeys) model.push_back(*word);
  };
  const auto poll = [&] {
    const std::string got = PollKey(*machine);
    CheckPollResult(got);
    Require(got == ExpectedPoll(model), "keys: the poll differs from the service's rules");
  };

  for (std::size_t at = 0; at + 4 <= data.size(); at += 4) {
    const std::uint8_t kind = data[at] & 0x07;
    const auto code = static_cast<SDL_Scancode>(data[at + 1] | ((data[at] & 0x80) << 1));
    const auto mod = static_cast<std::uint16_t>(data[at + 2] | (data[at + 3] << 8));
    switch (kind) {
      case 2: {
        const std::optional<PcKey> key = PcKeyOf(code);
        const std::optional<KeyWord> word =
            key ? keyboard.KeyUp(*key, ShiftStateOf(mod)) : std::nullopt;
        if (word) {
          Require(code == SDL_SCANCODE_LALT || code == SDL_SCANCODE_RALT,
                  "keys: a word for a release other than Alt's");
          Require((*word >> 8) == 0 && (*word & 0xFF) != 0, "keys: a composed code not 00xx");
        }
        put(word);
        break;
      }
      case 3:
        poll();
        break;
      case 4:  // the focus left the window and came back
        keyboard.Reset();
        keyboard.ResyncNumLock();
        pc_num_lock_differs = false;
        break;
      case 5:
        while (!model.empty()) poll();
        poll();
        break;
      default: {  // down, first press or repeat
        const std::optional<PcKey> key = PcKeyOf(code);
        const std::optional<KeyWord> word =
            key ? keyboard.KeyDown(*key, ShiftStateOf(mod)) : std::nullopt;
        if (code == SDL_SCANCODE_NUMLOCKCLEAR && ShiftStateOf(mod).ctrl) {
          pc_num_lock_differs = !pc_num_lock_differs;
        }
        CheckTranslation(code, mod, word, pc_num_lock_differs);
        put(word);
        break;
      }
    }
    Require(host.KeysWaiting() <= kBufferKeys, "keys: the buffer holds more than 15");
    Require(host.KeysWaiting() == model.size(), "keys: the buffer lost or kept a key");
  }
  while (!model.empty()) poll();
  Require(PollKey(*machine).empty(), "keys: a key from an empty buffer");
}

}  // namespace varnholt::fuzz
