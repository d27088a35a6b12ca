// The world map: a memory-image file read into MapBuffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "assets/asset_buffers.h"
#include "base/call_site.h"

namespace varnholt {

// Reads the file named by MapFileName into MapBuffer.
void LoadMap();

// Reads one memory-image file: a 7-byte header whose bytes 5 and 6 are the
// little-endian length, then that many data bytes, copied to destination.
// At most `capacity` bytes are written; data beyond it are ignored.
void LoadMemoryImage(std::string_view name, std::byte* destination, std::size_t capacity,
                     CallSite where = CallSite::Here(VARNHOLT_CODE_UNIT));

}  // namespace varnholt
