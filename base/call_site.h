// The failing address of a run-time error report.
//
// On the PC the report names the code segment and offset just after the call
// that failed. Here code has no segments, so the pair is the number of the
// source file that holds the failing call (its code unit, a fixed number per
// file, listed in the README) and a number of that call's own. The program's
// calls take theirs from one table, base/call_sites.h, so that moving a line
// changes nothing a user sees.
//
// Every source file that includes a service able to fail declares its own
// unit before its first include:
//
//   #define VARNHOLT_CODE_UNIT 0x0002
//
// and every such service takes
// `CallSite where = CallSite::Here(VARNHOLT_CODE_UNIT)` as its last argument.
// The program passes a constant of the table; a caller outside it (a tool, a
// test) may leave the default, the pair of its own file and line. A file
// without the definition does not compile, so a new or renamed file cannot
// report a unit nobody gave it. The defaults are those of non-inline
// functions, which each translation unit may give its own; inline helpers
// take an explicit site.
#pragma once

#ifndef VARNHOLT_CODE_UNIT
#error \
    "Define VARNHOLT_CODE_UNIT (this file's code unit, see the README's table) before the first include: the failing services name it in their default call site."
#endif

#include <cstdint>

namespace varnholt {

// The place of a call, captured by a defaulted argument. Built on the
// compilers' __builtin_LINE, which both GCC and clang evaluate at the
// caller's line (std::source_location is not usable with every compiler and
// library pairing we build with).
class CallSite {
 public:
  static constexpr CallSite Here(std::uint16_t unit, unsigned line = __builtin_LINE()) {
    return CallSite(unit, line);
  }
  // A call of the program's, from base/call_sites.h.
  static constexpr CallSite At(std::uint16_t unit, unsigned offset) {
    return CallSite(unit, offset);
  }
  [[nodiscard]] constexpr std::uint16_t unit() const { return unit_; }
  [[nodiscard]] constexpr unsigned line() const { return line_; }

 private:
  constexpr CallSite(std::uint16_t unit, unsigned line) : unit_(unit), line_(line) {}
  std::uint16_t unit_;
  unsigned line_;
};

struct FailingAddress {
  std::uint16_t segment = 0;  // code unit number
  std::uint16_t offset = 0;   // the call's number in its unit
};

constexpr FailingAddress AddressOf(const CallSite& where) {
  return {where.unit(), static_cast<std::uint16_t>(where.line())};
}

}  // namespace varnholt
