// PollKey: BIOS key words into key strings.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/ending.h"
#include "engine/engine.h"
#include "tests/engine/world_fixture.h"

namespace varnholt::testing {
namespace {

// Checks PollKey against a table of queued key words and the strings that successive polls must
// return, then against redirected standard input. Each case gets its own scripted host and run,
// and the keys go into the host's queue before the first poll. The expected strings are compared
// in order, so a trailing empty string shows that the key before it was used up.
struct PollCase {
  const char* name;
  std::vector<KeyWord> pending;
  std::vector<std::string> polls;  // the results of successive polls
};

// The case's name, so that the test's name is the same in every build.
void PrintTo(const PollCase& c, std::ostream* out) { *out << c.name; }

class Poll : public ::testing::TestWithParam<PollCase> {};

TEST_P(Poll, TranslatesLikeTheKeyboardService) {
  ScriptedHost host;
  const FreshRun fresh(host);
  Machine& machine = fresh.run.machine;
  StartUpSettings(machine);
  for (const KeyWord key : GetParam().pending) host.QueueKey(key);
  for (const std::string& expected : GetParam().polls) {
    EXPECT_EQ(PollKey(machine), expected);
  }
}

using namespace std::string_literals;

// The s suffix keeps the leading zero byte of an extended key: from a plain literal, "\0\x48"
// would become an empty string. Character 0xE0 counts as that zero when a listed scan code comes
// with it (0x48), but stays a character when the scan code is 0. A discarded key uses up its poll,
// so Alt with punctuation gives "" and the 6 comes only on the next poll, while zero words are
// passed over within one poll: 0, 0, 'a' gives "a" at once.
INSTANTIATE_TEST_SUITE_P(
    Keys, Poll,
    ::testing::Values(
        PollCase{"nothing_pending", {}, {""}},
        PollCase{"main_row_eight", {Key('8', 0x09)}, {"8", ""}},
        PollCase{"keypad_eight_numlock_on", {Key('8', 0x48)}, {"8"}},
        PollCase{"keypad_eight_numlock_off", {Key('\0', 0x48)}, {"\0\x48"s}},
        PollCase{"grey_up_marked_e0", {Key('\xE0', 0x48)}, {"\0\x48"s}},
        PollCase{"grey_enter_is_a_character", {Key('\r', 0xE0)}, {"\r"}},
        PollCase{"esc_and_ctrl_c", {Key('\x1b', 0x01), Key('\x03', 0x2E)}, {"\x1b", "\x03"}},
        PollCase{"f1_f10_f12",
                 {Key('\0', 0x3B), Key('\0', 0x44), Key('\0', 0x86)},
                 {"\0\x3B"s, "\0\x44"s, "\0\x86"s}},
        PollCase{"shift_tab_and_alt_q", {Key('\0', 0x0F), Key('\0', 0x10)}, {"\0\x0F"s, "\0\x10"s}},
        PollCase{
            "ctrl_two_and_ctrl_pgup", {Key('\0', 0x03), Key('\0', 0x84)}, {"\0\x03"s, "\0\x84"s}},
        PollCase{"alt_punctuation_is_discarded_with_an_empty_poll",
                 {Key('\0', 0x1A), Key('6', 0x07)},
                 {"", "6"}},
        PollCase{"unlisted_extended_keys_are_discarded",
                 {Key('\0', 0x01), Key('\0', 0x0E), Key('\0', 0x1C), Key('\0', 0x8D),
                  Key('\xE0', 0x8D), Key('\0', 0x97), Key('\0', 0xA5), Key('\0', 0x4C)},
                 {"", "", "", "", "", "", "", ""}},
        PollCase{
            "ctrl_break_is_skipped_within_the_poll", {0x0000, 0x0000, Key('a', 0x1E)}, {"a", ""}},
        PollCase{"ctrl_break_alone_polls_empty", {0x0000}, {""}},
        PollCase{"character_e0_without_scan_is_a_character", {Key('\xE0', 0x00)}, {"\xE0"}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(PollRedirected, ReadsStandardInputAndEndsTheProgramAtItsEnd) {
  ScriptedHost host;
  const FreshRun fresh(host);
  Machine& machine = fresh.run.machine;
  // Two bytes of input; without the suffix the string would end before the zero.
  host.SetStdin("a\0"s);
  StartUpSettings(machine);
  host.QueueKey(Key('z'));  // the keyboard is not read while input is redirected
  EXPECT_EQ(PollKey(machine), "a");
  // A zero byte from redirected input is a one-character string, neither empty nor the start of an
  // extended key.
  EXPECT_EQ(PollKey(machine), "\0"s);
  EXPECT_THROW(PollKey(machine), ProgramExit);
  // A scripted host can throw ProgramExit itself without restoring the machine, so the exception
  // alone would not prove that the program's own ending ran.
  EXPECT_TRUE(host.MachineRestored());
}

}  // namespace
}  // namespace varnholt::testing
