#include "maker/check/world_read.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "maker/check/engine_bridge.h"
#include "maker/check/world_check.h"
#include "maker/commands/world_to_be.h"
#include "maker/outputs/tool_error.h"
#include "tests/tool/tool_fixture.h"

namespace varnholt::tool {
namespace {

using testing::FixtureWorld;

// The folder read once is the world: with its files gone, the engine loads
// from the held bytes what it loaded from the folder, the entries chosen by
// the engine's name rule.
TEST(HeldWorld, TheEngineLoadsTheHeldBytesWithTheFolderGone) {
  FixtureWorld world;
  std::filesystem::rename(world / "t2.til", world / "T2.TIL");
  const LoadedWorld from_folder = LoadWorld(world.dir(), true);
  ASSERT_FALSE(from_folder.stop);

  const HeldWorld held = ReadHeldWorld(world.dir());
  EXPECT_EQ(held.Entry(kFirstTileFile + 2), "T2.TIL");
  EXPECT_TRUE(held.EngineReadsHeldBytes());
  for (const auto& entry : std::filesystem::directory_iterator(world.dir())) {
    std::filesystem::remove(entry.path());
  }
  const LoadedWorld from_memory = LoadWorld(held, true);
  EXPECT_FALSE(from_memory.stop);
  EXPECT_FALSE(from_memory.start_stop);
  EXPECT_EQ(from_memory.map, from_folder.map);
  EXPECT_EQ(from_memory.tiles, from_folder.tiles);
  EXPECT_EQ(from_memory.man, from_folder.man);
  EXPECT_EQ(CheckWorld(held).findings.size(), 0U);
}

// What the engine would read differently from memory is left to it to read
// from the folder, so that its verdict stays its own.
TEST(HeldWorld, WhatMemoryCannotStandForIsReadFromTheFolder) {
  struct Case {
    const char* name;
    void (*change)(FixtureWorld&);
    bool held;
  };
  const Case cases[] = {
      {"a missing file", [](FixtureWorld& w) { std::filesystem::remove(w / "man.msk"); }, true},
      {"a directory in a file's place",
       [](FixtureWorld& w) {
         std::filesystem::remove(w / "t1.til");
         std::filesystem::create_directory(w / "t1.til");
       },
       false},
      {"a map longer than any length field names",
       [](FixtureWorld& w) {
         auto bytes = testing::ReadBytes(w / "map.bsv");
         bytes.resize(3 * kMostHeldMapBytes, 0);
         testing::WriteBytes(w / "map.bsv", bytes);
       },
       true},
      {"a picture longer than the tool keeps",
       [](FixtureWorld& w) {
         w.SetText("t0.til", std::string(kMostAssetBytes + 10, ' ') + w.Text("t0.til"));
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureWorld world;
    c.change(world);
    EXPECT_EQ(ReadHeldWorld(world.dir()).EngineReadsHeldBytes(), c.held);
  }
}

// Beyond the bytes the tool keeps, the engine still finds a picture's
// items, as it does when it reads the folder; the map's bytes after its
// data are counted in full, not as far as they are held.
TEST(HeldWorld, FilesLargerThanTheToolKeepsGetTheEnginesVerdictAndTheirFullSize) {
  FixtureWorld world;
  world.SetText("t0.til", std::string(kMostAssetBytes + 10, ' ') + world.Text("t0.til"));
  auto map = testing::ReadBytes(world / "map.bsv");
  const std::size_t cells_end = map.size();
  map.resize(cells_end + 200000, 0);
  testing::WriteBytes(world / "map.bsv", map);

  const CheckReport report = CheckWorld(world.dir());
  EXPECT_FALSE(report.load_stop);
  EXPECT_EQ(report.Errors(), 0U);
  bool trailing_told = false;
  for (const Finding& f : report.findings) {
    if (f.detail == "the 200000 bytes after the data are never read") trailing_told = true;
  }
  EXPECT_TRUE(trailing_told);
}

// A converter's world to be is checked in memory: the folder's other files
// with the bytes about to be written, which are not read from the folder,
// and nothing of it is written anywhere. A file missing from the folder, or
// one that cannot be read (a FIFO, never opened), is stood in for.
TEST(HeldWorld, TheWorldToBeIsCheckedFromMemoryNamingTheFoldersFiles) {
  FixtureWorld world;
  std::filesystem::remove(world / "t3.til");
  std::filesystem::remove(world / "t1.til");
  ASSERT_EQ(::mkfifo((world / "t1.til").c_str(), 0600), 0);
  auto map = testing::ReadBytes(world / "map.bsv");
  map[7 + 100 + 320 * 100] = 9;
  const auto before = std::filesystem::last_write_time(world / "map.bsv");

  const CheckReport report = CheckWorldToBe(world.dir(), {{"map.bsv", map}});
  ASSERT_EQ(report.Errors(), 1U);
  EXPECT_EQ(report.findings[0].file, (world / "map.bsv").string());
  EXPECT_EQ(report.findings[0].cell, std::make_pair(100, 100));
  EXPECT_EQ(std::filesystem::last_write_time(world / "map.bsv"), before);
  EXPECT_FALSE(std::filesystem::exists(world / "t3.til"));
  EXPECT_THROW(ReadHeldWorld(world.dir()), ToolError);

  const HeldWorld unread = ReadHeldWorld(world.dir(), {"MAP.BSV"}, true);
  EXPECT_FALSE(unread.files[kMapFileIndex].Opens());
  EXPECT_FALSE(unread.files[kFirstTileFile + 1].Opens());
  EXPECT_TRUE(unread.files[kFirstTileFile].Opens());
}

}  // namespace
}  // namespace varnholt::tool
