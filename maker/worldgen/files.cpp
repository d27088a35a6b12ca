/*
 * Encodes map cells and pictures into file images and writes them to disk. The two writers get
 * their bytes from the same functions a caller can use directly, so both routes give the same
 * content. Both then go through one routine that replaces the whole file.
 */
#include "maker/worldgen/files.h"

#include <fstream>
#include <utility>

#include "format/memory_image.h"
#include "format/picture_file.h"

namespace varnholt::worldgen {

namespace {

// The segment the demo world's map names (no loader reads it).
constexpr std::uint16_t kSegment = 0x9000;

bool WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // After a failed open the write does nothing and the stream converts to false here.
  return static_cast<bool>(file);
}

}  // namespace

bool WriteMapFile(const std::string& path, const std::vector<std::uint8_t>& cells) {
  return WriteAll(path, MapFileBytes(cells));
}

bool WritePictureFile(const std::string& path, const Picture& picture) {
  return WriteAll(path, PictureFileBytes(picture));
}

std::string MapFileBytes(const std::vector<std::uint8_t>& cells) {
  MapFile map;
  map.segment = kSegment;
  map.cells = cells;
  const std::vector<std::uint8_t> bytes = EncodeMapFile(std::move(map));
  return {bytes.begin(), bytes.end()};
}

std::string PictureFileBytes(const Picture& picture) {
  const std::vector<std::uint8_t> bytes = EncodePictureFile(picture);
  return {bytes.begin(), bytes.end()};
}

}  // namespace varnholt::worldgen
