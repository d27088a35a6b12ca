// The picture converters: picture file <-> PNG, the figure and mask from one
// PNG, the tileset picture, and the errors of bad picture files.
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "format/picture_file.h"
#include "maker/check/engine_bridge.h"
#include "maker/commands/converters.h"
#include "maker/images/png_io.h"
#include "tests/tool/converter_fixture.h"

namespace varnholt::tool {
namespace {

using testing::ErrorOf;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Entry 0 and the black entries 248 to 255 side by side, then colours that
// make every word's sign differ and no row repeat.
PicturePixels BlackEntriesPicture() {
  PicturePixels p{};
  // 37 is odd, so this runs through all 256 values once before the lines below overwrite some of
  // them. Each row is the row above plus 80 modulo 256 (16 * 37 = 592), so a swapped or shifted
  // row shows.
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>((i * 37 + 11) % 256);
  p[0] = 0;
  for (std::uint8_t k = 0; k < 8; ++k) p[1U + k] = static_cast<std::uint8_t>(248 + k);
  // Replaces 230, so the picture ends on a black entry too: the last word holds 193 low and 255
  // high, 65473 unsigned, written as -63.
  p[255] = 255;
  return p;
}

TEST(PictureFormat, WordsHoldTheLeftPixelLowAndAreSigned) {
  PicturePixels p{};
  p[0] = 0x34;  // row 0: left 0x34, right 0x12 -> 4660
  p[1] = 0x12;
  p[14] = 255;  // row 0, last word: two pixels of 255 -> -1
  p[15] = 255;
  p[16] = 0;  // row 1, first word: right pixel 128 -> -32768
  p[17] = 128;
  const std::vector<std::uint8_t> bytes = EncodePictureFile(p);
  const std::string text(bytes.begin(), bytes.end());
  // The two header lines take 9 and 8 characters with their CR LF, so the pixel words start at
  // offset 17. 128 is the width in bits, 16 pixels of 8 bits, and 16 the height.
  EXPECT_EQ(text.substr(0, 17), "16,16,1\r\n128,16\r\n");
  // Eight words make one line, a row of 16 pixels. The first row takes 21 characters with its line
  // break, so 24 characters also reach the sign and first digits of row 1's -32768.
  EXPECT_EQ(text.substr(17, 24), "4660,0,0,0,0,0,0,-1\r\n-32");
  EXPECT_EQ(DecodePictureFile(Bytes(text), "p.til"), p);
}

TEST(PictureFormat, BlackEntriesSurviveThePngRoundTripByteForByte) {
  ScratchDir dir;
  const PicturePixels picture = BlackEntriesPicture();
  WriteBytes(dir / "t0.til", EncodePictureFile(picture));
  PictureToPng(dir / "t0.til", dir / "t0.png");
  const PngPixels png = ReadPngIndices(dir / "t0.png");
  // Comparing indices and not colours matters here: entries 0 and 248 to 255 are all black, so a
  // converter that went by colour would merge them.
  EXPECT_EQ(png.image.pixels, std::vector<std::uint8_t>(picture.begin(), picture.end()));
  PictureFromPng(dir / "t0.png", dir / "back.til");
  // The files are compared as bytes, so number format, commas and line breaks must match as well
  // as the pixels.
  EXPECT_EQ(ReadBytes(dir / "back.til"), ReadBytes(dir / "t0.til"));
}

TEST(PictureFormat, TheEngineLoadsWhatTheConvertersWrite) {
  // A world whose tile 2 and figure come from PNGs through the tool: the
  // engine's own loaders must find 128, 16 and the pixels, two to a word,
  // the left one low.
  ScratchDir dir;
  testing::MakeWorld(dir.path());
  const PicturePixels picture = BlackEntriesPicture();
  WriteBytes(dir / "tile.png", EncodeIndexedPng({16, 16, {picture.begin(), picture.end()}}));
  // Replaces the t2.til that the fixture world came with, so this has to run before LoadWorld
  // reads the directory.
  PictureFromPng(dir / "tile.png", dir / "t2.til");
  MaskFromPng(dir / "tile.png", dir / "man.chr", dir / "man.msk");  // opaque: mask all 0

  const LoadedWorld world = LoadWorld(dir.path());
  // The report is streamed only when the assertion fails, that is when stop holds a value, so the
  // dereference is never reached on an empty optional.
  ASSERT_FALSE(world.stop.has_value()) << world.stop->report;
  // A block is 130 words: the width in bits, the height, then 128 words of two pixels each.
  const auto expect_block = [&](const std::int16_t* block, const PicturePixels& pixels,
                                const char* what) {
    EXPECT_EQ(block[0], 128) << what;
    EXPECT_EQ(block[1], 16) << what;
    for (std::size_t i = 0; i < 128; ++i) {
      // Made unsigned before the shift: a word such as -2048 (pixels 0 and 248) would otherwise
      // shift to a negative number instead of 248.
      const auto word = static_cast<std::uint16_t>(block[2 + i]);
      ASSERT_EQ(word & 0xFF, pixels[2 * i]) << what << " pixel " << 2 * i;
      ASSERT_EQ(word >> 8, pixels[2 * i + 1]) << what << " pixel " << 2 * i + 1;
    }
  };
  // The tiles lie one after another, 130 words each, so tile 2 starts at word 260.
  expect_block(world.tiles.data() + 2 * 130, picture, "t2.til");
  expect_block(world.man.data(), picture, "man.chr");
  // The mask block follows the figure block in the same array. The PNG had no transparent pixel,
  // so each mask pixel is 0, the value that means figure.
  expect_block(world.man.data() + 130, PicturePixels{}, "man.msk");
}

TEST(PictureFormat, DemoWorldPicturesComeBackByteForByte) {
  ScratchDir dir;
  for (const char* name : {"t0.til", "t1.til", "t2.til", "t3.til", "man.chr", "man.msk"}) {
    const auto source = testing::SourceDir() / "world" / name;
    PictureToPng(source, dir / "p.png");
    // p.png is overwritten on each pass, while the result keeps its own name in the scratch
    // directory and the source file is only read.
    PictureFromPng(dir / "p.png", dir / name);
    EXPECT_EQ(ReadBytes(dir / name), ReadBytes(source)) << name;
  }
}

TEST(PictureFormat, AnyFormTheEngineReadsIsReadTheSame) {
  // Spaces, commas, blank-free line breaks and &H words: the engine's rules.
  std::string text = "16 16 1\r\n128\r\n16\r\n&H1234,";
  // These 125 zeros are words 1 to 125. With &H1234 before them and &HFFFF and 2.5 after them the
  // block has its 128 words, so &HFFFF lands in pixels 252 and 253 and 2.5 in 254 and 255.
  for (int i = 0; i < 125; ++i) text += "0 ,";
  text += "&HFFFF,2.5\r\n";
  // Reading has to end at the 0x1A byte; the text after it is no number and must not reach the
  // result.
  text += std::string(1, '\x1A') + "junk after the end-of-file byte";
  const PicturePixels p = DecodePictureFile(Bytes(text), "p.til");
  EXPECT_EQ(p[0], 0x34);
  EXPECT_EQ(p[1], 0x12);
  EXPECT_EQ(p[252], 255);
  EXPECT_EQ(p[253], 255);
  EXPECT_EQ(p[254], 2);  // 2.5 to the even neighbour
  EXPECT_EQ(p[255], 0);
}

TEST(PictureFormat, BadFilesNameTheLineAndColumn) {
  const std::vector<std::uint8_t> good_bytes = EncodePictureFile(BlackEntriesPicture());
  const std::string good(good_bytes.begin(), good_bytes.end());
  std::string lf_only = good;
  for (std::size_t at; (at = lf_only.find('\r')) != std::string::npos;) lf_only.erase(at, 1);
  std::string one_per_line = lf_only;
  for (char& c : one_per_line) c = c == ',' ? '\n' : c;
  std::string three_hundred = "16,16,1\r\n128,16\r\n";
  // The two header lines hold 5 items and the loop adds 296, 301 in all.
  for (int i = 5; i <= 300; ++i) three_hundred += "0\r\n";
  std::string overflow = good;
  overflow.replace(overflow.find("\r\n128,16\r\n") + 10, 0, "40000,");
  std::string wide = good;
  // 256 bits by 8 rows is 32 x 8, again 256 pixels in 128 words. The item count stays right and
  // only the shape is refused.
  wide.replace(wide.find("128,16"), 6, "256,8");
  const struct {
    const char* what;
    std::string text;
    std::string message;
  } cases[] = {
      {"LF only", lf_only, "p.til:5:45: error: Overflow (6): -105758443 does not fit"},
      {"one number per LF line", one_per_line,
       "p.til:134:1: error: Input past end of file (62): the file ends after 1 item"},
      {"132 items", good.substr(0, good.rfind(',')) + "\r\n",
       "p.til:19:1: error: Input past end of file (62): the file ends after 132 items"},
      {"overflow", overflow, "p.til:3:1: error: Overflow (6): 40000 does not fit a 16-bit word"},
      {"type", "16,16,1.5%\r\n" + good.substr(good.find('\n') + 1),
       "p.til:1:7: error: Type mismatch (13): '1.5%'"},
      // The engine draws such a block, but not as a 16 x 16 picture.
      {"block size", wide, "p.til:2:1: the block is 32 x 8 pixels; a picture converts when"},
      {"end-of-file byte", good.substr(0, 40) + "\x1A" + good.substr(40),
       "p.til:3:24: error: Input past end of file (62): the file ends after 10 items"},
  };
  for (const auto& c : cases) {
    const std::string message = ErrorOf([&] { DecodePictureFile(Bytes(c.text), "p.til"); });
    // Only the start is compared, so a case may give just the opening of a longer message.
    EXPECT_EQ(message.substr(0, c.message.size()), c.message) << c.what << ": " << message;
  }
  // More items than the engine reads: a warning, as the check gives it.
  Warnings warnings;
  // The engine needs 3 + 130 = 133 items. Items from the sixth on stand one to a line, item n on
  // line n - 3, so the warning's 131:1 points at item 134, the first one not read.
  EXPECT_EQ(DecodePictureFile(Bytes(three_hundred), "p.til", &warnings)[0], 0);
  EXPECT_EQ(warnings, (Warnings{"p.til:131:1: the file holds 301 items; the engine reads the "
                                "first 133 and never the rest"}));
}

TEST(PictureConverters, PictureToPngTakesEveryBlockTheEngineDrawsFromItsWords) {
  ScratchDir dir;
  // 8 x 16 (WidthBits 64): 128 pixel bytes, pixel i the value i.
  std::string narrow = "0,0,0\r\n64,16\r\n";
  for (int w = 0; w < 128; ++w) {
    // Word w holds pixel 2w in its low byte and pixel 2w + 1 in its high byte. Word 1 is 2 + 256 *
    // 3 = 770.
    const int word = (2 * w) % 256 + 256 * ((2 * w + 1) % 256);
    // Words are written signed: from w = 64 on the high byte is at least 128, so 33152 becomes
    // -32384.
    narrow += std::to_string(word >= 32768 ? word - 65536 : word) + "\r\n";
  }
  testing::WriteText(dir / "narrow.til", narrow);
  const Warnings warnings = PictureToPng(dir / "narrow.til", dir / "narrow.png");
  // An odd-sized block converts, but with a warning, since 64 bits by 16 rows uses only the first
  // 128 of the file's 256 pixel bytes.
  ASSERT_EQ(warnings.size(), 1U);
  EXPECT_NE(warnings[0].find("the block is 8 x 16 pixels (WidthBits 64, Height 16)"),
            std::string::npos)
      << warnings[0];
  const PngPixels png = ReadPngIndices(dir / "narrow.png");
  EXPECT_EQ(png.image.width, 8);
  EXPECT_EQ(png.image.height, 16);
  for (std::size_t i = 0; i < 128; ++i) ASSERT_EQ(png.image.pixels[i], i) << i;

  // 17 x 16 needs more bytes than the file's 130 words: the engine would
  // take them from the next slot.
  std::string wide = narrow;
  // 136 bits are 17 pixels, and 17 * 16 = 272 bytes are more than the 256 that 128 pixel words
  // hold.
  wide.replace(wide.find("64,16"), 5, "136,16");
  testing::WriteText(dir / "wide.til", wide);
  EXPECT_EQ(ErrorOf([&] { PictureToPng(dir / "wide.til", dir / "wide.png"); }),
            (dir / "wide.til").string() +
                ":2:1: the block is 17 x 16 pixels, more than the file's 130 words hold");
}

TEST(PictureConverters, PngOfTheWrongSizeOrADirectoryIsRefused) {
  ScratchDir dir;
  // One row too many: 16 * 17 = 272 pixels, so the PNG itself is valid and only its size is
  // refused.
  WriteBytes(dir / "big.png", EncodeIndexedPng({16, 17, std::vector<std::uint8_t>(272)}));
  EXPECT_EQ(ErrorOf([&] { PictureFromPng(dir / "big.png", dir / "t.til"); }),
            (dir / "big.png").string() + ": the picture is 16 x 17 pixels; a picture is 16 x 16");
  WriteBytes(dir / "ok.png", EncodeIndexedPng({16, 16, std::vector<std::uint8_t>(256, 4)}));
  std::filesystem::create_directory(dir / "out.til");
  EXPECT_EQ(ErrorOf([&] { PictureFromPng(dir / "ok.png", dir / "out.til"); }),
            (dir / "out.til").string() + ": is a directory");
  EXPECT_EQ(ErrorOf([&] { PictureToPng(dir.path(), dir / "x.png"); }),
            dir.path().string() + ": is a directory");
  // Neither refused conversion may leave an output file behind, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(dir / "t.til"));
  EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
}

TEST(PictureConverters, MaskFromPngSplitsFigureAndMaskByTransparency) {
  ScratchDir dir;
  // Figure pixels at (3, 0) colour 12 and (0, 5) colour 0 (black inside the
  // figure); everything else transparent. 16 x 16 RGBA through the indexed
  // reader: index from colour, alpha apart.
  PngPixels in;
  in.image = {16, 16, std::vector<std::uint8_t>(256, 0)};
  std::vector<std::uint8_t> rgba(256 * 4, 0);
  const auto& rgb = DefaultPaletteRgb();
  const auto put = [&](std::size_t i, std::uint8_t index) {
    rgba[4 * i] = rgb[3U * index];
    rgba[4 * i + 1] = rgb[3U * index + 1];
    rgba[4 * i + 2] = rgb[3U * index + 2];
    rgba[4 * i + 3] = 255;
  };
  put(3, 12);
  put(5 * 16, 0);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = 16;
  png.height = 16;
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  ASSERT_TRUE(png_image_write_to_memory(&png, nullptr, &size, 0, rgba.data(), 0, nullptr));
  std::vector<std::uint8_t> bytes(size);
  ASSERT_TRUE(png_image_write_to_memory(&png, bytes.data(), &size, 0, rgba.data(), 0, nullptr));
  bytes.resize(size);
  WriteBytes(dir / "fig.png", bytes);

  // Black is entries 0, 16 and 248 to 255; by colour it is 0, and nothing
  // is said: over the mask's 0 every black of the figure shows black.
  const Warnings figure_warnings = MaskFromPng(dir / "fig.png", dir / "man.chr", dir / "man.msk");
  EXPECT_TRUE(figure_warnings.empty()) << figure_warnings[0];
  const PicturePixels figure = DecodePictureFile(ReadBytes(dir / "man.chr"), "man.chr");
  const PicturePixels mask = DecodePictureFile(ReadBytes(dir / "man.msk"), "man.msk");
  for (std::size_t i = 0; i < 256; ++i) {
    const bool inside = i == 3 || i == 5 * 16;
    EXPECT_EQ(mask[i], inside ? 0 : 255) << i;
    EXPECT_EQ(figure[i], i == 3 ? 12 : 0) << i;
  }

  // As a picture of a name the engine does not read, the same PNG keeps its
  // colours, says which entry its black took (a mask's black may mean
  // either) and warns of the first transparent pixel.
  const Warnings tile_warnings = PictureFromPng(dir / "fig.png", dir / "tile.til");
  ASSERT_EQ(tile_warnings.size(), 2U);
  EXPECT_EQ(tile_warnings[0], (dir / "fig.png").string() +
                                  ": colour #000000 is entries 0, 16 and 248 to 255 of the "
                                  "default palette; its 1 pixel takes entry 0 (an indexed PNG in "
                                  "the default palette keeps its entries)");
  EXPECT_NE(tile_warnings[1].find("pixel (0, 0) is transparent"), std::string::npos)
      << tile_warnings[1];
  EXPECT_EQ(DecodePictureFile(ReadBytes(dir / "tile.til"), "tile.til")[3], 12);

  rgba[4 * 7 + 3] = 128;  // (7, 0) half transparent
  bytes.assign(size * 2, 0);
  size = bytes.size();
  ASSERT_TRUE(png_image_write_to_memory(&png, bytes.data(), &size, 0, rgba.data(), 0, nullptr));
  bytes.resize(size);
  WriteBytes(dir / "half.png", bytes);
  EXPECT_EQ(ErrorOf([&] { MaskFromPng(dir / "half.png", dir / "f2.chr", dir / "f2.msk"); }),
            (dir / "half.png").string() +
                ": pixel (7, 0) is partly transparent (alpha 128); the mask knows only the "
                "figure (alpha 255) and the tile (alpha 0)");
  EXPECT_FALSE(std::filesystem::exists(dir / "f2.chr"));

  WriteBytes(dir / "opaque.png", EncodeIndexedPng({16, 16, std::vector<std::uint8_t>(256, 9)}));
  const Warnings warnings = MaskFromPng(dir / "opaque.png", dir / "o.chr", dir / "o.msk");
  ASSERT_EQ(warnings.size(), 1U);
  EXPECT_NE(warnings[0].find("no pixel is transparent"), std::string::npos);
}

TEST(PictureConverters, TilesetPngFindsTilesWithoutRegardToCase) {
  ScratchDir dir;
  for (int t = 0; t < 4; ++t) {
    PicturePixels p{};
    p.fill(static_cast<std::uint8_t>(t + 40));
    // The marker sits on a different row in each tile, so tiles in the wrong order or rows mixed
    // between tiles are noticed.
    p[static_cast<std::size_t>(16 * t + 1)] = 200;  // (1, t)
    WriteBytes(dir / (t == 2 ? "T2.TIL" : "t" + std::to_string(t) + ".til"), EncodePictureFile(p));
  }
  TilesetPng(dir.path(), dir / "tiles.png");
  const PngPixels png = ReadPngIndices(dir / "tiles.png");
  ASSERT_EQ(png.image.width, 64);
  ASSERT_EQ(png.image.height, 16);
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(png.image.pixels[static_cast<std::size_t>(16 * t)], t + 40);
    // Row t of the 64-wide picture, then tile t's column 1: for t = 2 that is 128 + 32 + 1 = 161.
    EXPECT_EQ(png.image.pixels[static_cast<std::size_t>(64 * t + 16 * t + 1)], 200) << t;
  }
  // Two names for one tile: the engine reads the exact one, and so does the
  // converter, with the check's warning.
  PicturePixels exact{};
  exact.fill(7);
  // T2.TIL from above is still there. The test needs a file system that tells the two names apart.
  WriteBytes(dir / "t2.til", EncodePictureFile(exact));
  EXPECT_EQ(TilesetPng(dir.path(), dir / "again.png"),
            Warnings{(dir / "t2.til").string() +
                     ": several files match t2.til without regard to case (T2.TIL, t2.til); the "
                     "engine reads t2.til"});
  // Pixel 32 is the top left of tile 2: 7 from t2.til, where T2.TIL would give 42.
  EXPECT_EQ(ReadPngIndices(dir / "again.png").image.pixels[32], 7);
}

TEST(PictureConverters, TilesetFromPngWritesTheFourTilesOrNone) {
  // The tileset picture back into T2.TIL (as the world names it) and the
  // others; each tile different and asymmetric, so a shifted split fails.
  ScratchDir dir;
  std::vector<std::vector<std::uint8_t>> tiles;
  for (int t = 0; t < 4; ++t) {
    PicturePixels p = BlackEntriesPicture();
    // The changed pixel moves one right and one down per tile: (3, 0), (4, 1), (5, 2), (6, 3).
    p[static_cast<std::size_t>(17 * t + 3)] = static_cast<std::uint8_t>(100 + t);
    tiles.push_back(EncodePictureFile(p));
    WriteBytes(dir / (t == 2 ? "T2.TIL" : "t" + std::to_string(t) + ".til"), tiles.back());
  }
  TilesetPng(dir.path(), dir / "tiles.png");
  std::filesystem::create_directory(dir / "w");
  for (int t = 0; t < 4; ++t) {
    // Old contents are put in place first, so the test sees that the files are replaced under the
    // names they already have.
    WriteBytes(dir / "w" / (t == 2 ? "T2.TIL" : "t" + std::to_string(t) + ".til"), Bytes("old"));
  }
  EXPECT_TRUE(TilesetFromPng(dir / "tiles.png", dir / "w").empty());
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(ReadBytes(dir / "w" / (t == 2 ? "T2.TIL" : "t" + std::to_string(t) + ".til")),
              tiles[static_cast<std::size_t>(t)])
        << t;
  }
  // Four entries mean that no t2.til appeared beside T2.TIL and no temporary file stayed behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "w"), {}), 4);

