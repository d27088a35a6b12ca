// The tool's programs end the same way: the command line parsed and run,
// each kind of failure told in one line after "varnholt-tool: " with its
// exit status (1 a failure, 2 bad usage), never an exception's own text.
#pragma once

#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace varnholt::tool {

// Runs the program's command line. A program with commands answers an empty
// line with its usage and its commands, and a first word that is no command
// with NotACommand's line; both on standard error, status 2.
int RunCommandLine(CLI::App& app, int argc, char** argv);

// "'chek' is not a command; did you mean 'check'?", naming the nearest of
// `app`'s commands when one is near.
std::string NotACommand(const CLI::App& app, std::string_view word);

// What main() returns: `body`'s status, or 1 after "internal error" when
// building the command line itself failed (out of memory).
int GuardedMain(int (*body)(int, char**), int argc, char** argv);

}  // namespace varnholt::tool
