/*
 * Turns the bytes of a picture file into located items, the items into block words, and pixels
 * back into file text. ScanPicture stops at the first end mark, then walks the remaining text
 * twice, once for line starts and once for items. ReadPictureItems works on that scan alone and
 * stops at the first item that fails, whose index leads through the item's offset and
 * PictureScan::At to a line and column. PixelsOfBlock and EncodePictureFile share one packing, two
 * pixels to a word with the left one in the low byte.
 */
#include "format/picture_file.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "format/number_reader.h"

namespace varnholt {
namespace {

// The bytes before the end mark, as the engine's open file delivers them.
class OffsetSource {
 public:
  explicit OffsetSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  [[nodiscard]] int Peek() const {
    return position_ < bytes_.size() ? bytes_[position_] : kEndOfInput;
  }
  void Skip() {
    if (position_ < bytes_.size()) ++position_;
  }
  [[nodiscard]] std::size_t Position() const { return position_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

}  // namespace

TextPosition PictureScan::At(std::size_t offset) const {
  const auto after = std::upper_bound(line_starts.begin(), line_starts.end(), offset);
  const auto line = static_cast<std::size_t>(after - line_starts.begin());
  return {line, offset - line_starts[line - 1] + 1};
}

PictureScan ScanPicture(std::span<const std::uint8_t> bytes) {
  PictureScan scan;
  // An empty file may come without storage at all, which memchr must not see.
  const void* mark =
      bytes.empty() ? nullptr : std::memchr(bytes.data(), kEndOfFileMark, bytes.size());
  scan.end = mark != nullptr
                 ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(mark) - bytes.data())
                 : bytes.size();
  scan.end_mark = mark != nullptr;
  const auto text = bytes.first(scan.end);

  scan.line_starts.reserve(24);
  scan.line_starts.push_back(0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      if (i == 0 || text[i - 1] != '\r') {
        if (scan.bare_lf_count++ == 0) scan.first_bare_lf = i;
      }
      // For CR LF the line is added here, at the LF; the branch below takes only a CR with no LF
      // after it, so the pair counts once.
      scan.line_starts.push_back(i + 1);
    } else if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) {
      scan.line_starts.push_back(i + 1);
    }
  }

  scan.items.reserve(kPictureItems);
  OffsetSource source(text);
  while (source.Peek() != kEndOfInput) {
    // Taken before CollectItem, which moves the source past the item and its separator.
    std::size_t start = source.Position();
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
    std::optional<std::string> item = CollectItem(source);
    if (!item) break;
    ++scan.item_count;
    if (!item->empty()) scan.last_text_item = scan.item_count;
    if (scan.items.size() < kPictureItems) {
      scan.items.push_back({start, std::move(*item)});
    } else if (scan.item_count == kPictureItems + 1) {
      scan.first_extra = start;
    }
  }
  return scan;
}

PictureReading ReadPictureItems(const PictureScan& scan) {
  PictureReading reading;
  for (std::size_t i = 0; i < scan.items.size(); ++i) {
    const Conversion number = ConvertItem(scan.items[i].text);
    ErrorNumber error = number.error;
    // Only the range matters here: the single itself is dropped.
    if (error == 0 && i < kLeadingItems) error = StoreSingle(number.value).error;
    if (error == 0 && i >= kLeadingItems) {
      const StoredWord stored = StoreWord(number.value);
      error = stored.error;
      reading.words[i - kLeadingItems] = stored.value;
    }
    if (error != 0) {
      reading.error = error;
      reading.failing_item = i;
      reading.value = number.value;
      return reading;
    }
  }
  // Reached only when every item present was good, so a bad item is reported ahead of a short
  // file.
  if (scan.items.size() < kPictureItems) {
    reading.error = kInputPastEnd;
    reading.failing_item = scan.items.size();
  }
  return reading;
}

PicturePixels PixelsOfBlock(std::span<const std::int16_t, kBlockWords> words) {
  PicturePixels pixels{};
  for (std::size_t i = 0; i < kTilePixels / 2; ++i) {
    // Unsigned first, so the shift brings in zeros: -255 is 0xFF01, giving pixels 1 and 255.
    const auto word = static_cast<std::uint16_t>(words[2 + i]);
    pixels[2 * i] = static_cast<std::uint8_t>(word & 0xFFu);
    pixels[2 * i + 1] = static_cast<std::uint8_t>(word >> 8);
  }
  return pixels;
}

std::vector<std::uint8_t> EncodePictureFile(const PicturePixels& pixels) {
  std::string out = "16,16,1\r\n128,16\r\n";
  for (std::size_t y = 0; y < kTileSide; ++y) {
    for (std::size_t x = 0; x < kTileSide; x += 2) {
      const std::size_t at = y * kTileSide + x;
      const int word = pixels[at] + 256 * pixels[at + 1];
      if (x > 0) out += ',';
      // Pixels 1 and 255 make 65281, written as -255, which fits the signed word StoreWord
      // accepts.
      out += std::to_string(word >= 32768 ? word - 65536 : word);
    }
    out += "\r\n";
  }
  return {out.begin(), out.end()};
}

}  // namespace varnholt
