// The properties the fuzz targets check, one function per target. libFuzzer
// calls them through thin wrappers (fuzz_*.cpp); the regression test
// (tests/fuzz_regress) replays the kept inputs through the same functions.
//
// A check that finds a property broken calls Violation, which reports what
// broke and traps, so that libFuzzer keeps the input. The regression test
// installs a handler that throws instead, so one bad input fails one test.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/machine.h"
#include "host/host.h"

namespace varnholt::fuzz {

using Bytes = std::span<const std::uint8_t>;

// Items cut from the bytes, converted and stored into words and singles;
// the same bytes read as a picture file with ReadNumber.
void CheckNumberReader(Bytes data);
// The bytes as a memory-image file loaded into a map-sized destination.
void CheckMemoryImage(Bytes data);
// The bytes split into the seven world files and a few keys; the whole
// program runs on them.
void CheckWorld(Bytes data);
// The bytes as host key events through the PC keyboard into PollKey.
void CheckKeys(Bytes data);

// The separator between the parts of a world input: map, t0 .. t3, man.chr,
// man.msk, keys. A missing part is a missing file.
inline constexpr std::string_view kWorldSeparator = "@@@@";

using ViolationHandler = void (*)(const std::string& what);
// Replaces the trap; the handler must not return (it may throw).
void SetViolationHandler(ViolationHandler handler);
[[noreturn]] void Violation(const std::string& what);

inline void Require(bool holds, std::string_view what) {
  if (!holds) Violation(std::string(what));
}

// The error the machine recorded when it stopped (0 when it did not), and
// whether `out` starts with the report line for it,
// "\r\n<message> in module VARNHOLT at address XXXX:XXXX\r\n", of which
// `length` is the length.
struct ReportLine {
  ErrorNumber number = 0;
  std::size_t length = 0;
  bool written = false;
};
ReportLine ReportOf(const Machine& machine, std::string_view out);

// A directory of the process's own for the files a check writes, made on the
// first call and removed when the process ends.
const std::string& ScratchDirectory();
void WriteScratchFile(const std::string& name, Bytes bytes);
void RemoveScratchFile(const std::string& name);

}  // namespace varnholt::fuzz
