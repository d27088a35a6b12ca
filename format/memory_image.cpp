/*
 * Converts map files between raw bytes and cells. Decoding checks the header first, then takes a
 * view of the data that follows, and MapFileOf copies that view into owned cells. Failures travel
 * in the result, so a short file still yields the bytes it has. Encoding runs the other way and
 * writes a fixed length, whatever length was read.
 */
#include "format/memory_image.h"

#include <algorithm>

namespace varnholt {
namespace {

// The low byte comes first; the caller must ensure that at + 1 is inside the span.
std::uint16_t WordAt(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::vector<std::uint8_t> HeaderBytes(const MapFile& map) {
  const auto low = [](std::uint16_t w) { return static_cast<std::uint8_t>(w & 0xFFu); };
  const auto high = [](std::uint16_t w) { return static_cast<std::uint8_t>(w >> 8); };
  // 64,000 is 0xFA00, so it fits the 16-bit field and is stored as 00 FA.
  constexpr auto kLength = static_cast<std::uint16_t>(kMapCells);
  return {map.id,           low(map.segment), high(map.segment), low(map.offset),
          high(map.offset), low(kLength),     high(kLength)};
}

}  // namespace

HeaderReading DecodeMemoryImageHeader(std::span<const std::uint8_t> first_bytes,
                                      std::size_t capacity) {
  HeaderReading reading;
  if (first_bytes.size() < kMemoryImageHeaderBytes) {
    reading.failure = MemoryImageFailure{kBadFileMode, first_bytes.size()};
    return reading;
  }
  MemoryImageHeader& header = reading.header;
  header.id = first_bytes[0];
  header.segment = WordAt(first_bytes, 1);
  header.offset = WordAt(first_bytes, 3);
  header.length = WordAt(first_bytes, 5);
  header.wanted = std::min<std::size_t>(header.length, capacity);
  return reading;
}

MemoryImage DecodeMemoryImage(std::span<const std::uint8_t> bytes, std::size_t capacity) {
  MemoryImage image;
  const HeaderReading reading = DecodeMemoryImageHeader(bytes, capacity);
  image.header = reading.header;
  if (reading.failure) {
    image.failure = reading.failure;
    return image;
  }
  const std::size_t follow = bytes.size() - kMemoryImageHeaderBytes;
  // This is a view into the caller's bytes, which must outlive the image.
  image.data = bytes.subspan(kMemoryImageHeaderBytes, std::min(follow, image.header.wanted));
  // With length 12 and only 10 bytes after the header, data keeps those 10 and the failure offset
  // is 17.
  if (follow < image.header.wanted) {
    image.failure = MemoryImageFailure{kBadFileMode, bytes.size()};
    return image;
  }
  // Measured against the length, not wanted, so data cut off by a small capacity does not count as
  // trailing.
  image.trailing = follow > image.header.length ? follow - image.header.length : 0;
  return image;
}

MapFile MapFileOf(const MemoryImage& image) {
  MapFile map;
  map.id = image.header.id;
  map.segment = image.header.segment;
  map.offset = image.header.offset;
  // A capacity above 64,000 can let extra data through; the bound keeps the copy inside the cells.
  std::copy_n(image.data.begin(), std::min(image.data.size(), kMapCells), map.cells.begin());
  return map;
}

std::vector<std::uint8_t> EncodeMapFile(const MapFile& map) {
  std::vector<std::uint8_t> out = HeaderBytes(map);
  out.reserve(kMemoryImageHeaderBytes + kMapCells);
  out.insert(out.end(), map.cells.begin(), map.cells.end());
  // Pads short cells with 0 or cuts long ones, so the size matches the header's length.
  out.resize(kMemoryImageHeaderBytes + kMapCells);
  return out;
}

std::vector<std::uint8_t> EncodeMapFile(MapFile&& map) {
  std::vector<std::uint8_t> out = std::move(map.cells);
  out.resize(kMapCells);
  // Still valid after the move, because the header uses only id, segment and offset.
  const std::vector<std::uint8_t> header = HeaderBytes(map);
  out.insert(out.begin(), header.begin(), header.end());
  return out;
}

CellsAboveTiles FindCellsAboveTiles(std::span<const std::uint8_t> cells) {
  CellsAboveTiles found;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (cells[i] <= kHighestTile) continue;
    if (found.count == 0) found.first = i;
    ++found.count;
  }
  return found;
}

std::string CellName(std::size_t cell) {
  return "(" + std::to_string(cell % kMapColumns) + ", " + std::to_string(cell / kMapColumns) + ")";
}

}  // namespace varnholt
