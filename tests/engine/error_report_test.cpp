// Every failure of a bad world ends in the numbered report, with the prompt
// and its key only when neither standard input nor output is redirected.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <regex>
#include <set>
#include <string>

#include "console/text.h"
#include "engine/world.h"
#include "tests/engine/world_fixture.h"

namespace varnholt::testing {
namespace {

// Runs the program on a scripted host over worlds whose files were damaged in one way and compares
// what it printed with the expected report. One table of damaged worlds feeds two parameterised
// tests, one with output redirected and one on the console, and both take the message and address
// out of the output with the same two regex helpers. In each test a good world is written first,
// then spoiled, then run, since writing last would undo the damage. The closing tests cover
// distinct addresses, a failure halfway through a redraw and redirected input.
constexpr KeyWord kSpace = Key(' ', 0x39);
constexpr KeyWord kSix = Key('6', 0x07);

struct BadWorld {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores, as GoogleTest demands.
  const char* name;
  std::function<void(TestWorld&)> spoil;
  const char* message;
  bool in_main_loop = false;  // failing on the graphics screen
};

// The case's name, so that the test's name is the same in every build.
void PrintTo(const BadWorld& c, std::ostream* out) { *out << c.name; }

// The dot matches no line end, so the captured message stays within one line. Without a report the
// result is a text that equals no message and shows the whole output in the failed comparison.
std::string ReportLine(const std::string& out) {
  const std::regex line("\r\n(.*) in module VARNHOLT at address ([0-9A-F]{4}):([0-9A-F]{4})\r\n");
  std::smatch match;
  if (!std::regex_search(out, match, line)) return "no report in: " + out;
  return match[1].str();
}

// Returns an empty string when there is no report, so callers that collect addresses have to check
// for it.
std::string Address(const std::string& out) {
  const std::regex line("at address ([0-9A-F]{4}:[0-9A-F]{4})\r\n");
  std::smatch match;
  return std::regex_search(out, match, line) ? match[1].str() : "";
}

const std::vector<BadWorld>& AllBadWorlds() {
  // Static, so the returned reference stays valid after the call.
  static const std::vector<BadWorld> worlds = {
      {"missing_map", [](TestWorld& w) { w.Remove("map.bsv"); }, "File not found"},
      {"map_of_six_bytes", [](TestWorld& w) { w.WriteFile("map.bsv", std::string(6, '\xFD')); },
       "Bad file mode"},
      {"map_shorter_than_its_length",
       [](TestWorld& w) { w.WriteFile("map.bsv", w.MapFileBytes().substr(0, 1007)); },
       "Bad file mode"},
      {"map_is_a_directory",
       [](TestWorld& w) {
         w.Remove("map.bsv");
         // The name now exists but cannot be opened as a file, which gives an access error instead
         // of "File not found". The file has to go first, because create_directory does not
         // replace one.
         std::filesystem::create_directory(w.dir / "map.bsv");
       },
       "Path/File access error"},
      {"missing_t2", [](TestWorld& w) { w.Remove("t2.til"); }, "File not found"},
      {"missing_mask", [](TestWorld& w) { w.Remove("man.msk"); }, "File not found"},
      {"picture_of_132_items",
       [](TestWorld& w) {
         std::string text = PictureFileText(w.tiles[1]);
         // Cutting at the last comma drops one of the 133 items. The line end is put back so that
         // only the count is wrong.
         text = text.substr(0, text.rfind(',')) + "\r\n";
         w.WriteFile("t1.til", text);
       },
       "Input past end of file"},
      {"byte_26_before_the_last_item",
       [](TestWorld& w) {
         std::string text = PictureFileText(w.man);
         // The mark goes before the first digit of the last item, so 132 items are complete and
         // the last one is never reached.
         text.insert(text.rfind(',') + 1, "\x1A");
         w.WriteFile("man.chr", text);
       },
       "Input past end of file"},
      {"lf_only_line_ends_run_into_one_huge_item",
       [](TestWorld& w) {
         std::string text;
         // A bare LF does not end an item, so the digits join into one number of 266 digits, which
         // overflows. The next case joins to 12312816, which fits, and so fails only when the
         // second item is missing.
         for (int i = 0; i < 133; ++i) text += "12\n";
         w.WriteFile("t0.til", text);
       },
       "Overflow"},
      {"lf_only_line_ends_run_into_one_item",
       [](TestWorld& w) { w.WriteFile("t0.til", "1\n2\n3\n128\n16\n"); }, "Input past end of file"},
      {"word_too_large", [](TestWorld& w) { w.WriteFile("t3.til", "0,0,0,128,16,32768\r\n"); },
       "Overflow"},
      {"type_mismatch", [](TestWorld& w) { w.WriteFile("t3.til", "0,0,0,128,1.5%\r\n"); },
       "Type mismatch"},
      {"tile_that_does_not_fit_the_plane",
       [](TestWorld& w) { w.WriteFile("t0.til", PictureFileText(w.tiles[0], 128, 120)); },
       "Illegal function call", true},
      {"cell_above_3_in_view",
       [](TestWorld& w) {
         // Cell (5, 3) lies in the first view, columns 1 to 13 and rows 1 to 11, so the first
         // frame already fails.
         w.cells[5 + 320 * 3] = 4;
         w.WriteAll();
       },
       "Subscript out of range", true},
  };
  return worlds;
}

class BadWorlds : public ::testing::TestWithParam<BadWorld> {};

TEST_P(BadWorlds, ReportTheirErrorOnRedirectedOutputWithoutAPrompt) {
  TestWorld world;
  world.WriteAll();
  GetParam().spoil(world);
  ScriptedHost host(world.dir.string());
  host.SetStdoutRedirected(true);
  host.QueueKey(kSpace);
  const RunOutcome outcome = RunWorld(host);
  ASSERT_TRUE(outcome.exited) << host.Stdout();
  // A reported failure still exits with code 0; only the text tells it from a normal end.
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(ReportLine(host.Stdout()), GetParam().message);
  const std::string expected = "\r\n" + std::string(GetParam().message) +
                               " in module VARNHOLT at address " + Address(host.Stdout()) + "\r\n";
  // Comparing the whole output proves that nothing stands before or after the report. The address
  // is taken from the output itself, so this test does not depend on its value.
  EXPECT_EQ(host.Stdout(), expected);
  EXPECT_EQ(host.PromptWaits(), 0);
  EXPECT_EQ(host.DisplayWasClosed(), GetParam().in_main_loop);
}

TEST_P(BadWorlds, OnTheConsoleWaitForAKeyAfterThePrompt) {
  TestWorld world;
  world.WriteAll();
  GetParam().spoil(world);
  ScriptedHost host(world.dir.string());
  host.QueueKey(kSpace);
  host.KeyDownAt(1000, Key('k', 0x25));  // the key at the prompt
  const RunOutcome outcome = RunWorld(host);
  ASSERT_TRUE(outcome.exited) << host.Stdout();
  EXPECT_EQ(host.PromptWaits(), 1);
  EXPECT_GT(host.DelayedMilliseconds(), 0U);
  if (GetParam().in_main_loop) {
    // The report stays on the terminal; the prompt was the window's.
    EXPECT_EQ(ReportLine(host.Stdout()), GetParam().message);
    EXPECT_EQ(host.Stdout().find("Hit any key"), std::string::npos);
  } else {
    const std::string expected = "\r\n" + std::string(GetParam().message) +
                                 " in module VARNHOLT at address " + Address(host.Stdout()) +
                                 "\r\n\r\nHit any key to return to system\r\n";
    EXPECT_EQ(host.Stdout(), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Worlds, BadWorlds, ::testing::ValuesIn(AllBadWorlds()),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(ErrorReport, DistinctCallSitesReportDistinctAddresses) {
  std::set<std::string> addresses;
  const char* const spoiled[] = {"map.bsv", "t0.til", "man.chr", "man.msk"};
  for (const char* name : spoiled) {
    TestWorld world;
    world.WriteAll();
    world.Remove(name);
    ScriptedHost host(world.dir.string());
    host.SetStdoutRedirected(true);
    RunWorld(host);
    addresses.insert(Address(host.Stdout()));
  }
  // A missing file and a short one fail in different calls of one loader.
  {
    TestWorld world;
    world.WriteAll();
    world.WriteFile("t0.til", "1,2\r\n");
    ScriptedHost host(world.dir.string());
    host.SetStdoutRedirected(true);
    RunWorld(host);
    addresses.insert(Address(host.Stdout()));
  }
  // Four missing files give four addresses, and the two-item t0.til adds a fifth because its open
  // succeeds and a later read fails.
  EXPECT_EQ(addresses.size(), 5U);
  // A run without a report would add the empty string, which could pass as one of the five.
  EXPECT_EQ(addresses.count(""), 0U);
}

TEST(ErrorReport, InTheMainLoopIsDrawnOverThePartlyDrawnWindow) {
  TestWorld world;
  // The view reaches six columns to each side: centred on 7 it ends at column 13, and after one
  // step right at 14. The first frame therefore succeeds and the second fails.
  world.cells[14 + 320 * 6] = 4;  // seven columns right of the first centre cell
  world.WriteAll();
  ScriptedHost host(world.dir.string());
  host.QueueKey(kSpace);
  host.QueueKey(kSix);
  host.KeyDownAt(1000, Key('k', 0x25));
  const RunOutcome outcome = RunWorld(host);
  ASSERT_TRUE(outcome.exited);
  EXPECT_EQ(ReportLine(host.Stdout()), "Subscript out of range");
  EXPECT_EQ(outcome.world().PosX, 8);

  const auto& screen = host.PromptScreen().plane;
  const Plane before = world.ExpectedPlane(7, 6);
  const Plane after = world.ExpectedPlane(8, 6);
  // Tile (0, 0) is the centre one, with its corner at (152, 92); a counts columns and b rows from
  // there. Tile (6, -1) starts at (248, 76).
  const auto tile_equals = [&](const Plane& plane, int a, int b) {
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const auto at = static_cast<std::size_t>(152 + 16 * a + x + 320 * (92 + 16 * b + y));
        if (screen[at] != plane[at]) return false;
      }
    }
    return true;
  };
  // Drawn in order up to the failing tile (6, 0); from it on the old frame.
  EXPECT_TRUE(tile_equals(after, -6, 5));
  // Tiles are drawn column by column, each from top to bottom. So (-6, 5), the foot of the first
  // column, is already new when (6, 0) fails, while (6, 5) below it is still old.
  EXPECT_TRUE(tile_equals(after, 6, -1));
  EXPECT_TRUE(tile_equals(before, 6, 0));
  EXPECT_TRUE(tile_equals(before, 6, 5));
  EXPECT_FALSE(tile_equals(after, 0, 0));  // the figure was not drawn
  // The report starts on text row 4, below the status lines.
  bool row_four_has_text = false;
  for (std::size_t x = 0; x < 8; ++x) {
    // Text rows count from 1 and are eight pixels high, so row 4 covers y 24 to 31. Any pixel of
    // colour 15 in its first character cell will do.
    for (std::size_t y = 24; y < 32; ++y) row_four_has_text |= screen[x + 320 * y] == 15;
  }
  EXPECT_TRUE(row_four_has_text);
  EXPECT_EQ(host.PromptScreen().mode, 13);
  EXPECT_TRUE(host.DisplayWasClosed());  // after the key, back to the terminal
}

TEST(ErrorReport, StandardInputRedirectedShowsTheReportButNoPrompt) {
  TestWorld world;
  world.WriteAll();
  world.Remove("t1.til");
  ScriptedHost host(world.dir.string());
  // Output stays unredirected here, so redirected input alone must suppress the prompt.
  host.SetStdin("66");
  const RunOutcome outcome = RunWorld(host);
  ASSERT_TRUE(outcome.exited);
  EXPECT_EQ(ReportLine(host.Stdout()), "File not found");
  EXPECT_EQ(host.PromptWaits(), 0);
  EXPECT_EQ(host.Stdout().find("Hit any key"), std::string::npos);
}

}  // namespace
}  // namespace varnholt::testing
