/*
 * Turns the text of key and position arguments into values, throwing a UsageError for whatever
 * does not fit. Repeats are expanded here, so the caller gets one character per key press.
 */
#include "maker/render/keys.h"

#include <charconv>

#include "maker/outputs/tool_error.h"

namespace varnholt::tool {

std::string ParseKeys(std::string_view text) {
  constexpr long kMostPresses = 1'000'000;
  std::string keys;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char key = text[i];
    if (key == ' ') continue;
    // Reached when '*' starts the text or follows a space or a finished count, as in "6*2*3".
    if (key == '*') throw UsageError{"keys: '*' at " + std::to_string(i + 1) + " follows no key"};
    long count = 1;
    if (i + 1 < text.size() && text[i + 1] == '*') {
      const char* first = text.data() + i + 2;
      const char* last = text.data() + text.size();
      const auto [end, error] = std::from_chars(first, last, count);
      // A failed from_chars leaves count at 1, so the error must be tested too; it also covers a
      // number too large for long.
      if (error != std::errc{} || count < 1 || count > kMostPresses) {
        throw UsageError{"keys: '" + std::string(1, key) + "*' at " + std::to_string(i + 1) +
                         " wants a count from 1 to 1000000"};
      }
      // Steps to the count's last digit, and the loop's increment moves past it: for "6*20" i
      // becomes 3, then 4.
      i = static_cast<std::size_t>(end - text.data()) - 1;
    }
    // Tested before appending, so many groups together cannot grow the string past the limit.
    if (keys.size() + static_cast<std::size_t>(count) > kMostPresses) {
      throw UsageError{"keys: more than 1000000 key presses"};
    }
    keys.append(static_cast<std::size_t>(count), key);
  }
  return keys;
}

std::pair<int, int> ParsePosition(const std::string& text) {
  const auto comma = text.find(',');
  int x = 0;
  int y = 0;
  const char* end = text.data() + text.size();
  bool ok = comma != std::string::npos;
  if (ok) {
    const auto rx = std::from_chars(text.data(), text.data() + comma, x);
    const auto ry = std::from_chars(text.data() + comma + 1, end, y);
    // Both numbers must use up their whole part: "3x,4" and "3, 4" fail, as from_chars skips no
    // blanks.
    ok = rx.ec == std::errc{} && rx.ptr == text.data() + comma && ry.ec == std::errc{} &&
         ry.ptr == end && x >= -32768 && x <= 32767 && y >= -32768 && y <= 32767;
  }
  if (!ok) throw UsageError{"--at: '" + text + "' is not a position X,Y of whole numbers"};
  return {x, y};
}

}  // namespace varnholt::tool
