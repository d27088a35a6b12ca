/*
 * Walks a picture file once for its line ends and once for its items, and records offsets instead
 * of judging the contents. ScanPicture first finds the end mark, so that both walks see only the
 * bytes before it, then lets CollectItem pull items from an OffsetSource. PictureScan::At later
 * turns a recorded offset into a line and column through line_starts.
 */
#include "tools/varnholt-tool/picture_scan.h"

#include <algorithm>
#include <cstring>

#include "format/number_reader.h"

namespace varnholt::tool {
namespace {

constexpr std::uint8_t kEndOfFileMark = 26;

// The bytes before the end mark, as the engine's open file delivers them.
class OffsetSource {
 public:
  explicit OffsetSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  [[nodiscard]] int Peek() const { return position_ < bytes_.size() ? bytes_[position_] : -1; }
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
  const void* mark = std::memchr(bytes.data(), kEndOfFileMark, bytes.size());
  scan.end = mark != nullptr
                 ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(mark) - bytes.data())
                 : bytes.size();
  scan.ctrl_z = mark != nullptr;
  const auto text = bytes.first(scan.end);

  // Lines end at LF, at CR LF, and at a CR alone.
  scan.line_starts.reserve(24);
  scan.line_starts.push_back(0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR LF pair adds its one line start here, at the LF; the branch for CR passes over a CR
    // that an LF follows.
    if (text[i] == '\n') {
      if (i == 0 || text[i - 1] != '\r') {
        if (scan.bare_lf_count++ == 0) scan.first_bare_lf = i;
      }
      scan.line_starts.push_back(i + 1);
    } else if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) {
      scan.line_starts.push_back(i + 1);
    }
  }

  scan.items.reserve(kPictureItems);
  OffsetSource source(text);
  while (source.Peek() != kEndOfInput) {
    std::size_t start = source.Position();
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
    std::optional<std::string> item = CollectItem(source);
    if (!item) break;
    ++scan.item_count;
    if (!item->empty()) scan.last_text_item = scan.item_count;
    // Texts are kept for the first 133 items only, but counting goes on, so item_count tells how
    // many there are in all.
    if (scan.items.size() < kPictureItems) {
      scan.items.push_back({start, std::move(*item)});
    } else if (scan.item_count == kPictureItems + 1) {
      scan.first_extra = start;
    }
  }
  return scan;
}

}  // namespace varnholt::tool
