// The tool's programs end the same way: the command line parsed and run,
// each kind of failure told in one line after "varnholt-tool: " with its
// exit status (1 a failure, 2 bad usage), never an exception's own text.
#pragma once

namespace CLI {
class App;
}

namespace varnholt::tool {

int RunCommandLine(CLI::App& app, int argc, char** argv);

// What main() returns: `body`'s status, or 1 after "internal error" when
// building the command line itself failed (out of memory).
int GuardedMain(int (*body)(int, char**), int argc, char** argv);

}  // namespace varnholt::tool
