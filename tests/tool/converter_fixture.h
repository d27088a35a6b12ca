// Fixtures of the converter tests: a small asymmetric map, a world directory
// holding it with the demo world's pictures, and a way to run the built tool.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "format/memory_image.h"
#include "maker/commands/web_page.h"
#include "maker/outputs/tool_error.h"
#include "tests/tool/tool_fixture.h"

namespace varnholt::tool::testing {

// Every tile in every corner region, a different value at each corner and
// next to it, and rows that are not shifted copies of each other, so that
// a transposed, mirrored or shifted converter gives another map.
inline std::uint8_t FixtureCell(int x, int y) {
  if (x == 0 && y == 0) return 1;
  if (x == 1 && y == 0) return 2;
  if (x == 0 && y == 1) return 3;
  if (x == 319 && y == 0) return 3;
  if (x == 0 && y == 199) return 2;
  if (x == 319 && y == 199) return 1;
  return static_cast<std::uint8_t>((x * 3 + y * y + x / 7) % 4);
}

inline MapFile FixtureMap() {
  MapFile map;
  map.segment = 0x9000;
  map.offset = 0x1234;
  for (int y = 0; y < kMapRows; ++y) {
    for (int x = 0; x < kMapColumns; ++x) {
      map.cells[static_cast<std::size_t>(x + kMapColumns * y)] = FixtureCell(x, y);
    }
  }
  return map;
}

inline std::filesystem::path SourceDir() { return VARNHOLT_SOURCE_DIR; }
inline std::filesystem::path ToolBinary() {
  return std::filesystem::path(VARNHOLT_BINARY_DIR) / "varnholt-tool";
}

// The global ids of the fixture through a tileset at firstgid 1.
inline std::vector<std::uint32_t> FixtureGids() {
  std::vector<std::uint32_t> gids;
  for (const std::uint8_t cell : FixtureMap().cells) gids.push_back(cell + 1u);
  return gids;
}

inline std::vector<std::uint8_t> GidBytes(const std::vector<std::uint32_t>& gids) {
  std::vector<std::uint8_t> bytes;
  for (const std::uint32_t g : gids) {
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(g >> (8 * k)));
  }
  return bytes;
}

// Base64 as the tool writes it into the web page.
using tool::Base64;

inline std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& bytes, int window) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, window, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::vector<std::uint8_t> out(deflateBound(&z, bytes.size()));
  z.next_in = const_cast<Bytef*>(bytes.data());
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline std::vector<std::uint8_t> Zstd(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> out(ZSTD_compressBound(bytes.size()));
  out.resize(ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), 3));
  return out;
}

// A world in `dir`: the fixture map and the demo world's six pictures.
inline void MakeWorld(const std::filesystem::path& dir, const MapFile& map = FixtureMap()) {
  for (const char* name : {"t0.til", "t1.til", "t2.til", "t3.til", "man.chr", "man.msk"}) {
    std::filesystem::copy_file(SourceDir() / "world" / name, dir / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
  WriteBytes(dir / "map.bsv", EncodeMapFile(map));
}

// The message of the ToolError that `action` throws, or "" (and a failure).
template <class Action>
std::string ErrorOf(Action&& action) {
  try {
    action();
  } catch (const ToolError& e) {
    return e.message;
  }
  ADD_FAILURE() << "no ToolError";
  return {};
}

struct ToolRun {
  int status = -1;
  std::string err;
};

// Runs build/varnholt-tool with the arguments (words without blanks or
// quotes) and its standard error caught.
ToolRun RunTool(const std::string& arguments, const std::filesystem::path& scratch);

}  // namespace varnholt::tool::testing
