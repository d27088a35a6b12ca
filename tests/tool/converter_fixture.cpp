/*
 * Hands one run of the tool to the shell, collects standard error through a file in the scratch
 * directory and turns the wait status into an exit code.
 */
#include "tests/tool/converter_fixture.h"

#include <sys/wait.h>

#include <cstdlib>

namespace varnholt::tool::testing {

ToolRun RunTool(const std::string& arguments, const std::filesystem::path& scratch) {
  const std::filesystem::path err = scratch / "stderr.txt";
  const std::string command =
      ToolBinary().string() + " " + arguments + " >/dev/null 2>" + err.string();
  const int raw = std::system(command.c_str());
  ToolRun run;
  // A shell that did not exit normally gives -1, which no exit code equals.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  const std::vector<std::uint8_t> bytes = ReadBytes(err);
  run.err.assign(bytes.begin(), bytes.end());
  // Removed before returning, because callers list this directory.
  std::filesystem::remove(err);
  return run;
}

}  // namespace varnholt::tool::testing
