// Text for XML and HTML: the characters that would end a text or a quoted
// attribute, as entities.
#pragma once

#include <string>
#include <string_view>

namespace varnholt::tool {

inline std::string EscapeMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace varnholt::tool
