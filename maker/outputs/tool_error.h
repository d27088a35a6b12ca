// The one kind of failure the tool reports to its user: a message that names
// the file and the place ("t1.til:4:17: ...", "world.tmx: line 12: ...").
// main() prints it after "varnholt-tool: " and exits with status 1.
#pragma once

#include <new>
#include <string>

namespace varnholt::tool {

struct ToolError {
  std::string message;
};

// Runs `read`, which reads the file `name`; running out of memory in it is
// a ToolError naming that file.
template <class Read>
auto NameTheFileIfMemoryRunsOut(const std::string& name, Read&& read) {
  try {
    return read();
  } catch (const std::bad_alloc&) {
    throw ToolError{name + ": out of memory while reading it"};
  }
}

// A value of an option or argument that the command cannot take: bad
// usage, like the command line's own errors; main() prints the message and
// exits with status 2.
struct UsageError {
  std::string message;
};

// Ends the tool with this status after the command has said all it has to
// say (check exits 1 when the engine would stop, with its findings printed).
struct ExitStatus {
  int status;
};

}  // namespace varnholt::tool
