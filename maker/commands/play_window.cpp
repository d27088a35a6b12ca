// play: the world maker's preview in the real window. The window and
// everything it loads (SDL, the display's and the sound's libraries) live
// in a program of their own, varnholt-play, which this command starts in its
// place: every other command of the tool starts without them.
#include "maker/commands/play_window.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "maker/commands/play.h"
#include "maker/commands/shipped_files.h"
#include "maker/outputs/tool_error.h"
#include "maker/render/keys.h"

namespace varnholt::tool {
namespace {

// The window program's arguments for these options: the directory after
// "--", so that one named like an option stays a directory.
std::vector<std::string> WindowArguments(const std::string& program, const PlayOptions& o) {
  std::vector<std::string> args{program};
  if (!o.at.empty()) args.insert(args.end(), {"--at", o.at});
  if (o.watch) args.emplace_back("--watch");
  if (o.stdin_keys) args.emplace_back("--stdin-keys");
  args.insert(args.end(), {"--", o.dir});
  return args;
}

}  // namespace

void StartPlayWindow(const PlayOptions& o) {
  if (!o.at.empty()) ParsePosition(o.at);  // bad usage is told before any window
  const DataPlace place = WindowProgramPlace();
  if (!place.found) {
    throw ToolError{std::string("play: cannot find the window program ") + kWindowProgramName +
                    " (looked for " + place.TriedList() + ")"};
  }
  const std::string program = place.found->string();
  std::vector<std::string> args = WindowArguments(program, o);
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  execv(program.c_str(), argv.data());
  throw ToolError{"play: cannot start " + program + ": " + std::strerror(errno)};
}

}  // namespace varnholt::tool
