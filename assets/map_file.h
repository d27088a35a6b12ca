// The world map: a memory-image file read into MapBuffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/call_site.h"

namespace varnholt {

inline constexpr std::size_t kMapBufferWords = 32001;  // 64,002 bytes
inline constexpr std::size_t kMapBufferBytes = kMapBufferWords * 2;

// Cell (x, y) is byte x + 320 * y. Allocated by the driver, zero-filled.
extern std::int16_t* MapBuffer;

// Reads the file named by MapFileName into MapBuffer.
void LoadMap();

// Reads one memory-image file: a 7-byte header whose bytes 5 and 6 are the
// little-endian length, then that many data bytes, copied to destination.
// At most `capacity` bytes are written; data beyond it are ignored.
void LoadMemoryImage(std::string_view name, std::byte* destination, std::size_t capacity,
                     CallSite where = CallSite::current());

}  // namespace varnholt
