/*
 * Builds PNG files in memory, decodes them with DecodePngIndices and compares the palette indices,
 * alpha, text and warnings that come back. EncodeRgba makes plain 8-bit RGB or RGBA files; Recipe
 * and Encode go through libpng's full write interface, where depth, palette, transparency and
 * gamma can be chosen. Expected colours come from DefaultPaletteRgb, three bytes to an entry, so
 * entry k starts at byte 3k. Bad input must end in a ToolError that names the file. The tests
 * share no state, and only the one for broken files goes through the disk.
 */
#include "maker/images/png_io.h"

#include <gtest/gtest.h>
#include <png.h>

#include "maker/outputs/output_file.h"
#include "maker/outputs/tool_error.h"
#include "tests/tool/tool_fixture.h"

namespace varnholt::tool {
namespace {

using testing::ScratchDir;

// A truecolour PNG written by libpng itself, as an editor would save one.
std::vector<std::uint8_t> EncodeRgba(int width, int height, const std::vector<std::uint8_t>& rgba,
                                     bool alpha) {
  png_image png{};
  // libpng's simplified interface refuses a png_image whose version is not set, so this must come
  // before the write calls.
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels;
  // The input has four bytes to a pixel even when alpha is false; then the fourth is dropped, so
  // two pixels shrink from 8 bytes to 6. The rows end up tightly packed, which is what the row
  // stride of 0 below tells libpng.
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    pixels.insert(pixels.end(), rgba.begin() + static_cast<std::ptrdiff_t>(i),
                  rgba.begin() + static_cast<std::ptrdiff_t>(i + (alpha ? 4 : 3)));
  }
  // The first call has no buffer and only finds the size needed; the second writes the file and
  // sets size to the bytes used, to which out is then trimmed.
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr));
  std::vector<std::uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), 0, nullptr));
  out.resize(size);
  png_image_free(&png);
  return out;
}

// A PNG as an editor might store it, written by libpng's full interface:
// any colour type and depth, its own palette and transparency, a gAMA chunk.
struct PngRecipe {
  int width = 0;
  int height = 0;
  int colour_type = PNG_COLOR_TYPE_RGB;
  int depth = 8;
  std::vector<std::uint16_t> samples;  // as stored, row by row, channel by channel
  // Stays empty for the types without a palette; Encode then writes no PLTE chunk.
  std::vector<png_color> palette;
  // One byte per palette entry from entry 0 up. It may be shorter than the palette: by the PNG
  // standard the entries past its end are opaque.
  std::vector<std::uint8_t> palette_alpha;
  double gamma = 0;  // 0: no gAMA chunk
};

// Leaves both palette fields empty, so a caller that asks for PNG_COLOR_TYPE_PALETTE has to fill
// in the palette before calling Encode.
PngRecipe Recipe(int width, int height, int colour_type, int depth,
                 std::vector<std::uint16_t> samples, double gamma = 0) {
  PngRecipe recipe;
  recipe.width = width;
  recipe.height = height;
  recipe.colour_type = colour_type;
  recipe.depth = depth;
  recipe.samples = std::move(samples);
  recipe.gamma = gamma;
  return recipe;
}

