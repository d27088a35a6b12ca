// The number reader on any bytes: items are cut without getting stuck, their
// texts keep none of the characters that end an item, every conversion and
// store gives a value or one of the reader's errors, and texts of the plain
// forms give the values that an independent reading gives them.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "assets/file_services.h"
#include "console/ending.h"
#include "console/machine.h"
#include "format/number_reader.h"
#include "fuzz/checks.h"
#include "host/scripted_host.h"

namespace varnholt::fuzz {
namespace {

constexpr ErrorNumber kOverflow = 6;
constexpr ErrorNumber kTypeMismatch = 13;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }

std::string_view SkipLeadingBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n')) {
    text.remove_prefix(1);
  }
  return text;
}

// The store into a word: the nearest integer, a half to the even one, or 6
// outside -32,768 .. 32,767.
void CheckWordStore(double value) {
  const StoredWord word = StoreWord(value);
  Require(word.error == 0 || word.error == kOverflow, "word store: unexpected error");
  const bool out_of_range = value >= 32767.5 || value < -32768.5;
  Require((word.error == kOverflow) == out_of_range, "word store: overflow iff out of range");
  if (word.error != 0) return;
  const long double distance =
      std::fabs(static_cast<long double>(word.value) - static_cast<long double>(value));
  Require(distance <= 0.5L, "word store: not the nearest integer");
  if (distance == 0.5L) Require(word.value % 2 == 0, "word store: a half not to the even one");
}

// The store into a single: the nearest single, a tie to the even one, or 6
// where the value rounds beyond the largest single.
void CheckSingleStore(double value) {
  const StoredSingle single = StoreSingle(value);
  Require(single.error == 0 || single.error == kOverflow, "single store: unexpected error");
  const bool out_of_range = std::fabs(value) >= 0x1.ffffffp+127;
  Require((single.error == kOverflow) == out_of_range, "single store: overflow iff beyond range");
  if (single.error != 0) return;
  const float s = single.value;
  Require(std::isfinite(s), "single store: not finite");
  const auto v = static_cast<long double>(value);
  const long double distance = std::fabs(static_cast<long double>(s) - v);
  for (const float toward :
       {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
    const float neighbour = std::nextafter(s, toward);
    if (!std::isfinite(neighbour)) continue;
    const long double other = std::fabs(static_cast<long double>(neighbour) - v);
    Require(distance <= other, "single store: a nearer single exists");
    if (distance == other) {
      std::uint32_t bits = 0;
      static_assert(sizeof bits == sizeof s);
      __builtin_memcpy(&bits, &s, sizeof bits);
      Require((bits & 1u) == 0, "single store: a tie not to the even single");
    }
  }
}

// Texts of the form [+-]digits, at most 18 of them, and nothing else: whole
// numbers, stored exactly into a word when they fit. With a % suffix they
// must fit or give 13.
void CheckWholeNumber(std::string_view text, const Conversion& number) {
  bool percent = false;
  if (text.ends_with('%')) {
    percent = true;
    text.remove_suffix(1);
  }
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty() || digits.size() > 18) return;
  for (const char c : digits) {
    if (!IsDigit(c)) return;
  }
  std::int64_t n = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (text.front() == '-') n = -n;
  const bool fits = n >= -32768 && n <= 32767;
  if (percent) {
    Require(number.error == (fits ? 0 : kTypeMismatch), "whole number with %: wrong error");
    if (!fits) return;
  }
  Require(number.error == 0, "whole number: error");
  Require(number.value == static_cast<double>(n), "whole number: wrong value");
  const StoredWord word = StoreWord(number.value);
  if (fits) {
    Require(word.error == 0 && word.value == n, "whole number: not stored exactly");
  } else {
    Require(word.error == kOverflow, "whole number out of range: no overflow");
  }
}

// &H, &O and & with digits only: up to FFFF a signed 16-bit word, beyond it
// the unsigned value, beyond 32 bits 6.
void CheckRadixNumber(std::string_view text, const Conversion& number) {
  if (!text.starts_with('&')) return;
  text.remove_prefix(1);
  unsigned radix = 8;
  if (!text.empty() && (text.front() == 'H' || text.front() == 'h')) {
    radix = 16;
    text.remove_prefix(1);
  } else if (!text.empty() && (text.front() == 'O' || text.front() == 'o')) {
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > (radix == 16 ? 15u : 20u)) return;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (radix == 16 ? !IsHexDigit(c) : !IsOctalDigit(c)) return;
    const unsigned digit =
        IsDigit(c) ? static_cast<unsigned>(c - '0') : static_cast<unsigned>((c | 0x20) - 'a' + 10);
    value = value * radix + digit;
  }
  if (value > 0xFFFF'FFFFu) {
    Require(number.error == kOverflow, "radix number beyond 32 bits: no overflow");
    return;
  }
  Require(number.error == 0, "radix number: error");
  if (value <= 0xFFFF) {
    const auto word = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    Require(number.value == word, "radix number: not the signed word");
    const StoredWord stored = StoreWord(number.value);
    Require(stored.error == 0 && stored.value == word, "radix number: not stored exactly");
  } else {
    Require(number.value == static_cast<double>(value), "radix number: not the unsigned value");
  }
}

