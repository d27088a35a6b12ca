// check: would the engine load and show this world, and what should its
// author know.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "apps/varnholt-tool/commands.h"
#include "apps/varnholt-tool/tool_error.h"
#include "apps/varnholt-tool/world_check.h"

namespace varnholt::tool {
namespace {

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
    throw UsageError{dir + ": no such directory"};
  }
}

std::string Plural(std::size_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace

std::size_t PrintCheck(const std::string& dir, const CheckReport& report, bool json) {
  const CheckOptions o{dir, json};
  const std::size_t errors = report.Errors();
  std::string verdict;
  if (report.load_stop) {
    verdict = "the engine stops while loading: " + report.load_stop->report;
  } else if (report.start_stop) {
    verdict = "the engine stops on its first screen: " + report.start_stop->report;
  } else if (errors != 0) {
    verdict = "the engine starts, and stops where the walk meets an error above";
  } else {
    verdict = "the engine loads and shows the world";
  }
  for (const Finding& f : report.findings) {
    std::puts((o.json ? FindingJson(f) : FindingText(f)).c_str());
  }
  if (o.json) {
    nlohmann::ordered_json j;
    j["summary"] = true;
    j["errors"] = errors;
    j["warnings"] = report.Warnings();
    j["runs"] = errors == 0;
    j["verdict"] = verdict;
    std::puts(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  } else {
    std::printf("%s: %s, %s; %s\n", o.dir.c_str(), Plural(errors, "error").c_str(),
                Plural(report.Warnings(), "warning").c_str(), verdict.c_str());
  }
  std::fflush(stdout);
  return errors;
}

void PrintCheckWarnings(const CheckReport& report) {
  std::fflush(stdout);
  for (const Finding& f : report.findings) {
    if (!f.error) std::fprintf(stderr, "%s\n", FindingText(f).c_str());
  }
}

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
    if (PrintCheck(o->dir, CheckWorld(o->dir), o->json) != 0) throw ExitStatus{1};
  });
}

}  // namespace varnholt::tool
