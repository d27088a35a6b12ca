// The six picture files into the tile and figure slots.
#include "assets/picture_files.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "asset_fixture.h"

namespace varnholt {
namespace {

// The 130 words of a picture unique to `seed`.
std::vector<std::int16_t> Block(int seed) {
  std::vector<std::int16_t> words(kBlockWords);
  // The first two words are the same for every seed; only the other 128 tell blocks apart.
  words[0] = 128;
  words[1] = 16;
  for (std::size_t j = 2; j < kBlockWords; ++j) {
    // The sum wraps to 16 bits, so negative words occur: seed 0 at j = 54 gives 33102, stored as
    // -32434. For the seeds used here, 0 to 6, two blocks differ in each word from 2 on.
    const std::size_t mixed = static_cast<std::size_t>(seed) * 7919u + j * 613u;
    words[j] = static_cast<std::int16_t>(static_cast<std::uint16_t>(mixed));
  }
  return words;
}

// Negative words are written in hexadecimal: their unsigned decimal form
// would not fit a word.
std::string Item(std::int16_t word) {
  if (word >= 0) return std::to_string(word);
  // For example, -32434 is written as &H814E, which reads back as the same 16 bits.
  return "&H" + Hex4(static_cast<std::uint16_t>(word));
}

// The file of a block: three leading numbers, then the words, joined by
// the separator (after the leading numbers, a line end).
std::string PictureText(const std::vector<std::int16_t>& words, const std::string& separator,
                        const std::string& leading = "16,16,1\r\n") {
  // The leading text brings its own line end, so the separator stands only between words. With 3
  // leading numbers and 130 words a file has 133 items.
  std::string text = leading;
  for (std::size_t j = 0; j < words.size(); ++j) {
    if (j != 0) text += separator;
    text += Item(words[j]);
  }
  return text + "\r\n";
}

class PictureFilesTest : public AssetTest {
 protected:
  [[nodiscard]] const std::int16_t* Tiles() const { return assets().TileImages.get(); }
  [[nodiscard]] const std::int16_t* Man() const { return assets().ManImages.get(); }

