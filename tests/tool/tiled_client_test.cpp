// The real Tiled as the client of the maps: the TMX we write opens in it
// with the same cells, and maps that Tiled itself writes, in each layer
// encoding, convert to the same map file. Skipped only where Tiled is not
// installed.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "maker/commands/converters.h"
#include "maker/images/png_io.h"
#include "maker/render/world_image.h"
#include "maker/tiled/tiled_map.h"
#include "tests/tool/converter_fixture.h"

namespace varnholt::tool {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteText;

bool TiledInstalled() { return std::system("command -v tiled >/dev/null 2>&1") == 0; }

// `tiled --export-map FORMAT from to`, headless, with its settings kept in
// the scratch directory. True when Tiled wrote the file.
bool TiledExport(const ScratchDir& dir, const std::string& format, const std::string& from,
                 const std::string& to) {
  const std::string home = dir.path().string();
  const std::string command = "cd " + home + " && env HOME=" + home + " XDG_CONFIG_HOME=" + home +
                              "/config XDG_RUNTIME_DIR=" + home +
                              " QT_QPA_PLATFORM=offscreen timeout 120 tiled --export-map " +
                              format + " " + from + " " + to + " >tiled.log 2>&1";
  const int status = std::system(command.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    const std::vector<std::uint8_t> log = ReadBytes(dir / "tiled.log");
    ADD_FAILURE() << "tiled failed: " << std::string(log.begin(), log.end());
    return false;
  }
  return std::filesystem::exists(dir / to);
}

std::string Text(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

class TiledClient : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TiledInstalled()) GTEST_SKIP() << "tiled is not installed (apt-get install tiled)";
    testing::MakeWorld(dir_.path());
    ASSERT_TRUE(MapToTiled(dir_.path(), {dir_ / "w.tmx", {}, {}}).empty());
  }
  ScratchDir dir_;
};

TEST_F(TiledClient, OurTmxOpensWithTheSameCellsAndComesBackByteForByte) {
  // Tiled's JSON export read with nothing of ours: the gids of the fixture.
  ASSERT_TRUE(TiledExport(dir_, "json", "w.tmx", "tiled.tmj"));
  const nlohmann::json tmj = nlohmann::json::parse(Text(dir_ / "tiled.tmj"));
  ASSERT_EQ(tmj["width"], 320);
  ASSERT_EQ(tmj["height"], 200);
  ASSERT_EQ(tmj["layers"].size(), 1U);
  EXPECT_EQ(tmj["layers"][0]["data"].get<std::vector<std::uint32_t>>(), testing::FixtureGids());
  EXPECT_EQ(tmj["tilesets"][0]["firstgid"], 1);
  EXPECT_EQ(tmj["tilesets"][0]["source"], "w.tsx");

  // Tiled's TMX and TMJ of our map, header properties and all, give the
  // map file we started from.
  ASSERT_TRUE(TiledExport(dir_, "tmx", "w.tmx", "tiled.tmx"));
  EXPECT_NE(Text(dir_ / "tiled.tmx").find("tiledversion="), std::string::npos);
  for (const char* name : {"tiled.tmx", "tiled.tmj"}) {
    MapFromTiled(dir_ / name, dir_ / "back.bsv", "");
    EXPECT_EQ(ReadBytes(dir_ / "back.bsv"), ReadBytes(dir_ / "map.bsv")) << name;
  }
}

TEST_F(TiledClient, OurTmjWithATsjTilesetComesBackFromTiledByteForByte) {
  ASSERT_TRUE(MapToTiled(dir_.path(), {dir_ / "j.tmj", dir_ / "j.tsj", dir_ / "j.png"}).empty());
  ASSERT_TRUE(TiledExport(dir_, "json", "j.tmj", "tiled.tmj"));
  ASSERT_TRUE(TiledExport(dir_, "tmx", "j.tmj", "tiled.tmx"));
  const nlohmann::json tmj = nlohmann::json::parse(Text(dir_ / "tiled.tmj"));
  EXPECT_EQ(tmj["tilesets"][0]["source"], "j.tsj");
  // Tiled reads our TSJ as four tiles of the picture beside it.
  const std::string command = "cd " + dir_.path().string() +
                              " && env HOME=" + dir_.path().string() +
                              " QT_QPA_PLATFORM=offscreen timeout 120 tiled --export-tileset "
                              "tsx j.tsj back.tsx >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string tsx = Text(dir_ / "back.tsx");
  EXPECT_NE(tsx.find(R"(tilecount="4" columns="4")"), std::string::npos) << tsx;
  EXPECT_NE(tsx.find(R"(<image source="j.png" width="64" height="16"/>)"), std::string::npos)
      << tsx;
  for (const char* name : {"tiled.tmj", "tiled.tmx"}) {
    MapFromTiled(dir_ / name, dir_ / "back.bsv", "");
    EXPECT_EQ(ReadBytes(dir_ / "back.bsv"), ReadBytes(dir_ / "map.bsv")) << name;
  }
}

