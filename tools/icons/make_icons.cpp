// make_icons FIGURE MASK PNG SVG: the program's icon, the demo world's figure
// as the engine draws it over a tile, where the mask's 0 pixels show the
// figure and its 255 pixels show the tile; here they are transparent. The
// PNG is the 16 x 16 figure at three times its size, 48 x 48; the SVG is one
// square per pixel run, sharp at any size.
#include <png.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "maker/commands/converters.h"
#include "maker/images/png_io.h"
#include "maker/outputs/output_file.h"
#include "maker/outputs/own_output.h"
#include "maker/outputs/tool_error.h"

namespace {

using varnholt::kTileSide;
using varnholt::PicturePixels;

// A whole number, so dividing an output coordinate by it gives exactly one figure pixel and the
// squares keep equal sides.
constexpr int kScale = 3;

PicturePixels ReadPicture(const char* path) {
  return varnholt::tool::DecodePictureFile(varnholt::tool::ReadWholeFile(path), path);
}

// Works backwards from the output: each of its pixels is divided by kScale to find the figure
// pixel it shows. Output pixel (47, 5) reads column 15 of row 1, index 1 * 16 + 15 = 31.
std::vector<std::uint8_t> IconPng(const PicturePixels& figure, const PicturePixels& mask) {
  const auto& rgb = varnholt::tool::DefaultPaletteRgb();
  constexpr int kSide = kTileSide * kScale;
  // Starts out as zeros, so a pixel the loop skips keeps alpha 0.
  std::vector<std::uint8_t> rgba(std::size_t{kSide} * kSide * 4);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const auto at = static_cast<std::size_t>((y / kScale) * kTileSide + x / kScale);
      std::uint8_t* out =
          &rgba[(static_cast<std::size_t>(y) * kSide + static_cast<std::size_t>(x)) * 4];
      if (mask[at] != 0) continue;  // the tile shows here: transparent
      for (std::size_t c = 0; c < 3; ++c) out[c] = rgb[std::size_t{figure[at]} * 3 + c];
      out[3] = 255;
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kSide;
  image.height = kSide;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // Without a buffer libpng only stores the space needed in size. The row stride of 0 means rows
  // packed with no gap, which is how rgba is laid out.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) {
    throw varnholt::tool::ToolError{"libpng cannot size the icon"};
  }
  std::vector<std::uint8_t> png(size);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr)) {
    throw varnholt::tool::ToolError{"libpng cannot write the icon"};
  }
  // The second call sets size to the bytes really written, so the vector is cut to match.
  png.resize(size);
  return png;
}

std::string IconSvg(const PicturePixels& figure, const PicturePixels& mask) {
  const auto& rgb = varnholt::tool::DefaultPaletteRgb();
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" "
      "viewBox=\"0 0 16 16\" shape-rendering=\"crispEdges\">\n";
  for (int y = 0; y < kTileSide; ++y) {
    for (int x = 0; x < kTileSide;) {
      const auto at = static_cast<std::size_t>(y * kTileSide + x);
      int run = 1;
      // A run ends where mask or colour differs from its first pixel, or at the row's end: colours
      // 5 5 5 7 give a run of 3 and then a new one at x = 3. The bound is tested first, so a run
      // cannot spill into the next row.
      while (x + run < kTileSide && mask[at + static_cast<std::size_t>(run)] == mask[at] &&
             figure[at + static_cast<std::size_t>(run)] == figure[at]) {
        ++run;
      }
      if (mask[at] == 0) {
        char rect[128];
        const std::size_t c = std::size_t{figure[at]} * 3;
        std::snprintf(
            rect, sizeof rect,
            "  <rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%02x%02x%02x\"/>\n", x, y,
            run, rgb[c], rgb[c + 1], rgb[c + 2]);
        svg += rect;
      }
      // run is at least 1, so the loop moves on even over a single pixel.
      x += run;
    }
  }
  return svg + "</svg>\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: make_icons FIGURE MASK PNG SVG\n", stderr);
    return 2;
  }
  // The icons are the build's to replace, whatever stands there.
  varnholt::tool::ReplaceMakersFiles(true);
  try {
    const PicturePixels figure = ReadPicture(argv[1]);
    const PicturePixels mask = ReadPicture(argv[2]);
    const std::vector<std::uint8_t> png = IconPng(figure, mask);
    varnholt::tool::WriteFileAtomically(argv[3], png);
    const std::string svg = IconSvg(figure, mask);
    varnholt::tool::WriteFileAtomically(
        argv[4], std::span(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()));
  } catch (const varnholt::tool::ToolError& e) {
    std::fprintf(stderr, "make_icons: %s\n", e.message.c_str());
    return 1;
  } catch (const std::exception&) {
    std::fputs("make_icons: internal error\n", stderr);
    return 1;
  }
  return 0;
}
