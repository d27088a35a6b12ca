// The one kind of failure the tool reports to its user: a message that names
// the file and the place ("t1.til:4:17: ...", "world.tmx: line 12: ...").
// main() prints it after "varnholt-tool: " and exits with status 1.
#pragma once

#include <string>

namespace varnholt::tool {

struct ToolError {
  std::string message;
};

// Ends the tool with this status after the command has said all it has to
// say (check exits 1 when the engine would stop, with its findings printed).
struct ExitStatus {
  int status;
};

}  // namespace varnholt::tool
