/*
 * Holds the world checker to what the engine does. Most tests build a fresh fixture world, change
 * its files, run CheckWorld on the directory and compare the findings' text, numbers and positions
 * with literal values; many then run the engine on the same directory and compare its report too.
 * Load errors, errors met on the first screen and errors met only after walking are kept apart
 * through load_stop and start_stop. Warnings must leave the engine running, and a file that can't
 * be read to an end must be refused before anything opens it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "maker/check/engine_bridge.h"
#include "maker/check/world_check.h"
#include "maker/outputs/tool_error.h"
#include "tests/tool/engine_run.h"
#include "tests/tool/tool_fixture.h"

namespace varnholt::tool {
namespace {

using testing::FixtureWorld;

// The findings as text, with the world's directory left out of the names.
std::vector<std::string> Texts(const CheckReport& report, const FixtureWorld& world) {
  // The order of the findings is kept, so an index into the report is also an index into this
  // list.
  std::vector<std::string> out;
  const std::string prefix = world.dir().string() + "/";
  for (const Finding& f : report.findings) {
    std::string text = FindingText(f);
    // Only a leading directory is cut; a path further on in the text would stay.
    if (text.starts_with(prefix)) text.erase(0, prefix.size());
    out.push_back(text);
  }
  return out;
}

// The pointer leads into the report's own list, so it holds only while the report lives unchanged.
// It is null when there are only warnings.
const Finding* FirstError(const CheckReport& report) {
  for (const Finding& f : report.findings) {
    if (f.error) return &f;
  }
  return nullptr;
}

// The item text of picture file lines: "a,b,c" lines of the fixture's layout.
std::string ReplaceItem(std::string text, int line, int item, const std::string& with) {
  std::size_t at = 0;
  for (int l = 1; l < line; ++l) at = text.find("\r\n", at) + 2;
  for (int i = 1; i < item; ++i) at = text.find(',', at) + 1;
  const std::size_t end = text.find_first_of(",\r", at);
  return text.replace(at, end - at, with);
}

std::string DropLastItem(std::string text) {
  // The last line's last item and the comma before it.
  const std::size_t end = text.rfind("\r\n");
  // The line end stays in place: "4,5,6" and CR LF becomes "4,5" and CR LF. The last line needs at
  // least two items, or the comma found would belong to an earlier line.
  const std::size_t comma = text.rfind(',', end);
  return text.erase(comma, end - comma);
}

struct BrokenWorld {
  const char* name;
  // Gets an intact world of its own and damages it in place.
  std::function<void(FixtureWorld&)> breakIt;
  const char* first_error;  // FindingText of the first error, directory left out
};

// Each world the engine refuses to load: the checker names the file, the
// place and the same error as the engine's own report.
TEST(Check, LoadErrorsNameThePlaceAndTheEngineError) {
  const std::vector<BrokenWorld> cases = {
      {"missing tile", [](FixtureWorld& w) { std::filesystem::remove(w / "t2.til"); },
       "t2.til: error: File not found (53): there is no t2.til (names are matched without "
       "regard to case)"},
      {"tile is a directory",
       [](FixtureWorld& w) {
         // The file has to go first, as a directory can't be made under a name that a file still
         // holds.
         std::filesystem::remove(w / "t1.til");
         std::filesystem::create_directory(w / "t1.til");
       },
       "t1.til: error: Path/File access error (75): it is a directory"},
      {"map shorter than its header",
       [](FixtureWorld& w) {
         testing::WriteBytes(w / "map.bsv", {0xFD, 0, 0, 0, 0, 0});
       },
       "map.bsv: error: Bad file mode (54): the file has 6 bytes, fewer than its 7-byte header"},
      {"map shorter than its length field",
       [](FixtureWorld& w) {
         auto bytes = testing::ReadBytes(w / "map.bsv");
         // Keeps the 7 header bytes and 1000 data bytes, while the length field goes on saying
         // 64000.
         bytes.resize(1007);
         testing::WriteBytes(w / "map.bsv", bytes);
       },
       "map.bsv: offset 5: error: Bad file mode (54): the length field says 64000 data bytes, "
       "but only 1000 follow"},
      {"word overflow",
       [](FixtureWorld& w) { w.SetText("t1.til", ReplaceItem(w.Text("t1.til"), 4, 3, "40000")); },
       "t1.til:4:13: error: Overflow (6): 40000 does not fit a 16-bit word (-32768 to 32767; "
       "&H8000 to &HFFFF give the negative words)"},
      {"single overflow in a leading item",
       [](FixtureWorld& w) { w.SetText("t0.til", ReplaceItem(w.Text("t0.til"), 1, 2, "1E39")); },
       "t0.til:1:4: error: Overflow (6): 1e+39 is beyond single precision"},
      {"type mismatch",
       [](FixtureWorld& w) { w.SetText("man.chr", ReplaceItem(w.Text("man.chr"), 2, 2, "1.5%")); },
       "man.chr:2:5: error: Type mismatch (13): '1.5%': a % suffix needs a whole number from "
       "-32768 to 32767, an & suffix a whole number that fits 32 bits"},
      {"132 items", [](FixtureWorld& w) { w.SetText("man.msk", DropLastItem(w.Text("man.msk"))); },
       "man.msk:19:1: error: Input past end of file (62): the file ends after 132 items; the "
       "engine reads 133 (3 leading numbers, then the block's 130 words)"},
      {"Ctrl-Z before the last item",
       [](FixtureWorld& w) {
         std::string text = w.Text("t3.til");
         // The search starts just before the final CR LF and so finds the line end ahead of it;
         // two bytes on is the start of the last line. The Ctrl-Z there hides that line's 8 words,
         // which leaves 125 of the 133 items.
         text.insert(text.rfind("\r\n", text.size() - 3) + 2, "\x1a");
         w.SetText("t3.til", text);
       },
       "t3.til:18:1: error: Input past end of file (62): the file ends after 125 items; the "
       "engine reads 133 (3 leading numbers, then the block's 130 words); a byte 26 (Ctrl-Z) "
       "ends the file for the engine"},
  };
  for (const BrokenWorld& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case, so that one case's damage can't reach the next.
    FixtureWorld world;
    c.breakIt(world);
    const CheckReport report = CheckWorld(world.dir());
    const Finding* first = FirstError(report);
    ASSERT_NE(first, nullptr);
    // The distance from the start of the findings is the error's index, which picks its text even
    // when warnings stand before it.
    EXPECT_EQ(Texts(report, world)[static_cast<std::size_t>(first - report.findings.data())],
              c.first_error);
    // The engine's own run of the same world stops with the same error.
    const auto engine = testing::RunEngine(world.dir(), "");
    // The engine's report goes on after the message with the place in its own program, so only the
    // beginning can be matched against the error number. The checker's load_stop must then
    // foretell the whole report.
    EXPECT_TRUE(engine.report.starts_with(ErrorMessageOf(first->number) + " in module"))
        << engine.report;
    ASSERT_TRUE(report.load_stop.has_value());
    EXPECT_EQ(report.load_stop->report, engine.report);
  }
}

TEST(Check, EveryBrokenFileIsReportedNotOnlyTheFirst) {
  FixtureWorld world;
  std::filesystem::remove(world / "t0.til");
  world.SetText("man.msk", DropLastItem(world.Text("man.msk")));
  const CheckReport report = CheckWorld(world.dir());
  // Has to hold before the findings are indexed. The missing tile comes first with 53 and the
  // short mask second with 62, though the engine itself would stop at one of them.
  ASSERT_EQ(report.Errors(), 2U);
  EXPECT_EQ(report.findings[0].number, 53);
  EXPECT_EQ(report.findings[1].number, 62);
}

TEST(Check, LfOnlyLineEndsAreWarnedAndTheirErrorMatchesTheEngine) {
  FixtureWorld world;
  std::string text = world.Text("t2.til");
  std::string lf;
  for (const char c : text) {
    // Without its CRs the file has 18 bare LFs, one for each line. The first stands at column 8,
    // right after the seven characters of the first line's three items.
    if (c != '\r') lf += c;
  }
  world.SetText("t2.til", lf);
  const CheckReport report = CheckWorld(world.dir());
  const auto texts = Texts(report, world);
  ASSERT_GE(texts.size(), 2U);
  EXPECT_EQ(texts[0],
            "t2.til:1:8: warning: bare LF line ends (an LF with no CR before it): 18; the engine "
            "reads the text on both sides of each as one item; end the lines with CR LF");
  const Finding* first = FirstError(report);
  ASSERT_NE(first, nullptr);
  // Only the first eight characters of the message are compared here; the exact error is compared
  // by number below.
  EXPECT_EQ(testing::RunEngine(world.dir(), "").report.substr(0, 8),
            ErrorMessageOf(first->number).substr(0, 8));
  EXPECT_EQ(report.load_stop->number, first->number);
}

// A cell above 3 stops the engine only when it comes into view: the
// checker names the first position from which it does, and the engine
// walked there stops exactly at that step.
TEST(Check, CellAboveThreeNamesTheFirstPositionThatShowsIt) {
  FixtureWorld world;
  // The map is 320 cells wide after a 7-byte header, so cell (40, 3) lies at 7 + 3 * 320 + 40 =
  // offset 1007.
  world.SetMapCell(40, 3, 7);
  world.SetMapCell(0, 50, 9);  // border cells never show
  world.SetMapCell(319, 120, 4);
  world.SetMapCell(200, 199, 4);
  const CheckReport report = CheckWorld(world.dir());
  // Four cells hold more than 3 but a single finding is expected: the other three lie in the first
  // column, the last column and the last row.
  ASSERT_EQ(Texts(report, world),
            std::vector<std::string>{
                "map.bsv: offset 1007, cell (40, 3): error: Subscript out of range (9): the cell "
                "holds 7, which names no tile (0 to 3); it comes into view at position (34, 6)"});
  // Neither loading nor the first screen meets the bad cell, so both stops stay empty although the
  // report has an error.
  EXPECT_FALSE(report.load_stop);
  EXPECT_FALSE(report.start_stop);

  // The walk starts at (7, 6) and the window shows six cells to the right of the position. After
  // 26 steps the position is 33 and the last column shown is 39; the 27th step brings in column
  // 40.
  const auto before = testing::RunEngine(world.dir(), std::string(26, '6'));
  EXPECT_EQ(before.report, "");
  const auto at = testing::RunEngine(world.dir(), std::string(27, '6'));
  EXPECT_TRUE(at.report.starts_with("Subscript out of range in module")) << at.report;
}

TEST(Check, CellInTheFirstViewStopsTheStart) {
  FixtureWorld world;
  world.SetMapCell(13, 11, 200);  // the bottom right tile of the first window
  const CheckReport report = CheckWorld(world.dir());
  ASSERT_EQ(report.Errors(), 1U);
  // (7, 6) is the starting position, so this error needs no step at all. It therefore fills
  // start_stop, whose report must equal the engine's word for word.
  EXPECT_EQ(report.findings[0].position, std::make_pair(7, 6));
  ASSERT_TRUE(report.start_stop);
  EXPECT_EQ(report.start_stop->report, testing::RunEngine(world.dir(), "").report);
}

TEST(Check, TileTooWideForTheWindowsRightColumn) {
  // 80 x 12 pixels: the right column's tiles (x = 248) reach past 319, the
  // others fit; a tile-0 cell is in that column of the very first window.
  FixtureWorld world;
  std::string text = world.Text("t0.til");
  // The width is given in bits, 8 to a pixel, so 640 makes 80 pixels. At x = 248 the block would
  // end at 328, past the 320 of the screen, while one column to the left it ends at 312.
  world.SetText("t0.til", ReplaceItem(ReplaceItem(text, 2, 1, "640"), 2, 2, "12"));
  const CheckReport report = CheckWorld(world.dir());
  const auto texts = Texts(report, world);
  ASSERT_EQ(texts.size(), 2U);
  EXPECT_EQ(texts[0],
            "t0.til:2:1: warning: the block is 80 x 12 pixels (WidthBits 640, Height 12); the "
            "engine's pictures are 16 x 16 (128, 16)");
  EXPECT_EQ(texts[1],
            "t0.til:2:1: error: Illegal function call (5): the block is 80 x 12 pixels and "
            "reaches past the edge of the screen; it is drawn for cell (13, 1) from position "
            "(7, 6) on");
  EXPECT_TRUE(testing::RunEngine(world.dir(), "").report.starts_with("Illegal function call"));
}

TEST(Check, AuthorWarningsLeaveTheWorldRunning) {
  struct Case {
    const char* name;
    std::function<void(FixtureWorld&)> change;
    const char* warning;
  };
  const std::vector<Case> cases = {
      {"more than 133 items",
       [](FixtureWorld& w) {
         std::string text = w.Text("t1.til");
         // The file has 133 items already, and 167 more make 300.
         for (int i = 0; i < 167; ++i) text += "7\r\n";
         w.SetText("t1.til", text);
       },
       "t1.til:19:1: warning: the file holds 300 items; the engine reads the first 133 and "
       "never the rest"},
      {"mask value other than 0 and 255",
       [](FixtureWorld& w) {
         // Pixel (14, 3) is the high byte of line 6's eighth word.
         w.SetText("man.msk", ReplaceItem(w.Text("man.msk"), 6, 8, std::to_string(255 + 256 * 17)));
       },
       "man.msk:6:20: warning: mask pixels that are neither 0 nor 255: 1; the first, (15, 3), "
       "is 17: there the screen shows the tile's colour AND the mask, a colour of neither"},
      {"figure colour where the tile shows",
       [](FixtureWorld& w) { w.SetText("man.chr", ReplaceItem(w.Text("man.chr"), 3, 1, "12")); },
       "man.chr:3:1: warning: figure pixels with colour where the mask lets the tile show: 1; "
       "the first, (0, 0), is 12 over mask 255: there the screen shows tile AND mask OR "
       "figure, a mix of the two"},
      {"length field other than 64000",
       [](FixtureWorld& w) {
         auto bytes = testing::ReadBytes(w / "map.bsv");
         // The length is stored low byte first: E8h, 03h is 03E8h = 1000. The last cell in the
         // file is number 999, so the first one left out is number 1000 = 3 * 320 + 40, cell (40,
         // 3).
         bytes[5] = 0xE8;  // 1000
         bytes[6] = 0x03;
         testing::WriteBytes(w / "map.bsv", bytes);
       },
       "map.bsv: offset 5: warning: the length field is 1000, not 64000: the cells from (40, 3) "
       "on are not in the file and stay 0 (tile 0)"},
      {"items that are not numbers",
       [](FixtureWorld& w) {
         std::string text = ReplaceItem(w.Text("t2.til"), 4, 3, "abc");
         w.SetText("t2.til", ReplaceItem(text, 5, 1, "-"));
       },
       "t2.til:4:15: warning: 2 items are not a number, which the engine reads as 0; the first "
       "is item 16, 'abc'"},
      {"fractions among whole numbers in other forms",
       [](FixtureWorld& w) {
         // Of the four changed words only 2.5 and -0.5 are fractions. 1E2 and &H10 are whole
         // numbers in another form and must not be counted.
         std::string text = ReplaceItem(w.Text("t3.til"), 4, 2, "2.5");
         text = ReplaceItem(text, 4, 3, "1E2");
         text = ReplaceItem(text, 4, 4, "&H10");
         w.SetText("t3.til", ReplaceItem(text, 6, 1, "-0.5"));
       },
       "t3.til:4:7: warning: 2 words are fractions, which the engine rounds to the nearest whole "
       "number (halves to even); the first is item 15, '2.5', stored as 2"},
      {"first byte other than FDh",
       [](FixtureWorld& w) {
         auto bytes = testing::ReadBytes(w / "map.bsv");
         bytes[0] = 0x00;
         testing::WriteBytes(w / "map.bsv", bytes);
       },
       "map.bsv: offset 0: warning: the first byte is 00h, not FDh: the engine loads the map all "
       "the same (map-to-tiled and Tiled's extension keep the byte as the map property "
       "bsv-id)"},
      {"names that match without regard to case",
       [](FixtureWorld& w) { std::filesystem::copy_file(w / "man.chr", w / "MAN.CHR"); },
       "man.chr: warning: several files match man.chr without regard to case (MAN.CHR, "
       "man.chr); the engine reads man.chr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureWorld world;
    c.change(world);
    const CheckReport report = CheckWorld(world.dir());
    // The whole list is compared, so a second finding of any kind fails the case.
    EXPECT_EQ(Texts(report, world), std::vector<std::string>{c.warning});
    EXPECT_EQ(report.Errors(), 0U);
    // An empty report means that the engine ran without stopping on an error.
    EXPECT_EQ(testing::RunEngine(world.dir(), "").report, "");
  }
}

TEST(Check, WithoutAnExactNameTheCheckReadsTheFileTheEngineReads) {
  // No t0.til: T0.til and t0.TIL both match; the engine opens the first in
  // byte order, T0.til, which is the broken one.
  FixtureWorld world;
  const std::string good = world.Text("t0.til");
  std::filesystem::remove(world / "t0.til");
  // The intact text goes under the name that loses, as T sorts before t in byte order. A checker
  // that read this file would find no overflow. The two names need a file system that tells case
  // apart.
  world.SetText("t0.TIL", good);
  world.SetText("T0.til", ReplaceItem(good, 5, 1, "99999"));
  const CheckReport report = CheckWorld(world.dir());
  const auto texts = Texts(report, world);
  ASSERT_EQ(texts.size(), 2U);
  EXPECT_EQ(texts[0],
            "T0.til: warning: several files match t0.til without regard to case (T0.til, "
            "t0.TIL); the engine reads T0.til");
  EXPECT_TRUE(texts[1].starts_with("T0.til:5:1: error: Overflow (6): 99999")) << texts[1];
  EXPECT_TRUE(testing::RunEngine(world.dir(), "").report.starts_with("Overflow"));
}

TEST(Check, TheDemoWorldIsClean) {
  const CheckReport report = CheckWorld(VARNHOLT_SOURCE_DIR "/world");
  // The message is built only when the expectation fails, that is when there is a first finding to
  // show.
  EXPECT_TRUE(report.findings.empty()) << FindingText(report.findings.front());
  EXPECT_FALSE(report.load_stop);
}

TEST(Check, JsonCarriesThePlaceAndTheError) {
  FixtureWorld world;
  world.SetMapCell(40, 3, 7);
  const CheckReport report = CheckWorld(world.dir());
  ASSERT_EQ(report.findings.size(), 1U);
  // Parsing throws on malformed JSON, which fails the test as well.
  const auto j = nlohmann::json::parse(FindingJson(report.findings[0]));
  EXPECT_EQ(j["severity"], "error");
  EXPECT_EQ(j["error"], 9);
  EXPECT_EQ(j["message"], "Subscript out of range");
  EXPECT_EQ(j["offset"], 1007);
  EXPECT_EQ(j["cell"], nlohmann::json::array({40, 3}));
  EXPECT_EQ(j["position"], nlohmann::json::array({34, 6}));
  EXPECT_EQ(j["text"], FindingText(report.findings[0]));
}

}  // namespace
}  // namespace varnholt::tool

namespace varnholt::tool {
namespace {

// The map's cells are checked even when a picture stops the loaders: once
// the picture is fixed, the cell is the next thing to stop the engine.
TEST(Check, CellsAreCheckedWhenAPictureStopsTheLoad) {
  testing::FixtureWorld world;
  world.SetMapCell(40, 3, 7);
  // The block's first word, 40000, overflows before the reader can run out of items, so this file
  // gives error 6 and not 62.
  world.SetText("t1.til", "16,16,1\r\n128,16\r\n40000\r\n");
  const CheckReport report = CheckWorld(world.dir());
  ASSERT_EQ(report.Errors(), 2U);
  EXPECT_EQ(report.findings[0].number, 9);
  EXPECT_EQ(report.findings[0].position, std::make_pair(34, 6));
  EXPECT_EQ(report.findings[1].number, 6);
  EXPECT_EQ(report.findings[1].file, (world / "t1.til").string());
  // The cell is listed first, yet loading stops on the picture, so load_stop carries the picture's
  // number.
  ASSERT_TRUE(report.load_stop);
  EXPECT_EQ(report.load_stop->number, 6);
}

}  // namespace
}  // namespace varnholt::tool

namespace varnholt::tool {
namespace {

// The mask is drawn first, at the centre of every screen: a mask block of
// no rows stops the very first screen, and the checker names the mask.
TEST(Check, AMaskOfNoRowsStopsTheFirstScreen) {
  testing::FixtureWorld world;
  std::string text = world.Text("man.msk");
  // The first "128,16" is the block's width and height; writing 0 for the height leaves the number
  // of items as it was.
  world.SetText("man.msk", text.replace(text.find("128,16"), 6, "128,0"));
  const CheckReport report = CheckWorld(world.dir());
  ASSERT_EQ(report.Errors(), 1U);
  // The search passes over warnings. The count checked above makes sure that it finds an error to
  // refer to.
  const Finding& f = *std::find_if(report.findings.begin(), report.findings.end(),
                                   [](const Finding& x) { return x.error; });
  EXPECT_EQ(f.file, (world / "man.msk").string());
  EXPECT_EQ(f.number, 5);
  EXPECT_EQ(f.position, std::make_pair(7, 6));
  ASSERT_TRUE(report.start_stop);
  EXPECT_EQ(report.start_stop->report, testing::RunEngine(world.dir(), "").report);
}

}  // namespace
}  // namespace varnholt::tool

namespace varnholt::tool {
namespace {

// The engine would wait on a FIFO for ever: every command refuses it first.
TEST(Check, AFifoAmongTheAssetsIsRefusedNotWaitedOn) {
  testing::FixtureWorld world;
  std::filesystem::remove(world / "t2.til");
  // The other spelling of the name shows that the refusal also covers files matched without regard
  // to case.
  ASSERT_EQ(::mkfifo((world / "T2.til").c_str(), 0600), 0);
  try {
    // Opening a FIFO to read blocks until something writes to it, so a checker that opened it
    // would hang here instead of failing.
    CheckWorld(world.dir());
    FAIL() << "no error";
  } catch (const ToolError& e) {
    EXPECT_EQ(e.message, (world / "T2.til").string() +
                             ": is not a regular file; the engine would wait on it or read it "
                             "for ever");
  }
  EXPECT_THROW(LoadWorld(world.dir()), ToolError);
}

}  // namespace
}  // namespace varnholt::tool
