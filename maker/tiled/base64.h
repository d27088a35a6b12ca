// Base64 of the standard alphabet with "=" padding, as Tiled writes a tile
// layer's data (the web page's encoder is tool::Base64, web_page.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace varnholt::tool {

struct Base64Decoded {
  bool ok = false;
  std::vector<std::uint8_t> bytes;
  // When not ok: the offset of the first character that cannot stand where
  // it does, or the text's length when the text ends before its last group.
  std::size_t error_at = 0;
};

// Strict decoding: blanks (space, TAB, CR, LF) anywhere are passed over, as
// Tiled puts its data between line ends and indentation. Refused: any other
// character outside the alphabet, padding where data must be or more of it
// than the last group needs, anything but blanks after the padding, a last
// group without its padding, and bits beyond the last byte that are not 0
// (which no encoder writes).
Base64Decoded DecodeBase64Text(std::string_view text);

}  // namespace varnholt::tool
