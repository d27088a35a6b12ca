// PNG pictures of palette indices, in the default VGA palette.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace varnholt::tool {

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height palette indices, row by row
};

// The default palette's 256 colours on the 8-bit scale, widened from 6 bits
// as the host's DAC does (63 gives 255), as red, green, blue triples.
const std::vector<std::uint8_t>& DefaultPaletteRgb();

// PNG text chunks, keyword and text, in file order.
using PngText = std::vector<std::pair<std::string, std::string>>;

// An indexed PNG of the image with the default palette as its 256 entries,
// and the text chunks before its pixels.
std::vector<std::uint8_t> EncodeIndexedPng(const IndexedImage& image, const PngText& text = {});

// A truecolour PNG with alpha of width x height pixels, four bytes each.
std::vector<std::uint8_t> EncodeRgbaPng(int width, int height, std::span<const std::uint8_t> rgba);

struct PngPixels {
  IndexedImage image;
  std::vector<std::uint8_t> alpha;  // one per pixel, 0 to 255; empty if the PNG is opaque
  PngText text;
  std::vector<std::string> warnings;  // colours read by one rule where another was possible
};

// The size a command wants, checked from the header before any pixel is
// allocated: a PNG other than its width x height (when given), or of more
// than kMostPngPixels, is a ToolError. The file may have at most
// kMostInputBytes.
inline constexpr std::size_t kMostPngPixels = std::size_t{4096} * 4096;
struct PngShape {
  int width = 0;  // 0: any size up to kMostPngPixels
  int height = 0;
  const char* what = "";  // "a picture is 16 x 16"
};

struct PngReading {
  bool nearest = false;   // a colour not in the default palette takes the nearest entry
  bool by_index = false;  // an indexed PNG keeps its indices, whatever its palette says
  // A colour that several entries share (black, white) is warned of: the
  // entry it takes changes what the engine shows (a mask's black is 0 or
  // 255). Not so for a tile, a figure or a map, where the lowest entry
  // shows the same colour or is the only tile.
  bool shared_matters = true;
};

// Reads a PNG as palette indices. An indexed PNG whose palette gives every
// index it uses the default palette's colour keeps its indices exactly (so
// the black entries 0, 16 and 248 to 255 stay apart); any other PNG is read
// by colour, as EntriesOfColours maps them. Samples are read as stored, 16
// bits scaled to 8 with rounding, whatever gamma or colour space chunks the
// file carries: an editor's picture of palette colours holds those colours.
PngPixels ReadPngIndices(const std::filesystem::path& path, const PngShape& shape = {},
                         PngReading reading = {});
PngPixels DecodePngIndices(std::span<const std::uint8_t> png, const std::string& name,
                           const PngShape& shape = {}, PngReading reading = {});

}  // namespace varnholt::tool
