// The number reader against an independent reading of the same texts: exact
// integer arithmetic for words, the C library's strtod for decimals.
//
// Every 16-bit value in decimal, hexadecimal and octal; decimals with points
// and exponents around every word, rounded halves to even with integers
// only; and random decimals of up to 18 significant digits (strtod of the
// text, then the nearest single), and of more (strtod of the text cut to 18
// significant digits, the whole-part digits beyond them kept as zeros).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

#include "format/number_reader.h"
#include "tests/sanitizer_build.h"

namespace varnholt {
namespace {

using testing::kSanitized;

// The random sections run a tenth as many cases under the sanitizers, which
// make every conversion many times slower; the sweeps always run whole.
constexpr int kRandomShortDecimals = kSanitized ? 100'000 : 1'000'000;
constexpr int kRandomLongDecimals = kSanitized ? 25'000 : 250'000;
constexpr int kRandomRoundings = kSanitized ? 60'000 : 600'000;

constexpr ErrorNumber kOverflow = 6;

// Counts the cases that differ and keeps the first few for the report.
class Mismatches {
 public:
  void Add(std::string_view text, const std::string& what) {
    ++count_;
    if (count_ <= 8) examples_ << "  \"" << Escaped(text) << "\": " << what << "\n";
  }
  [[nodiscard]] int Count() const { return count_; }
  [[nodiscard]] std::string Examples() const { return examples_.str(); }

 private:
  static std::string Escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
      if (c == '\t') {
        out += "\\t";
      } else if (c == '\n') {
        out += "\\n";
      } else if (c == '\r') {
        out += "\\r";
      } else {
        out += c;
      }
    }
    return out;
  }
  int count_ = 0;
  std::ostringstream examples_;
};

#define EXPECT_NO_MISMATCHES(m) EXPECT_EQ((m).Count(), 0) << (m).Examples()

