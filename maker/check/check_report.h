// check's report on the terminal: the findings, one a line, and the verdict.
#pragma once

#include <cstddef>
#include <string>

#include "maker/check/world_check.h"

namespace varnholt::tool {

// check's findings and verdict for the world in `dir` on standard output
// (`json`: as --json gives them); returns the number of errors.
std::size_t PrintCheck(const std::string& dir, const CheckReport& report, bool json);
// check's warnings alone, on standard error, for a command that goes on
// with the world (render, record, web, play).
void PrintCheckWarnings(const CheckReport& report);

}  // namespace varnholt::tool
