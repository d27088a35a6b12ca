/*
 * Converts between the text of a picture file and its 256 palette indices. Decoding cuts the text
 * at the end mark, lets CollectItem take one item after another from a StringSource, converts each
 * and stores the words, then checks the item count and block size before it unpacks two pixels
 * from each word. Errors carry a line and column worked out from the item's byte offset. Encoding
 * is the reverse and builds the text directly.
 */
#include "tools/varnholt-tool/picture_format.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "format/number_reader.h"
#include "base/error_numbers.h"
#include "tools/varnholt-tool/tool_error.h"

namespace varnholt::tool {
namespace {

constexpr std::uint8_t kEndOfFileMark = 26;
// These items come before the stored words, so item n, counted from 1, lands in words[n - 4]: item
// 4 in words[0] and item 133 in words[129].
constexpr std::size_t kLeadingItems = 3;
constexpr int kBlockWidthBits = kPictureSide * 8;

// "name:line:column" of a byte offset, lines ending at LF.
std::string Place(std::string_view text, std::size_t at, const std::string& name) {
  const std::string_view before = text.substr(0, at);
  const auto line = std::count(before.begin(), before.end(), '\n') + 1;
  const std::size_t line_start = before.rfind('\n');
  const std::size_t column = line_start == std::string_view::npos ? at + 1 : at - line_start;
  return name + ":" + std::to_string(line) + ":" + std::to_string(column);
}

// Where the next item's text begins: after the spaces, and the TABs and LFs
// that the conversion skips anyway.
std::size_t ItemStart(std::string_view text, std::size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n')) ++at;
  return at;
}

// An item's text for a message: the first 40 characters, line ends shown.
std::string Shown(const std::string& item) {
  std::string out;
  // The cut comes before the escaping, so 40 line ends can still give 80 characters.
  for (const char c : item.substr(0, 40)) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

bool HasBareLf(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return true;
  }
  return false;
}

}  // namespace

PicturePixels DecodePictureFile(std::span<const std::uint8_t> bytes, const std::string& name) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Without a mark find returns npos, and substr then keeps the whole text.
  text = text.substr(0, text.find(static_cast<char>(kEndOfFileMark)));

  std::array<std::int16_t, kPictureItems - kLeadingItems> words{};
  std::array<std::size_t, 2> size_at{};
  StringSource source(text);
  std::size_t items = 0;
  for (;;) {
    // The start is taken before CollectItem moves the source on; ItemStart itself moves nothing.
    const std::size_t start = ItemStart(text, source.Position());
    const std::optional<std::string> item = CollectItem(source);
    if (!item) break;
    ++items;
    // Refusing item 134 here, before it is converted, also keeps the index into words below its
    // size of 130.
    if (items > kPictureItems) {
      throw ToolError{Place(text, start, name) + ": item " + std::to_string(items) +
                      ": a picture file holds 133 items (3 numbers, then the 130 words of the "
                      "block); the engine would ignore the rest, so the file is not one this "
                      "tool would write"};
    }
    const Conversion number = ConvertItem(*item);
    ErrorNumber error = number.error;
    // The three leading numbers must be storable as singles, but their values are neither kept nor
    // compared with anything.
    if (error == 0 && items <= kLeadingItems) error = StoreSingle(number.value).error;
    if (error == 0 && items > kLeadingItems) {
      const StoredWord word = StoreWord(number.value);
      error = word.error;
      words[items - kLeadingItems - 1] = word.value;
      // Keeps where the width and the height stand; the size message below uses the first of them.
      if (items - kLeadingItems - 1 < size_at.size()) size_at[items - kLeadingItems - 1] = start;
    }
    if (error != 0) {
      const std::string what = error == kOverflow ? "Overflow (6)" : "Type mismatch (13)";
      const bool joined = item->find('\n') != std::string::npos;
      throw ToolError{Place(text, start, name) + ": item " + std::to_string(items) + " \"" +
                      Shown(*item) + "\": the engine stops here with " + what +
                      (joined ? " (the item runs over a bare LF line end, which does not end an "
                                "item: use CR LF)"
                              : "")};
    }
  }
  if (items < kPictureItems) {
    std::string message = name + ": " + std::to_string(items) + (items == 1 ? " item" : " items") +
                          ", a picture file holds 133; the engine stops with Input past end of "
                          "file (62)";
    if (HasBareLf(text)) {
      message += " (its lines end in a bare LF, which joins them into one item: use CR LF)";
    }
    throw ToolError{message};
  }
  if (words[0] != kBlockWidthBits || words[1] != kPictureSide) {
    throw ToolError{Place(text, size_at[0], name) + ": the block is " + std::to_string(words[0]) +
                    " bits x " + std::to_string(words[1]) +
                    " rows; a 16 x 16 picture is 128 bits x 16 rows"};
  }
  PicturePixels pixels{};
  for (std::size_t i = 0; i < kPicturePixels / 2; ++i) {
    // Through the unsigned type a negative word splits cleanly: -32767 becomes 0x8001, so the left
    // pixel is 1 and the right one 128.
    const auto word = static_cast<std::uint16_t>(words[2 + i]);
    pixels[2 * i] = static_cast<std::uint8_t>(word & 0xFFu);
    pixels[2 * i + 1] = static_cast<std::uint8_t>(word >> 8);
  }
  return pixels;
}

std::vector<std::uint8_t> EncodePictureFile(const PicturePixels& pixels) {
  // These lines hold 5 items, and 16 rows of 8 words add 128, which makes 133.
  std::string out = "16,16,1\r\n128,16\r\n";
  for (std::size_t y = 0; y < kPictureSide; ++y) {
    for (std::size_t x = 0; x < kPictureSide; x += 2) {
      const std::size_t at = y * kPictureSide + x;
      // Pixels 1 and 128 give 1 + 256 * 128 = 32769, too large for a signed 16-bit word, so 32769
      // - 65536 = -32767 is written.
      const int word = pixels[at] + 256 * pixels[at + 1];
      if (x > 0) out += ',';
      out += std::to_string(word >= 32768 ? word - 65536 : word);
    }
    out += "\r\n";
  }
  return {out.begin(), out.end()};
}

}  // namespace varnholt::tool
