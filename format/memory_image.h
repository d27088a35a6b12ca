// Memory-image files, the map file's format: a 7-byte header (an
// identifying byte, the segment and offset the image was saved from, the
// little-endian count of data bytes), then the data. Only the length
// matters to a loader; it copies the data to a destination of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/error_numbers.h"
#include "format/layout.h"

namespace varnholt {

inline constexpr std::size_t kMemoryImageHeaderBytes = 7;
inline constexpr std::uint8_t kMemoryImageId = 0xFD;

struct MemoryImageHeader {
  std::uint8_t id = kMemoryImageId;
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  std::uint16_t length = 0;
  // The data bytes a loader reads: the length, or the capacity of its
  // destination when that is smaller (the rest has nowhere to go).
  std::size_t wanted = 0;
};

// Why a file does not load, and where: error 54 "Bad file mode" at the byte
// offset where the file ends too soon.
struct MemoryImageFailure {
  ErrorNumber error = kBadFileMode;
  std::size_t offset = 0;
};

// The header from the first bytes of a file: fewer than 7 fail.
struct HeaderReading {
  MemoryImageHeader header;
  std::optional<MemoryImageFailure> failure;
};
HeaderReading DecodeMemoryImageHeader(std::span<const std::uint8_t> first_bytes,
                                      std::size_t capacity);

// A whole file (or at least its header and `capacity` data bytes), read as
// a loader with a destination of `capacity` bytes reads it. The data are
// the `wanted` bytes that land in the destination; on a failure they are
// those present, which a loader has stored before it stops.
struct MemoryImage {
  MemoryImageHeader header;
  std::span<const std::uint8_t> data;
  std::size_t trailing = 0;  // bytes after the length's data, never read
  std::optional<MemoryImageFailure> failure;
};
MemoryImage DecodeMemoryImage(std::span<const std::uint8_t> bytes, std::size_t capacity);

// A map file as a tool keeps it: the header words that matter to no
// loader, kept so that a map goes back to the same bytes, and the 64,000
// cells (x + 320 * y).
struct MapFile {
  std::uint8_t id = kMemoryImageId;
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  std::vector<std::uint8_t> cells = NewCells();

  // 64,000 cells of 0, with room for the header in front (EncodeMapFile).
  static std::vector<std::uint8_t> NewCells() {
    std::vector<std::uint8_t> cells;
    cells.reserve(kMemoryImageHeaderBytes + kMapCells);
    cells.resize(kMapCells);
    return cells;
  }
};

// The cells the engine's buffer holds after loading the image: the data up
// to 64,000 cells, 0 where the data do not reach.
MapFile MapFileOf(const MemoryImage& image);

// The 64,007 bytes of a complete map file, length 64,000. The second form
// puts the header in front of the map's own cells without a copy.
std::vector<std::uint8_t> EncodeMapFile(const MapFile& map);
std::vector<std::uint8_t> EncodeMapFile(MapFile&& map);

// How many cells hold a value above 3 (no tile), and the first of them in
// row order.
struct CellsAboveTiles {
  std::size_t count = 0;
  std::size_t first = 0;  // x + 320 * y, when count > 0
};
CellsAboveTiles FindCellsAboveTiles(std::span<const std::uint8_t> cells);

// "(x, y)" of cell x + 320 * y.
std::string CellName(std::size_t cell);

}  // namespace varnholt
