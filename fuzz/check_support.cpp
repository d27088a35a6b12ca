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

ViolationHandler Handler = nullptr;

bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

bool IsHex4(std::string_view text) {
  if (text.size() < 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    if (!IsUpperHex(text[i])) return false;
  }
  return true;
}

std::string MakeScratchDirectory() {
  std::error_code error;
  std::filesystem::path base = "/dev/shm";  // memory, where it exists
  if (!std::filesystem::is_directory(base, error)) {
    base = std::filesystem::temp_directory_path();
  }
  std::string pattern = (base / "varnholt-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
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
  __builtin_trap();
}

ReportLine ParseReport(std::string_view out) {
  constexpr std::string_view kMiddle = " in module VARNHOLT at address ";
  if (!out.starts_with("\r\n")) return {};
  const std::size_t middle = out.find(kMiddle, 2);
  if (middle == std::string_view::npos) return {};
  const std::string_view message = out.substr(2, middle - 2);
  ErrorNumber number = 0;
  for (unsigned n = 1; n <= 255; ++n) {
    const auto candidate = static_cast<ErrorNumber>(n);
    if (ErrorMessage(candidate) == message && message != "Unprintable error") {
      number = candidate;
      break;
    }
  }
  if (number == 0) return {};
  std::string_view rest = out.substr(middle + kMiddle.size());
  if (!IsHex4(rest) || rest.size() < 11 || rest[4] != ':' || !IsHex4(rest.substr(5)) ||
      rest.substr(9, 2) != "\r\n") {
    return {};
  }
  return {number, middle + kMiddle.size() + 11};
}

const std::string& ScratchDirectory() {
  // Never destroyed, so the removal at exit still finds the name.
  static const std::string* const directory = [] {
    const auto* made = new std::string(MakeScratchDirectory());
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

void RemoveScratchFile(const std::string& name) {
  std::error_code ignored;
  std::filesystem::remove(ScratchDirectory() + "/" + name, ignored);
}

}  // namespace varnholt::fuzz
