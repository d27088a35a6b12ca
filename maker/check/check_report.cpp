// check's findings and its verdict, as check prints them and as the
// commands that go on with a world print its warnings.
#include "maker/check/check_report.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace varnholt::tool {
namespace {

std::string Plural(std::size_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace

// The verdict names the earliest stop: one while loading outranks one on the first screen, and
// either outranks plain errors. Findings are printed before it, which is what lets its text point
// to an error "above".
std::size_t PrintCheck(const std::string& dir, const CheckReport& report, bool json) {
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
    std::puts((json ? FindingJson(f) : FindingText(f)).c_str());
  }
  if (json) {
    nlohmann::ordered_json j;
    j["summary"] = true;
    j["errors"] = errors;
    j["warnings"] = report.Warnings();
    j["runs"] = errors == 0;
    j["verdict"] = verdict;
    // An indent of -1 keeps the summary on one line, like a finding. By default dump throws on
    // bytes that are not UTF-8; the replace handler writes a substitute character instead.
    std::puts(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  } else {
    std::printf("%s: %s, %s; %s\n", dir.c_str(), Plural(errors, "error").c_str(),
                Plural(report.Warnings(), "warning").c_str(), verdict.c_str());
  }
  std::fflush(stdout);
  return errors;
}

void PrintCheckWarnings(const CheckReport& report) {
  // Standard output is buffered and standard error usually is not: flushing first keeps earlier
  // output ahead of the warnings when both go to one terminal.
  std::fflush(stdout);
  for (const Finding& f : report.findings) {
    if (!f.error) std::fprintf(stderr, "%s\n", FindingText(f).c_str());
  }
}

}  // namespace varnholt::tool