std::string Str(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// ConvertItem, then StoreWord: what ReadNumber stores into a word.
StoredWord ReadWord(std::string_view text) {
  const Conversion number = ConvertItem(text);
  if (number.error != 0) return {0, number.error};
  return StoreWord(number.value);
}

StoredSingle ReadSingle(std::string_view text) {
  const Conversion number = ConvertItem(text);
  if (number.error != 0) return {0, number.error};
  return StoreSingle(number.value);
}

void ExpectWord(Mismatches& m, std::string_view text, std::int64_t want) {
  const StoredWord got = ReadWord(text);
  if (got.error != 0 || got.value != want) {
    m.Add(text, "word " + std::to_string(got.value) + " error " + std::to_string(got.error) +
                    ", want " + std::to_string(want));
  }
}

void ExpectWordOverflow(Mismatches& m, std::string_view text) {
  const StoredWord got = ReadWord(text);
  if (got.error != kOverflow) m.Add(text, "no overflow, word " + std::to_string(got.value));
}

TEST(NumberDifferential, EveryWordInDecimalIsStoredExactly) {
  Mismatches m;
  for (int n = -32768; n <= 32767; ++n) {
    const std::string text = std::to_string(n);
    ExpectWord(m, text, n);
    ExpectWord(m, text + "%", n);
    if (n >= 0) ExpectWord(m, "+00" + text, n);
    const StoredSingle single = ReadSingle(text);
    if (single.error != 0 || single.value != static_cast<float>(n)) m.Add(text, "single differs");
  }
  for (const char* text : {"32768", "-32769", "32768%", "99999", "-99999", "1000000000000000000"}) {
    const Conversion number = ConvertItem(text);
    if (std::string_view(text).ends_with('%')) {
      if (number.error != 13) m.Add(text, "no type mismatch");
    } else {
      ExpectWordOverflow(m, text);
    }
  }
  EXPECT_NO_MISMATCHES(m);
}

TEST(NumberDifferential, EveryWordInHexAndOctalIsItsSignedReading) {
  Mismatches m;
  char text[32];
  for (unsigned u = 0; u <= 0xFFFF; ++u) {
    const std::int64_t want = u >= 0x8000 ? static_cast<std::int64_t>(u) - 0x10000 : u;
    std::snprintf(text, sizeof text, "&H%X", u);
    ExpectWord(m, text, want);
    std::snprintf(text, sizeof text, "&h%04x", u);
    ExpectWord(m, text, want);
    std::snprintf(text, sizeof text, "&O%o", u);
    ExpectWord(m, text, want);
    std::snprintf(text, sizeof text, "&o%o%%", u);
    ExpectWord(m, text, want);
    std::snprintf(text, sizeof text, "&%o", u);
    ExpectWord(m, text, want);
  }
  // Beyond FFFF the unsigned value, which no word holds; beyond 32 bits 6.
  std::mt19937_64 random(16);
  for (int i = 0; i < 20000; ++i) {
    const auto u = static_cast<std::uint32_t>(0x10000 + random() % (0x1'0000'0000 - 0x10000));
    std::snprintf(text, sizeof text, i % 2 == 0 ? "&H%X" : "&O%o", u);
    const Conversion number = ConvertItem(text);
    if (number.error != 0 || number.value != static_cast<double>(u)) m.Add(text, "value differs");
    ExpectWordOverflow(m, text);
    const std::uint64_t over = 0x1'0000'0000 + random() % 0xF'0000'0000;
    std::snprintf(text, sizeof text, i % 2 == 0 ? "&H%llX" : "&O%llo",
                  static_cast<unsigned long long>(over));
    if (ConvertItem(text).error != kOverflow) m.Add(text, "no overflow beyond 32 bits");
  }
  EXPECT_NO_MISMATCHES(m);
}

// The value s / 10^places to the nearest integer, a half to the even one,
// with integers only.
std::int64_t NearestHalfEven(std::int64_t s, std::int64_t scale) {
  std::int64_t q = s / scale;
  std::int64_t r = s % scale;
  if (r < 0) {  // floor division
    q -= 1;
    r += scale;
  }
  if (2 * r > scale || (2 * r == scale && q % 2 != 0)) q += 1;
  return q;
}

std::int64_t Power10(int n) {
  std::int64_t p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// A text with the value s / 10^places: the digits of s with a point among,
// before or after them (`fraction` digits after it, zeros supplied as
// needed) and an exponent that makes up the difference.
std::string DecimalText(std::int64_t s, int places, int fraction, char letter, bool plus) {
  std::string digits = std::to_string(s < 0 ? -s : s);
  std::string text = s < 0 ? "-" : "";
  if (fraction >= static_cast<int>(digits.size())) {
    text += "0." + std::string(static_cast<std::size_t>(fraction) - digits.size(), '0') + digits;
  } else if (fraction > 0) {
    text += digits.substr(0, digits.size() - static_cast<std::size_t>(fraction)) + "." +
            digits.substr(digits.size() - static_cast<std::size_t>(fraction));
  } else {
    text += digits + ".";
  }
  const int exponent = fraction - places;
  if (exponent != 0 || letter != '\0') {
    text += letter == '\0' ? 'E' : letter;
    if (exponent >= 0 && plus) text += '+';
    text += std::to_string(exponent);
  }
  return text;
}

void CheckRounding(Mismatches& m, std::int64_t s, int places, int fraction, char letter,
                   bool plus) {
  const std::string text = DecimalText(s, places, fraction, letter, plus);
  const std::int64_t nearest = NearestHalfEven(s, Power10(places));
  if (nearest < -32768 || nearest > 32767) {
    ExpectWordOverflow(m, text);
  } else {
    ExpectWord(m, text, nearest);
  }
}

TEST(NumberDifferential, DecimalsRoundToWordsHalvesToEven) {
  Mismatches m;
  // Every tenth from -32,769.0 to 32,768.9: each half between two words.
  for (std::int64_t s = -327699; s <= 327689; ++s) CheckRounding(m, s, 1, 1, '\0', false);
  // Random values with up to ten places, written with the point moved and an
  // exponent: 25E-1, 0.025e2, 2.5D0 are all 2.5.
  std::mt19937_64 random(2024);
  constexpr char kLetters[] = {'\0', 'E', 'e', 'D', 'd'};
  for (int i = 0; i < kRandomRoundings; ++i) {
    const int places = 1 + static_cast<int>(random() % 10);
    const std::int64_t scale = Power10(places);
    const auto whole = static_cast<std::int64_t>(random() % 65540) - 32770;
    auto part = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(scale));
    if (random() % 4 == 0) part = scale / 2;  // a half exactly
    const std::int64_t s = whole * scale + (whole < 0 ? -part : part);
    const int digits = static_cast<int>(std::to_string(s < 0 ? -s : s).size());
    const int fraction = static_cast<int>(random() % static_cast<std::uint64_t>(digits + 4));
    CheckRounding(m, s, places, fraction, kLetters[random() % 5], random() % 2 == 0);
  }
  EXPECT_NO_MISMATCHES(m);
}

// A random decimal text and the same number written plainly for strtod.
struct RandomDecimal {
  std::string text;   // as the item holds it
  std::string plain;  // for strtod: no blanks, E for the exponent, no suffix
};

RandomDecimal MakeDecimal(std::mt19937_64& random, int significant, bool blanks) {
  const auto pick = [&random](std::uint64_t n) { return random() % n; };
  RandomDecimal d;
  std::string mantissa;
  if (const auto sign = pick(4); sign == 1) {
    mantissa += '-';
  } else if (sign == 2) {
    mantissa += '+';
  }
  std::string digits(static_cast<std::size_t>(significant), '0');
  for (std::size_t i = 0; i < digits.size(); ++i) {
    digits[i] = static_cast<char>('0' + (i == 0 ? 1 + pick(9) : pick(10)));
  }
  const std::string leading(pick(3), '0');  // not significant
  const auto point = pick(digits.size() + 3);
  if (point == digits.size() + 2) {
    mantissa += leading + digits;  // no point
  } else if (point == digits.size() + 1) {
    mantissa += "." + std::string(pick(30), '0') + digits;  // zeros after the point
  } else {
    mantissa += leading + digits.substr(0, point) + "." + digits.substr(point);
  }
  d.text = mantissa;
  d.plain = mantissa;
  if (pick(5) != 0) {
    constexpr char kLetters[] = {'E', 'e', 'D', 'd'};
    d.text += kLetters[pick(4)];
    std::string exponent;
    if (const auto sign = pick(3); sign == 1) {
      exponent += '-';
    } else if (sign == 2) {
      exponent += '+';
    }
    if (pick(50) != 0) {
      exponent += std::to_string(pick(pick(4) == 0 ? 400 : 40));
      d.plain += "e" + exponent;
    }  // else a letter without digits: the exponent 0
    d.text += exponent;
  }
  if (const auto suffix = pick(20); suffix == 0) {
    d.text += '!';
  } else if (suffix == 1) {
    d.text += '#';
  }
  if (blanks && pick(8) == 0) {
    constexpr char kBlanks[] = {' ', '\t', '\n', '\r'};
    const auto at = pick(d.text.size() + 1);
    d.text.insert(at, 1, kBlanks[pick(4)]);
  }
  return d;
}

// The single that the double rounds to, or nothing where it overflows.
std::optional<float> NearestSingle(double value) {
  constexpr auto kLargest = static_cast<double>(std::numeric_limits<float>::max());
  const double magnitude = std::fabs(value);
  if (magnitude >= 0x1.ffffffp+127) return std::nullopt;
  if (magnitude > kLargest) {
    return value > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
  }
  return static_cast<float>(value);
}

void CompareWithStrtod(Mismatches& m, const std::string& text, const std::string& plain) {
  const double want = std::strtod(plain.c_str(), nullptr);
  const Conversion got = ConvertItem(text);
  if (std::isinf(want)) {
    if (got.error != kOverflow) m.Add(text, "no overflow, value " + Str(got.value));
    return;
  }
  if (got.error != 0 || got.value != want) {
    m.Add(text, "value " + Str(got.value) + " error " + std::to_string(got.error) + ", strtod " +
                    Str(want));
    return;
  }
  const std::optional<float> single = NearestSingle(want);
  const StoredSingle stored = StoreSingle(got.value);
  if (!single) {
    if (stored.error != kOverflow) m.Add(text, "no single overflow");
  } else if (stored.error != 0 || stored.value != *single) {
    m.Add(text, "single " + Str(static_cast<double>(stored.value)) + ", want " +
                    Str(static_cast<double>(*single)));
  }
}

TEST(NumberDifferential, RandomDecimalsUpTo18DigitsMatchStrtod) {
  Mismatches m;
  std::mt19937_64 random(18);
  for (int i = 0; i < kRandomShortDecimals; ++i) {
    const int significant = 1 + static_cast<int>(random() % 18);
    const RandomDecimal d = MakeDecimal(random, significant, true);
    CompareWithStrtod(m, d.text, d.plain);
  }
  EXPECT_NO_MISMATCHES(m);
}

// Keeps the first 18 significant digits of a plain decimal: whole-part
// digits beyond them become zeros (they still scale the value), fraction
// digits beyond them go.
std::string CutTo18Digits(const std::string& plain) {
  std::string out;
  int significant = 0;
  bool point = false;
  std::size_t at = 0;
  for (; at < plain.size(); ++at) {
    const char c = plain[at];
    if (c == '.') {
      point = true;
      out += c;
      continue;
    }
    if (c < '0' || c > '9') {
      if (c == '+' || c == '-') {
        out += c;
        continue;
      }
      break;  // the exponent
    }
    if (significant > 0 || c != '0') ++significant;
    if (significant <= 18) {
      out += c;
    } else if (!point) {
      out += '0';
    }
  }
  return out + plain.substr(at);
}

TEST(NumberDifferential, RandomDecimalsBeyond18DigitsMatchTheirFirst18) {
  Mismatches m;
  std::mt19937_64 random(19);
  for (int i = 0; i < kRandomLongDecimals; ++i) {
    const int significant = 19 + static_cast<int>(random() % 30);
    const RandomDecimal d = MakeDecimal(random, significant, false);
    CompareWithStrtod(m, d.text, CutTo18Digits(d.plain));
  }
  EXPECT_NO_MISMATCHES(m);
}

TEST(NumberDifferential, CuttingTo18DigitsKeepsTheScale) {
  EXPECT_EQ(CutTo18Digits("1234567890123456789012"), "1234567890123456780000");
  EXPECT_EQ(CutTo18Digits("-0.001234567890123456789e5"), "-0.00123456789012345678e5");
  EXPECT_EQ(CutTo18Digits("12345678901234567890.12"), "12345678901234567800.");
}

}  // namespace
}  // namespace varnholt
