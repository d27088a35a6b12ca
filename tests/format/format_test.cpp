// The world's formats without a run: memory-image files, the picture scan
// and reading, the block fit and the name rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "format/block_fit.h"
#include "format/memory_image.h"
#include "format/picture_file.h"
#include "format/world_names.h"

namespace varnholt {
namespace {

// Builds file bytes, block arrays and directory listings in memory, passes them to the format
// routines and compares the results with tables of expected values, so no host or disk is needed.
// Image writes a 7-byte header, low bytes first, then bytes cycling through 0 to 3; its length
// field is independent of the bytes that follow, which lets a case claim more or less than it
// holds. PictureText and Bytes supply the picture side, where a scan feeds ReadPictureItems and
// the words read go on to PixelsOfBlock and EncodePictureFile.
std::vector<std::uint8_t> Image(std::uint16_t length, std::size_t data, std::size_t trailing = 0) {
  std::vector<std::uint8_t> bytes = {0xFD,
                                     0x00,
                                     0x90,
                                     0x34,
                                     0x12,
                                     static_cast<std::uint8_t>(length & 0xFF),
                                     static_cast<std::uint8_t>(length >> 8)};
  for (std::size_t i = 0; i < data + trailing; ++i) {
    bytes.push_back(static_cast<std::uint8_t>(i % 4));
  }
  return bytes;
}

// The failure offset is compared just for failing cases and the trailing count just for the
// others, so the one not checked stays 0.
struct ImageCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  bool fails;
  std::size_t data;      // bytes that land in the destination
  std::size_t trailing;  // after the length's data
  std::size_t offset;    // where a failure is placed
};

TEST(MemoryImage, DecodesAsTheLoaderReads) {
  // A failure lies where the bytes run out, counted from the start of the file: with length 10 and
  // 9 data bytes that is 7 + 9 = 16, and with 60,000 of 65,535 it is 60,007. Bytes within the
  // stated length but beyond the 64,002 that fit are not trailing, so the full 65,535 still gives
  // trailing 0.
  const ImageCase cases[] = {
      {"complete map", Image(64000, 64000), false, 64000, 0, 0},
      {"short length", Image(1000, 1000), false, 1000, 0, 0},
      {"length 0 and bytes after it", Image(0, 0, 5), false, 0, 5, 0},
      {"bytes after the cells", Image(64000, 64000, 3), false, 64000, 3, 0},
      // What does not fit the destination is never read, so need not be there.
      {"length beyond the buffer, the bytes that fit there", Image(65535, 64002), false, 64002, 0,
       0},
      {"length beyond the buffer, all bytes there", Image(65535, 65535), false, 64002, 0, 0},
      {"length beyond the buffer, too few bytes", Image(65535, 60000), true, 60000, 0, 60007},
      {"data one byte short", Image(10, 9), true, 9, 0, 16},
      {"six bytes", std::vector<std::uint8_t>(6, 0), true, 0, 0, 6},
      {"empty", {}, true, 0, 0, 0},
  };
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MemoryImage image = DecodeMemoryImage(c.bytes, kMapBufferBytes);
    // This must be an ASSERT: the branch below dereferences failure, which holds nothing when
    // decoding succeeded.
    ASSERT_EQ(image.failure.has_value(), c.fails);
    EXPECT_EQ(image.data.size(), c.data);
    if (c.fails) {
      EXPECT_EQ(image.failure->error, kBadFileMode);
      EXPECT_EQ(image.failure->offset, c.offset);
    } else {
      EXPECT_EQ(image.trailing, c.trailing);
      EXPECT_EQ(image.header.segment, 0x9000);
      EXPECT_EQ(image.header.offset, 0x1234);
    }
  }
}

