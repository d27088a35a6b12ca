// What the checks share: the violation report, the report-line parser and
// the scratch directory.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "console/ending.h"
#include "fuzz/checks.h"

namespace varnholt::fuzz {
namespace {

// Violation is where failures end: a false Require or a failed scratch write reaches it, and it
// leaves through Handler or prints and traps. The scratch functions share one directory, which the
// first ScratchDirectory call makes and registers for removal at exit. ReportOf rebuilds the
// expected line from the machine's recorded error and compares it with the output's start.
ViolationHandler Handler = nullptr;

std::string MakeScratchDirectory() {
  std::error_code error;
  std::filesystem::path base = "/dev/shm";  // memory, where it exists
  if (!std::filesystem::is_directory(base, error)) {
    base = std::filesystem::temp_directory_path();
  }
  std::string pattern = (base / "varnholt-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    // A failed mkdtemp may have altered the pattern, so the second try, for a base that exists but
    // refuses writing, starts from a fresh one.
    pattern = (std::filesystem::temp_directory_path() / "varnholt-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Violation("no scratch directory");
  }
  return pattern;
}

void RemoveScratchDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(ScratchDirectory(), ignored);
}

}  // namespace

void SetViolationHandler(ViolationHandler handler) { Handler = handler; }

void Violation(const std::string& what) {
  if (Handler != nullptr) Handler(what);
  std::fprintf(stderr, "property violated: %s\n", what.c_str());
  std::fflush(stderr);
  // Also reached if a handler returns, which keeps the [[noreturn]] promise.
  __builtin_trap();
}

ReportLine ReportOf(const Machine& machine, std::string_view out) {
  if (!machine.LastError) return {};
  const std::string line = "\r\n" + ErrorReportLine(*machine.LastError) + "\r\n";
  // The length is set even when the line was not written, so check `written` before cutting by it.
  return {machine.LastError->number, line.size(), out.starts_with(line)};
}

const std::string& ScratchDirectory() {
  // Never destroyed, so the removal at exit still finds the name.
  static const std::string* const directory = [] {
    const auto* made = new std::string(MakeScratchDirectory());
    // If making the directory throws through the handler, nothing is registered and the next call
    // tries again.
    std::atexit(RemoveScratchDirectory);
    return made;
  }();
  return *directory;
}

void WriteScratchFile(const std::string& name, Bytes bytes) {
  std::ofstream out(ScratchDirectory() + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) Violation("cannot write the scratch file " + name);
}

// A file that does not exist is no error, so CheckWorld can clear both spellings of a name
// unconditionally.
void RemoveScratchFile(const std::string& name) {
  std::error_code ignored;
  std::filesystem::remove(ScratchDirectory() + "/" + name, ignored);
}

}  // namespace varnholt::fuzz
