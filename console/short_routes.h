// The console's short routes: whole numbers printed as integer digits, glyph
// rows stored eight pixels at a time, and 16 x 16 blocks drawn by callers
// that checked once what PutImage checks for every block. Each gives the same
// bytes as the general route it stands beside; the switch below turns them
// all off, so that a test can run both routes on the same input and compare.
#pragma once

namespace varnholt {

// False in the program; a test sets it to run the general routes only, on
// its own thread.
extern constinit thread_local bool GeneralRoutesOnly;

}  // namespace varnholt
