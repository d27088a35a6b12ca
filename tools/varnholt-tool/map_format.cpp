/*
 * Translates between the bytes of a map file and a MapFile. Decoding is lenient where the data can
 * still be used: it fills or cuts the cells to 64,000 and adds a warning for whatever would not
 * survive being written back. Encoding always produces the full length, so a map that was short or
 * long comes out complete.
 */
#include "tools/varnholt-tool/map_format.h"

#include <algorithm>

#include "tools/varnholt-tool/tool_error.h"

namespace varnholt::tool {
namespace {

// Low byte first: 00 FA is 0xFA00, or 64,000. The caller makes sure that both bytes exist.
std::uint16_t WordAt(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

void PutWord(std::vector<std::uint8_t>& out, std::uint16_t word) {
  out.push_back(static_cast<std::uint8_t>(word & 0xFFu));
  out.push_back(static_cast<std::uint8_t>(word >> 8));
}

}  // namespace

std::string CellName(std::size_t cell) {
  return "(" + std::to_string(cell % kMapColumns) + ", " + std::to_string(cell / kMapColumns) + ")";
}

MapFile DecodeMapFile(std::span<const std::uint8_t> bytes, const std::string& name,
                      std::vector<std::string>& warnings) {
  // Has to come before the WordAt calls, which do not check their range.
  if (bytes.size() < kMapHeaderBytes) {
    throw ToolError{name + ": " + std::to_string(bytes.size()) +
                    " bytes, shorter than the 7-byte header of a map file"};
  }
  MapFile map;
  map.id = bytes[0];
  map.segment = WordAt(bytes, 1);
  map.offset = WordAt(bytes, 3);
  const std::size_t length = WordAt(bytes, 5);
  const std::size_t data = bytes.size() - kMapHeaderBytes;
  if (data < length) {
    throw ToolError{name + ": byte " + std::to_string(bytes.size()) + ": the file ends after " +
                    std::to_string(data) + " of the " + std::to_string(length) +
                    " data bytes its length field (bytes 5 and 6) promises"};
  }
  // The length field can reach 65,535, more than there are cells, so the copy is capped. Cells
  // beyond a shorter length keep the 0 they were created with.
  const std::size_t used = std::min(length, kMapCellCount);
  std::copy_n(bytes.begin() + kMapHeaderBytes, used, map.cells.begin());
  // A length of 63,000, for example, names cell (280, 196) as the first one left at 0.
  if (length < kMapCellCount) {
    warnings.push_back(name + ": bytes 5 and 6: the length field is " + std::to_string(length) +
                       ", not 64000; the cells from " + CellName(length) +
                       " on are 0, as the engine loads them");
  } else if (length > kMapCellCount) {
    warnings.push_back(name + ": bytes 5 and 6: the length field is " + std::to_string(length) +
                       ", not 64000; the " + std::to_string(length - kMapCellCount) +
                       " data bytes after the last cell are not kept");
  }
  // Separate from the length check, so one file can give both warnings.
  if (data > length) {
    warnings.push_back(name + ": byte " + std::to_string(kMapHeaderBytes + length) + ": the " +
                       std::to_string(data - length) +
                       " bytes after the data are never read and are not kept");
  }
  return map;
}

std::vector<std::uint8_t> EncodeMapFile(const MapFile& map) {
  std::vector<std::uint8_t> out;
  out.reserve(kMapHeaderBytes + kMapCellCount);
  out.push_back(map.id);
  PutWord(out, map.segment);
  PutWord(out, map.offset);
  PutWord(out, static_cast<std::uint16_t>(kMapCellCount));
  out.insert(out.end(), map.cells.begin(), map.cells.end());
  return out;
}

std::vector<std::uint8_t> EncodeMapFile(MapFile&& map) {
  std::vector<std::uint8_t> out = std::move(map.cells);
  // Makes the cells agree with the length field written below, padding with 0 or cutting.
  out.resize(kMapCellCount);
  std::vector<std::uint8_t> header;
  header.push_back(map.id);
  PutWord(header, map.segment);
  PutWord(header, map.offset);
  PutWord(header, static_cast<std::uint16_t>(kMapCellCount));
  // Shifts the cells up by seven bytes. A vector from NewCells has that room reserved, so it need
  // not reallocate.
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

}  // namespace varnholt::tool
