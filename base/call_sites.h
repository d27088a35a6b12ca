// The failing address of every call of the program that can stop it: the
// code unit of the file that holds the call and the call's own number there,
// shown in the error report as UUUU:NNNN. Each constant is passed by one
// call, so that a report names the call that failed, and it stays what it is
// when lines move (tests/engine/failing_address_test.cpp holds the two
// together). The numbers are the calls' lines when the table was made.
//
// Those marked "cannot fail" are calls that no world, file or display can
// make fail, with the reason; they take a place all the same.
#pragma once

#include "base/call_site.h"

namespace varnholt::sites {

// engine/driver.cpp, unit 0001
// Cannot fail: allocating the three arrays (64 KB at most) on a host that runs the program.
inline constexpr CallSite kArrayAllocation = CallSite::At(0x0001, 0x0016);
// Cannot fail: the title page has opened the display, and mode 13 is valid.
inline constexpr CallSite kClearAfterTitle = CallSite::At(0x0001, 0x004C);
inline constexpr CallSite kGraphicsMode = CallSite::At(0x0001, 0x004D);

// engine/view.cpp, unit 0002
// Cannot fail: rows 1 and 2, column 1 of the graphics mode, the display open.
inline constexpr CallSite kStatusCursorX = CallSite::At(0x0002, 0x0020);
inline constexpr CallSite kStatusTextX = CallSite::At(0x0002, 0x0021);
inline constexpr CallSite kStatusNumberX = CallSite::At(0x0002, 0x0022);
inline constexpr CallSite kStatusCursorY = CallSite::At(0x0002, 0x0023);
inline constexpr CallSite kStatusTextY = CallSite::At(0x0002, 0x0024);
inline constexpr CallSite kStatusNumberY = CallSite::At(0x0002, 0x0025);
// A tile outside the plane or larger than its array (error 5); a cell
// above 3 (error 9).
inline constexpr CallSite kTilePut = CallSite::At(0x0002, 0x0033);
inline constexpr CallSite kTileSlot = CallSite::At(0x0002, 0x0034);
// The mask and the figure outside the plane (error 5).
inline constexpr CallSite kMaskPut = CallSite::At(0x0002, 0x004C);
inline constexpr CallSite kFigurePut = CallSite::At(0x0002, 0x004D);
// Cannot fail: slots 1 and 0 of two.
inline constexpr CallSite kMaskSlot = CallSite::At(0x0002, 0x004E);
inline constexpr CallSite kFigureSlot = CallSite::At(0x0002, 0x004F);

// engine/title_screen.cpp, unit 0004
// No display (error 5).
inline constexpr CallSite kTitleClear = CallSite::At(0x0004, 0x0030);
// Cannot fail: a valid mode, colours in range, rows and columns on the page,
// printing once the display is open.
inline constexpr CallSite kTitleMode = CallSite::At(0x0004, 0x0031);
inline constexpr CallSite kTitleColour = CallSite::At(0x0004, 0x0033);
inline constexpr CallSite kTitleCursor = CallSite::At(0x0004, 0x0034);
inline constexpr CallSite kTitleText = CallSite::At(0x0004, 0x0035);
inline constexpr CallSite kWhiteColour = CallSite::At(0x0004, 0x0036);
inline constexpr CallSite kWhiteCursor = CallSite::At(0x0004, 0x0037);
inline constexpr CallSite kWhiteRows = CallSite::At(0x0004, 0x0038);
inline constexpr CallSite kRedColour = CallSite::At(0x0004, 0x0039);
inline constexpr CallSite kRedRows = CallSite::At(0x0004, 0x003A);
inline constexpr CallSite kGreenColour = CallSite::At(0x0004, 0x003B);
inline constexpr CallSite kGreenRow = CallSite::At(0x0004, 0x003C);
inline constexpr CallSite kTitleLeft = CallSite::At(0x0004, 0x0044);

// assets/map_file.cpp, unit 0011
// The map file missing, a directory, or short (errors 53, 75, 54).
inline constexpr CallSite kMapFile = CallSite::At(0x0011, 0x000B);

// assets/picture_files.cpp, unit 0012
// Each picture file missing or a directory (53, 75), its leading items and
// its words short (62) or out of range (6, 13). Closing file number 1 cannot
// fail.
inline constexpr CallSite kTileOpen = CallSite::At(0x0012, 0x0028);
inline constexpr CallSite kTileLeading = CallSite::At(0x0012, 0x0029);
inline constexpr CallSite kTileWords = CallSite::At(0x0012, 0x002A);
inline constexpr CallSite kTileClose = CallSite::At(0x0012, 0x002B);
inline constexpr CallSite kFigureOpen = CallSite::At(0x0012, 0x0032);
inline constexpr CallSite kFigureLeading = CallSite::At(0x0012, 0x0033);
inline constexpr CallSite kFigureWords = CallSite::At(0x0012, 0x0034);
inline constexpr CallSite kFigureClose = CallSite::At(0x0012, 0x0035);
inline constexpr CallSite kMaskOpen = CallSite::At(0x0012, 0x0038);
inline constexpr CallSite kMaskLeading = CallSite::At(0x0012, 0x0039);
inline constexpr CallSite kMaskWords = CallSite::At(0x0012, 0x003A);
inline constexpr CallSite kMaskClose = CallSite::At(0x0012, 0x003B);

}  // namespace varnholt::sites
