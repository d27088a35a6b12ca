// PNG pictures of palette indices, in the default VGA palette.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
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

// An indexed PNG of the image with the default palette as its 256 entries.
std::vector<std::uint8_t> EncodeIndexedPng(const IndexedImage& image);

struct PngPixels {
  IndexedImage image;
  std::vector<std::uint8_t> alpha;  // one per pixel, 0 to 255; empty if the PNG is opaque
};

// Reads a PNG as palette indices. An indexed PNG keeps its indices exactly,
// whatever colours its own palette gives them (so entries 0 and 248 to 255,
// all black, stay apart). Any other PNG has each colour mapped to the first
// default palette entry of that colour; a colour the palette lacks is a
// ToolError naming the first such pixel (x, y) and its colour. A pixel that
// is fully transparent takes entry 0 when its colour is not in the palette,
// as editors leave any colour under a cleared pixel.
//
// The size is checked from the header, before any pixel is allocated: a
// PNG other than `shape`'s width x height (when given), or of more than
// kMostPngPixels, is a ToolError. The file may have at most
// kMostInputBytes.
inline constexpr std::size_t kMostPngPixels = std::size_t{4096} * 4096;
struct PngShape {
  int width = 0;  // 0: any size up to kMostPngPixels
  int height = 0;
  const char* what = "";  // "a picture is 16 x 16"
};
PngPixels ReadPngIndices(const std::filesystem::path& path, const PngShape& shape = {});
PngPixels DecodePngIndices(std::span<const std::uint8_t> png, const std::string& name,
                           const PngShape& shape = {});

}  // namespace varnholt::tool