  // A tile that cannot be replaced leaves all four as they were.
  ScratchDir other;
  for (int t = 0; t < 3; ++t) WriteBytes(other / ("t" + std::to_string(t) + ".til"), Bytes("old"));
  // The obstacle is the last of the four, so a converter that wrote the tiles one by one would
  // already have replaced t0 to t2 when it met it.
  std::filesystem::create_directory(other / "t3.til");
  EXPECT_EQ(ErrorOf([&] { TilesetFromPng(dir / "tiles.png", other.path()); }),
            (other / "t3.til").string() + ": is a directory");
  for (int t = 0; t < 3; ++t) {
    EXPECT_EQ(ReadBytes(other / ("t" + std::to_string(t) + ".til")), Bytes("old")) << t;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(other.path()), {}), 4);
  // So does a picture of another size.
  EXPECT_EQ(ErrorOf([&] { TilesetFromPng(dir / "w" / "t0.til", dir / "w"); }),
            (dir / "w" / "t0.til").string() + ": is also the input " +
                (dir / "w" / "t0.til").string() + "; name another output file");
  WriteBytes(dir / "small.png", EncodeIndexedPng({16, 16, std::vector<std::uint8_t>(256, 1)}));
  EXPECT_NE(ErrorOf([&] { TilesetFromPng(dir / "small.png", dir / "w"); })
                .find("the picture is 16 x 16 pixels; the tileset (four tiles side by side) is "
                      "64 x 16"),
            std::string::npos);
  // t1.til still holds the tile written by the successful call above, so the refused calls changed
  // nothing in it.
  EXPECT_EQ(ReadBytes(dir / "w" / "t1.til"), tiles[1]);
}

