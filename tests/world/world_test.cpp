// The demo world in world/: the generator rebuilds it byte for byte, and the
// files are what the engine's loaders and drawing expect.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kMapWidth = 320;
constexpr int kMapHeight = 200;
// The tile number as stored in a map cell; the border and start view tests both compare cells with
// it.
constexpr std::uint8_t kWater = 1;

const std::array<std::string, 7> kWorldFiles = {"map.bsv", "t0.til",  "t1.til", "t2.til",
                                                "t3.til",  "man.chr", "man.msk"};
// The world files without the map: these are comma-separated text that PictureItems can parse,
// while map.bsv is binary.
const std::array<std::string, 6> kPictureFiles = {"t0.til", "t1.til",  "t2.til",
                                                  "t3.til", "man.chr", "man.msk"};

fs::path WorldDir() { return fs::path(VARNHOLT_SOURCE_DIR) / "world"; }

// Returns an empty string for a file that cannot be opened as well as for an empty one, so callers
// have to check the size or emptiness themselves.
std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::string bytes;
  char chunk[4096];
  // The last, partial chunk makes read() fail but still leaves its bytes in gcount(). For the
  // 64007-byte map that is 15 full chunks and then 2567 bytes, which would be lost without the
  // second condition.
  while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
    bytes.append(chunk, static_cast<std::size_t>(file.gcount()));
  }
  return bytes;
}

std::vector<std::uint8_t> MapCells() {
  const std::string bytes = ReadFile(WorldDir() / "map.bsv");
  // Keeps begin() + 7 from going past the end of a short or unreadable file. The tests that index
  // cells first assert that there are 64000.
  if (bytes.size() < 7) return {};
  return {bytes.begin() + 7, bytes.end()};
}

// Cells lie row by row, so (7, 6) is index 7 + 320 * 6 = 1927. There is no range check: x, y and
// the size of cells must be right beforehand.
std::uint8_t Cell(const std::vector<std::uint8_t>& cells, int x, int y) {
  return cells[static_cast<std::size_t>(x) +
               static_cast<std::size_t>(kMapWidth) * static_cast<std::size_t>(y)];
}

// The items of a picture file written in the generator's layout: decimal
// integers separated by commas, lines ending in CR LF. Anything else there
// (a bare LF, a trailing comma that would read as an extra 0, a stray
// character) fails the test.
std::vector<long> PictureItems(const std::string& text) {
  std::vector<long> items;
  std::string item;
  const auto finish = [&]() {
    EXPECT_FALSE(item.empty()) << "empty item after item " << items.size();
    // A minus sign is accepted only as the first character and not alone: "-12" passes, "1-2" and
    // "-" do not.
    const bool is_number = item.find_first_not_of("-0123456789") == std::string::npos &&
                           item.find('-', 1) == std::string::npos && item != "-";
    EXPECT_TRUE(is_number) << "item '" << item << "'";
    // A bad item is stored as 0, so later items keep their positions, and std::stol, which throws
    // when it finds no number, is not called on it.
    items.push_back(is_number && !item.empty() ? std::stol(item) : 0);
    item.clear();
  };
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (c == ',') {
      finish();
    } else if (c == '\r') {
      EXPECT_TRUE(k + 1 < text.size() && text[k + 1] == '\n') << "CR without LF at " << k;
      finish();
      // Steps over the LF of the pair, which the next pass would otherwise report as an LF without
      // CR.
      ++k;
    } else if (c == '\n') {
      ADD_FAILURE() << "LF without CR at " << k;
    } else {
      item.push_back(c);
    }
  }
  // Items are stored only at a comma or CR, so text ending in "1,2" would leave 2 out of the
  // result.
  EXPECT_TRUE(item.empty()) << "last line has no CR LF";
  return items;
}

// The 256 pixels of a 16 x 16 picture file, row by row.
std::vector<std::uint8_t> PicturePixels(const std::string& name) {
  const std::vector<long> items = PictureItems(ReadFile(WorldDir() / name));
  std::vector<std::uint8_t> pixels;
  // Five header items come first, then 128 words of two pixels each. A short file gives fewer than
  // 256 pixels, which the callers check.
  for (std::size_t k = 5; k < items.size() && k < 133; ++k) {
    // The conversion wraps modulo 65536, so a negative item keeps its bit pattern: -256 becomes
    // 0xFF00, giving pixel 0 and then pixel 255.
    const auto word = static_cast<std::uint16_t>(items[k]);
    pixels.push_back(static_cast<std::uint8_t>(word & 0xFF));
    pixels.push_back(static_cast<std::uint8_t>(word >> 8));
  }
  return pixels;
}

TEST(WorldFiles, GeneratorRebuildsTheCommittedFilesByteForByte) {
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  // The clock value gives each run its own directory, so files left by an earlier run do not show
  // up in the listing below.
  const fs::path out = fs::temp_directory_path() / ("varnholt_world_" + std::to_string(stamp));
  fs::create_directories(out);
  const std::string command = std::string("\"") + WORLDGEN_PATH + "\" \"" + out.string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  std::set<std::string> written;
  for (const auto& entry : fs::directory_iterator(out)) {
    written.insert(entry.path().filename().string());
  }
  // Comparing whole sets catches an extra file as well as a missing one.
  EXPECT_EQ(written, std::set<std::string>(kWorldFiles.begin(), kWorldFiles.end()));
  for (const std::string& name : kWorldFiles) {
    const std::string committed = ReadFile(WorldDir() / name);
    // Without this, a file missing from both directories would read as two empty strings and count
    // as equal.
    ASSERT_FALSE(committed.empty()) << name;
    // Comparing inside EXPECT_TRUE keeps a failure from printing the full contents of both files.
    EXPECT_TRUE(ReadFile(out / name) == committed) << name << " differs from world/" << name;
  }
  fs::remove_all(out);
}

