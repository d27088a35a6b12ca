// The text screen the program starts on, for a host that has no terminal of
// its own (the web page): an 80 x 25 page in the colours of DOS, grey on
// black, to which standard output is written as the BIOS teletype writes
// it. A report made before the program uses the display, such as a missing
// file's, appears here at the cursor, as it would on the PC's screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "host/host.h"

namespace varnholt {

class DosScreen {
 public:
  static constexpr std::uint8_t kAttribute = 0x07;  // light grey on black
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  DosScreen() { Clear(); }

  // Blank page, cursor at the top left.
  void Clear();
  // One byte of standard output: CR to column 1, LF down a row (the whole
  // page scrolls at the bottom), BS back one column, the bell silent, every
  // other byte drawn at the cursor, which moves on and wraps after column 80.
  void Write(std::uint8_t byte);

  [[nodiscard]] const std::array<std::uint8_t, DisplayMemory::kTextBytes>& Text() const {
    return text_;
  }
  // 0-based.
  [[nodiscard]] int CursorRow() const { return row_; }
  [[nodiscard]] int CursorColumn() const { return column_; }
  // Bumped by every change of the page.
  [[nodiscard]] std::uint64_t Version() const { return version_; }

 private:
  void NextRow();

  std::array<std::uint8_t, DisplayMemory::kTextBytes> text_{};
  int row_ = 0;
  int column_ = 0;
  std::uint64_t version_ = 0;
};

}  // namespace varnholt
