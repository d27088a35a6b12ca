// The memory-image file service, apart from LoadMap so that a program can
// use it without the engine's world state.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/call_site.h"
#include "console/machine.h"

namespace varnholt {

// Reads one memory-image file: a 7-byte header whose bytes 5 and 6 are the
// little-endian length, then that many data bytes, copied to destination.
// At most `capacity` bytes are written; data beyond it are ignored.
void LoadMemoryImage(Machine& machine, std::string_view name, std::byte* destination,
                     std::size_t capacity, CallSite where = CallSite::Here(VARNHOLT_CODE_UNIT));

}  // namespace varnholt