TEST(MemoryImage, AMapGoesBackToTheSameBytes) {
  // Comparing whole files also covers the header, so the segment 0x9000 and offset 0x1234 must
  // survive the round trip along with the cells.
  const std::vector<std::uint8_t> bytes = Image(64000, 64000);
  const MapFile map = MapFileOf(DecodeMemoryImage(bytes, kMapBufferBytes));
  EXPECT_EQ(EncodeMapFile(map), bytes);
  // The same map passed as a temporary must encode to the same bytes.
  EXPECT_EQ(EncodeMapFile(MapFile(map)), bytes);
  // A short map comes back complete, its missing cells 0.
  const std::vector<std::uint8_t> grown =
      EncodeMapFile(MapFileOf(DecodeMemoryImage(Image(3, 3), kMapBufferBytes)));
  ASSERT_EQ(grown.size(), 64007U);
  // The length written is that of the full map, not the 3 the short file stated.
  EXPECT_EQ(grown[5] | (grown[6] << 8), 64000);
  EXPECT_EQ(grown[8], 1);
  // Index 10 is cell 3, the first one missing. Image's pattern would have put 3 there, so a 0
  // shows that the cell was filled in.
  EXPECT_EQ(grown[10], 0);
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Gives 3 leading items and 130 words: width, height and 128 pixel words, 8 to a line. 257 is
// 0x0101, two pixels of 1, and -1 is 0xFFFF, two of 255, so each row is fourteen 1s and two 255s.
std::string PictureText(int width_bits, const std::string& after = "") {
  std::string text = "16,16,1\r\n" + std::to_string(width_bits) + ",16\r\n";
  for (int i = 0; i < 128; ++i) text += i % 8 == 7 ? "-1\r\n" : "257,";
  return text + after;
}

// The literal is split before the 5 because "\x1a5" would be read as one hex escape. The 5 follows
// the end mark at offset 13 and so is no item. The bare LF at offset 10 neither ends the third
// item nor starts a new line.
TEST(PictureScan, PlacesEveryItemAndNotesTheText) {
  const std::vector<std::uint8_t> bytes = Bytes(
      "1, 2\r\n  x3\n4\r\x1a"
      "5");
  const PictureScan scan = ScanPicture(bytes);
  ASSERT_EQ(scan.item_count, 3U);  // 1, 2, "x3\n4"
  EXPECT_EQ(scan.items[1].offset, 3U);
  EXPECT_EQ(scan.At(scan.items[2].offset).line, 2U);
  EXPECT_EQ(scan.At(scan.items[2].offset).column, 3U);
  EXPECT_EQ(scan.items[2].text, "x3\n4");
  EXPECT_EQ(scan.bare_lf_count, 1U);
  EXPECT_EQ(scan.first_bare_lf, 10U);
  EXPECT_TRUE(scan.end_mark);
  EXPECT_EQ(scan.end, 13U);
}

TEST(PictureScan, ReadsAsTheLoaderReads) {
  struct Case {
    const char* name;
    std::string text;
    ErrorNumber error;
    // Counted from 0 with the three leading items included, so 3 is the block's first word.
    // Cutting the final -1 leaves items 0 to 131, and reading fails at 132.
    std::size_t failing_item;
  };
  const Case cases[] = {
      {"a picture", PictureText(128), 0, 0},
      {"extra items are never read", PictureText(130, "99999,abc\r\n"), 0, 0},
      {"132 items", PictureText(128).substr(0, PictureText(128).rfind("-1")), kInputPastEnd, 132},
      {"a word beyond 16 bits", "1,2,3,32768", kOverflow, 3},
      {"a leading number beyond single precision", "1E39", kOverflow, 0},
      {"a suffix not met", "1,2,3,1.5%", kTypeMismatch, 3},
      {"bare LF line ends join the items", "16\n16\n1\n128\n", kInputPastEnd, 1},
      {"an empty file", "", kInputPastEnd, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PictureReading reading = ReadPictureItems(ScanPicture(Bytes(c.text)));
    EXPECT_EQ(reading.error, c.error);
    if (c.error != 0) {
      EXPECT_EQ(reading.failing_item, c.failing_item);
    }
  }
  // A width of 130 bits is kept in the words as read, but encoding the pixels writes 128, so the
  // result equals the text built with 128.
  const PictureReading good = ReadPictureItems(ScanPicture(Bytes(PictureText(130))));
  EXPECT_EQ(good.words[0], 130);
  EXPECT_EQ(PixelsOfBlock(good.words)[0], 1);
  EXPECT_EQ(PixelsOfBlock(good.words)[15], 255);
  EXPECT_EQ(EncodePictureFile(PixelsOfBlock(good.words)), Bytes(PictureText(128)));
}

TEST(BlockFit, TakesWidthsAsPutImageDoes) {
  struct Case {
    std::int16_t width_bits;
    std::int16_t height;
    std::size_t words;  // from the block's start to its array's end
    bool block16;
    bool everywhere;
    int a0;  // first failing window column (7: none)
    int b0;  // first failing window row (6: none)
  };
  // Row bytes are the width divided by 8, rounded down: 135 still gives 16, 127 gives 15 and 7
  // gives 0. A block needs 4 bytes plus row bytes times height: 136 x 16 takes 276, too many for
  // 130 words (260 bytes) but not for 260 words. A zero size or too short an array sets
  // everywhere; a0 and b0 depend on the size against the window, so 8 x 250 fits its array yet
  // fails from row -5.
  const Case cases[] = {
      {128, 16, 130, true, false, 7, 6},    {135, 16, 130, true, false, 7, 6},
      {127, 16, 130, false, false, 7, 6},   {136, 16, 130, false, true, 7, 6},
      {136, 16, 260, false, false, 7, 6},   {128, 16, 129, false, true, 7, 6},
      {7, 16, 130, false, true, 7, 6},      {128, 0, 130, false, true, 7, 6},
      {80 * 8, 1, 130, false, false, 6, 6}, {8, 100, 130, false, false, 7, 1},
      {8, 250, 130, false, false, 7, -5},   {8, 300, 130, false, true, 7, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width_bits) + " x " + std::to_string(c.height) + " in " +
                 std::to_string(c.words));
    std::vector<std::int16_t> block(c.words, 0);
    block[0] = c.width_bits;
    block[1] = c.height;
    EXPECT_EQ(IsBlock16(block), c.block16);
    const WindowFit fit = FitInWindow(block);
    EXPECT_EQ(fit.everywhere, c.everywhere);
    EXPECT_EQ(fit.a0, c.a0);
    EXPECT_EQ(fit.b0, c.b0);
  }
}

TEST(WorldNames, ExactNameFirstThenTheFirstInByteOrder) {
  struct Case {
    std::vector<std::string> entries;
    const char* chosen;  // "" for none
    std::size_t matches;
  };
  // With no exact match, T0.til wins over t0.TIL although it comes second, since 'T' (0x54) sorts
  // before 't' (0x74).
  const Case cases[] = {
      {{"T0.TIL", "t0.til", "T0.til"}, "t0.til", 3},
      {{"t0.TIL", "T0.til", "x"}, "T0.til", 2},
      {{"t0.til.bak", "t1.til"}, "", 0},
      {{"T0.T\xC3\x8CL"}, "", 0},  // only ASCII letters fold
  };
  for (const Case& c : cases) {
    NameMatcher matcher("t0.til");
    for (const std::string& entry : c.entries) matcher.Consider(entry);
    const NameMatches result = matcher.Result();
    EXPECT_EQ(result.chosen.value_or(""), c.chosen);
    EXPECT_EQ(result.entries.size(), c.matches);
    EXPECT_TRUE(std::is_sorted(result.entries.begin(), result.entries.end()));
    // Keeping the chosen entry alone chooses the same one.
    NameMatcher chosen_only("t0.til", NameMatcher::Keep::kChosen);
    for (const std::string& entry : c.entries) chosen_only.Consider(entry);
    EXPECT_EQ(chosen_only.Chosen(), result.chosen);
    EXPECT_TRUE(chosen_only.Result().entries.empty());
  }
}

}  // namespace
}  // namespace varnholt
