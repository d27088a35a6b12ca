// play: the window program, varnholt-play, started in the tool's place, so
// that only it loads SDL and the display's libraries.
#pragma once

#include "maker/commands/play.h"

namespace varnholt::tool {

// Replaces the process with the window program for these options; a
// position that does not parse is bad usage, told before any window.
[[noreturn]] void StartPlayWindow(const PlayOptions& o);

}  // namespace varnholt::tool
