/*
 * Keeps a page of character and attribute pairs with a cursor that never leaves it; the version
 * rises when cells are stored, not when the cursor alone moves.
 */
#include "host/dos_screen.h"

#include <cstring>

namespace varnholt {
namespace {
constexpr std::size_t kStride = DosScreen::kColumns * 2;
}  // namespace

void DosScreen::Clear() {
  for (std::size_t i = 0; i < text_.size(); i += 2) {
    text_[i] = ' ';
    text_[i + 1] = kAttribute;
  }
  row_ = 0;
  column_ = 0;
  ++version_;
}

void DosScreen::NextRow() {
  if (row_ < kRows - 1) {
    ++row_;
    return;
  }
  // Rows 1 to 24 move up, 3840 of the 4000 bytes; the ranges overlap, hence memmove. row_ stays
  // 24.
  std::memmove(text_.data(), text_.data() + kStride, text_.size() - kStride);
  for (std::size_t i = text_.size() - kStride; i < text_.size(); i += 2) {
    text_[i] = ' ';
    text_[i + 1] = kAttribute;
  }
  ++version_;
}

void DosScreen::Write(std::uint8_t byte) {
  switch (byte) {
    case '\r':
      column_ = 0;
      return;
    case '\n':
      NextRow();
      return;
    case '\b':
      if (column_ > 0) --column_;
      return;
    case '\a':
      return;
    default:
      break;
  }
  const std::size_t at =
      static_cast<std::size_t>(row_) * kStride + static_cast<std::size_t>(column_) * 2;
  text_[at] = byte;
  text_[at + 1] = kAttribute;
  ++version_;
  // Wrapping at once keeps column_ below 80, so the next byte's index stays inside text_.
  if (++column_ == kColumns) {
    column_ = 0;
    NextRow();
  }
}

}  // namespace varnholt
