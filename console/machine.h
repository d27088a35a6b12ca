// The emulated PC of one run: its console, its graphics plane, its display
// memory, the record of how it was found at start and the DOS file table,
// on the host that stands in for the hardware.
//
// Every service of this layer takes the machine it works on as its first
// argument (PutImage(machine, ...), StopWithError(machine, n)); nothing here
// keeps state of its own, so two machines never meet.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/error_numbers.h"
#include "console/glyph_rows.h"
#include "host/host.h"

namespace varnholt {

// The console state: mode, character grid, cursor, colours and attribute.
struct ConsoleState {
  std::int16_t mode = 0;
  std::uint8_t columns = 80;
  std::uint8_t rows = 25;
  std::uint8_t scroll_top = 1;
  std::uint8_t scroll_bottom = 24;
  std::uint8_t cursor_row = 1;
  std::uint8_t cursor_column = 1;  // columns + 1 is the wrap-pending position
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  std::uint8_t attribute = 0x07;
  bool cursor_shown = true;
  // Set while a service call has written the display memory; the call's end
  // publishes the change once by bumping the memory's version.
  bool display_changed = false;
};

// The graphics state of mode 13: the clip rectangle and the current point.
struct GraphicsState {
  std::int16_t clip_min_x = 0;
  std::int16_t clip_max_x = 319;
  std::int16_t clip_min_y = 0;
  std::int16_t clip_max_y = 199;
  std::int16_t current_x = 160;
  std::int16_t current_y = 100;
};

// What the start-up found and what the end must undo.
struct StartUpRecord {
  bool input_redirected = false;
  bool output_redirected = false;
  bool display_used = false;
};

// The run-time error that stopped the program: its number and the failing
// address of the report, the code unit and the line of the failing call.
struct ErrorRecord {
  ErrorNumber number = 0;
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  friend bool operator==(const ErrorRecord&, const ErrorRecord&) = default;
};

// One DOS file number opened for sequential input, with its 512-byte buffer.
struct InputFile {
  static constexpr std::size_t kBufferBytes = 512;

  bool open = false;
  bool ended = false;  // physical end or a byte 26 seen: the end for good
  int handle = -1;
  std::size_t position = 0;
  std::size_t filled = 0;
  std::array<std::byte, kBufferBytes> buffer{};
};

// File numbers 1 to 255; entry 0 is never used.
inline constexpr int kHighestFileNumber = 255;
using FileTable = std::array<InputFile, kHighestFileNumber + 1>;

struct Machine {
  // A machine as the program finds it at start: mode 0 with its defaults,
  // display memory cleared and loaded with the default palette, the display
  // not yet used, no file open.
  explicit Machine(Host& on);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
  // The host forgets the machine's end request handler.
  ~Machine();

  Host& host;
  ConsoleState Console;
  GraphicsState Graphics;
  DisplayMemory Video;
  StartUpRecord StartUp;
  FileTable Files;
  // Set by StopWithError before it reports, for whoever owns the run to
  // read after the end; empty after a normal end.
  std::optional<ErrorRecord> LastError;
  // The 8 x 8 font's rows in the colour last drawn (console/glyph_rows.h).
  GlyphRows Glyphs;
};

}  // namespace varnholt
