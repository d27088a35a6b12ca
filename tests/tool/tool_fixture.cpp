/*
 * Gives tests a temporary directory that removes itself and a small generated world inside it. The
 * cell and pixel formulas depend only on position, so a test can compute the expected values
 * without reading the files. Constructing the world writes their results to disk, and later edits
 * go straight to those files.
 */
#include "tests/tool/tool_fixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace varnholt::tool::testing {

ScratchDir::ScratchDir() {
  // mkdtemp fills in the X's in place, so the pattern must be a writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "varnholt-tool-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Removal needs write permission on the directory, which a test may have taken away, so it is
  // added back first. The error_code overloads report failures instead of throwing from a
  // destructor.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  // A file that cannot be opened gives an empty vector, just as an empty file does.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

}  // namespace varnholt::tool::testing

namespace varnholt::tool::testing {

std::uint8_t FixtureWorld::Cell(int x, int y) {
  // Cell(5, 1) is (35 + 3 + 1) % 4 = 3, but Cell(1, 5) is (7 + 15 + 0) % 4 = 2.
  return static_cast<std::uint8_t>((x * 7 + y * 3 + (x / 5) * (y % 3)) % 4);
}

std::uint8_t FixtureWorld::TilePixel(int t, int x, int y) {
  // Distinct per tile and never symmetric in x and y; stays within 0..255.
  return static_cast<std::uint8_t>((32 + 60 * t + 3 * x + 13 * y) % 248);
}

std::uint8_t FixtureWorld::FigurePixel(int x, int y) {
  const bool inside = x >= 3 && x <= 9 && y >= 2 && y <= 14 && (y < 8 || x <= 6);
  // Inside values run from 43 to 97, never 0, so MaskPixel can tell the shape from its
  // surroundings.
  return static_cast<std::uint8_t>(inside ? 40 + x + 16 * (y % 4) : 0);
}

std::uint8_t FixtureWorld::MaskPixel(int x, int y) { return FigurePixel(x, y) != 0 ? 0 : 255; }

std::vector<std::uint8_t> FixtureWorld::TilePixels(int t) {
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) pixels.push_back(TilePixel(t, x, y));
  }
  return pixels;
}

std::string FixtureWorld::PictureText(const std::vector<std::uint8_t>& pixels) {
  std::string out = "16,16,1\r\n128,16\r\n";
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; x += 2) {
      const auto i = static_cast<std::size_t>(16 * y + x);
      // The left pixel is the low byte of a signed 16-bit word: 32 and 35 give 8992, while 255 and
      // 255 give 65535, written as -1.
      int word = pixels[i] + 256 * pixels[i + 1];
      if (word >= 32768) word -= 65536;
      out += (x > 0 ? "," : "") + std::to_string(word);
    }
    out += "\r\n";
  }
  return out;
}

FixtureWorld::FixtureWorld() {
  std::vector<std::uint8_t> map = {0xFD, 0, 0x90, 0, 0, 0x00, 0xFA};
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) map.push_back(Cell(x, y));
  }
  WriteBytes(dir_ / "map.bsv", map);
  for (int t = 0; t < 4; ++t) SetText("t" + std::to_string(t) + ".til", PictureText(TilePixels(t)));
  std::vector<std::uint8_t> figure;
  std::vector<std::uint8_t> mask;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      figure.push_back(FigurePixel(x, y));
      mask.push_back(MaskPixel(x, y));
    }
  }
  SetText("man.chr", PictureText(figure));
  SetText("man.msk", PictureText(mask));
}

void FixtureWorld::SetMapCell(int x, int y, std::uint8_t value) {
  auto bytes = ReadBytes(dir_ / "map.bsv");
  // Cells follow seven header bytes row by row, so cell (2, 1) is byte 329. Nothing checks the
  // range: x = 320 would hit the next row.
  bytes[static_cast<std::size_t>(7 + x + 320 * y)] = value;
  WriteBytes(dir_ / "map.bsv", bytes);
}

void FixtureWorld::SetText(const std::string& name, const std::string& text) const {
  WriteText(dir_ / name, text);
}

std::string FixtureWorld::Text(const std::string& name) const {
  const auto bytes = ReadBytes(dir_ / name);
  return {bytes.begin(), bytes.end()};
}

}  // namespace varnholt::tool::testing
