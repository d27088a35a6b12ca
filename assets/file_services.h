// Sequential text input by file number, through a 512-byte buffer per file.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/call_site.h"

namespace varnholt {

// Opens an existing file for input under a file number, 1 to 255.
void OpenForInput(std::string_view name, int file_number, CallSite where = CallSite::current());

// Reads the next number item of the file into the target, converted to its
// type.
void ReadNumber(int file_number, float& target, CallSite where = CallSite::current());
void ReadNumber(int file_number, std::int16_t& target, CallSite where = CallSite::current());

// Closes the file and frees its number; a number not open is left alone.
void CloseFile(int file_number, CallSite where = CallSite::current());

// Forgets every open file (the host closes the handles at the end).
void ResetFileTable();

}  // namespace varnholt