  // Returns a copy, so whole blocks can be compared with ==. The slot is not checked against the
  // array: slot 2 starts at word 260, and the caller must stay within the slots allocated.
  [[nodiscard]] static std::vector<std::int16_t> Slot(const std::int16_t* array, std::size_t slot) {
    const std::int16_t* first = array + kBlockWords * slot;
    return {first, first + kBlockWords};
  }
  [[nodiscard]] std::vector<std::int16_t> ManSlot(std::size_t slot) { return Slot(Man(), slot); }
};

// The leading numbers vary in their separators too, and a comma with spaces around it counts as
// one separator. T2.TIL also shows that the loader finds a name in the other case.
TEST_F(PictureFilesTest, TilesLoadTheSameWhateverSeparatesTheItems) {
  Write("t0.til", PictureText(Block(0), "\r\n"));
  Write("t1.til", PictureText(Block(1), ",", "16\r\n16\r\n1\r\n"));
  Write("T2.TIL", PictureText(Block(2), " "));
  Write("t3.til", PictureText(Block(3), " , ", "16 16 , 1\r\n"));
  LoadTiles(machine(), assets());
  for (std::size_t t = 0; t < kTileSlots; ++t) {
    EXPECT_EQ(Slot(Tiles(), t), Block(static_cast<int>(t))) << "tile " << t;
  }
}

// The two seeds differ, so a figure and mask stored the wrong way round would fail.
TEST_F(PictureFilesTest, TheFigureAndItsMaskGoToSlotsZeroAndOne) {
  Write("man.chr", PictureText(Block(5), ","));
  Write("man.msk", PictureText(Block(6), ","));
  LoadMan(machine(), assets());
  EXPECT_EQ(ManSlot(0), Block(5));
  EXPECT_EQ(ManSlot(1), Block(6));
}

// Slot 3 stays zero although t3.til exists, which shows that loading stops at the gap. The zeros
// come from the fixture's freshly allocated buffers.
TEST_F(PictureFilesTest, AMissingTileStopsAfterTheTilesBeforeIt) {
  Write("t0.til", PictureText(Block(0), ","));
  Write("t1.til", PictureText(Block(1), ","));
  Write("t3.til", PictureText(Block(3), ","));
  EXPECT_TRUE(Stops(53, [this] { LoadTiles(machine(), assets()); }));
  EXPECT_EQ(Slot(Tiles(), 0), Block(0));
  EXPECT_EQ(Slot(Tiles(), 1), Block(1));
  EXPECT_EQ(Slot(Tiles(), 2), std::vector<std::int16_t>(kBlockWords, 0));
  EXPECT_EQ(Slot(Tiles(), 3), std::vector<std::int16_t>(kBlockWords, 0));
  // The failing open is in the picture loader's code unit.
  EXPECT_NE(host_.Stdout().find(ReportOpening(53) + "0012:"), std::string::npos);
}

TEST_F(PictureFilesTest, TheFigureAndTheMaskFailAtAddressesOfTheirOwn) {
  // Each call needs a new host, so that its output holds one report only. Both files are written
  // again because the previous call removed one of them.
  const auto failing_address = [this](const char* missing) {
    ScriptedHost& host = InstallOnNewHost(directory_.string());
    Write("man.chr", PictureText(Block(5), ","));
    Write("man.msk", PictureText(Block(6), ","));
    std::filesystem::remove(directory_ / missing);
    EXPECT_TRUE(Stops(
        53, [this] { LoadMan(machine(), assets()); }, &host));
    return host.Stdout();
  };
  const std::string figure = failing_address("man.chr");
  const std::string mask = failing_address("man.msk");
  EXPECT_NE(figure.find("0012:"), std::string::npos);
  EXPECT_NE(mask.find("0012:"), std::string::npos);
  // Both reports give error 53 in segment 0012, so they can differ only in what follows the
  // segment.
  EXPECT_NE(figure, mask);
}

struct LengthCase {
  std::string name;
  std::string text;
  ErrorNumber error;  // 0: loads
};

// The case's name, so that the test's name is the same in every build.
void PrintTo(const LengthCase& c, std::ostream* out) { *out << c.name; }

class PictureLengths : public PictureFilesTest, public ::testing::WithParamInterface<LengthCase> {};

// The mask file is valid in every case, so the outcome depends on man.chr alone.
TEST_P(PictureLengths, NeedExactly133Items) {
  Write("man.chr", GetParam().text);
  Write("man.msk", PictureText(Block(6), ","));
  if (GetParam().error == 0) {
    LoadMan(machine(), assets());
    EXPECT_EQ(ManSlot(0), Block(5));
  } else {
    EXPECT_TRUE(Stops(GetParam().error, [this] { LoadMan(machine(), assets()); }));
  }
}

// Cuts from the last comma to the end, so the first cut also takes the closing line end. The text
// must hold at least that many commas; otherwise erase throws std::out_of_range.
std::string Without(std::string text, std::size_t items) {
  for (std::size_t i = 0; i < items; ++i) text.erase(text.rfind(','));
  return text;
}

// As many lines as a picture has items, so the text would be long enough if LF alone separated
// them.
std::string LineFeedsOnly(const std::string& line) {
  std::string text;
  for (int i = 0; i < 133; ++i) text += line + "\n";
  return text;
}

// Anything after item 133 is ignored, even text that is no number. In ControlZBeforeTheLast, 132
// items precede the mark, and the 99 behind it does not count as the missing one. Run together,
// the lines of "12" form a number too large for a word, while those of "0" form a single zero,
// after which the file is at its end.
INSTANTIATE_TEST_SUITE_P(
    Items, PictureLengths,
    ::testing::Values(LengthCase{"Exact", PictureText(Block(5), ","), 0},
                      LengthCase{"MoreIgnored", PictureText(Block(5), ",") + "1,2,3,garbage", 0},
                      LengthCase{"ControlZAfterTheLast",
                                 PictureText(Block(5), ",") + "\x1a"
                                                              "7,7",
                                 0},
                      LengthCase{"OneShort", Without(PictureText(Block(5), ","), 1), 62},
                      LengthCase{"ControlZBeforeTheLast",
                                 Without(PictureText(Block(5), ","), 1) + "\x1a,99", 62},
                      // Lines ended by LF alone run together into one item.
                      LengthCase{"LineFeedsOnlyOverflow", LineFeedsOnly("12"), 6},
                      LengthCase{"LineFeedsOnlyZeros", LineFeedsOnly("0"), 62}),
    [](const auto& test) { return test.param.name; });

// From slot 1 of 4 the span covers slots 1 to 3, which is 390 words. Slot 4 is the first one past
// the end.
TEST_F(PictureFilesTest, ASlotOutsideItsArrayIsASubscriptError) {
  const std::span<const std::int16_t> second = ImageSlot(machine(), Tiles(), kTileSlots, 1);
  EXPECT_EQ(second.data(), Tiles() + kBlockWords);
  EXPECT_EQ(second.size(), 3 * kBlockWords);  // to the end of the array
  EXPECT_EQ(ImageSlot(machine(), Man(), kManSlots, 1).size(), kBlockWords);
  EXPECT_TRUE(Stops(9, [this] { ImageSlot(machine(), Tiles(), kTileSlots, 4); }));
}

TEST_F(PictureFilesTest, ANegativeSlotIsASubscriptError) {
  EXPECT_TRUE(Stops(9, [this] { ImageSlot(machine(), Man(), kManSlots, -1); }));
}

}  // namespace
}  // namespace varnholt
