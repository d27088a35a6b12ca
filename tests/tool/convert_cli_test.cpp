// The converters as the user meets them: the built program, its exit status,
// its one-line messages, and no output file touched when it fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/picture_file.h"
#include "maker/commands/converters.h"
#include "maker/images/png_io.h"
#include "maker/tiled/tiled_map.h"
#include "tests/tool/converter_fixture.h"

namespace varnholt::tool {
namespace {

using testing::ReadBytes;
using testing::RunTool;
using testing::ScratchDir;
using testing::WriteBytes;
using testing::WriteText;

// Each input is broken in one way, and the built tool is run on it by the table below, so that a
// case can fail for its own reason only. The inputs are all derived from good data: a whole PNG,
// the fixture map as TMX and its deflated cell data.
TEST(ConvertCli, BadInputsGiveOneMessageStatusOneAndLeaveTheOutputAlone) {
  ScratchDir dir;
  const std::string d = dir.path().string();
  const std::vector<std::uint8_t> png =
      EncodeIndexedPng({16, 16, std::vector<std::uint8_t>(256, 5)});
  WriteBytes(dir / "cut.png", {png.begin(), png.begin() + static_cast<long>(png.size() / 2)});
  std::string tmx = EncodeTmx(testing::FixtureMap(), "w.tsx");
  WriteText(dir / "ok.tmx", tmx);
  std::string small = tmx;
  // The text replaced is 24 characters long, and find takes its first occurrence, the one in
  // <map>. Only the stated size changes; the cell data still hold 320 x 200 cells.
  small.replace(small.find(R"(width="320" height="200")"), 24, R"(width="32" height="20")");
  WriteText(dir / "small.tmx", small);
  // FixtureGids gives 64000 ids, GidBytes lays each out as four bytes, lowest first, and window 15
  // makes deflate put a zlib header in front.
  const std::string zlib =
      testing::Base64(testing::Deflate(testing::GidBytes(testing::FixtureGids()), 15));
  const std::size_t begin = tmx.find("<data");
  // The 7 is the length of "</data>", so the range from begin to end covers the whole element,
  // closing tag included.
  const std::size_t end = tmx.find("</data>") + 7;
  // The copy keeps tmx whole for the next file. Index 100 is overwritten with a character outside
  // the base64 alphabet; counted from 1 that is character 101, as the message says.
  WriteText(dir / "b64.tmx",
            std::string(tmx).replace(begin, end - begin,
                                     R"(<data encoding="base64" compression="zlib">)" +
                                         zlib.substr(0, 100) + "!" + zlib.substr(101) + "</data>"));
  // AAAA is valid base64 for three zero bytes. The text therefore decodes, and the fault shows
  // only when the zlib header, now zeroed, is read.
  WriteText(dir / "zlib.tmx",
            std::string(tmx).replace(
                begin, end - begin,
                R"(<data encoding="base64" compression="zlib">AAAA)" + zlib.substr(4) + "</data>"));
  std::string many = "16,16,1\r\n128,16\r\n99999\r\n";
  for (int i = 7; i <= 300; ++i) many += "0\r\n";
  WriteText(dir / "many.til", many);
  // This directory serves twice, as an input and as an output, where a file is wanted in both
  // cases.
  std::filesystem::create_directory(dir / "adir");
  testing::MakeWorld(dir / "adir");

  const struct {
    std::string arguments;
    std::string message;  // standard error, after "varnholt-tool: "
    std::string output;
  } cases[] = {
      {"picture-from-png " + d + "/cut.png -o " + d + "/out", d + "/cut.png: not a readable PNG",
       "out"},
      {"map-from-tiled " + d + "/small.tmx -o " + d + "/out",
       d + "/small.tmx: line 2: <map> is 32 x 20 cells; a world is 320 x 200", "out"},
      {"map-from-tiled " + d + "/b64.tmx -o " + d + "/out",
       d + R"(/b64.tmx: line 9: layer "map": broken base64 at character 101 of the data)", "out"},
      {"map-from-tiled " + d + "/zlib.tmx -o " + d + "/out",
       d + R"(/zlib.tmx: line 9: layer "map": the zlib data are broken)", "out"},
      {"picture-to-png " + d + "/many.til -o " + d + "/out",
       d + "/many.til:3:1: error: Overflow (6): 99999 does not fit a 16-bit word", "out"},
      {"map-from-tiled " + d + "/adir -o " + d + "/out", d + "/adir: is a directory", "out"},
      {"map-from-tiled " + d + "/ok.tmx -o " + d + "/adir", d + "/adir: is a directory", "adir"},
      {"map-to-tiled " + d + " -o " + d + "/w.tmx", d + ": no file map.bsv in the world", "w.tmx"},
  };
  for (const auto& c : cases) {
    // Written afresh for each case, so that a run that spoils it cannot affect the next one.
    WriteText(dir / "out", "old contents");
    // --force: the output is in the way by design; the input's fault is told.
    const testing::ToolRun run = RunTool(c.arguments + " --force", dir.path());
    EXPECT_EQ(run.status, 1) << c.arguments;
    const std::string expected = "varnholt-tool: " + c.message;
    // Only the start is compared, since a message may go on after the part in the table; the
    // newline count below still holds it to one line.
    EXPECT_EQ(run.err.substr(0, expected.size()), expected) << c.arguments;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // For "adir" nothing is checked here, because the directory is meant to exist; the listing
    // after the loop shows that it is still there.
    if (c.output == "out") {
      EXPECT_EQ(ReadBytes(dir / "out"), std::vector<std::uint8_t>({'o', 'l', 'd', ' ', 'c', 'o',
                                                                   'n', 't', 'e', 'n', 't', 's'}))
          << c.arguments;
    } else if (c.output != "adir") {
      EXPECT_FALSE(std::filesystem::exists(dir / c.output)) << c.arguments;
    }
  }
  // Nothing but the files named here and the outputs' directory entries.
  std::vector<std::string> names;
  // The iterator does not descend, so adir counts as one name. Its order is unspecified, hence the
  // sort.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  // A temporary file left behind by a failed run would show up here as an extra name.
  EXPECT_EQ(names, (std::vector<std::string>{"adir", "b64.tmx", "cut.png", "many.til", "ok.tmx",
                                             "out", "small.tmx", "zlib.tmx"}));
}

TEST(ConvertCli, WarningsAndUsage) {
  ScratchDir dir;
  const std::string d = dir.path().string();
  MapFile map = testing::FixtureMap();
  // 4 is the lowest value that no tile has. It replaces the fixture's 1 at cell (0, 0).
  map.cells[0] = 4;
  testing::MakeWorld(dir.path(), map);
  testing::ToolRun run = RunTool("map-to-tiled " + d + " -o " + d + "/w.tmx", dir.path());
  EXPECT_EQ(run.status, 0);
  // The whole of standard error is compared, so a second warning would fail the test too.
  EXPECT_EQ(run.err, "varnholt-tool: warning: " + d +
                         "/map.bsv: 1 cell holds a value above 3, which no tile has; the first is "
                         "cell (0, 0), value 4; they are written as empty cells, which read back "
                         "as 0\n");
  run = RunTool("world-png " + d + " -o " + d + "/w.png", dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "varnholt-tool: warning: " + d +
                         "/map.bsv: 1 cell holds a value above 3, which no tile has; the first is "
                         "cell (0, 0), value 4; they are drawn in colour 0\n");
  run = RunTool("map-from-tiled " + d + "/w.tmx -o " + d + "/back.bsv --layer map", dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  // The 4 went out as an empty cell and comes back as 0. With that one change the files must match
  // byte for byte.
  map.cells[0] = 0;
  EXPECT_EQ(ReadBytes(dir / "back.bsv"), EncodeMapFile(map));

  // Wrong usage ends with status 2, apart from the 1 that a bad input gives.
  EXPECT_EQ(RunTool("map-from-tiled " + d + "/w.tmx", dir.path()).status, 2);  // no -o
  EXPECT_EQ(RunTool("picture-to-png", dir.path()).status, 2);
  for (const char* command : {"picture-from-png", "picture-to-png", "mask-from-png", "tileset-png",
                              "map-to-tiled", "map-from-tiled", "map-from-png", "map-to-png"}) {
    EXPECT_EQ(RunTool(std::string(command) + " --help", dir.path()).status, 0) << command;
    EXPECT_EQ(RunTool("help " + std::string(command), dir.path()).status, 0) << command;
  }
}

// The steps share one world and depend on their order: the refused write must come before the
// --allow-broken one, which replaces map.bsv for good.
TEST(ConvertCli, AWorldFileCheckCallsBrokenIsWrittenOnlyWithAllowBroken) {
  ScratchDir dir;
  const std::string d = dir.path().string();
  std::filesystem::create_directory(dir / "w");
  testing::MakeWorld(dir / "w");
  // Every cell is 1 except the one at x + 320 * y, and the palette index of a pixel is its cell
  // value. Each call overwrites cells.png.
  const auto map_png = [&dir](int x, int y, std::uint8_t value) {
    std::vector<std::uint8_t> cells(64000, 1);
    cells[static_cast<std::size_t>(x + 320 * y)] = value;
    WriteBytes(dir / "cells.png", EncodeIndexedPng({320, 200, cells}));
  };
  const std::vector<std::uint8_t> before = ReadBytes(dir / "w" / "map.bsv");

  // A cell above 3 that comes into view: check's finding, nothing written.
  map_png(40, 3, 7);
  testing::ToolRun run =
      RunTool("map-from-png " + d + "/cells.png -o " + d + "/w/map.bsv", dir.path());
  EXPECT_EQ(run.status, 1);
  // Cell (40, 3) has index 40 + 320 * 3 = 1000, and seven bytes stand before the cells in the
  // file, which gives offset 1007.
  EXPECT_NE(run.err.find(d + "/w/map.bsv: offset 1007, cell (40, 3): error: Subscript out of range "
                             "(9): the cell holds 7"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("nothing is written (--allow-broken writes it all the same)"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ReadBytes(dir / "w" / "map.bsv"), before);
  // Into a folder without a world the map is checked on its own.
  run = RunTool("map-from-png " + d + "/cells.png -o " + d + "/lone.bsv", dir.path());
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "lone.bsv"));

  run =
      RunTool("map-from-png " + d + "/cells.png -o " + d + "/w/map.bsv --allow-broken", dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  // This shows only that the file was replaced, not what it now holds.
  EXPECT_NE(ReadBytes(dir / "w" / "map.bsv"), before);

  // A border cell never shows: the engine runs, and so does the converter.
  map_png(0, 100, 7);
  // The value is the same 7 that was refused at (40, 3), and --allow-broken is not given; only the
  // place of the cell differs.
  run = RunTool("map-from-png " + d + "/cells.png -o " + d + "/w/map.bsv", dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
}

TEST(ConvertCli, ASharedColourIsToldOnlyWhereItsEntryChangesTheScreen) {
  ScratchDir dir;
  std::filesystem::create_directory(dir / "w");
  testing::MakeWorld(dir / "w");
  // An RGB picture with black (entries 0, 16, 248 to 255) and white (15, 31).
  std::vector<std::uint8_t> rgba(4 * 64 * 16, 255);
  // Every third pixel turns black, from pixel 0 on. The alpha byte is left at 255, so all pixels
  // stay opaque.
  for (std::size_t i = 0; i < 64 * 16; i += 3) rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = 0;
  WriteBytes(dir / "strip.png", EncodeRgbaPng(64, 16, rgba));
  // The first 256 pixels, which are four rows of the strip, are cut anew into 16 rows of 16. Black
  // falls on pixels 0, 3, ... 255, which makes 86 and leaves 170 white.
  std::vector<std::uint8_t> tile(rgba.begin(), rgba.begin() + 4 * 16 * 16);
  WriteBytes(dir / "tile.png", EncodeRgbaPng(16, 16, tile));

  // Tiles and a figure show black and white whatever entry they take.
  EXPECT_TRUE(TilesetFromPng(dir / "strip.png", dir / "w").empty());
  // MakeWorld wrote t2.til in small letters; with the name in capitals the result must be just as
  // free of warnings.
  EXPECT_TRUE(PictureFromPng(dir / "tile.png", dir / "w" / "T2.TIL").empty());
  EXPECT_TRUE(PictureFromPng(dir / "tile.png", dir / "w" / "man.chr").empty());
  // A mask's black is the figure (0) or the tile (255): one warning for
  // the file, with the count.
  const Warnings mask = PictureFromPng(dir / "tile.png", dir / "w" / "man.msk");
  // ASSERT ends the test here if the list is empty, before mask[0] is read.
  ASSERT_EQ(mask.size(), 1U);
  EXPECT_EQ(mask[0], (dir / "tile.png").string() +
                         ": 256 pixels have colours that several entries of the default palette "
                         "share and take the lowest of them (#000000, entries 0, 16 and 248 to "
                         "255: 86; #FFFFFF, entries 15 and 31: 170; an indexed PNG in the default "
                         "palette keeps its entries)");
}

}  // namespace
}  // namespace varnholt::tool
