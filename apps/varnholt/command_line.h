// The program's command line: `varnholt [--keyboard] [DIR]`, `--help`,
// `--version`.
//
// The program itself takes no arguments and reads its seven files from the
// current directory; DIR makes it read them from DIR instead, and nothing
// else changes. Help, the version and every argument error are handled here,
// before any window or terminal is touched.
#pragma once

#include <optional>
#include <string>

namespace varnholt {

struct CommandLine {
  std::string directory;           // empty: the current directory
  bool keyboard = false;           // keys from the window, whatever standard input is
  std::optional<int> exit_status;  // set when the program is not to run
};

// Reads the arguments; prints help or the version to standard output, or
// one line to standard error for a usage error (exit status 2).
CommandLine ReadCommandLine(int argc, const char* const* argv);

// The line on standard error when the program stopped because `name` is not
// in `directory`: what it looked for, where, and the ways on.
std::string MissingFileHint(const std::string& name, const std::string& directory);

}  // namespace varnholt