// [+-]digits[.digits][E|D[+-]digits][!|#] with at most 18 significant digits
// is the correctly rounded double of the same text, as strtod reads it.
void CheckDecimalNumber(std::string_view text, const Conversion& number) {
  if (text.size() > kNumberTextLimit) return;
  if (text.ends_with('!') || text.ends_with('#')) text.remove_suffix(1);
  std::string plain;
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) plain.push_back(text[at++]);
  int significant = 0;
  int mantissa_digits = 0;
  bool point = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (IsDigit(c)) {
      ++mantissa_digits;
      if (significant > 0 || c != '0') ++significant;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    plain.push_back(c);
  }
  if (significant > 18) return;
  if (at < text.size()) {
    const char letter = text[at];
    if (letter != 'E' && letter != 'e' && letter != 'D' && letter != 'd') return;
    ++at;
    std::string exponent = "e";
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) exponent.push_back(text[at++]);
    bool exponent_digits = false;
    for (; at < text.size(); ++at) {
      if (!IsDigit(text[at])) return;
      exponent.push_back(text[at]);
      exponent_digits = true;
    }
    if (exponent_digits) plain += exponent;  // without digits the exponent is 0
  }
  if (mantissa_digits == 0) {
    Require(number.error == 0 && number.value == 0, "decimal without digits: not 0");
    return;
  }
  const double expected = std::strtod(plain.c_str(), nullptr);
  if (std::isinf(expected)) {
    Require(number.error == kOverflow, "decimal beyond the double range: no overflow");
    return;
  }
  Require(number.error == 0, "decimal: error");
  Require(number.value == expected, "decimal: not the value strtod gives");
}

void CheckConversion(std::string_view text) {
  const Conversion number = ConvertItem(text);
  Require(number.error == 0 || number.error == kOverflow || number.error == kTypeMismatch,
          "conversion: unexpected error");
  if (number.error == 0) {
    Require(std::isfinite(number.value), "conversion: not a finite value");
    CheckWordStore(number.value);
    CheckSingleStore(number.value);
  }
  const std::string_view stripped = SkipLeadingBlanks(text);
  CheckWholeNumber(stripped, number);
  CheckRadixNumber(stripped, number);
  CheckDecimalNumber(stripped, number);
}

// What an item's text can hold: the characters that end an item, NULs and
// the blanks before its first character never reach it.
void CheckItemText(const std::string& item) {
  Require(item.size() <= kItemTextKept, "item: text longer than kept");
  for (const char c : item) {
    Require(c != '\0' && c != '\r' && c != ',' && c != ' ', "item: holds a separator");
  }
  Require(item.empty() || (item.front() != '\n' && item.front() != '\t'),
          "item: starts with a blank");
}

// The same bytes as a picture file read with ReadNumber, three singles and
// then words, through the file's 512-byte buffer: the reads give what the
// items of the string give up to the first byte 26, and the first item that
// fails, or the end, stops the program with its error.
void CheckFileReading(Bytes data, std::string_view text) {
  constexpr int kFile = 1;
  constexpr int kLeadingSingles = 3;
  constexpr ErrorNumber kInputPastEnd = 62;
  WriteScratchFile("items.til", data);
  ScriptedHost host(ScratchDirectory());
  host.SetStdoutRedirected(true);
  const auto machine = std::make_unique<Machine>(host);
  StartUpSettings(*machine);

  StringSource source(text.substr(0, text.find('\x1a')));
  try {
    OpenForInput(*machine, "items.til", kFile);
  } catch (const ProgramExit&) {
    Violation("file reading: the file does not open");
  }
  for (int read = 1;; ++read) {
    const std::optional<std::string> item = CollectItem(source);
    const Conversion number = item ? ConvertItem(*item) : Conversion{0, kInputPastEnd};
    const bool single = read <= kLeadingSingles;
    ErrorNumber expected = number.error;
    if (expected == 0) {
      expected = single ? StoreSingle(number.value).error : StoreWord(number.value).error;
    }

    float single_read = 0;
    std::int16_t word_read = 0;
    try {
      if (single) {
        ReadNumber(*machine, kFile, single_read);
      } else {
        ReadNumber(*machine, kFile, word_read);
      }
    } catch (const ProgramExit&) {
      const ReportLine report = ReportOf(*machine, host.Stdout());
      Require(expected != 0 && report.number == expected && report.written &&
                  report.length == host.Stdout().size(),
              "file reading: stopped with another error than the item gives");
      return;
    }
    Require(expected == 0, "file reading: read an item that fails");
    if (single) {
      Require(single_read == StoreSingle(number.value).value, "file reading: another single");
    } else {
      Require(word_read == StoreWord(number.value).value, "file reading: another word");
    }
  }
}

}  // namespace

void CheckNumberReader(Bytes data) {
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  // The whole input as one item's text: every byte can reach the conversion.
  CheckConversion(text);

  StringSource source(text);
  for (;;) {
    const std::size_t before = source.Position();
    const std::optional<std::string> item = CollectItem(source);
    if (!item) {  // error 62: only where the input has ended
      Require(before == text.size() && source.Position() == before, "no item before the end");
      break;
    }
    Require(source.Position() > before, "an item consumed nothing");
    CheckItemText(*item);
    CheckConversion(*item);
  }

  CheckFileReading(data, text);
}

}  // namespace varnholt::fuzz
