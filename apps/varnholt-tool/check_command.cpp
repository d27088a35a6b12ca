// check: would the engine load and show this world, and what should its
// author know.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "apps/varnholt-tool/commands.h"
#include "maker/check/check_report.h"
#include "maker/check/world_check.h"
#include "maker/outputs/tool_error.h"

namespace varnholt::tool {
namespace {

// Registers the check subcommand and turns its result into an exit status. Parsing fills one
// shared CheckOptions; the callback then tests the directory, checks the world and prints the
// findings. Failures leave as exceptions: UsageError for a bad directory, ExitStatus for a world
// with errors.
struct CheckOptions {
  std::string dir = ".";
  bool json = false;
};

// A DIR that names no directory is bad usage, said as varnholt says it.
void RequireDirectory(const std::string& dir) {
  struct stat status {};
  if (::stat(dir.c_str(), &status) == 0) {
    if (!S_ISDIR(status.st_mode)) throw UsageError{dir + ": not a directory"};
  } else if (errno == ENOENT || errno == ENOTDIR) {
    // ENOTDIR means that an earlier part of the path is a file, as in map.bsv/x. Any other
    // failure, such as EACCES, throws nothing here, so CheckWorld still runs on the path.
    throw UsageError{dir + ": no such directory"};
  }
}

}  // namespace

void AddCheckCommand(CLI::App& app) {
  auto o = std::make_shared<CheckOptions>();
  auto* cmd = app.add_subcommand(
      "check",
      "Load a world with the engine's own loaders and report, like a compiler, every\n"
      "problem that would stop the engine (with its error number and message) and what\n"
      "an author should know: bare LF line ends, item counts, blocks that are not\n"
      "16 x 16, masks other than 0 and 255, figure colour where the tile shows, cells\n"
      "above 3 that come into view, a map length other than 64000, names that match\n"
      "several files. Exit status 0: the engine runs; 1: it would stop; 2: bad usage.");
  cmd->add_option("dir", o->dir, "The world directory (default: the current one)");
  cmd->add_flag("--json", o->json, "One JSON object per finding and a summary, one per line");
  cmd->callback([o] {
    RequireDirectory(o->dir);
    // The findings are printed before the throw, so status 1 always comes with its report.
    if (PrintCheck(o->dir, CheckWorld(o->dir), o->json) != 0) throw ExitStatus{1};
  });
}

}  // namespace varnholt::tool
