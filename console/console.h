// Text screens and printing: the one console of the program.
//
// Mode 0 is the 80 x 25 colour text page (character and attribute cells in
// Display.text); mode 13 is the 320 x 200 plane (Display.plane), which also
// carries a 40 x 25 grid of 8 x 8 character cells drawn into its pixels.
// Rows and columns are counted from 1. Every argument is checked; one out of
// range stops the program with error 5 before anything changes.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/call_site.h"
#include "host/host.h"

namespace varnholt {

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
};

extern ConsoleState Console;
extern DisplayMemory Display;

// The console as the program finds it at start: mode 0 with its defaults.
// Display memory is cleared; the display is not yet used.
void ResetConsole();

void SetScreenMode(int mode, CallSite where = CallSite::current());
void ClearScreen(CallSite where = CallSite::current());
// The background omitted keeps the current one.
void SetColour(int foreground, CallSite where = CallSite::current());
void SetColour(int foreground, int background, CallSite where = CallSite::current());
void MoveCursor(int row, int column, CallSite where = CallSite::current());
void PrintText(std::string_view text, bool end_line, CallSite where = CallSite::current());
void PrintNumber(float value, bool end_line, CallSite where = CallSite::current());

// The line end of printing: column 1, next row, scrolling rows 1 to 24.
void LineEnd();

// Standard output as the PC console shows it: one byte at the cursor, CR to
// column 1, LF to the next row (scrolling), other bytes drawn as characters.
// Used for the error report and its prompt once the window is open.
void WriteConsoleByte(std::uint8_t byte);

}  // namespace varnholt
