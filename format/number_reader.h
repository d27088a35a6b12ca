// The number reader of sequential input: how one item is cut from a stream
// of characters, how its text becomes a number, and how the number is
// stored into a single-precision or a signed 16-bit variable. Nothing here
// touches a file, so every rule can be tested and fuzzed on plain strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error_numbers.h"

namespace varnholt {

inline constexpr int kEndOfInput = -1;

// Only this many characters of an item's text, after its leading blanks and
// after the & prefix, take part in the number.
inline constexpr std::size_t kNumberTextLimit = 255;
// An item may be any length; beyond what the conversion looks at, its text
// is consumed but not kept.
inline constexpr std::size_t kItemTextKept = kNumberTextLimit + 2;

// Characters from a string, for tests and fuzzing: the same Peek/Skip pair
// as an open file offers.
class StringSource {
 public:
  explicit StringSource(std::string_view text) : text_(text) {}
  [[nodiscard]] int Peek() const {
    return position_ < text_.size() ? static_cast<unsigned char>(text_[position_]) : kEndOfInput;
  }
  void Skip() {
    if (position_ < text_.size()) ++position_;
  }
  [[nodiscard]] std::size_t Position() const { return position_; }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

// Cuts the next item from the source and leaves the source where the item
// after it begins. Nothing when the input ends before the item's first
// character. `Source` offers int Peek() (a byte, or kEndOfInput) and Skip().
//
// Blanks at the start of the text (TABs, LFs) are skipped by the conversion
// anyway, so they are not kept; this changes no item's value.
template <class Source>
std::optional<std::string> CollectItem(Source& source) {
  constexpr int kLf = 10;
  constexpr int kCr = 13;
  constexpr int kSpace = 32;
  constexpr int kComma = ',';
  constexpr int kNul = 0;
  constexpr int kTab = 9;

  if (source.Peek() == kEndOfInput) return std::nullopt;
  while (source.Peek() == kSpace) source.Skip();

  const auto end_at_cr = [&source] {
    source.Skip();
    if (source.Peek() == kLf) source.Skip();
  };

  std::string text;
  bool after_kept_lf = false;
  for (;;) {
    const int c = source.Peek();
    if (c == kEndOfInput) break;
    if (c == kCr) {
      if (after_kept_lf) {  // a line end of LF CR: dropped, the item goes on
        source.Skip();
        after_kept_lf = false;
        continue;
      }
      end_at_cr();
      break;
    }
    source.Skip();
    if (c == kComma) break;
    if (c == kSpace) {
      while (source.Peek() == kSpace) source.Skip();
      if (source.Peek() == kComma) {
        source.Skip();
      } else if (source.Peek() == kCr) {
        end_at_cr();
      }
      break;
    }
    if (c == kNul) continue;
    after_kept_lf = c == kLf;
    if (text.empty() && (c == kLf || c == kTab)) continue;
    if (text.size() < kItemTextKept) text.push_back(static_cast<char>(c));
  }
  return text;
}

// The value of an item's text, or the run-time error the text gives:
// 6 "Overflow" or 13 "Type mismatch". A decimal number is its first 18
// significant digits, correctly rounded to double at the scale the rest of
// its digits and its exponent give. A & number whose digits exceed 32 bits
// is 6 "Overflow".
struct Conversion {
  double value = 0;
  ErrorNumber error = 0;
};

Conversion ConvertItem(std::string_view text);

struct StoredWord {
  std::int16_t value = 0;
  ErrorNumber error = 0;
};
struct StoredSingle {
  float value = 0;
  ErrorNumber error = 0;
};

// The nearest integer, halves to even; outside -32,768 .. 32,767 it is 6.
StoredWord StoreWord(double value);
// The nearest single-precision number to the double; beyond the single
// range it is 6. The digits are thus rounded twice, first to double, then to
// single, as the machine converted them: where the double lands exactly
// halfway between two singles the result can differ from rounding the
// digits to single directly ("1.00000005960464478" gives 1, not 1 + 2^-23).
StoredSingle StoreSingle(double value);

}  // namespace varnholt