TEST(PictureConverters, FigureToPngIsTheInverseOfMaskFromPng) {
  ScratchDir dir;
  testing::MakeWorld(dir.path());
  FigureToPng(dir.path(), dir / "man.png");
  const PngPixels png = ReadPngIndices(dir / "man.png");
  // The figure's transparency has to be in the PNG, or the mask could not be rebuilt from it.
  ASSERT_FALSE(png.alpha.empty());
  MaskFromPng(dir / "man.png", dir / "back.chr", dir / "back.msk");
  EXPECT_EQ(ReadBytes(dir / "back.chr"), ReadBytes(dir / "man.chr"));
  EXPECT_EQ(ReadBytes(dir / "back.msk"), ReadBytes(dir / "man.msk"));

  // What no transparent PNG can hold is refused, naming the pixel.
  PicturePixels mask = DecodePictureFile(ReadBytes(dir / "man.msk"), "man.msk");
  PicturePixels figure = DecodePictureFile(ReadBytes(dir / "man.chr"), "man.chr");
  const std::size_t tile_shows = static_cast<std::size_t>(
      std::find(mask.begin(), mask.end(), std::uint8_t{255}) - mask.begin());
  // std::find gives the end when no mask pixel is 255; the index would then be 256, outside both
  // pictures.
  ASSERT_LT(tile_shows, mask.size());
  // A cleared PNG pixel comes back as figure 0, so a 9 under a mask of 255 would be lost on the
  // way back.
  figure[tile_shows] = 9;
  WriteBytes(dir / "man.chr", EncodePictureFile(figure));
  const std::string at = "pixel (" + std::to_string(tile_shows % 16) + ", " +
                         std::to_string(tile_shows / 16) + ") is ";
  EXPECT_EQ(ErrorOf([&] { FigureToPng(dir.path(), dir / "x.png"); }),
            (dir / "man.chr").string() + ": " + at +
                "9 where the mask shows the tile, colour that a transparent PNG cannot hold");
  // The figure still has its 9 at this pixel, yet the error now names the mask: a mask value that
  // is neither 0 nor 255 is reported first.
  mask[tile_shows] = 15;
  WriteBytes(dir / "man.msk", EncodePictureFile(mask));
  EXPECT_EQ(ErrorOf([&] { FigureToPng(dir.path(), dir / "x.png"); }),
            (dir / "man.msk").string() + ": " + at +
                "15, neither 0 (the figure) nor 255 (the tile), which a transparent PNG cannot "
                "hold");
  EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
}

}  // namespace
}  // namespace varnholt::tool
