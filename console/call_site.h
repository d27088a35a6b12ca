// The failing address of a run-time error report.
//
// On the PC the report names the code segment and offset just after the call
// that failed. Here code has no segments, so the pair is the number of the
// source file that holds the failing call (its code unit, a fixed number per
// file, listed in the README) and the line of that call. Every service that
// can fail takes a `CallSite where = CallSite::current()` as its last
// argument, so the pair is that of the caller's own line.
#pragma once

#include <cstdint>
#include <string_view>

namespace varnholt {

// The place of a call, captured by a defaulted argument. Built on the
// compilers' __builtin_FILE and __builtin_LINE, which both GCC and clang
// evaluate at the caller's line (std::source_location is not usable with
// every compiler and library pairing we build with).
class CallSite {
 public:
  static constexpr CallSite current(const char* file = __builtin_FILE(),
                                    unsigned line = __builtin_LINE()) {
    return CallSite(file, line);
  }
  [[nodiscard]] constexpr const char* file_name() const { return file_; }
  [[nodiscard]] constexpr unsigned line() const { return line_; }

 private:
  constexpr CallSite(const char* file, unsigned line) : file_(file), line_(line) {}
  const char* file_;
  unsigned line_;
};

struct FailingAddress {
  std::uint16_t segment = 0;  // code unit number
  std::uint16_t offset = 0;   // line of the call
};

// Code unit numbers. Never renumber a unit: users quote these in reports.
struct CodeUnit {
  std::string_view file;  // path suffix, as the compiler names the file
  std::uint16_t number;
};

inline constexpr CodeUnit kCodeUnits[] = {
    {"engine/driver.cpp", 0x0001},
    {"engine/view.cpp", 0x0002},
    {"engine/poll_key.cpp", 0x0003},
    {"engine/title_screen.cpp", 0x0004},
    {"assets/map_file.cpp", 0x0011},
    {"assets/picture_files.cpp", 0x0012},
    {"assets/file_services.cpp", 0x0013},
    {"console/text.cpp", 0x0021},
    {"console/graphics.cpp", 0x0022},
    {"console/ending.cpp", 0x0023},
};

constexpr std::uint16_t CodeUnitOf(std::string_view file_name) {
  for (const CodeUnit& unit : kCodeUnits) {
    if (file_name.ends_with(unit.file)) return unit.number;
  }
  return 0;  // a unit outside the program, such as a test
}

constexpr FailingAddress AddressOf(const CallSite& where) {
  return {CodeUnitOf(where.file_name()), static_cast<std::uint16_t>(where.line())};
}

}  // namespace varnholt
