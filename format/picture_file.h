// Picture files: text files of number items, of which a loader reads 133,
// the three leading numbers and the 130 words of one image block. The scan
// cuts the items as the engine's reader of numbers does (CollectItem) and
// keeps where each stands; the reading converts and stores them by the same
// rules (ConvertItem, StoreSingle, StoreWord), up to the first the engine
// would stop on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/error_numbers.h"
#include "format/layout.h"

namespace varnholt {

struct TextPosition {
  std::size_t line = 1;    // from 1
  std::size_t column = 1;  // from 1, in bytes
};

struct ScannedItem {
  std::size_t offset = 0;  // first byte of the item that is not a space or TAB
  std::string text;        // as CollectItem cut it
};

struct PictureScan {
  std::vector<ScannedItem> items;  // the first 133 items (fewer if the file has fewer)
  std::size_t item_count = 0;      // every item up to the end
  std::size_t last_text_item = 0;  // the last item, counted from 1, whose text is not empty
  std::size_t first_extra = 0;     // offset of item 134, when there is one
  std::size_t end = 0;             // where reading ends: the file's end or its first byte 26
  bool end_mark = false;           // the end is a byte 26
  std::size_t bare_lf_count = 0;   // LFs that follow no CR, before the end
  std::size_t first_bare_lf = 0;   // offset of the first of them
  std::vector<std::size_t> line_starts;

  // Lines end at LF, at CR LF and at a CR alone.
  [[nodiscard]] TextPosition At(std::size_t offset) const;
};

PictureScan ScanPicture(std::span<const std::uint8_t> bytes);

// The items read as a loader reads them: the block's words, or the error
// the engine stops with and the item (from 0) it stops at. A file of fewer
// than 133 items stops with 62 "Input past end of file" at item `count`.
struct PictureReading {
  std::array<std::int16_t, kBlockWords> words{};
  ErrorNumber error = 0;
  std::size_t failing_item = 0;
  double value = 0;  // the failing item's value, when it converted
};
PictureReading ReadPictureItems(const PictureScan& scan);

// The pixels of a 16 x 16 picture, row by row from the top, each row from
// the left, as a block's words hold them from word 2 on.
using PicturePixels = std::array<std::uint8_t, kTilePixels>;
PicturePixels PixelsOfBlock(std::span<const std::int16_t, kBlockWords> words);

// The file's text: "16,16,1", "128,16", then one line of eight words per
// pixel row (left pixel in the low byte, written as a signed 16-bit
// decimal), every line ending in CR LF.
std::vector<std::uint8_t> EncodePictureFile(const PicturePixels& pixels);

}  // namespace varnholt