TEST_F(TiledClient, TiledDrawsOurMapAsTheEngineDrawsTheWorld) {
  // Tiled's own renderer, tile by tile from our TSX and tiles.png, against
  // the engine's tiles composed cell by cell: the same 5,120 x 3,200 RGB.
  const std::string home = dir_.path().string();
  const std::string command = "cd " + home + " && env HOME=" + home +
                              " QT_QPA_PLATFORM=offscreen timeout 120 tmxrasterizer "
                              "--no-smoothing w.tmx tiled.png >tiled.log 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << Text(dir_ / "tiled.log");
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&png, (dir_ / "tiled.png").c_str()));
  png.format = PNG_FORMAT_RGB;
  ASSERT_EQ(png.width, 5120U);
  ASSERT_EQ(png.height, 3200U);
  std::vector<std::uint8_t> tiled(PNG_IMAGE_SIZE(png));
  ASSERT_TRUE(png_image_finish_read(&png, nullptr, tiled.data(), 0, nullptr));

  const IndexedImage world = ComposeWorldImage(LoadWorld(dir_.path()));
  const std::vector<std::uint8_t>& rgb = DefaultPaletteRgb();
  std::size_t differ = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < world.pixels.size(); ++i) {
    const std::size_t entry = 3U * world.pixels[i];
    if (tiled[3 * i] != rgb[entry] || tiled[3 * i + 1] != rgb[entry + 1] ||
        tiled[3 * i + 2] != rgb[entry + 2]) {
      if (differ++ == 0) first = i;
    }
  }
  EXPECT_EQ(differ, 0U) << "first at (" << first % 5120 << ", " << first / 5120 << ")";
}

TEST_F(TiledClient, TilesetOpensAsFourTilesOfOurPicture) {
  ASSERT_TRUE(TiledExport(dir_, "json", "w.tmx", "embedded.tmj"));
  // A tileset export: Tiled read the TSX and its image size.
  const std::string command = "cd " + dir_.path().string() +
                              " && env HOME=" + dir_.path().string() +
                              " QT_QPA_PLATFORM=offscreen timeout 120 tiled --export-tileset "
                              "json w.tsx w.tsj >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const nlohmann::json tsj = nlohmann::json::parse(Text(dir_ / "w.tsj"));
  EXPECT_EQ(tsj["tilecount"], 4);
  EXPECT_EQ(tsj["columns"], 4);
  EXPECT_EQ(tsj["imagewidth"], 64);
  EXPECT_EQ(tsj["imageheight"], 16);
  EXPECT_EQ(tsj["image"], "tiles.png");
}

// One layer encoding: the <data> element of the map we give Tiled, and what
// Tiled's TMX and TMJ must then say about the layer.
struct Encoding {
  const char* name;
  const char* compression;  // "" for none
};

// The encoding's name, so that the test's name is the same in every build.
void PrintTo(const Encoding& e, std::ostream* out) { *out << e.name; }

class TiledEncoding : public TiledClient, public ::testing::WithParamInterface<Encoding> {};

TEST_P(TiledEncoding, MapsTiledWritesConvertToTheSameMapFile) {
  const Encoding& e = GetParam();
  const std::vector<std::uint8_t> raw = testing::GidBytes(testing::FixtureGids());
  const std::string compression = e.compression;
  const std::vector<std::uint8_t> packed = compression == "zlib"   ? testing::Deflate(raw, 15)
                                           : compression == "gzip" ? testing::Deflate(raw, 31)
                                           : compression == "zstd" ? testing::Zstd(raw)
                                                                   : raw;
  std::string tmx = Text(dir_ / "w.tmx");
  const std::size_t begin = tmx.find("<data");
  const std::size_t end = tmx.find("</data>") + 7;
  const std::string attributes = compression.empty() ? "" : " compression=\"" + compression + "\"";
  tmx.replace(begin, end - begin,
              "<data encoding=\"base64\"" + attributes + ">\n   " + testing::Base64(packed) +
                  "\n  </data>");
  WriteText(dir_ / "in.tmx", tmx);

  // Tiled keeps the layer format it read: its own output, in that encoding.
  ASSERT_TRUE(TiledExport(dir_, "tmx", "in.tmx", "tiled.tmx"));
  ASSERT_TRUE(TiledExport(dir_, "json", "in.tmx", "tiled.tmj"));
  EXPECT_NE(Text(dir_ / "tiled.tmx").find("<data encoding=\"base64\"" + attributes + ">"),
            std::string::npos)
      << Text(dir_ / "tiled.tmx").substr(0, 800);
  const nlohmann::json tmj = nlohmann::json::parse(Text(dir_ / "tiled.tmj"));
  EXPECT_EQ(tmj["layers"][0]["encoding"], "base64");
  EXPECT_EQ(tmj["layers"][0].value("compression", std::string()), compression);

  for (const char* name : {"tiled.tmx", "tiled.tmj"}) {
    MapFromTiled(dir_ / name, dir_ / "back.bsv", "");
    EXPECT_EQ(ReadBytes(dir_ / "back.bsv"), ReadBytes(dir_ / "map.bsv")) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Tiled, TiledEncoding,
                         ::testing::Values(Encoding{"base64", ""}, Encoding{"zlib", "zlib"},
                                           Encoding{"gzip", "gzip"}, Encoding{"zstd", "zstd"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace varnholt::tool
