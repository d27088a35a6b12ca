/*
 * Expands a key script into one character per press: spaces are skipped and a count may follow a
 * key, so "w*3 d" gives "wwwd".
 */
#include "tools/varnholt-tool/keys.h"

#include <charconv>

#include "tools/varnholt-tool/tool_error.h"

namespace varnholt::tool {

std::string ParseKeys(std::string_view text) {
  constexpr long kMostPresses = 1'000'000;
  std::string keys;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char key = text[i];
    if (key == ' ') continue;
    if (key == '*') throw ToolError{"keys: '*' at " + std::to_string(i + 1) + " follows no key"};
    long count = 1;
    if (i + 1 < text.size() && text[i + 1] == '*') {
      const char* first = text.data() + i + 2;
      const char* last = text.data() + text.size();
      const auto [end, error] = std::from_chars(first, last, count);
      if (error != std::errc{} || count < 1 || count > kMostPresses) {
        throw ToolError{"keys: '" + std::string(1, key) + "*' at " + std::to_string(i + 1) +
                        " wants a count from 1 to 1000000"};
      }
      // Stops on the last digit, as the loop adds one: in "w*12d" end is index 4, i becomes 3 and
      // d comes next.
      i = static_cast<std::size_t>(end - text.data()) - 1;
    }
    // Checked before appending, so the string cannot outgrow the limit.
    if (keys.size() + static_cast<std::size_t>(count) > kMostPresses) {
      throw ToolError{"keys: more than 1000000 key presses"};
    }
    keys.append(static_cast<std::size_t>(count), key);
  }
  return keys;
}

}  // namespace varnholt::tool