TEST(WorldMap, IsAFullMemoryImageOfTileNumbers) {
  const std::string bytes = ReadFile(WorldDir() / "map.bsv");
  ASSERT_EQ(bytes.size(), 64007U);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[0]), 0xFD);
  // Low byte first: 64000 is 0 + 256 * 250. The casts matter where char is signed, since 250 would
  // otherwise read as -6.
  const int length =
      static_cast<std::uint8_t>(bytes[5]) + 256 * static_cast<std::uint8_t>(bytes[6]);
  EXPECT_EQ(length, 64000);
  const std::vector<std::uint8_t> cells = MapCells();
  EXPECT_TRUE(std::all_of(cells.begin(), cells.end(), [](std::uint8_t c) { return c <= 3; }));
}

TEST(WorldMap, EveryTileHasAFairShare) {
  const std::vector<std::uint8_t> cells = MapCells();
  ASSERT_EQ(cells.size(), 64000U);
  for (std::uint8_t t = 0; t <= 3; ++t) {
    const auto count = std::count(cells.begin(), cells.end(), t);
    // 64000 / 50 is 1280 cells.
    EXPECT_GE(count, 64000 / 50) << "tile " << int{t};  // at least 2 per cent
  }
}

TEST(WorldMap, HiddenBorderIsWater) {
  const std::vector<std::uint8_t> cells = MapCells();
  ASSERT_EQ(cells.size(), 64000U);
  for (int x = 0; x < kMapWidth; ++x) {
    EXPECT_EQ(Cell(cells, x, 0), kWater) << x;
    EXPECT_EQ(Cell(cells, x, kMapHeight - 1), kWater) << x;
  }
  for (int y = 0; y < kMapHeight; ++y) {
    EXPECT_EQ(Cell(cells, 0, y), kWater) << y;
    EXPECT_EQ(Cell(cells, kMapWidth - 1, y), kWater) << y;
  }
}

TEST(WorldMap, StartViewIsMostlyLandWithTheFigureOnDryGround) {
  const std::vector<std::uint8_t> cells = MapCells();
  ASSERT_EQ(cells.size(), 64000U);
  int land = 0;
  std::set<std::uint8_t> kinds;
  // 11 rows of 13 cells make 143, starting at 1 to leave out the water border.
  for (int y = 1; y <= 11; ++y) {
    for (int x = 1; x <= 13; ++x) {
      land += Cell(cells, x, y) != kWater ? 1 : 0;
      kinds.insert(Cell(cells, x, y));
    }
  }
  // 143 / 2 is 71 in integers, so at least 72 land cells are needed, a true majority.
  EXPECT_GT(land, 143 / 2);
  EXPECT_EQ(kinds.size(), 4U) << "the first view shows all four tiles";
  // The middle cell of columns 1 to 13 and rows 1 to 11.
  EXPECT_NE(Cell(cells, 7, 6), kWater);
}

TEST(WorldPictures, HoldOneSixteenBySixteenBlockOfSignedWords) {
  for (const std::string& name : kPictureFiles) {
    SCOPED_TRACE(name);
    const std::vector<long> items = PictureItems(ReadFile(WorldDir() / name));
    // 5 header items and 128 words, since 16 rows of 16 one-byte pixels fill 256 bytes.
    ASSERT_EQ(items.size(), 133U);
    EXPECT_EQ(items[3], 128);  // WidthBits
    EXPECT_EQ(items[4], 16);   // Height
    for (long item : items) {
      // Within this range the 16-bit cast in PicturePixels loses nothing.
      EXPECT_GE(item, -32768);
      EXPECT_LE(item, 32767);
    }
  }
}

TEST(WorldPictures, MaskLetsTheTileShowAroundTheFigure) {
  const std::vector<std::uint8_t> figure = PicturePixels("man.chr");
  const std::vector<std::uint8_t> mask = PicturePixels("man.msk");
  ASSERT_EQ(figure.size(), 256U);
  ASSERT_EQ(mask.size(), 256U);
  int inside = 0;
  int coloured = 0;
  for (std::size_t k = 0; k < 256; ++k) {
    ASSERT_TRUE(mask[k] == 0 || mask[k] == 255) << "pixel " << k;
    if (mask[k] == 255) {
      EXPECT_EQ(figure[k], 0) << "pixel " << k << " would tint the tile";
    } else {
      ++inside;
      coloured += figure[k] != 0 ? 1 : 0;
    }
  }
  // These bounds reject a mask that is 255 throughout (0 inside) or 0 throughout (256 inside).
  EXPECT_GT(inside, 40);
  EXPECT_LT(inside, 200);
  // Pixels of value 0 are allowed inside the figure, but they must be fewer than half.
  EXPECT_GT(coloured, inside / 2);
}

TEST(WorldPictures, TilesAreDistinctAndNotFlat) {
  std::set<std::vector<std::uint8_t>> tiles;
  for (int t = 0; t <= 3; ++t) {
    const std::vector<std::uint8_t> pixels = PicturePixels("t" + std::to_string(t) + ".til");
    ASSERT_EQ(pixels.size(), 256U);
    EXPECT_GE(std::set<std::uint8_t>(pixels.begin(), pixels.end()).size(), 3U) << t;
    tiles.insert(pixels);
  }
  // The set merges equal pictures, so two identical tiles would leave only 3.
  EXPECT_EQ(tiles.size(), 4U);
}

}  // namespace
