#include "format/number_reader.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/error_numbers.h"
#include "format/rounding.h"

namespace varnholt {
namespace {

// The decimal significand keeps this many significant digits; later digits
// of the whole part only scale the value, later fraction digits are dropped.
constexpr int kSignificantDigits = 18;
// Far beyond any exponent a double can use; the count saturates here so that
// a long run of exponent digits cannot overflow it.
constexpr int kExponentCeiling = 100000;

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
constexpr char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the window of a decimal number; blanks anywhere are passed over.
class DecimalScanner {
 public:
  explicit DecimalScanner(std::string_view text) : text_(text) {}
  // The next character that is not a blank, or 0 at the end.
  char Peek() {
    while (position_ < text_.size() && IsBlank(text_[position_])) ++position_;
    return position_ < text_.size() ? text_[position_] : '\0';
  }
  void Skip() { ++position_; }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

bool SuffixUnmet(char suffix, bool whole, double value) {
  if (suffix == '%') return !whole || value < -32768.0 || value > 32767.0;
  if (suffix == '&') return !whole || value < -2147483648.0 || value > 2147483647.0;
  return false;
}

// The powers of ten a double holds exactly.
constexpr std::array<double, 23> kExactPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Correctly rounded significand x 10^exponent. When both the significand and
// the power of ten are exact doubles, one multiplication or division rounds
// correctly by itself: a picture's whole numbers and short fractions never
// need the text round trip below. The text holds no decimal point, so the
// locale's idea of one does not matter.
double ScaleDecimal(std::uint64_t significand, int exponent) {
  constexpr std::uint64_t kExactSignificands = std::uint64_t{1} << 53;
  constexpr int kLastExactPower = static_cast<int>(kExactPowersOfTen.size()) - 1;
  if (significand <= kExactSignificands && exponent >= -kLastExactPower &&
      exponent <= kLastExactPower) {
    const auto exact = static_cast<double>(significand);
    return exponent >= 0 ? exact * kExactPowersOfTen[static_cast<std::size_t>(exponent)]
                         : exact / kExactPowersOfTen[static_cast<std::size_t>(-exponent)];
  }
  std::array<char, 48> text{};
  char* const end = text.data() + text.size() - 1;
  char* p = std::to_chars(text.data(), end, significand).ptr;
  *p++ = 'e';
  p = std::to_chars(p, end, exponent).ptr;
  *p = '\0';
  return std::strtod(text.data(), nullptr);
}

Conversion ConvertDecimal(std::string_view window) {
  DecimalScanner in(window);
  bool negative = false;
  if (in.Peek() == '+' || in.Peek() == '-') {
    negative = in.Peek() == '-';
    in.Skip();
  }

  std::uint64_t significand = 0;
  int kept = 0;
  int scale = 0;  // power of ten the kept digits are to be multiplied by
  bool point = false;
  for (;;) {
    const char c = in.Peek();
    if (IsDigit(c)) {
      const auto digit = static_cast<std::uint64_t>(c - '0');
      if (kept == 0 && digit == 0) {
        if (point) --scale;
      } else if (kept < kSignificantDigits) {
        significand = significand * 10 + digit;
        ++kept;
        if (point) --scale;
      } else if (!point) {
        ++scale;
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    in.Skip();
  }

  bool exponent_given = false;
  int exponent = 0;
  if (const char c = Upper(in.Peek()); c == 'E' || c == 'D') {
    exponent_given = true;
    in.Skip();
    bool exponent_negative = false;
    if (in.Peek() == '+' || in.Peek() == '-') {
      exponent_negative = in.Peek() == '-';
      in.Skip();
    }
    while (IsDigit(in.Peek())) {
      exponent = std::min(exponent * 10 + (in.Peek() - '0'), kExponentCeiling);
      in.Skip();
    }
    if (exponent_negative) exponent = -exponent;
  }
  const char suffix = in.Peek();

  Conversion result;
  if (significand != 0) {
    result.value = ScaleDecimal(significand, scale + exponent);
    if (std::isinf(result.value)) return {0, kOverflow};
    if (negative) result.value = -result.value;
  }
  if (SuffixUnmet(suffix, !point && !exponent_given, result.value)) result.error = kTypeMismatch;
  return result;
}

int DigitValue(char c) {
  if (IsDigit(c)) return c - '0';
  const char u = Upper(c);
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return 99;
}

// The & forms. Digits beyond 32 bits give 6 "Overflow".
Conversion ConvertRadix(std::string_view window, int radix) {
  std::size_t at = 0;
  bool negative = false;
  if (at < window.size() && (window[at] == '+' || window[at] == '-')) {
    negative = window[at] == '-';
    ++at;
  }
  std::uint64_t digits = 0;
  bool too_long = false;
  for (; at < window.size(); ++at) {
    const int digit = DigitValue(window[at]);
    if (digit >= radix) break;
    digits = digits * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
    if (digits > 0xFFFF'FFFFu) {
      too_long = true;
      digits = 0xFFFF'FFFFu;
    }
  }
  if (too_long) return {0, kOverflow};
  const char suffix = at < window.size() ? window[at] : '\0';

  // Up to FFFF the digits are a 16-bit word, so &HFFFF is -1; a & suffix
  // asks for the unsigned value.
  auto value = static_cast<double>(digits);
  if (digits <= 0xFFFF && suffix != '&') {
    value = static_cast<double>(static_cast<std::int16_t>(static_cast<std::uint16_t>(digits)));
  }
  if (negative) value = -value;

  Conversion result{value, 0};
  if (suffix == '%' && digits > 0xFFFF) result.error = kTypeMismatch;
  if (suffix == '&' && SuffixUnmet('&', true, value)) result.error = kTypeMismatch;
  return result;
}

}  // namespace

Conversion ConvertItem(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() &&
         (text[start] == ' ' || text[start] == '\t' || text[start] == '\n')) {
    ++start;
  }
  text.remove_prefix(start);
  if (!text.empty() && text.front() == '&') {
    const char kind = text.size() > 1 ? Upper(text[1]) : '\0';
    const int radix = kind == 'H' ? 16 : 8;
    text.remove_prefix(kind == 'H' || kind == 'O' ? 2 : 1);
    return ConvertRadix(text.substr(0, kNumberTextLimit), radix);
  }
  return ConvertDecimal(text.substr(0, kNumberTextLimit));
}

StoredWord StoreWord(double value) {
  const double nearest = RoundHalfEven(value);
  if (nearest < -32768.0 || nearest > 32767.0) return {0, kOverflow};
  return {static_cast<std::int16_t>(nearest), 0};
}

StoredSingle StoreSingle(double value) {
  // Halfway between the largest single and 2^128 rounds (to even) up, out of
  // the single range; anything below that rounds to the largest single.
  constexpr double kFirstOverflow = 0x1.ffffffp+127;
  constexpr float kLargest = std::numeric_limits<float>::max();
  const double magnitude = std::fabs(value);
  if (magnitude >= kFirstOverflow) return {0, kOverflow};
  if (magnitude > static_cast<double>(kLargest)) return {value > 0 ? kLargest : -kLargest, 0};
  return {static_cast<float>(value), 0};
}

}  // namespace varnholt
