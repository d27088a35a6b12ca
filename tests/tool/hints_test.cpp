// What check says to lead a finding to its fix, and the commands that go on
// with a world telling check's warnings once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "format/picture_file.h"
#include "maker/check/world_check.h"
#include "maker/commands/converters.h"
#include "tests/tool/converter_fixture.h"

namespace varnholt::tool {
namespace {

using testing::ReadBytes;
using testing::RunTool;
using testing::ScratchDir;
using testing::WriteBytes;

// One line for each finding, in CheckWorld's order. A world with no findings gives the empty
// string, which the mask test relies on.
std::string AllFindings(const std::filesystem::path& dir) {
  std::string out;
  for (const Finding& f : CheckWorld(dir).findings) out += FindingText(f) + "\n";
  return out;
}

// The search resumes one character after each hit, so overlapping hits count too: "aa" occurs
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(CheckHints, AMissingFileNamesItsNearNameAndAnEmptyFolderTheCommandThatMakesAWorld) {
  ScratchDir dir;
  const std::filesystem::path w = dir / "w";
  std::filesystem::create_directory(w);
  testing::MakeWorld(w);
  // The misspelt file is the only trace of man.chr left in the folder, so the suggestion has to
  // come from comparing names.
  std::filesystem::rename(w / "man.chr", w / "mna.chr");
  EXPECT_NE(AllFindings(w).find(w.string() +
                                "/man.chr: error: File not found (53): there is no man.chr (names "
                                "are matched without regard to case); did you mean mna.chr?"),
            std::string::npos)
      << AllFindings(w);
  // Another world file is no near name: t1.til for a missing t0.til.
  std::filesystem::rename(w / "mna.chr", w / "man.chr");
  // t1.til to t3.til each differ from the missing name by one character, yet they have their own
  // place in the world and must not be suggested.
  std::filesystem::remove(w / "t0.til");
  EXPECT_EQ(AllFindings(w).find("did you mean"), std::string::npos) << AllFindings(w);

  const std::filesystem::path empty = dir / "empty";
  std::filesystem::create_directory(empty);
  // The folder is not literally empty: a file that is no part of a world must not keep the
  // new-world hint away.
  WriteBytes(empty / "notes.txt", {'h', 'i'});
  EXPECT_NE(AllFindings(empty).find("; the folder holds no world: varnholt-tool new-world " +
                                    empty.string() + " makes one"),
            std::string::npos)
      << AllFindings(empty);
}

TEST(CheckHints, AnInvertedMaskSaysHowToExportAndMendIt) {
  ScratchDir dir;
  testing::MakeWorld(dir.path());
  PicturePixels figure{};
  PicturePixels inverted{};
  for (std::size_t i = 0; i < 256; ++i) {
    // The figure fills columns 4 to 11 of each row. A right mask is 0 there and 255 around it;
    // this one is the other way round.
    const bool inside = i % 16 >= 4 && i % 16 < 12;
    figure[i] = inside ? 12 : 0;
    inverted[i] = inside ? 255 : 0;
  }
  WriteBytes(dir / "man.chr", EncodePictureFile(figure));
  WriteBytes(dir / "man.msk", EncodePictureFile(inverted));
  const std::string findings = AllFindings(dir.path());
  EXPECT_NE(findings.find("warning: the mask looks inverted: it is 255 under the figure's colours "
                          "and 0 around them"),
            std::string::npos)
      << findings;
  // The one warning about the inversion stands in for the warning about coloured pixels, which
  // would otherwise only repeat the same cause.
  EXPECT_EQ(findings.find("figure pixels with colour where the mask"), std::string::npos);
  // The way the hint gives: figure-to-png --inverted-mask, then mask-from-png.
  FigureToPng(dir.path(), dir / "man.png", true);
  // This writes over both the figure and the mask. The figure must come back with the same colours
  // while each mask value turns to 255 minus the old one, as the checks below compare.
  MaskFromPng(dir / "man.png", dir / "man.chr", dir / "man.msk");
  const PicturePixels mask = DecodePictureFile(ReadBytes(dir / "man.msk"), "man.msk");
  for (std::size_t i = 0; i < 256; ++i) EXPECT_EQ(mask[i], 255 - inverted[i]) << i;
  EXPECT_EQ(DecodePictureFile(ReadBytes(dir / "man.chr"), "man.chr"), figure);
  EXPECT_EQ(AllFindings(dir.path()), "");
}

TEST(CheckHints, CommandsThatGoOnWithAWorldTellItsWarningsOnce) {
  ScratchDir dir;
  const std::string d = dir.path().string();
  std::filesystem::create_directory(dir / "w");
  testing::MakeWorld(dir / "w");
  // A mask pixel of neither 0 nor 255: a warning, the world runs.
  PicturePixels mask = DecodePictureFile(ReadBytes(dir / "w" / "man.msk"), "man.msk");
  // Only one pixel is changed, so the rest of the mask stays as MakeWorld wrote it and the
  // commands can still finish with status 0.
  mask[0] = 15;
  WriteBytes(dir / "w" / "man.msk", EncodePictureFile(mask));
  const std::string warning = "/w/man.msk:3:1: warning: mask pixels that are neither 0 nor 255";
  // Only the web command reads this page; it is a bare page with the varnholt-world script element
  // left empty.
  testing::WriteText(dir / "page.html",
                     "<title>varnholt</title><script type=\"application/json\" "
                     "id=\"varnholt-world\"></script>");
  const std::string w = d + "/w";
  const std::vector<std::string> commands = {
      "render " + w + " --at 100,111 -o " + d + "/v.png",
      "record " + w + " --keys 66 -o " + d + "/v.gif",
      "world-png " + w + " --cells -o " + d + "/c.png",
      "web " + w + " --page " + d + "/page.html -o " + d + "/w.html"};
  for (const std::string& command : commands) {
    const testing::ToolRun run = RunTool(command, dir.path());
    EXPECT_EQ(run.status, 0) << command << ": " << run.err;
    // Exactly one: zero would mean the warning was lost on the way, two that the command told it
    // again after a second look at the world.
    EXPECT_EQ(Count(run.err, warning), 1U) << command << ": " << run.err;
  }
}

}  // namespace
}  // namespace varnholt::tool
