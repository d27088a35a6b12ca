/*
 * Keeps one set of arrays (cells, tiles, figure and mask) and derives two things from it: the
 * files the engine loads and the plane it should then show. The constructor fills the arrays and
 * creates the directory but writes no files, so a test may alter a picture first and both results
 * follow. RunWorld and LoadAndEnterGraphics then drive the engine, either through a whole run or
 * just up to the graphics screen.
 */
#include "tests/engine/world_fixture.h"

#include <fstream>
#include <random>

#include "assets/map_file.h"
#include "assets/picture_files.h"
#include "base/rom_font.h"
#include "console/ending.h"
#include "console/text.h"
#include "engine/engine.h"
#include "engine/run.h"

namespace varnholt::testing {

std::string PictureFileText(const Picture& pixels, int width_bits, int height) {
  std::string text =
      "16,16,1\r\n" + std::to_string(width_bits) + "," + std::to_string(height) + "\r\n";
  for (int row = 0; row < 16; ++row) {
    for (int pair = 0; pair < 8; ++pair) {
      const int left = pixels[static_cast<std::size_t>(row * 16 + pair * 2)];
      const int right = pixels[static_cast<std::size_t>(row * 16 + pair * 2 + 1)];
      int word = left + 256 * right;
      // Two pixels make one word, the left in the low byte, written as a signed 16-bit number:
      // left 1 and right 255 give 65281, which goes out as -255.
      if (word >= 32768) word -= 65536;
      text += std::to_string(word);
      text += pair == 7 ? "\r\n" : ",";
    }
  }
  return text;
}

TestWorld::TestWorld() : cells(64000) {
  static int counter = 0;
  dir = std::filesystem::temp_directory_path() /
        ("varnholt-world-" + std::to_string(std::random_device{}()) + "-" +
         std::to_string(counter++));
  std::filesystem::create_directories(dir);
  // An irregular pattern, so a transposed or shifted window shows.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      cells[static_cast<std::size_t>(x + 320 * y)] = static_cast<std::uint8_t>((x * x + 3 * y) % 4);
    }
  }
  for (std::size_t t = 0; t < 4; ++t) {
    for (std::size_t i = 0; i < 256; ++i) {
      // Tile t uses only the values 32 + 24 * t to 54 + 24 * t (tile 0: 32 to 54, tile 1: 56 to
      // 78). The bands never meet each other or the figure's 1 to 15, so a pixel's value tells
      // where it came from.
      tiles[t][i] = static_cast<std::uint8_t>(32 + 24 * t + (i * 5 + i / 16) % 23);
    }
  }
  // A figure in the middle 8 x 12 pixels; around it the tile shows.
  for (std::size_t i = 0; i < 256; ++i) {
    const std::size_t x = i % 16;
    const std::size_t y = i / 16;
    const bool inside = x >= 4 && x < 12 && y >= 2 && y < 14;
    mask[i] = inside ? 0 : 255;
    man[i] = inside ? static_cast<std::uint8_t>(1 + (x + y) % 15) : 0;
  }
}

TestWorld::~TestWorld() {
  // This overload reports a failed removal through the code; an exception leaving a destructor
  // would end the test program.
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

std::string TestWorld::MapFileBytes() const {
  std::string bytes = {'\xFD', '\x00', '\x90', '\x00', '\x00', '\x00', '\xFA'};
  bytes.append(cells.begin(), cells.end());
  return bytes;
}

void TestWorld::WriteFile(const std::string& name, const std::string& bytes) const {
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TestWorld::Remove(const std::string& name) const { std::filesystem::remove(dir / name); }

void TestWorld::WriteAll() const {
  WriteFile("map.bsv", MapFileBytes());
  for (std::size_t t = 0; t < 4; ++t) {
    WriteFile("t" + std::to_string(t) + ".til", PictureFileText(tiles[t]));
  }
  WriteFile("man.chr", PictureFileText(man));
  WriteFile("man.msk", PictureFileText(mask));
}

namespace {

void DrawText(Plane& plane, int row, const std::string& text) {
  const auto& font = RomFont8x8();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto glyph = static_cast<std::uint8_t>(text[i]);
    for (int gy = 0; gy < 8; ++gy) {
      const std::uint8_t bits = font[glyph * 8U + static_cast<unsigned>(gy)];
      for (int gx = 0; gx < 8; ++gx) {
        const bool set = (bits & (0x80 >> gx)) != 0;
        const auto x = static_cast<std::size_t>(static_cast<int>(i) * 8 + gx);
        const auto y = static_cast<std::size_t>((row - 1) * 8 + gy);
        plane[x + 320 * y] = set ? 15 : 0;
      }
    }
  }
}

}  // namespace

Plane TestWorld::ExpectedPlane(int pos_x, int pos_y) const {
  Plane plane{};
  DrawText(plane, 1, "X: " + std::to_string(pos_x) + " ");
  DrawText(plane, 2, "Y: " + std::to_string(pos_y) + " ");
  for (int a = -6; a <= 6; ++a) {
    for (int b = -5; b <= 5; ++b) {
      // The window reaches 6 cells to each side and 5 up and down, so pos_x must be 6 to 313 and
      // pos_y 5 to 194. At pos_x 314 the last column would silently read x 0 of the next map row.
      const int tile = cells[static_cast<std::size_t>(pos_x + a + 320 * (pos_y + b))];
      for (int py = 0; py < 16; ++py) {
        for (int px = 0; px < 16; ++px) {
          const auto x = static_cast<std::size_t>(152 + 16 * a + px);
          const auto y = static_cast<std::size_t>(92 + 16 * b + py);
          plane[x + 320 * y] =
              tiles[static_cast<std::size_t>(tile)][static_cast<std::size_t>(py * 16 + px)];
        }
      }
    }
  }
  for (std::size_t i = 0; i < 256; ++i) {
    const std::size_t x = 152 + i % 16;
    const std::size_t y = 92 + i / 16;
    std::uint8_t& pixel = plane[x + 320 * y];
    // The order matters: the mask first keeps (255) or clears (0) the tile's pixel, then the
    // figure is added with OR, so the tiles must already be drawn.
    pixel = static_cast<std::uint8_t>((pixel & mask[i]) | man[i]);
  }
  return plane;
}

RunOutcome RunWorld(ScriptedHost& host) {
  RunOutcome outcome;
  // Made before the try block and owned by the outcome, so the machine and world can still be
  // inspected when the script ends by exception.
  outcome.run = std::make_unique<Run>(host);
  try {
    outcome.exit_code = RunEngine(*outcome.run);
    outcome.exited = true;
  } catch (const ScriptEnded&) {
    outcome.idle = true;
  }
  return outcome;
}

void LoadAndEnterGraphics(Run& run) {
  StartUpSettings(run.machine);
  SetUpWorld(run);
  LoadMap(run.machine, run.world);
  LoadTiles(run.machine, run.world);
  LoadMan(run.machine, run.world);
  SetScreenMode(run.machine, 13);
}

}  // namespace varnholt::testing
