#include "console/number_format.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "base/compat.h"

namespace varnholt {
namespace {

// The exact decimal value of a float: digits x 10^exponent. The smallest
// subnormal, 2^-149, has 105 significant digits; no float has more than 113.
struct Decimal {
  std::array<char, 128> digits{};
  std::size_t count = 0;
  int exponent = 0;
};

// A non-negative integer in base 10^9, least significant limb first: wide
// enough for 2^24 x 5^149 and for 2^128.
class BigNumber {
 public:
  explicit BigNumber(std::uint32_t value) : limbs_{value % kBase, value / kBase} {
    count_ = limbs_[1] != 0 ? 2 : 1;
  }

  void Multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < count_; ++i) {
      const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product % kBase);
      carry = product / kBase;
    }
    while (carry != 0) {
      limbs_[count_++] = static_cast<std::uint32_t>(carry % kBase);
      carry /= kBase;
    }
  }

  // Repeated multiplication by base, in chunks that keep a product in 64 bits.
  void MultiplyByPower(std::uint32_t base, int power) {
    std::uint32_t chunk = 1;
    int chunk_power = 0;
    while (std::uint64_t{chunk} * base < (std::uint64_t{1} << 31)) {
      chunk *= base;
      ++chunk_power;
    }
    for (; power >= chunk_power; power -= chunk_power) Multiply(chunk);
    for (; power > 0; --power) Multiply(base);
  }

  void WriteDigits(Decimal& decimal) const {
    bool leading = true;
    for (std::size_t i = count_; i-- > 0;) {
      std::uint32_t limb = limbs_[i];
      char group[9];
      for (int k = 8; k >= 0; --k) {
        group[k] = static_cast<char>('0' + limb % 10);
        limb /= 10;
      }
      for (const char digit : group) {
        if (leading && digit == '0') continue;
        leading = false;
        decimal.digits[decimal.count++] = digit;
      }
    }
  }

 private:
  static constexpr std::uint32_t kBase = 1'000'000'000;
  std::array<std::uint32_t, 16> limbs_{};
  std::size_t count_ = 1;
};

// A finite float other than zero, exactly.
Decimal ExactDecimal(float magnitude) {
  const auto bits = BitCast<std::uint32_t>(magnitude);
  const auto biased = static_cast<int>((bits >> 23) & 0xFF);
  std::uint32_t mantissa = bits & 0x7FFFFF;
  int power_of_two = -149;
  if (biased != 0) {
    mantissa |= 0x800000;
    power_of_two = biased - 150;
  }
  BigNumber number(mantissa);
  Decimal decimal;
  if (power_of_two >= 0) {
    number.MultiplyByPower(2, power_of_two);
  } else {
    // m x 2^-k = m x 5^k x 10^-k
    number.MultiplyByPower(5, -power_of_two);
    decimal.exponent = power_of_two;
  }
  number.WriteDigits(decimal);
  return decimal;
}

// Keeps `keep` significant digits, rounding half up: a carry out of the
// leading digit turns 99...9 into 1 in the next higher place.
void RoundTo(Decimal& decimal, std::size_t keep) {
  if (decimal.count <= keep) return;
  const bool up = decimal.digits[keep] >= '5';
  decimal.exponent += static_cast<int>(decimal.count - keep);
  decimal.count = keep;
  if (!up) return;
  for (std::size_t i = keep; i-- > 0;) {
    if (decimal.digits[i] != '9') {
      ++decimal.digits[i];
      return;
    }
    decimal.digits[i] = '0';
  }
  decimal.digits[0] = '1';  // all nines: 10...0, one place higher
  ++decimal.exponent;
}

void DropTrailingZeros(Decimal& decimal) {
  while (decimal.count > 1 && decimal.digits[decimal.count - 1] == '0') {
    --decimal.count;
    ++decimal.exponent;
  }
}

class Writer {
 public:
  explicit Writer(NumberText& text) : text_(text) {}
  void Put(char c) { text_.chars[text_.length++] = c; }
  void Put(const char* first, const char* last) {
    for (; first != last; ++first) Put(*first);
  }
  void Zeros(int count) {
    for (; count > 0; --count) Put('0');
  }

 private:
  NumberText& text_;
};

}  // namespace

NumberText FormatNumberExact(float value) {
  NumberText text;
  Writer out(text);
  out.Put(value < 0.0f ? '-' : ' ');
  if (!std::isfinite(value)) {
    // Never printed by the program; kept readable and short.
    const char* word = std::isnan(value) ? "NaN" : "Inf";
    out.Put(word, word + 3);
    out.Put(' ');
    return text;
  }

  Decimal decimal;
  if (value == 0.0f) {
    decimal.digits[0] = '0';
    decimal.count = 1;
  } else {
    decimal = ExactDecimal(std::fabs(value));
    RoundTo(decimal, 16);
    RoundTo(decimal, 7);
    DropTrailingZeros(decimal);
  }

  const char* digits = decimal.digits.data();
  const int k = static_cast<int>(decimal.count);
  const int e = decimal.exponent;
  const int p = k + e;  // digits before the decimal point
  if (e > 7 || e < -7 || p > 7) {
    out.Put(digits[0]);
    if (k > 1) {
      out.Put('.');
      out.Put(digits + 1, digits + k);
    }
    const int power = p - 1;
    out.Put('E');
    out.Put(power < 0 ? '-' : '+');
    const int size = power < 0 ? -power : power;
    if (size >= 100) out.Put(static_cast<char>('0' + size / 100));
    out.Put(static_cast<char>('0' + size / 10 % 10));
    out.Put(static_cast<char>('0' + size % 10));
  } else if (p <= 0) {
    out.Put('.');
    out.Zeros(-p);
    out.Put(digits, digits + k);
  } else if (e >= 0) {
    out.Put(digits, digits + k);
    out.Zeros(e);
  } else {
    out.Put(digits, digits + p);
    out.Put('.');
    out.Put(digits + p, digits + k);
  }
  out.Put(' ');
  return text;
}

NumberText FormatNumber(float value) {
  // A whole number of at most seven digits keeps all its digits through both
  // roundings and prints plain: the sign character, the integer's digits and
  // a space. Every other value takes the exact route. The comparison is false
  // for NaN, and every float of that magnitude converts to int exactly.
  const float magnitude = value < 0.0f ? -value : value;
  if (!(magnitude < 1.0e7f)) return FormatNumberExact(value);
  const auto whole = static_cast<std::uint32_t>(magnitude);
  if (static_cast<float>(whole) != magnitude) return FormatNumberExact(value);

  char digits[7];
  std::size_t count = 0;
  std::uint32_t rest = whole;
  do {
    digits[count++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);

  NumberText text;
  text.chars[0] = value < 0.0f ? '-' : ' ';
  for (std::size_t i = 0; i < count; ++i) text.chars[1 + i] = digits[count - 1 - i];
  text.chars[1 + count] = ' ';
  text.length = count + 2;
  return text;
}

}  // namespace varnholt
