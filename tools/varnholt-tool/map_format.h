// The map file as the converters see it: a memory-image file of 320 x 200
// one-byte cells behind a 7-byte header.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace varnholt::tool {

inline constexpr int kMapColumns = 320;
inline constexpr int kMapRows = 200;
inline constexpr std::size_t kMapCellCount = std::size_t{kMapColumns} * kMapRows;  // 64,000
inline constexpr std::size_t kMapHeaderBytes = 7;
inline constexpr std::uint8_t kMemoryImageId = 0xFD;
inline constexpr int kHighestTile = 3;

struct MapFile {
  // The header fields the engine never looks at, kept so that a map goes
  // back to the same bytes.
  std::uint8_t id = kMemoryImageId;
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  std::vector<std::uint8_t> cells = NewCells();  // x + 320 * y

  // 64,000 cells of 0, with room for the header in front (EncodeMapFile).
  static std::vector<std::uint8_t> NewCells() {
    std::vector<std::uint8_t> cells;
    cells.reserve(kMapHeaderBytes + kMapCellCount);
    cells.resize(kMapCellCount);
    return cells;
  }
};

// Reads a map file as the engine's loader does: a short header or fewer data
// bytes than the length field says is a ToolError naming `name` and the byte
// offset; cells the data do not reach are 0. Anything that would not come
// back as the same bytes (a length other than 64,000, bytes after the data)
// is added to `warnings`.
MapFile DecodeMapFile(std::span<const std::uint8_t> bytes, const std::string& name,
                      std::vector<std::string>& warnings);

// The 64,007 bytes of a complete map file. The second form puts the header
// in front of the map's own cells, without a copy of the cells elsewhere.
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

}  // namespace varnholt::tool
