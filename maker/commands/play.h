// play's preview loop and its options, for the window program that the
// command starts (varnholt-play) and for the benchmark that times a save to
// its picture on the screen.
#pragma once

#include <functional>
#include <string>

namespace varnholt {
class Host;
}

namespace varnholt::tool {

struct PlayOptions {
  std::string dir = ".";
  std::string at;  // "X,Y", or empty for the title page first
  bool watch = false;
  // Keys from standard input, byte by byte, as varnholt takes redirected
  // input; otherwise from the window only.
  bool stdin_keys = false;
};

// The engine's loop on `host` over the world in `dir` until the program
// ends: 0, or 1 when the engine stopped with its error report. `wake` ends the host's event wait
// from the watch's thread. A world the engine would not load is a ToolError, after check's findings
// on standard error.
// `title`, when given, is told the window's title: the world's folder, and
// while a save is refused the first reason.
int Play(const PlayOptions& options, Host& host, const std::function<void()>& wake,
         const std::function<void(const std::string&)>& title = {});

}  // namespace varnholt::tool
