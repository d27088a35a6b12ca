// The worlds of tests/worlds/odd_worlds.json, which the Tiled extension's
// tests read too: each runs in the engine, passes the check with the
// warnings the table names, and goes through every converter, which warns
// in the check's words about each file it reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "format/layout.h"
#include "maker/check/engine_bridge.h"
#include "maker/check/world_check.h"
#include "maker/commands/converters.h"
#include "tests/tool/converter_fixture.h"
#include "tests/tool/engine_run.h"
#include "tests/tool/tool_fixture.h"

namespace varnholt::tool {
namespace {

using testing::FixtureWorld;
using testing::ScratchDir;

nlohmann::json Table() {
  std::ifstream in(testing::SourceDir() / "tests" / "worlds" / "odd_worlds.json");
  return nlohmann::json::parse(in);
}

// The world's map or one picture changed as the table's row says.
void Apply(const nlohmann::json& row, const FixtureWorld& world) {
  if (row.contains("map")) {
    const nlohmann::json& map = row["map"];
    const std::size_t length = map["length"];
    const std::size_t data = map.value("data", length);
    const std::size_t trailing = map.value("trailing", std::size_t{0});
    std::vector<std::uint8_t> bytes = {map.value("first", std::uint8_t{0xFD}),
                                       0,
                                       0x90,
                                       0,
                                       0,
                                       static_cast<std::uint8_t>(length & 0xFF),
                                       static_cast<std::uint8_t>(length >> 8)};
    for (std::size_t i = 0; i < data + trailing; ++i) {
      bytes.push_back(static_cast<std::uint8_t>(((i % 320) * 3 + (i / 320) * 5) % 4));
    }
    testing::WriteBytes(world / "map.bsv", bytes);
  }
  if (row.contains("picture")) {
    const nlohmann::json& picture = row["picture"];
    const std::string file = picture["file"];
    std::string text = world.Text(file);
    if (picture.contains("width_bits")) {
      const std::size_t line2 = text.find("\r\n") + 2;
      ASSERT_EQ(text.substr(line2, 4), "128,");
      text.replace(line2, 3, std::to_string(picture["width_bits"].get<int>()));
    }
    for (int i = 0; i < picture.value("extra_items", 0); ++i) text += std::to_string(i) + "\r\n";
    if (picture.contains("after_end_mark")) {
      text += '\x1A' + picture["after_end_mark"].get<std::string>();
    }
    world.SetText(file, text);
  }
}

// The check's warnings about one file, as a converter words them.
Warnings CheckWarningsFor(const CheckReport& report, const std::string& shown) {
  Warnings out;
  for (const Finding& f : report.findings) {
    if (f.file == shown) out.push_back(WarningText(f));
  }
  return out;
}

TEST(OddWorlds, OneVerdictFromTheEngineTheCheckAndEveryConverter) {
  const nlohmann::json table = Table();
  ASSERT_GE(table["worlds"].size(), 8U);
  for (const nlohmann::json& row : table["worlds"]) {
    const std::string name = row["name"];
    SCOPED_TRACE(name);
    FixtureWorld world;
    Apply(row, world);
    const std::filesystem::path& dir = world.dir();
    const auto shown = [&](std::string_view file) { return (dir / std::string(file)).string(); };

    // The engine loads it, draws its first screen and walks.
    const LoadedWorld loaded = LoadWorld(dir, true);
    EXPECT_FALSE(loaded.stop) << loaded.stop->report;
    EXPECT_FALSE(loaded.start_stop) << loaded.start_stop->report;
    EXPECT_EQ(testing::RunEngine(dir, "666622224444888866").report, "");

    // The check: no error, a warning for each file the table names and
    // for no other.
    const CheckReport report = CheckWorld(dir);
    EXPECT_EQ(report.Errors(), 0U);
    std::set<std::string> warned;
    for (const Finding& f : report.findings) warned.insert(f.file);
    std::set<std::string> expected;
    for (const std::string file : row["warns"]) expected.insert(shown(file));
    EXPECT_EQ(warned, expected);

    // Every converter takes it, with the check's warnings for the files it
    // reads, in the order it reads them.
    const auto warnings_for = [&](std::initializer_list<std::string_view> files) {
      Warnings out;
      for (const std::string_view file : files) {
        const Warnings some = CheckWarningsFor(report, shown(file));
        out.insert(out.end(), some.begin(), some.end());
      }
      return out;
    };
    ScratchDir out;
    EXPECT_EQ(MapToTiled(dir, {out / "w.tmx", {}, {}}),
              warnings_for({"map.bsv", "t0.til", "t1.til", "t2.til", "t3.til"}));
    EXPECT_EQ(MapToPng(dir, out / "map.png"), warnings_for({"map.bsv"}));
    EXPECT_EQ(TilesetPng(dir, out / "tiles.png"),
              warnings_for({"t0.til", "t1.til", "t2.til", "t3.til"}));
    for (std::size_t k = kFirstTileFile; k < kWorldFiles.size(); ++k) {
      EXPECT_EQ(PictureToPng(dir / std::string(kWorldFiles[k]), out / "p.png"),
                warnings_for({kWorldFiles[k]}))
          << kWorldFiles[k];
    }
    // What map-to-tiled wrote comes back as the engine's map.
    MapFromTiled(out / "w.tmx", out / "back.bsv", "");
    const std::vector<std::uint8_t> back = testing::ReadBytes(out / "back.bsv");
    ASSERT_EQ(back.size(), kMemoryImageHeaderBytes + kMapCells);
    EXPECT_TRUE(std::equal(back.begin() + kMemoryImageHeaderBytes, back.end(),
                           reinterpret_cast<const std::uint8_t*>(loaded.map.data())));
  }
}

}  // namespace
}  // namespace varnholt::tool
