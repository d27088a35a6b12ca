#include "maker/tiled/base64.h"

namespace varnholt::tool {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The digit's value, or -1 outside the alphabet.
int DigitValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

Base64Decoded Refused(std::size_t at) { return {false, {}, at}; }

}  // namespace

Base64Decoded DecodeBase64Text(std::string_view text) {
  Base64Decoded result;
  result.bytes.reserve(text.size() / 4 * 3);
  unsigned group = 0;    // the digits of the group so far, 6 bits each
  int digits = 0;        // how many, 0 to 3
  std::size_t last = 0;  // where the last digit stands
  std::size_t i = 0;
  for (; i < text.size() && text[i] != '='; ++i) {
    if (IsBlank(text[i])) continue;
    const int value = DigitValue(text[i]);
    if (value < 0) return Refused(i);
    group = (group << 6) | static_cast<unsigned>(value);
    last = i;
    if (++digits == 4) {
      result.bytes.push_back(static_cast<std::uint8_t>(group >> 16));
      result.bytes.push_back(static_cast<std::uint8_t>(group >> 8));
      result.bytes.push_back(static_cast<std::uint8_t>(group));
      group = 0;
      digits = 0;
    }
  }
  if (i == text.size()) {
    if (digits != 0) return Refused(i);  // the last group lacks its padding
    result.ok = true;
    return result;
  }
  // Padding: two digits take "==", three take "=", none or one take none.
  if (digits < 2) return Refused(i);
  const int wanted = 4 - digits;
  int pads = 0;
  for (; i < text.size(); ++i) {
    if (IsBlank(text[i])) continue;
    if (text[i] != '=' || pads == wanted) return Refused(i);
    ++pads;
  }
  if (pads < wanted) return Refused(i);
  // Two digits hold one byte and 4 bits over, three hold two and 2 over.
  const int over = digits == 2 ? 4 : 2;
  if ((group & ((1U << over) - 1)) != 0) return Refused(last);
  group >>= over;
  if (digits == 3) result.bytes.push_back(static_cast<std::uint8_t>(group >> 8));
  result.bytes.push_back(static_cast<std::uint8_t>(group));
  result.ok = true;
  return result;
}

}  // namespace varnholt::tool
