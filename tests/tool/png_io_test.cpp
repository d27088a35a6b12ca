#include "tools/varnholt-tool/png_io.h"

#include <gtest/gtest.h>
#include <png.h>

#include "tests/tool/tool_fixture.h"
#include "tools/varnholt-tool/output_file.h"
#include "tools/varnholt-tool/tool_error.h"

namespace varnholt::tool {
namespace {

using testing::ScratchDir;

// A truecolour PNG written by libpng itself, as an editor would save one.
std::vector<std::uint8_t> EncodeRgba(int width, int height, const std::vector<std::uint8_t>& rgba,
                                     bool alpha) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels;
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    pixels.insert(pixels.end(), rgba.begin() + static_cast<std::ptrdiff_t>(i),
                  rgba.begin() + static_cast<std::ptrdiff_t>(i + (alpha ? 4 : 3)));
  }
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr));
  std::vector<std::uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), 0, nullptr));
  out.resize(size);
  png_image_free(&png);
  return out;
}

TEST(PngIo, DefaultPaletteIsWidenedFromSixBits) {
  const auto& rgb = DefaultPaletteRgb();
  ASSERT_EQ(rgb.size(), 768U);
  // Entry 1 is the text page's blue (0, 0, 42), entry 15 white, 248 to 255 black.
  EXPECT_EQ(rgb[3], 0);
  EXPECT_EQ(rgb[5], 170);
  EXPECT_EQ(rgb[45], 255);
  for (std::size_t i = 248 * 3; i < 768; ++i) EXPECT_EQ(rgb[i], 0) << i;
}

TEST(PngIo, IndexedRoundTripKeepsEveryIndexIncludingTheBlackDuplicates) {
  // 16 x 17, not square, so a transposed reader fails; entry 0 and the
  // black entries 248 to 255 must stay apart.
  IndexedImage image{16, 17, {}};
  for (int i = 0; i < 16 * 17; ++i) {
    image.pixels.push_back(static_cast<std::uint8_t>((i * 7) % 256));
  }
  image.pixels[0] = 0;
  for (std::uint8_t k = 0; k < 8; ++k) image.pixels[1U + k] = static_cast<std::uint8_t>(248 + k);
  const auto png = EncodeIndexedPng(image);
  const auto back = DecodePngIndices(png, "x.png");
  EXPECT_EQ(back.image.width, 16);
  EXPECT_EQ(back.image.height, 17);
  EXPECT_EQ(back.image.pixels, image.pixels);
  EXPECT_TRUE(back.alpha.empty());
}

TEST(PngIo, TruecolourMapsToTheFirstEntryOfEachColour) {
  const auto& rgb = DefaultPaletteRgb();
  // Black (entries 0, 16 and 248 to 255) reads as 0; entry 40 as 40.
  std::vector<std::uint8_t> rgba = {0, 0, 0, 255, rgb[120], rgb[121], rgb[122], 255};
  const auto png = EncodeRgba(2, 1, rgba, false);
  const auto back = DecodePngIndices(png, "x.png");
  EXPECT_EQ(back.image.pixels, (std::vector<std::uint8_t>{0, 40}));
  EXPECT_TRUE(back.alpha.empty());
}

TEST(PngIo, TruecolourWithAColourOutsideThePaletteNamesThePixel) {
  std::vector<std::uint8_t> rgba(4 * 3 * 2, 255);  // white, entry 15
  rgba[4 * 4 + 0] = 1;                             // (1, 1): #01FFFF
  const auto png = EncodeRgba(3, 2, rgba, false);
  try {
    DecodePngIndices(png, "tile.png");
    FAIL() << "no error";
  } catch (const ToolError& e) {
    EXPECT_EQ(e.message,
              "tile.png: pixel (1, 1) has colour #01FFFF, which is not in the default palette");
  }
}

TEST(PngIo, AlphaComesBackPerPixelAndClearedPixelsNeedNoPaletteColour) {
  std::vector<std::uint8_t> rgba = {255, 255, 255, 255, 12, 34, 56, 0, 0, 0, 0, 128};
  const auto png = EncodeRgba(3, 1, rgba, true);
  const auto back = DecodePngIndices(png, "fig.png");
  EXPECT_EQ(back.image.pixels, (std::vector<std::uint8_t>{15, 0, 0}));
  EXPECT_EQ(back.alpha, (std::vector<std::uint8_t>{255, 0, 128}));
}

TEST(PngIo, BrokenFilesAreErrorsNamingTheFile) {
  ScratchDir dir;
  IndexedImage image{4, 4, std::vector<std::uint8_t>(16, 3)};
  auto png = EncodeIndexedPng(image);
  const std::vector<std::vector<std::uint8_t>> broken = {
      {},                                                              // empty
      {png.begin(), png.begin() + static_cast<long>(png.size() / 2)},  // truncated
      {'n', 'o', 't', ' ', 'p', 'n', 'g'},
  };
  for (const auto& bytes : broken) {
    testing::WriteBytes(dir / "bad.png", bytes);
    try {
      ReadPngIndices(dir / "bad.png");
      ADD_FAILURE() << "no error for " << bytes.size() << " bytes";
    } catch (const ToolError& e) {
      EXPECT_NE(e.message.find("bad.png"), std::string::npos) << e.message;
    }
  }
  EXPECT_THROW(ReadPngIndices(dir.path()), ToolError);
  EXPECT_THROW(ReadPngIndices(dir / "missing.png"), ToolError);
}

}  // namespace
}  // namespace varnholt::tool
