/*
 * Checks the web command from its parts up to the whole: Base64 encoding, embedding the world
 * files as JSON in a page template, matching file names, reading a world folder and setting the
 * page head. The helper tests call the functions directly with small inputs. The command test
 * parses real arguments and reads the written page back from disk, so it covers the same steps
 * joined together. Tests that need files use their own scratch directory, and no state passes
 * between them.
 */
#include "maker/commands/web_page.h"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <string>
#include <vector>

#include "apps/varnholt-tool/commands.h"
#include "maker/outputs/tool_error.h"
#include "tests/tool/tool_fixture.h"

namespace varnholt::tool {
namespace {

using testing::ScratchDir;
using testing::WriteText;

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(WebPage, Base64OfTheStandardVectors) {
  EXPECT_EQ(Base64(Bytes("")), "");
  EXPECT_EQ(Base64(Bytes("f")), "Zg==");
  EXPECT_EQ(Base64(Bytes("fo")), "Zm8=");
  EXPECT_EQ(Base64(Bytes("foo")), "Zm9v");
  EXPECT_EQ(Base64(Bytes("foobar")), "Zm9vYmFy");
  // Bytes above 7Fh and a zero byte: FF FE 00 splits into the six-bit values 63, 63, 56 and 0,
  // which are "/", "/", "4" and "A". Sign extension or stopping at the zero would show here.
  EXPECT_EQ(Base64({0xFF, 0xFE, 0x00}), "//4A");
}

// The second script follows the block so that a replacement running on to the last closing tag
// would be noticed.
constexpr std::string_view kTemplate =
    R"(<p>a</p><script type="application/json" id="varnholt-world">{}</script><script>x</script>)";

TEST(WebPage, TheWorldGoesIntoTheBlockAndNowhereElse) {
  const std::string page = EmbedWorld(kTemplate, {{"MAP.BSV", Bytes("ab")}, {"t0.til", Bytes("")}});
  EXPECT_EQ(page, R"(<p>a</p><script type="application/json" id="varnholt-world">)"
                  R"({"files":{"MAP.BSV":"YWI=","t0.til":""}}</script><script>x</script>)");
}

TEST(WebPage, APageWithoutOneWorldBlockIsRefused) {
  const std::string block = R"(<script type="application/json" id="varnholt-world">{}</script>)";
  // In order: no block, two blocks, and a block that is opened but never closed.
  for (const std::string& page :
       {std::string("<html></html>"), block + block,
        std::string(R"(<script type="application/json" id="varnholt-world">)")}) {
    EXPECT_THROW(EmbedWorld(page, {}), ToolError) << page;
  }
}

TEST(WebPage, NamesMatchAsTheEngineMatchesThem) {
  ScratchDir dir;
  WriteText(dir / "Map.bsv", "1");
  WriteText(dir / "MAP.BSV", "2");
  WriteText(dir / "t0.til", "3");
  WriteText(dir / "T0.TIL", "4");
  // Neither spelling equals "map.bsv", so byte order decides: "A" (41h) sorts before "a" (61h).
  // The test needs a file system that keeps both spellings apart.
  EXPECT_EQ(NameTheEngineOpens(dir.path(), "map.bsv"), "MAP.BSV");  // first byte-wise
  EXPECT_EQ(NameTheEngineOpens(dir.path(), "t0.til"), "t0.til");    // the exact name wins
  EXPECT_EQ(NameTheEngineOpens(dir.path(), "man.chr"), std::nullopt);
}

void WriteWorld(const ScratchDir& dir) {
  for (const std::string_view name : kWorldFiles) WriteText(dir / std::string(name), "x");
}

TEST(WebPage, AWorldLackingAFileIsRefusedByName) {
  ScratchDir dir;
  WriteWorld(dir);
  std::filesystem::remove(dir / "man.msk");
  // Caught by hand because the message must name the file, which EXPECT_THROW cannot check.
  try {
    ReadWorldFiles(dir.path());
    FAIL() << "no error";
  } catch (const ToolError& e) {
    EXPECT_NE(e.message.find("man.msk: missing"), std::string::npos) << e.message;
  }
  // Now the name exists but is a directory, so a check for existence alone would let it through.
  std::filesystem::create_directory(dir / "man.msk");
  EXPECT_THROW(ReadWorldFiles(dir.path()), ToolError);
  EXPECT_THROW(ReadWorldFiles(dir / "no-such-dir"), ToolError);
}

// The command on the demo world and on a world of seven "x" files, which
// the engine stops on: that one is refused, and written only when asked.
TEST(WebPage, TheCommandWritesAPageOfAWorldThatRunsAndRefusesABrokenOne) {
  ScratchDir dir;
  const std::filesystem::path demo = dir / "Meadow";
  std::filesystem::create_directory(demo);
  for (const std::string_view name : kWorldFiles) {
    std::filesystem::copy_file(std::filesystem::path(VARNHOLT_SOURCE_DIR) / "world" / name,
                               demo / name);
  }
  const std::filesystem::path broken = dir / "broken";
  std::filesystem::create_directory(broken);
  for (const std::string_view name : kWorldFiles) WriteText(broken / name, "x");
  WriteText(dir / "page.html", "<head><title>varnholt</title></head>" + std::string(kTemplate));
  // Runs the command with a fresh parser, so options of one call do not reach the next, and
  // returns the page as read from disk. The world path ends in a slash, which leaves
  // std::filesystem's filename() empty, yet the title must still be the folder's name.
  const auto web = [&dir](const std::filesystem::path& world, const std::string& out,
                          std::vector<std::string> more) {
    CLI::App app;
    AddWebCommand(app);
    std::vector<std::string> args = {"web",    world.string() + "/",        "-o", out,
                                     "--page", (dir / "page.html").string()};
    args.insert(args.end(), more.begin(), more.end());
    std::reverse(args.begin(), args.end());  // CLI11 takes them last first
    app.parse(args);
    const std::vector<std::uint8_t> page = testing::ReadBytes(out);
    return std::string(page.begin(), page.end());
  };

  const std::string page = web(demo, (dir / "meadow.html").string(), {});
  EXPECT_NE(page.find("<title>Meadow</title>"), std::string::npos) << "the folder's name";
  // "iVBOR" is how the PNG signature, 89 50 4E 47, begins in Base64.
  EXPECT_NE(page.find(R"(<link rel="icon" type="image/png" href="data:image/png;base64,iVBOR)"),
            std::string::npos);
  EXPECT_EQ(page.find("description"), std::string::npos);
  EXPECT_EQ(page.find("{}"), std::string::npos);
  const std::string named = web(demo, (dir / "named.html").string(),
                                {"--title", "Tom & \"Jerry\"", "--description", "<a walk>"});
  EXPECT_NE(named.find("<title>Tom &amp; &quot;Jerry&quot;</title>"), std::string::npos);
  EXPECT_NE(named.find(R"(<meta name="description" content="&lt;a walk&gt;">)"), std::string::npos);
  EXPECT_NE(named.find(R"(<meta property="og:title" content="Tom &amp; &quot;Jerry&quot;">)"),
            std::string::npos);
  EXPECT_NE(named.find(R"(<meta property="og:description" content="&lt;a walk&gt;">)"),
            std::string::npos);

  const std::string refused = (dir / "broken.html").string();
  // This must run before the allowed call below, which writes to the same path and would make the
  // check for a leftover file meaningless.
  EXPECT_THROW(web(broken, refused, {}), ExitStatus);
  EXPECT_FALSE(std::filesystem::exists(refused)) << "no page of a broken world";
  const std::string allowed = web(broken, refused, {"--allow-broken"});
  // The single byte "x" (78h) gives the six-bit values 30 and 0, hence "eA" and two padding signs.
  EXPECT_NE(allowed.find(R"("man.msk":"eA==")"), std::string::npos);
  EXPECT_EQ(allowed.find("rel=\"icon\""), std::string::npos) << "no first screen, no icon";
}

TEST(WebPage, APageWithoutOneTitleIsRefused) {
  // The title is replaced in place, so none and two are both errors; the second case repeats the
  // very same title, so equal text does not excuse it.
  EXPECT_THROW(SetPageHead("<p>no title</p>", "t", "", {}), ToolError);
  EXPECT_THROW(SetPageHead("<title>varnholt</title><title>varnholt</title>", "t", "", {}),
               ToolError);
}

}  // namespace
}  // namespace varnholt::tool
