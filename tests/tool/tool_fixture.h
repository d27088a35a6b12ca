// Shared helpers of the tool's tests: a scratch directory per test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace varnholt::tool::testing {

// A fresh, empty directory under the system's temporary directory, removed
// with everything in it when the test ends.
class ScratchDir {
 public:
  ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir();
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] std::filesystem::path operator/(const std::string& name) const {
    return path_ / name;
  }

 private:
  std::filesystem::path path_;
};

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
void WriteText(const std::filesystem::path& path, const std::string& text);

}  // namespace varnholt::tool::testing

namespace varnholt::tool::testing {

// A small world of our own, asymmetric everywhere a converter or a
// renderer could swap x and y or be one off: every tile's pixel (i, j)
// differs from (j, i), the map's cells follow no symmetric pattern, and
// the figure is lopsided. Write() puts the seven files in a scratch
// directory; tests change a file or a byte afterwards to break it.
class FixtureWorld {
 public:
  FixtureWorld();
  [[nodiscard]] const std::filesystem::path& dir() const { return dir_.path(); }
  [[nodiscard]] std::filesystem::path operator/(const std::string& name) const {
    return dir_ / name;
  }

  // Cell (x, y) of the map, 0 to 3.
  static std::uint8_t Cell(int x, int y);
  // Pixel (x, y) of tile t.
  static std::uint8_t TilePixel(int t, int x, int y);
  // The figure: colour inside its lopsided shape, 0 outside; the mask the
  // other way round.
  static std::uint8_t FigurePixel(int x, int y);
  static std::uint8_t MaskPixel(int x, int y);

  // The text of a picture file in the generator's layout (CR LF lines).
  static std::string PictureText(const std::vector<std::uint8_t>& pixels);
  static std::vector<std::uint8_t> TilePixels(int t);

  void SetMapCell(int x, int y, std::uint8_t value);
  void SetText(const std::string& name, const std::string& text) const;
  [[nodiscard]] std::string Text(const std::string& name) const;

 private:
  ScratchDir dir_;
};

}  // namespace varnholt::tool::testing
