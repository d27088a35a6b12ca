/*
 * Builds each file completely as a byte string in memory and then writes it in one call. The Write
 * functions only join a byte builder to WriteAll, so the same bytes can be had without touching
 * the disk.
 */
#include "tools/worldgen/files.h"

#include <fstream>

namespace varnholt::worldgen {

namespace {

constexpr int kSegment = 0x9000;
constexpr int kOffset = 0x0000;

void PutWord(std::string& out, int value) {
  // Low byte first: 0x9000 is stored as 00 90.
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

bool WriteAll(const std::string& path, const std::string& bytes) {
  // Binary mode keeps CR LF and raw cell bytes from being translated. After a failed open the
  // write does nothing and the stream stays failed, so the test below covers that too.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

}  // namespace

int PixelWord(std::uint8_t left, std::uint8_t right) {
  const int word = left + 256 * right;
  // Left 1 and right 200 make 51201, which becomes -14335.
  return word >= 32768 ? word - 65536 : word;
}

bool WriteMapFile(const std::string& path, const std::vector<std::uint8_t>& cells) {
  return WriteAll(path, MapFileBytes(cells));
}

bool WritePictureFile(const std::string& path, const Picture& picture) {
  return WriteAll(path, PictureFileBytes(picture));
}

std::string MapFileBytes(const std::vector<std::uint8_t>& cells) {
  std::string out;
  out.push_back(static_cast<char>(0xFD));
  PutWord(out, kSegment);
  PutWord(out, kOffset);
  PutWord(out, static_cast<int>(cells.size()));
  out.append(cells.begin(), cells.end());
  return out;
}

std::string PictureFileBytes(const Picture& picture) {
  constexpr int kVersion = 1;
  std::string out = std::to_string(kPictureSize) + "," + std::to_string(kPictureSize) + "," +
                    std::to_string(kVersion) + "\r\n";
  out += std::to_string(kPictureSize * 8) + "," + std::to_string(kPictureSize) + "\r\n";
  for (int y = 0; y < kPictureSize; ++y) {
    for (int x = 0; x < kPictureSize; x += 2) {
      // Pixels lie row by row; taking i and i + 1 together relies on an even picture size.
      const std::size_t i =
          static_cast<std::size_t>(y) * kPictureSize + static_cast<std::size_t>(x);
      if (x > 0) out += ",";
      out += std::to_string(PixelWord(picture[i], picture[i + 1]));
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace varnholt::worldgen