// Writes header, optional chunks and rows in the order libpng demands, collecting the bytes in a
// vector. The height must not be zero and must divide the number of samples, because the row
// length is worked out from the two.
std::vector<std::uint8_t> Encode(const PngRecipe& recipe) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error callback given, libpng reports an error by jumping back to this point. The jump
  // target therefore has to be set before the calls that follow, and a failed encode gives an
  // empty vector besides the test failure.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng failed";
    return {};
  }
  // The lambda captures nothing, as a C callback requires, and gets at out through libpng's I/O
  // pointer. libpng may call it many times, so it appends.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, std::size_t n) {
        auto& bytes = *static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
        bytes.insert(bytes.end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(recipe.width),
               static_cast<png_uint_32>(recipe.height), recipe.depth, recipe.colour_type,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Palette, transparency and gamma must be set before png_write_info, which puts them in the file
  // ahead of the pixel data.
  if (!recipe.palette.empty()) {
    png_set_PLTE(png, info, recipe.palette.data(), static_cast<int>(recipe.palette.size()));
  }
  if (!recipe.palette_alpha.empty()) {
    png_set_tRNS(png, info, recipe.palette_alpha.data(),
                 static_cast<int>(recipe.palette_alpha.size()), nullptr);
  }
  if (recipe.gamma != 0) png_set_gAMA(png, info, recipe.gamma);
  png_write_info(png, info);
  // Counts samples, not pixels: a 2 x 1 RGB image has 6 in its row.
  const std::size_t per_row = recipe.samples.size() / static_cast<std::size_t>(recipe.height);
  for (int y = 0; y < recipe.height; ++y) {
    std::vector<std::uint8_t> row;
    int bits = 0;
    for (std::size_t i = 0; i < per_row; ++i) {
      const std::uint16_t v = recipe.samples[static_cast<std::size_t>(y) * per_row + i];
      if (recipe.depth == 16) {
        // PNG stores 16-bit samples with the high byte first.
        row.push_back(static_cast<std::uint8_t>(v >> 8));
        row.push_back(static_cast<std::uint8_t>(v));
      } else if (recipe.depth == 8) {
        row.push_back(static_cast<std::uint8_t>(v));
      } else {  // packed, the first sample in the high bits
        // A new byte is begun whenever the last one is full. At depth 4 the samples 0, 1, 2, 3
        // become 0x01, 0x23; at depth 2 the samples 2, 3 are shifted by 6 and 4 and give 0xB0. As
        // bits starts at 0 for each row, each row starts on a byte of its own.
        if (bits % 8 == 0) row.push_back(0);
        row.back() = static_cast<std::uint8_t>(row.back() | (v << (8 - recipe.depth - bits % 8)));
        bits += recipe.depth;
      }
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

png_color Entry(std::size_t i) {
  const auto& rgb = DefaultPaletteRgb();
  return {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
}

TEST(PngIo, PalettesOtherThanTheDefaultAreReadByColour) {
  // A 4-bit file with a palette of its own order, as an editor re-saves a
  // tile: index k of the file is entry {4, 1, 40, 0}[k] by colour, and
  // black (entries 0, 16, 248..255) takes 0 with a warning.
  PngRecipe recipe = Recipe(4, 2, PNG_COLOR_TYPE_PALETTE, 4, {0, 1, 2, 3, 3, 2, 1, 0});
  recipe.palette = {Entry(4), Entry(1), Entry(40), {0, 0, 0}};
  const auto back = DecodePngIndices(Encode(recipe), "t.png");
  EXPECT_EQ(back.image.pixels, (std::vector<std::uint8_t>{4, 1, 40, 0, 0, 40, 1, 4}));
  // File index 3 is the black one and occurs twice, hence one warning that speaks of 2 pixels.
  ASSERT_EQ(back.warnings.size(), 1U);
  EXPECT_EQ(back.warnings[0],
            "t.png: colour #000000 is entries 0, 16 and 248 to 255 of the default palette; its 2 "
            "pixels take entry 0 (an indexed PNG in the default palette keeps its entries)");
  EXPECT_TRUE(back.alpha.empty());

  // --by-index keeps the file's indices whatever its palette says.
  EXPECT_EQ(DecodePngIndices(Encode(recipe), "t.png", {}, {.by_index = true}).image.pixels,
            (std::vector<std::uint8_t>{0, 1, 2, 3, 3, 2, 1, 0}));

  // A palette that agrees with the default one only for the indices in use
  // keeps them, black entries apart, without a warning.
  PngRecipe own = Recipe(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {250, 16, 2});
  // 251 entries are just enough to reach index 250. The filler makes the unused entries differ
  // from the default palette, so a check of the whole palette would wrongly give up the indices.
  own.palette.assign(251, png_color{1, 2, 3});
  for (const std::size_t i : {250U, 16U, 2U}) own.palette[i] = Entry(i);
  own.palette_alpha = {255, 255, 0};  // index 2 cleared
  const auto kept = DecodePngIndices(Encode(own), "k.png");
  EXPECT_EQ(kept.image.pixels, (std::vector<std::uint8_t>{250, 16, 2}));
  EXPECT_TRUE(kept.warnings.empty());
  // The pixels have indices 250, 16 and 2. The first two lie past the three transparency bytes and
  // are opaque; the third takes the 0.
  EXPECT_EQ(kept.alpha, (std::vector<std::uint8_t>{255, 255, 0}));
}

TEST(PngIo, SamplesAreReadAsStoredAtEveryDepth) {
  // Entry 1 is (0, 0, 170), stored as 0xAAAA in 16 bits, with and without a
  // gAMA chunk; entry 7 is grey (170, 170, 170), entry 31 and 15 white.
  struct Case {
    const char* what;
    PngRecipe recipe;
    std::vector<std::uint8_t> pixels;
  };
  // Grey of 2 bits is scaled by 85, so 2 becomes 170 and 3 becomes 255. Applying the gamma would
  // move 170 off its palette colour, so the gAMA cases fail if the decoder corrects for it. White
  // is expected as 15, the lower of its two entries.
  const std::vector<Case> cases = {
      {"16-bit RGB",
       Recipe(2, 1, PNG_COLOR_TYPE_RGB, 16, {0, 0, 0xAAAA, 0xFFFF, 0xFFFF, 0xFFFF}),
       {1, 15}},
      {"16-bit RGB with gAMA",
       Recipe(1, 1, PNG_COLOR_TYPE_RGB, 16, {0, 0, 0xAAAA}, 1.0 / 2.2),
       {1}},
      {"16-bit grey", Recipe(1, 1, PNG_COLOR_TYPE_GRAY, 16, {0xAAAA}), {7}},
      {"8-bit grey with gAMA", Recipe(1, 1, PNG_COLOR_TYPE_GRAY, 8, {170}, 0.45455), {7}},
      {"2-bit grey", Recipe(2, 1, PNG_COLOR_TYPE_GRAY, 2, {2, 3}), {7, 15}},
      {"16-bit RGBA", Recipe(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {0, 0, 0xAAAA, 0xFFFF}), {1}},
  };
  for (const Case& c : cases) {
    const auto back = DecodePngIndices(Encode(c.recipe), "x.png");
    EXPECT_EQ(back.image.pixels, c.pixels) << c.what;
    // Holds for the RGBA case too: an alpha channel that is opaque throughout comes back as an
    // empty vector.
    EXPECT_TRUE(back.alpha.empty()) << c.what;
  }
}

TEST(PngIo, ForeignColoursAreRefusedOrMovedToTheNearestEntry) {
  // (1, 0) is #0000AB, next to entry 1's #0000AA; (2, 0) the same colour.
  PngRecipe recipe = Recipe(3, 1, PNG_COLOR_TYPE_RGB, 8, {0, 0, 170, 0, 0, 171, 0, 0, 171});
  try {
    DecodePngIndices(Encode(recipe), "t.png");
    // ADD_FAILURE, unlike FAIL, does not leave the test, so the nearest-entry half below still
    // runs.
    ADD_FAILURE() << "no error";
  } catch (const ToolError& e) {
    EXPECT_EQ(e.message,
              "t.png: pixel (1, 0) has colour #0000AB, which is not in the default palette "
              "(--nearest takes the nearest entry instead)");
  }
  const auto near = DecodePngIndices(Encode(recipe), "t.png", {}, {.nearest = true});
  EXPECT_EQ(near.image.pixels, (std::vector<std::uint8_t>{1, 1, 1}));
  // The warning counts pixels, not colours: both share #0000AB, and only the first is named.
  ASSERT_EQ(near.warnings.size(), 1U);
  EXPECT_EQ(near.warnings[0],
            "t.png: 2 pixels have colours not in the default palette and took the nearest "
            "entry; the first, (1, 0), #0000AB, took entry 1, #0000AA");
}

TEST(PngIo, TextChunksTravelWithTheImage) {
  const PngText text = {{"bsv-segment", "36864"}, {"bsv-offset", "0"}};
  const auto back = DecodePngIndices(EncodeIndexedPng({2, 2, {0, 1, 2, 3}}, text), "m.png");
  EXPECT_EQ(back.text, text);
  EXPECT_EQ(back.image.pixels, (std::vector<std::uint8_t>{0, 1, 2, 3}));
}

TEST(PngIo, DefaultPaletteIsWidenedFromSixBits) {
  const auto& rgb = DefaultPaletteRgb();
  ASSERT_EQ(rgb.size(), 768U);
  // Entry 1 is the text page's blue (0, 0, 42), entry 15 white, 248 to 255 black.
  EXPECT_EQ(rgb[3], 0);
  // Blue 42 of 63 widens to 42 * 255 / 63 = 170; a plain shift by two bits would give 168, and
  // white would not reach 255.
  EXPECT_EQ(rgb[5], 170);
  EXPECT_EQ(rgb[45], 255);
  for (std::size_t i = 248 * 3; i < 768; ++i) EXPECT_EQ(rgb[i], 0) << i;
}

TEST(PngIo, IndexedRoundTripKeepsEveryIndexIncludingTheBlackDuplicates) {
  // 16 x 17, not square, so a transposed reader fails; entry 0 and the
  // black entries 248 to 255 must stay apart.
  IndexedImage image{16, 17, {}};
  // 7 and 256 have no common factor, so the first 256 of the 272 pixels take every index once. The
  // values overwritten below at pixels 1 to 8 come again at 257 to 264, so the image still covers
  // all indices.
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
  // Only the black pixel is ambiguous, so it alone gives a warning.
  EXPECT_EQ(back.warnings.size(), 1U);
}

TEST(PngIo, TruecolourWithAColourOutsideThePaletteNamesThePixel) {
  std::vector<std::uint8_t> rgba(4 * 3 * 2, 255);  // white, entry 15
  // Pixel 4 of a 3-wide image is x = 1, y = 1; offset 0 within it is red.
  rgba[4 * 4 + 0] = 1;                             // (1, 1): #01FFFF
  const auto png = EncodeRgba(3, 2, rgba, false);
  try {
    DecodePngIndices(png, "tile.png");
    FAIL() << "no error";
  } catch (const ToolError& e) {
    EXPECT_EQ(e.message,
              "tile.png: pixel (1, 1) has colour #01FFFF, which is not in the default palette "
              "(--nearest takes the nearest entry instead)");
  }
}

TEST(PngIo, AlphaComesBackPerPixelAndClearedPixelsNeedNoPaletteColour) {
  std::vector<std::uint8_t> rgba = {255, 255, 255, 255, 12, 34, 56, 0, 0, 0, 0, 128};
  const auto png = EncodeRgba(3, 1, rgba, true);
  const auto back = DecodePngIndices(png, "fig.png");
  // The middle pixel's colour is in no palette entry, but with alpha 0 it takes index 0 instead of
  // an error. The half-transparent black one is still matched by colour.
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
      // Only the file name is checked, since the wording may differ between the three kinds of
      // damage.
      EXPECT_NE(e.message.find("bad.png"), std::string::npos) << e.message;
    }
  }
  EXPECT_THROW(ReadPngIndices(dir.path()), ToolError);
  EXPECT_THROW(ReadPngIndices(dir / "missing.png"), ToolError);
}

}  // namespace
}  // namespace varnholt::tool
