#define VARNHOLT_CODE_UNIT 0x0021

#include "console/text.h"

#include <cstddef>
#include <cstring>

#include "base/error_numbers.h"
#include "base/palette.h"
#include "console/ending.h"
#include "console/glyph_rows.h"
#include "console/graphics.h"
#include "console/number_format.h"

namespace varnholt {

namespace {

constexpr std::size_t kTextStride = 80 * 2;  // bytes per row of the text page
constexpr std::size_t kPlaneWidth = 320;
constexpr std::size_t kCellHeight = 8;  // pixel rows per character row in mode 13
constexpr std::uint8_t kSpace = 0x20;

void Publish(Machine& m) {
  if (m.Console.display_changed) ++m.Video.version;
  m.Console.display_changed = false;
}

// Every console service begins here: the first one opens the display, and
// each leaves the cursor switched off.
Machine& BeginService(Machine& m, CallSite where) {
  UseDisplay(m, where);
  m.Console.cursor_shown = false;
  return m;
}

bool InByte(int value) { return value >= 0 && value <= 255; }

// Rows first..last (from 1) become blanks in the attribute: spaces in mode 0,
// pixels of the attribute's colour (0) in mode 13.
void BlankRows(Machine& m, std::size_t first, std::size_t last) {
  const ConsoleState& console = m.Console;
  if (console.mode == 13) {
    std::memset(m.Video.plane.data() + (first - 1) * kCellHeight * kPlaneWidth, console.attribute,
                (last - first + 1) * kCellHeight * kPlaneWidth);
  } else {
    for (std::size_t i = (first - 1) * kTextStride; i < last * kTextStride; i += 2) {
      m.Video.text[i] = kSpace;
      m.Video.text[i + 1] = console.attribute;
    }
  }
  m.Console.display_changed = true;
}

void ScrollUp(Machine& m) {
  const ConsoleState& console = m.Console;
  const std::size_t top = console.scroll_top;
  const std::size_t bottom = console.scroll_bottom;
  if (bottom > top) {
    if (console.mode == 13) {
      const std::size_t row_bytes = kCellHeight * kPlaneWidth;
      std::memmove(m.Video.plane.data() + (top - 1) * row_bytes,
                   m.Video.plane.data() + top * row_bytes, (bottom - top) * row_bytes);
    } else {
      std::memmove(m.Video.text.data() + (top - 1) * kTextStride,
                   m.Video.text.data() + top * kTextStride, (bottom - top) * kTextStride);
    }
  }
  BlankRows(m, bottom, bottom);
}

// Down one row: from below the scroll region (row 25) to its last row first;
// on the last row the region scrolls and the cursor stays.
void NextRow(Machine& m) {
  ConsoleState& console = m.Console;
  if (console.cursor_row > console.scroll_bottom) console.cursor_row = console.scroll_bottom;
  if (console.cursor_row < console.scroll_bottom) {
    ++console.cursor_row;
  } else {
    ScrollUp(m);
  }
}

void EndLine(Machine& m) {
  m.Console.cursor_column = 1;
  NextRow(m);
}

void DrawCell(Machine& m, std::uint8_t code) {
  const ConsoleState& console = m.Console;
  const std::size_t row = console.cursor_row - 1u;
  const std::size_t column = console.cursor_column - 1u;
  if (console.mode == 13) {
    std::uint8_t* pixel = m.Video.plane.data() + row * kCellHeight * kPlaneWidth + column * 8;
    DrawGlyph8x8(m.Glyphs, pixel, code, console.foreground);
  } else {
    std::uint8_t* cell = m.Video.text.data() + row * kTextStride + column * 2;
    cell[0] = code;
    cell[1] = console.attribute;
  }
  m.Console.display_changed = true;
}

// One character at the cursor: from the wrap-pending position a line end
// comes first.
void PutCharacter(Machine& m, std::uint8_t code) {
  if (m.Console.cursor_column > m.Console.columns) EndLine(m);
  DrawCell(m, code);
  ++m.Console.cursor_column;
}

void SetModeDefaults(ConsoleState& console, int mode) {
  console.mode = static_cast<std::int16_t>(mode);
  console.columns = mode == 13 ? 40 : 80;
  console.rows = 25;
  console.scroll_top = 1;
  console.scroll_bottom = 24;
  console.foreground = mode == 13 ? 15 : 7;
  console.background = 0;
  console.attribute = mode == 13 ? 0x00 : 0x07;
  console.cursor_row = 1;
  console.cursor_column = 1;
}

}  // namespace

void SetScreenMode(Machine& machine, int mode, CallSite where) {
  Machine& m = BeginService(machine, where);
  if (mode != 0 && mode != 13) StopWithError(m, kIllegalFunctionCall, where);
  if (mode == m.Console.mode) return;
  SetModeDefaults(m.Console, mode);
  m.Video.mode = m.Console.mode;
  if (mode == 13) {
    // Video mode 13h clears the plane, row 25 included, to colour 0, which
    // is the mode's blanking colour.
    EnterMode13(m);
    return;
  }
  // Video mode 03h: every cell a space in 07h, the sixteen text colours.
  BlankRows(m, 1, m.Console.rows);
  m.Video.palette = DefaultVgaPalette();
  Publish(m);
}

void ClearScreen(Machine& machine, CallSite where) {
  Machine& m = BeginService(machine, where);
  BlankRows(m, 1, m.Console.scroll_bottom);
  BlankRows(m, m.Console.rows, m.Console.rows);
  m.Console.cursor_row = 1;
  m.Console.cursor_column = 1;
  Publish(m);
}

void SetColour(Machine& machine, int foreground, CallSite where) {
  ConsoleState& console = BeginService(machine, where).Console;
  if (!InByte(foreground)) StopWithError(machine, kIllegalFunctionCall, where);
  if (console.mode == 13) {
    console.foreground = static_cast<std::uint8_t>(foreground);
    return;
  }
  SetColour(machine, foreground, console.background, where);
}

void SetColour(Machine& machine, int foreground, int background, CallSite where) {
  ConsoleState& console = BeginService(machine, where).Console;
  if (console.mode == 13) {
    StopWithError(machine, kIllegalFunctionCall, where);  // no background in the graphics mode
  }
  if (!InByte(foreground) || !InByte(background) || foreground > 31 || background > 15) {
    StopWithError(machine, kIllegalFunctionCall, where);
  }
  console.foreground = static_cast<std::uint8_t>(foreground);
  console.background = static_cast<std::uint8_t>(background);
  console.attribute = static_cast<std::uint8_t>((foreground >= 16 ? 0x80 : 0x00) +
                                                16 * (background % 8) + foreground % 16);
}

void MoveCursor(Machine& machine, int row, int column, CallSite where) {
  ConsoleState& console = BeginService(machine, where).Console;
  if (row < 1 || row > console.rows || column < 1 || column > console.columns) {
    StopWithError(machine, kIllegalFunctionCall, where);
  }
  console.cursor_row = static_cast<std::uint8_t>(row);
  console.cursor_column = static_cast<std::uint8_t>(column);
}

void PrintText(Machine& machine, std::string_view text, bool end_line, CallSite where) {
  Machine& m = BeginService(machine, where);
  // A text that does not fit the rest of the row starts on the next one,
  // unless it already starts in column 1.
  const std::size_t room = m.Console.columns + 1u - m.Console.cursor_column;
  if (text.size() > room && m.Console.cursor_column > 1) EndLine(m);
  for (const char c : text) PutCharacter(m, static_cast<std::uint8_t>(c));
  if (end_line) EndLine(m);
  Publish(m);
}

void PrintNumber(Machine& machine, float value, bool end_line, CallSite where) {
  const NumberText text = FormatNumber(value);
  PrintText(machine, text.view(), end_line, where);
}

void LineEnd(Machine& m) {
  EndLine(m);
  Publish(m);
}

void WriteConsoleByte(Machine& m, std::uint8_t byte) {
  switch (byte) {
    case '\r':
      m.Console.cursor_column = 1;
      break;
    case '\n':
      NextRow(m);
      break;
    case '\a':
      break;  // the bell rings on no speaker here
    case '\b':
      if (m.Console.cursor_column > 1) --m.Console.cursor_column;
      break;
    default:
      PutCharacter(m, byte);
      break;
  }
  Publish(m);
}

}  // namespace varnholt
