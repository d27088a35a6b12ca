// The two ways the program ends, the start-up settings they undo, and the
// run-time error report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/call_site.h"
#include "base/error_numbers.h"
#include "console/machine.h"

namespace varnholt {

// Made before the driver's first step: records redirection, switches break
// checking off, hooks the host's end requests to EndProgram.
void StartUpSettings(Machine& machine);

// The first use of a console or graphics service: opens the display. A
// display that cannot be had stops the program with error 5. Inline, as
// every drawing call passes here and only the first does anything.
void OpenDisplayFirstTime(Machine& machine, CallSite where);
inline void UseDisplay(Machine& machine, CallSite where) {
  if (!machine.StartUp.display_used) OpenDisplayFirstTime(machine, where);
}

// The normal end: files closed, display back to its start-up state, the
// machine restored, exit code 0.
[[noreturn]] void EndProgram(Machine& machine);

// The end after a failure: the report, the prompt and its key when the
// console is not redirected, then the end as EndProgram makes it.
[[noreturn]] void StopWithError(Machine& machine, ErrorNumber number,
                                CallSite where = CallSite::Here(VARNHOLT_CODE_UNIT));

// The fixed message of an error number, or "Unprintable error".
std::string_view ErrorMessage(ErrorNumber number);

// The report's line without its line ends:
// "Overflow in module VARNHOLT at address 0013:0067".
std::string ErrorReportLine(const ErrorRecord& error);

}  // namespace varnholt
