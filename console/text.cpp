#include <cstddef>
#include <cstring>

#include "console/console.h"
#include "console/ending.h"
#include "console/graphics.h"
#include "console/number_format.h"
#include "console/palette.h"
#include "host/error_numbers.h"
#include "host/rom_font.h"

namespace varnholt {

ConsoleState Console;
DisplayMemory Display;

namespace {

constexpr std::size_t kTextStride = 80 * 2;  // bytes per row of the text page
constexpr std::size_t kPlaneWidth = 320;
constexpr std::size_t kCellHeight = 8;  // pixel rows per character row in mode 13
constexpr std::uint8_t kSpace = 0x20;

// Set when a service call has written the display memory; the call's end
// publishes the change once by bumping the version.
bool display_changed = false;

void Publish() {
  if (display_changed) ++Display.version;
  display_changed = false;
}

// Every console service begins here: the first one opens the display, and
// each leaves the cursor switched off.
void BeginService(CallSite where) {
  UseDisplay(where);
  Console.cursor_shown = false;
}

bool InByte(int value) { return value >= 0 && value <= 255; }

// Rows first..last (from 1) become blanks in the attribute: spaces in mode 0,
// pixels of the attribute's colour (0) in mode 13.
void BlankRows(std::size_t first, std::size_t last) {
  if (Console.mode == 13) {
    std::memset(Display.plane.data() + (first - 1) * kCellHeight * kPlaneWidth, Console.attribute,
                (last - first + 1) * kCellHeight * kPlaneWidth);
  } else {
    for (std::size_t i = (first - 1) * kTextStride; i < last * kTextStride; i += 2) {
      Display.text[i] = kSpace;
      Display.text[i + 1] = Console.attribute;
    }
  }
  display_changed = true;
}

void ScrollUp() {
  const std::size_t top = Console.scroll_top;
  const std::size_t bottom = Console.scroll_bottom;
  if (bottom > top) {
    if (Console.mode == 13) {
      const std::size_t row_bytes = kCellHeight * kPlaneWidth;
      std::memmove(Display.plane.data() + (top - 1) * row_bytes,
                   Display.plane.data() + top * row_bytes, (bottom - top) * row_bytes);
    } else {
      std::memmove(Display.text.data() + (top - 1) * kTextStride,
                   Display.text.data() + top * kTextStride, (bottom - top) * kTextStride);
    }
  }
  BlankRows(bottom, bottom);
}

// Down one row: from below the scroll region (row 25) to its last row first;
// on the last row the region scrolls and the cursor stays.
void NextRow() {
  if (Console.cursor_row > Console.scroll_bottom) Console.cursor_row = Console.scroll_bottom;
  if (Console.cursor_row < Console.scroll_bottom) {
    ++Console.cursor_row;
  } else {
    ScrollUp();
  }
}

void EndLine() {
  Console.cursor_column = 1;
  NextRow();
}

void DrawCell(std::uint8_t code) {
  const std::size_t row = Console.cursor_row - 1u;
  const std::size_t column = Console.cursor_column - 1u;
  if (Console.mode == 13) {
    const std::uint8_t* glyph = RomFont8x8().data() + std::size_t{code} * 8;
    std::uint8_t* pixel = Display.plane.data() + row * kCellHeight * kPlaneWidth + column * 8;
    for (std::size_t r = 0; r < kCellHeight; ++r, pixel += kPlaneWidth) {
      for (std::size_t c = 0; c < 8; ++c) {
        pixel[c] = (glyph[r] & (0x80u >> c)) != 0 ? Console.foreground : std::uint8_t{0};
      }
    }
  } else {
    std::uint8_t* cell = Display.text.data() + row * kTextStride + column * 2;
    cell[0] = code;
    cell[1] = Console.attribute;
  }
  display_changed = true;
}

// One character at the cursor: from the wrap-pending position a line end
// comes first.
void PutCharacter(std::uint8_t code) {
  if (Console.cursor_column > Console.columns) EndLine();
  DrawCell(code);
  ++Console.cursor_column;
}

void SetModeDefaults(int mode) {
  Console.mode = static_cast<std::int16_t>(mode);
  Console.columns = mode == 13 ? 40 : 80;
  Console.rows = 25;
  Console.scroll_top = 1;
  Console.scroll_bottom = 24;
  Console.foreground = mode == 13 ? 15 : 7;
  Console.background = 0;
  Console.attribute = mode == 13 ? 0x00 : 0x07;
  Console.cursor_row = 1;
  Console.cursor_column = 1;
}

}  // namespace

void ResetConsole() {
  const std::uint64_t version = Display.version;
  Console = ConsoleState{};
  Graphics = GraphicsState{};
  Display = DisplayMemory{};
  Display.palette = DefaultVgaPalette();
  Display.version = version + 1;  // never repeats a version the host has seen
  display_changed = false;
}

void SetScreenMode(int mode, CallSite where) {
  BeginService(where);
  if (mode != 0 && mode != 13) StopWithError(kIllegalFunctionCall, where);
  if (mode == Console.mode) return;
  SetModeDefaults(mode);
  Display.mode = Console.mode;
  if (mode == 13) {
    // Video mode 13h clears the plane, row 25 included, to colour 0, which
    // is the mode's blanking colour.
    EnterMode13();
    return;
  }
  // Video mode 03h: every cell a space in 07h, the sixteen text colours.
  BlankRows(1, Console.rows);
  Display.palette = DefaultVgaPalette();
  Publish();
}

void ClearScreen(CallSite where) {
  BeginService(where);
  BlankRows(1, Console.scroll_bottom);
  BlankRows(Console.rows, Console.rows);
  Console.cursor_row = 1;
  Console.cursor_column = 1;
  Publish();
}

void SetColour(int foreground, CallSite where) {
  BeginService(where);
  if (!InByte(foreground)) StopWithError(kIllegalFunctionCall, where);
  if (Console.mode == 13) {
    Console.foreground = static_cast<std::uint8_t>(foreground);
    return;
  }
  SetColour(foreground, Console.background, where);
}

void SetColour(int foreground, int background, CallSite where) {
  BeginService(where);
  if (Console.mode == 13)
    StopWithError(kIllegalFunctionCall, where);  // no background in the graphics mode
  if (!InByte(foreground) || !InByte(background) || foreground > 31 || background > 15) {
    StopWithError(kIllegalFunctionCall, where);
  }
  Console.foreground = static_cast<std::uint8_t>(foreground);
  Console.background = static_cast<std::uint8_t>(background);
  Console.attribute = static_cast<std::uint8_t>((foreground >= 16 ? 0x80 : 0x00) +
                                                16 * (background % 8) + foreground % 16);
}

void MoveCursor(int row, int column, CallSite where) {
  BeginService(where);
  if (row < 1 || row > Console.rows || column < 1 || column > Console.columns) {
    StopWithError(kIllegalFunctionCall, where);
  }
  Console.cursor_row = static_cast<std::uint8_t>(row);
  Console.cursor_column = static_cast<std::uint8_t>(column);
}

void PrintText(std::string_view text, bool end_line, CallSite where) {
  BeginService(where);
  // A text that does not fit the rest of the row starts on the next one,
  // unless it already starts in column 1.
  const std::size_t room = Console.columns + 1u - Console.cursor_column;
  if (text.size() > room && Console.cursor_column > 1) EndLine();
  for (const char c : text) PutCharacter(static_cast<std::uint8_t>(c));
  if (end_line) EndLine();
  Publish();
}

void PrintNumber(float value, bool end_line, CallSite where) {
  const NumberText text = FormatNumber(value);
  PrintText(text.view(), end_line, where);
}

void LineEnd() {
  EndLine();
  Publish();
}

void WriteConsoleByte(std::uint8_t byte) {
  switch (byte) {
    case '\r':
      Console.cursor_column = 1;
      break;
    case '\n':
      NextRow();
      break;
    case '\a':
      break;  // the bell rings on no speaker here
    case '\b':
      if (Console.cursor_column > 1) --Console.cursor_column;
      break;
    default:
      PutCharacter(byte);
      break;
  }
  Publish();
}

}  // namespace varnholt
