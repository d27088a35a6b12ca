// Text screens and printing: the one console of the program.
//
// Mode 0 is the 80 x 25 colour text page (character and attribute cells in
// Video.text); mode 13 is the 320 x 200 plane (Video.plane), which also
// carries a 40 x 25 grid of 8 x 8 character cells drawn into its pixels.
// Rows and columns are counted from 1. Every argument is checked; one out of
// range stops the program with error 5 before anything changes.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/call_site.h"
#include "console/machine.h"

namespace varnholt {

void SetScreenMode(Machine& machine, int mode, CallSite where = CallSite::Here(VARNHOLT_CODE_UNIT));
void ClearScreen(Machine& machine, CallSite where = CallSite::Here(VARNHOLT_CODE_UNIT));
// The background omitted keeps the current one.
void SetColour(Machine& machine, int foreground,
               CallSite where = CallSite::Here(VARNHOLT_CODE_UNIT));
void SetColour(Machine& machine, int foreground, int background,
               CallSite where = CallSite::Here(VARNHOLT_CODE_UNIT));
void MoveCursor(Machine& machine, int row, int column,
                CallSite where = CallSite::Here(VARNHOLT_CODE_UNIT));
void PrintText(Machine& machine, std::string_view text, bool end_line,
               CallSite where = CallSite::Here(VARNHOLT_CODE_UNIT));
void PrintNumber(Machine& machine, float value, bool end_line,
                 CallSite where = CallSite::Here(VARNHOLT_CODE_UNIT));

// The line end of printing: column 1, next row, scrolling rows 1 to 24.
void LineEnd(Machine& machine);

// Standard output as the PC console shows it: one byte at the cursor, CR to
// column 1, LF to the next row (scrolling), other bytes drawn as characters.
// Used for the error report and its prompt once the window is open.
void WriteConsoleByte(Machine& machine, std::uint8_t byte);

}  // namespace varnholt
