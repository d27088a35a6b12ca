// Sequential text input by file number, through a 512-byte buffer per file.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/call_site.h"
#include "console/machine.h"

namespace varnholt {

// Opens an existing file for input under a file number, 1 to 255.
void OpenForInput(Machine& machine, std::string_view name, int file_number,
                  CallSite where = CallSite::Here(VARNHOLT_CODE_UNIT));

// Reads the next number item of the file into the target, converted to its
// type.
void ReadNumber(Machine& machine, int file_number, float& target,
                CallSite where = CallSite::Here(VARNHOLT_CODE_UNIT));
void ReadNumber(Machine& machine, int file_number, std::int16_t& target,
                CallSite where = CallSite::Here(VARNHOLT_CODE_UNIT));

// Closes the file and frees its number; a number not open is left alone.
void CloseFile(Machine& machine, int file_number,
               CallSite where = CallSite::Here(VARNHOLT_CODE_UNIT));

}  // namespace varnholt
