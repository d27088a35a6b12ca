// Where the items of a picture file stand. The engine's own item cutter
// (CollectItem) walks the bytes; this keeps the byte offset of each item so
// the checker can name its line and column, and notes what an author should
// know about the file's text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace varnholt::tool {

inline constexpr std::size_t kPictureItems = 133;  // 3 leading numbers, 130 words

struct TextPosition {
  std::size_t line = 1;    // from 1
  std::size_t column = 1;  // from 1, in bytes
};

struct ScannedItem {
  std::size_t offset = 0;  // first byte of the item that is not a space or TAB
  std::string text;        // as CollectItem cut it
};

struct PictureScan {
  std::vector<ScannedItem> items;  // the first kPictureItems items (fewer if the file has fewer)
  std::size_t item_count = 0;      // every item up to the end
  std::size_t last_text_item = 0;  // the last item, counted from 1, whose text is not empty
  std::size_t first_extra = 0;     // offset of item 134, when there is one
  std::size_t end = 0;             // where reading ends: the file's end or its first byte 26
  bool ctrl_z = false;             // the end is a byte 26
  std::size_t bare_lf_count = 0;   // LFs that follow no CR, before the end
  std::size_t first_bare_lf = 0;   // offset of the first of them
  std::vector<std::size_t> line_starts;

  [[nodiscard]] TextPosition At(std::size_t offset) const;
};

PictureScan ScanPicture(std::span<const std::uint8_t> bytes);

}  // namespace varnholt::tool
