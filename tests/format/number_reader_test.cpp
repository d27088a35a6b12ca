// The number reader on plain strings: cutting items, converting their text,
// storing into words and singles.
#include "format/number_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace varnholt {
namespace {

using namespace std::string_literals;

// Every item of the input, each converted, until the input runs out.
std::vector<double> ItemValues(const std::string& input) {
  StringSource source(input);
  std::vector<double> values;
  while (auto item = CollectItem(source)) {
    const Conversion number = ConvertItem(*item);
    EXPECT_EQ(number.error, 0) << "item \"" << *item << "\"";
    values.push_back(number.value);
    if (values.size() > input.size() + 1) break;  // a reader that makes no progress
  }
  return values;
}

struct ItemCase {
  std::string input;
  std::vector<double> values;
};

void PrintTo(const ItemCase& c, std::ostream* out) { *out << ::testing::PrintToString(c.input); }

class CollectItemTest : public ::testing::TestWithParam<ItemCase> {};

TEST_P(CollectItemTest, CutsTheItemsOfTheInput) {
  EXPECT_EQ(ItemValues(GetParam().input), GetParam().values)
      << "input \"" << GetParam().input << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Separators, CollectItemTest,
    ::testing::Values(ItemCase{"1,2,3", {1, 2, 3}}, ItemCase{"1\r\n2\r\n3\r\n", {1, 2, 3}},
                      ItemCase{"1 2   3", {1, 2, 3}}, ItemCase{"  1 , 2 ,3", {1, 2, 3}},
                      ItemCase{"1  \r\n2", {1, 2}},  // spaces, then the line end with them
                      ItemCase{"1 ,\r\n2",
                               {1, 0, 2}},  // the comma goes with the spaces: a blank line
                      ItemCase{"5,\r\n6", {5, 0, 6}},  // the empty place after a comma
                      ItemCase{"\r\n7", {0, 7}},       // a blank line is an item
                      ItemCase{"1,,2", {1, 0, 2}},     //
                      ItemCase{"1\r2", {1, 2}},      // CR alone ends the item, its next char stays
                      ItemCase{"1\r\n\n2", {1, 2}},  // only one LF goes with the CR
                      ItemCase{"12\n34", {1234}},    // LF does not end an item
                      ItemCase{"1\n2\n3\n", {123}},  // nor does a line of LF-only ends
                      ItemCase{"1\n\r2", {12}},      // the CR after kept LFs is dropped
                      ItemCase{"1\t28", {128}},      // TAB stays in the text and is passed over
                      ItemCase{"1\0"s
                               "2",
                               {12}},               // NUL is dropped
                      ItemCase{"\"5\",6", {0, 6}},  // quotes stay: the text is not a number
                      ItemCase{"7", {7}},
                      ItemCase{"7   ", {7}},  // the end of the input ends the item
                      ItemCase{"   ", {0}},   // an item of spaces only is empty
                      ItemCase{"", {}}));

TEST(CollectItem, LeavesTheSourceWhereTheNextItemBegins) {
  StringSource source("12 \r\n34\r5,6");
  EXPECT_EQ(CollectItem(source), "12");
  EXPECT_EQ(source.Position(), 5u);
  EXPECT_EQ(CollectItem(source), "34");
  EXPECT_EQ(source.Position(), 8u);  // the 5 after the lone CR is not consumed
  EXPECT_EQ(CollectItem(source), "5");
  EXPECT_EQ(CollectItem(source), "6");
  EXPECT_EQ(CollectItem(source), std::nullopt);
}

TEST(CollectItem, ConsumesALongItemWholeButConvertsOnly255Characters) {
  // 1 and 254 zeros take part; the 400 characters after them do not.
  const std::string input = "\t\t1" + std::string(254 + 400, '0') + ",9";
  StringSource source(input);
  const auto item = CollectItem(source);
  ASSERT_TRUE(item.has_value());
  EXPECT_EQ(ConvertItem(*item).value, std::strtod("1e254", nullptr));
  EXPECT_EQ(CollectItem(source), "9");
}

struct ConversionCase {
  std::string text;
  double value;
  ErrorNumber error = 0;
};

void PrintTo(const ConversionCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.text);
}

class ConvertItemTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConvertItemTest, GivesTheValueOrTheError) {
  const Conversion number = ConvertItem(GetParam().text);
  EXPECT_EQ(number.error, GetParam().error) << "text \"" << GetParam().text << "\"";
  if (GetParam().error == 0) {
    EXPECT_EQ(number.value, GetParam().value) << "text \"" << GetParam().text << "\"";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Decimal, ConvertItemTest,
    ::testing::Values(ConversionCase{"12abc", 12}, ConversionCase{"1.5.6", 1.5},
                      ConversionCase{"abc", 0}, ConversionCase{"", 0}, ConversionCase{"-", 0},
                      ConversionCase{".", 0}, ConversionCase{"\"5\"", 0},
                      ConversionCase{"1\t2", 12}, ConversionCase{"\t\n 42", 42},
                      ConversionCase{"-\t5", -5}, ConversionCase{"+7", 7},
                      ConversionCase{"-0.5", -0.5}, ConversionCase{".5", 0.5},
                      ConversionCase{"5.", 5}, ConversionCase{"1E2", 100}, ConversionCase{"1e", 1},
                      ConversionCase{"1E+", 1}, ConversionCase{"2.5D-1", 0.25},
                      ConversionCase{"1.5e3x", 1500}, ConversionCase{"0.1", 0.1},
                      ConversionCase{"000123", 123}, ConversionCase{"1\r\n2", 12}));

INSTANTIATE_TEST_SUITE_P(
    Range, ConvertItemTest,
    ::testing::Values(ConversionCase{"1E309", 0, 6}, ConversionCase{"-1.8e308", 0, 6},
                      ConversionCase{"1E99999999999999999999", 0, 6},
                      ConversionCase{"1.7976931348623157E308", std::numeric_limits<double>::max()},
                      ConversionCase{"1E-400", 0}, ConversionCase{"0E99999", 0},
                      ConversionCase{"1E-99999999999999999", 0},
                      ConversionCase{"4.9406564584124654e-324",
                                     std::numeric_limits<double>::denorm_min()}));

// The significand keeps 18 significant digits; the rest only scale it.
INSTANTIATE_TEST_SUITE_P(Significand, ConvertItemTest,
                         ::testing::Values(
                             // Just above halfway between 1 and the next double in full, but below
                             // halfway in its first 18 digits.
                             ConversionCase{"1.0000000000000001110223024625156541", 1.0},
                             // 2^53 + 1 is halfway: to even. With a further digit, only the first
                             // 18 count and it stays halfway.
                             ConversionCase{"9007199254740993", 9007199254740992.0},
                             ConversionCase{"9007199254740993.0000001", 9007199254740992.0},
                             ConversionCase{"12345678901234567891234", 1.23456789012345678e22},
                             ConversionCase{"0.000000000000000000001234567890123456789",
                                            1.23456789012345678e-21}));

INSTANTIATE_TEST_SUITE_P(
    HexAndOctal, ConvertItemTest,
    ::testing::Values(
        ConversionCase{"&HFFFF", -1}, ConversionCase{"&H8000", -32768},
        ConversionCase{"&H7FFF", 32767}, ConversionCase{"&hff", 255},
        ConversionCase{"&H10000", 65536}, ConversionCase{"&HFFFFFFFF", 4294967295.0},
        ConversionCase{"&H100000000", 0, 6}, ConversionCase{"&O17", 15}, ConversionCase{"&o17", 15},
        ConversionCase{"&17", 15}, ConversionCase{"&18", 1}, ConversionCase{"&H", 0},
        ConversionCase{"&", 0}, ConversionCase{"&H-10", -16}, ConversionCase{"&-17", -15},
        ConversionCase{"&H1G", 1}, ConversionCase{"&H\t1", 0},  // no blanks in this form
        ConversionCase{"  &H10", 16}, ConversionCase{"&H" + std::string(255, '0') + "1", 0}));

INSTANTIATE_TEST_SUITE_P(
    Suffixes, ConvertItemTest,
    ::testing::Values(ConversionCase{"12%", 12}, ConversionCase{"1.5%", 0, 13},
                      ConversionCase{"1E2%", 0, 13}, ConversionCase{"32767%", 32767},
                      ConversionCase{"-32768%", -32768}, ConversionCase{"32768%", 0, 13},
                      ConversionCase{"&HFFFF%", -1}, ConversionCase{"&H10000%", 0, 13},
                      ConversionCase{"70000&", 70000},
                      ConversionCase{"-2147483648&", -2147483648.0},
                      ConversionCase{"2147483648&", 0, 13}, ConversionCase{"1.5&", 0, 13},
                      ConversionCase{"&HFFFF&", 65535}, ConversionCase{"&H7FFFFFFF&", 2147483647.0},
                      ConversionCase{"&H80000000&", 0, 13}, ConversionCase{"1.5!", 1.5},
                      ConversionCase{"1.5#", 1.5}, ConversionCase{"12$", 12},
                      ConversionCase{"12\t%", 12}));

struct WordCase {
  double value;
  std::int16_t stored;
  ErrorNumber error = 0;
};

// The case's name, so that the test's name is the same in every build.
void PrintTo(const WordCase& c, std::ostream* out) { *out << ::testing::PrintToString(c.value); }

class StoreWordTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(StoreWordTest, TakesTheNearestIntegerHalvesToEven) {
  const StoredWord stored = StoreWord(GetParam().value);
  EXPECT_EQ(stored.error, GetParam().error) << GetParam().value;
  if (GetParam().error == 0) {
    EXPECT_EQ(stored.value, GetParam().stored) << GetParam().value;
  }
}

INSTANTIATE_TEST_SUITE_P(Words, StoreWordTest,
                         ::testing::Values(WordCase{2.5, 2}, WordCase{3.5, 4}, WordCase{-0.5, 0},
                                           WordCase{-2.5, -2}, WordCase{2.4999, 2},
                                           WordCase{100, 100}, WordCase{32767, 32767},
                                           WordCase{-32768, -32768}, WordCase{-32768.5, -32768},
                                           WordCase{32767.4, 32767}, WordCase{32767.5, 0, 6},
                                           WordCase{32768, 0, 6}, WordCase{-32769, 0, 6},
                                           WordCase{1e300, 0, 6}, WordCase{-1e300, 0, 6}));

TEST(StoreSingle, RoundsToTheNearestSingleWithinTheRange) {
  constexpr float kLargest = std::numeric_limits<float>::max();
  EXPECT_EQ(StoreSingle(0.1).value, 0.1F);
  EXPECT_EQ(StoreSingle(1e-50).value, 0.0F);
  EXPECT_EQ(StoreSingle(1e-50).error, 0);
  EXPECT_EQ(StoreSingle(static_cast<double>(kLargest)).value, kLargest);
  // Just below halfway to 2^128 still rounds down to the largest single.
  EXPECT_EQ(StoreSingle(0x1.fffffefffffffp+127).value, kLargest);
  EXPECT_EQ(StoreSingle(-0x1.fffffefffffffp+127).value, -kLargest);
  EXPECT_EQ(StoreSingle(0x1.ffffffp+127).error, 6);
  EXPECT_EQ(StoreSingle(1e39).error, 6);
  EXPECT_EQ(StoreSingle(-1e39).error, 6);
}

TEST(StoreSingle, RoundsTheDoubleNotTheDigits) {
  // The digits lie just above 1 + 2^-24, halfway between two singles; their
  // double is exactly that halfway point, which goes to the even single 1.
  const Conversion number = ConvertItem("1.00000005960464478");
  EXPECT_EQ(number.value, 1.0 + 0x1p-24);
  EXPECT_EQ(StoreSingle(number.value).value, 1.0F);
  EXPECT_EQ(std::strtof("1.00000005960464478", nullptr), 1.0F + 0x1p-23F);
}

}  // namespace
}  // namespace varnholt
