// Memory-image files read into a map-sized destination.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "asset_fixture.h"
#include "assets/memory_image.h"

namespace varnholt {
namespace {

// Builds memory-image files byte by byte, loads them with LoadMemoryImage and compares the
// destination afterwards. A file is the seven bytes of Header followed by data. The destination is
// the front of memory_, and the guard bytes behind it show whether a load ran past the end. Tests
// write a file and call Load, then use ExpectHolds to compare the buffer or, where a load stops
// and just the bounds matter, ExpectGuardIntact.
constexpr std::size_t kGuardBytes = 4096;
constexpr std::uint8_t kGuard = 0xA5;

// A header with the given identifying byte, segment, offset and length.
std::string Header(std::uint8_t id, std::uint16_t segment, std::uint16_t offset,
                   std::uint16_t length) {
  // Each word goes low byte first: the length 64000 is 0xFA00 and is written as 00 FA.
  const auto byte = [](unsigned v) { return static_cast<char>(v & 0xFF); };
  return {byte(id),           byte(segment), byte(segment >> 8u), byte(offset),
          byte(offset >> 8u), byte(length),  byte(length >> 8u)};
}

// Data bytes that differ from their neighbours and from zero.
std::string Pattern(std::size_t count) {
  std::string data(count, '\0');
  // The values run from 1 to 251 and start over. As 251 shares no factor with 256 or 320, data
  // displaced by a 256-byte block or one map row also differs.
  for (std::size_t i = 0; i < count; ++i) data[i] = static_cast<char>(1 + i % 251);
  return data;
}

class MapFileTest : public AssetTest {
 protected:
  // The buffer starts as zeros, so bytes that a load leaves alone can be told from Pattern, which
  // has no zero.
  MapFileTest() : memory_(kMapBufferBytes + kGuardBytes, std::byte{0}) {
    std::fill(memory_.begin() + kMapBufferBytes, memory_.end(), std::byte{kGuard});
  }

  void Load(const std::string& name = "map.bsv") {
    // The size passed leaves out the guard, which therefore lies beyond what the loader may write.
    LoadMemoryImage(machine(), name, memory_.data(), kMapBufferBytes);
  }

  // The destination holds `data` from byte 0, zeros after it, and the guard
  // behind the buffer is untouched.
  void ExpectHolds(const std::string& data) const {
    ASSERT_LE(data.size(), kMapBufferBytes);
    for (std::size_t i = 0; i < kMapBufferBytes; ++i) {
      // Where char is signed, the byte 250 would be -6 and never equal the stored value, hence the
      // cast to an unsigned byte.
      const auto want = i < data.size() ? static_cast<std::uint8_t>(data[i]) : 0;
      // ASSERT leaves this helper at the first difference, which avoids thousands of messages, but
      // the calling test goes on.
      ASSERT_EQ(std::to_integer<std::uint8_t>(memory_[i]), want) << "byte " << i;
    }
    ExpectGuardIntact();
  }

  void ExpectGuardIntact() const {
    EXPECT_TRUE(std::all_of(memory_.begin() + kMapBufferBytes, memory_.end(),
                            [](std::byte b) { return b == std::byte{kGuard}; }));
  }

