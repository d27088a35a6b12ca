#include "tools/varnholt-tool/web_page.h"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/tool/tool_fixture.h"
#include "tools/varnholt-tool/commands.h"
#include "tools/varnholt-tool/tool_error.h"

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
  EXPECT_EQ(Base64({0xFF, 0xFE, 0x00}), "//4A");
}

constexpr std::string_view kTemplate =
    R"(<p>a</p><script type="application/json" id="varnholt-world">{}</script><script>x</script>)";

TEST(WebPage, TheWorldGoesIntoTheBlockAndNowhereElse) {
  const std::string page = EmbedWorld(kTemplate, {{"MAP.BSV", Bytes("ab")}, {"t0.til", Bytes("")}});
  EXPECT_EQ(page, R"(<p>a</p><script type="application/json" id="varnholt-world">)"
                  R"({"files":{"MAP.BSV":"YWI=","t0.til":""}}</script><script>x</script>)");
}

TEST(WebPage, APageWithoutOneWorldBlockIsRefused) {
  const std::string block = R"(<script type="application/json" id="varnholt-world">{}</script>)";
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
  try {
    ReadWorldFiles(dir.path());
    FAIL() << "no error";
  } catch (const ToolError& e) {
    EXPECT_NE(e.message.find("man.msk: missing"), std::string::npos) << e.message;
  }
  std::filesystem::create_directory(dir / "man.msk");
  EXPECT_THROW(ReadWorldFiles(dir.path()), ToolError);
  EXPECT_THROW(ReadWorldFiles(dir / "no-such-dir"), ToolError);
}

TEST(WebPage, TheCommandWritesThePage) {
  ScratchDir dir;
  WriteWorld(dir);
  WriteText(dir / "page.html", std::string(kTemplate));
  CLI::App app;
  AddWebCommand(app);
  const std::string out = (dir / "world.html").string();
  std::vector<std::string> args = {"web",    dir.path().string(),         "-o", out,
                                   "--page", (dir / "page.html").string()};
  std::reverse(args.begin(), args.end());  // CLI11 takes them last first
  app.parse(args);
  const std::vector<std::uint8_t> page = testing::ReadBytes(out);
  const std::string text(page.begin(), page.end());
  EXPECT_NE(text.find(R"("man.msk":"eA==")"), std::string::npos) << text;
  EXPECT_EQ(text.find("{}"), std::string::npos);
}

}  // namespace
}  // namespace varnholt::tool