  std::vector<std::byte> memory_;
};

// The length inside `header` must equal the size of `data`, since the test expects exactly `data`
// followed by zeros.
struct ImageCase {
  std::string name;
  std::string header;
  std::string data;      // what lands in the destination
  std::string trailing;  // after the data, never read
};

// The case's name, so that the test's name is the same in every build.
void PrintTo(const ImageCase& c, std::ostream* out) { *out << c.name; }

class MemoryImageLoads : public MapFileTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(MemoryImageLoads, CopiesTheDataToTheStartOfTheDestination) {
  const ImageCase& c = GetParam();
  Write("map.bsv", c.header + c.data + c.trailing);
  Load();
  ExpectHolds(c.data);
}

// ControlZInData passes its length, 5, because a string built from the bare literal would end at
// the zero byte after two characters. NoData checks that a length of 0 leaves the whole buffer
// zero although bytes follow the header.
INSTANTIATE_TEST_SUITE_P(
    Headers, MemoryImageLoads,
    ::testing::Values(
        ImageCase{"FullMap", Header(0xFD, 0x9000, 0, 64000), Pattern(64000), ""},
        // Neither the identifying byte nor the save address matters.
        ImageCase{"AnyIdentifyingByte", Header(0x00, 0x9000, 0, 64000), Pattern(64000), ""},
        ImageCase{"AnySegmentAndOffset", Header(0xFD, 0xB800, 0x1234, 300), Pattern(300), ""},
        ImageCase{"NoData", Header(0xFD, 0, 0, 0), "", "leftover"},
        ImageCase{"ShortMap", Header(0xFD, 0, 0, 1000), Pattern(1000), ""},
        ImageCase{"TrailingEndOfFileByte", Header(0xFD, 0, 0, 640), Pattern(640), "\x1a"},
        // A byte 26 in the data is data.
        ImageCase{"ControlZInData", Header(0xFD, 0, 0, 5), std::string("\x1a\x1a\0\x1a\x03", 5),
                  ""},
        ImageCase{"WholeBuffer", Header(0xFD, 0, 0, 64002), Pattern(64002), "more"}),
    [](const auto& test) { return test.param.name; });

TEST_F(MapFileTest, CellsLieRowByRow) {
  std::string data(64000, '\0');
  data[319] = 1;    // (319, 0)
  data[320] = 2;    // (0, 1)
  // 319 + 320 * 199 = 63999, the last cell of a map of 320 by 200.
  data[63999] = 3;  // (319, 199)
  Write("map.bsv", Header(0xFD, 0, 0, 64000) + data);
  Load();
  const auto cell = [this](int x, int y) {
    return std::to_integer<int>(memory_[static_cast<std::size_t>(x + 320 * y)]);
  };
  EXPECT_EQ(cell(319, 0), 1);
  EXPECT_EQ(cell(0, 1), 2);
  EXPECT_EQ(cell(319, 199), 3);
}

TEST_F(MapFileTest, ALengthBeyondTheBufferFillsItAndWritesNothingPastIt) {
  // 65535 is the largest length that the two header bytes can express.
  Write("map.bsv", Header(0xFD, 0, 0, 65535) + Pattern(65535));
  Load();
  ExpectHolds(Pattern(kMapBufferBytes));
}

TEST_F(MapFileTest, ALengthBeyondTheBufferStillNeedsTheBytesThatFit) {
  // The length is cut to the size of the buffer, and 60000 bytes are still too few for that.
  Write("map.bsv", Header(0xFD, 0, 0, 65535) + Pattern(60000));
  EXPECT_TRUE(Stops(54, [this] { Load(); }));
  ExpectGuardIntact();
}

struct BadImageCase {
  std::string name;
  std::string bytes;
};

// The case's name, so that the test's name is the same in every build.
void PrintTo(const BadImageCase& c, std::ostream* out) { *out << c.name; }

class MemoryImageRejects : public MapFileTest,
                           public ::testing::WithParamInterface<BadImageCase> {};

TEST_P(MemoryImageRejects, StopsWithBadFileMode) {
  Write("map.bsv", GetParam().bytes);
  EXPECT_TRUE(Stops(54, [this] { Load(); }));
  ExpectGuardIntact();
}

// SixBytes declares no data and still fails, because the header itself lacks its seventh byte.
// OneByteShort has 9 of 10 bytes, the smallest possible shortage.
INSTANTIATE_TEST_SUITE_P(
    ShortFiles, MemoryImageRejects,
    ::testing::Values(BadImageCase{"Empty", ""},
                      BadImageCase{"SixBytes", Header(0xFD, 0, 0, 0).substr(0, 6)},
                      BadImageCase{"DataShort", Header(0xFD, 0, 0, 64000) + Pattern(1000)},
                      BadImageCase{"OneByteShort", Header(0xFD, 0, 0, 10) + Pattern(9)}),
    [](const auto& test) { return test.param.name; });

TEST_F(MapFileTest, PartOfShortDataIsAlreadyStored) {
  Write("map.bsv", Header(0xFD, 0, 0, 64000) + Pattern(1000));
  EXPECT_TRUE(Stops(54, [this] { Load(); }));
  // The shortage is found after the copy, so a caller must not expect the old contents of the
  // destination after error 54.
  ExpectHolds(Pattern(1000));
}

TEST_F(MapFileTest, AMissingFileIsNotFoundAtTheCallersLine) {
  // Outside a macro's arguments, so that both lines are the lines written.
  unsigned line = 0;
  const auto load = [&] {
    // The sum counts from this line, so nothing may come between it and the call.
    line = __LINE__ + 1;
    LoadMemoryImage(machine(), "map.bsv", memory_.data(), kMapBufferBytes);
  };
  EXPECT_TRUE(Stops(53, load));
  // A test is no code unit of the program: segment 0, then the caller's line.
  EXPECT_EQ(host_.Stdout(), "\r\n" + ReportOpening(53) + "0000:" + Hex4(line) + "\r\n");
}

TEST_F(MapFileTest, TheNameMatchesWithoutRegardToCase) {
  Write("Map.Bsv", Header(0xFD, 0, 0, 3) + "abc");
  Load("MAP.BSV");
  ExpectHolds("abc");
}

TEST_F(MapFileTest, ADirectoryIsAnAccessError) {
  std::filesystem::create_directory(directory_ / "map.bsv");
  EXPECT_TRUE(Stops(75, [this] { Load(); }));
}

TEST_F(MapFileTest, AFailingReadIsBadFileMode) {
  // Reading /proc/self/mem at offset 0 fails with EIO.
  ScriptedHost& proc = InstallOnNewHost("/proc/self");
  // A failing read gives the same number as a short file, 54, unlike ReadNumber, which stops with
  // 75 on this file.
  EXPECT_TRUE(Stops(
      54, [this] { Load("mem"); }, &proc));
  ExpectGuardIntact();
}

}  // namespace
}  // namespace varnholt
