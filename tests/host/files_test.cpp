// The kinds of file service the hosts hand the program, a directory's,
// named buffers in memory and a directory's files read ahead, run through
// the same cases: they must open the same entry for a name, read the same
// bytes and fail the same way.
#include "host/files.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/error_numbers.h"
#include "host/memory_files.h"
#include "host/posix_files.h"
#include "host/read_ahead_files.h"

namespace varnholt {
namespace {

namespace fs = std::filesystem;

enum class Kind { kDirectory, kMemory, kReadAhead };

// Every name the cases below open, for the files read ahead.
const std::vector<ReadAheadFiles::Wanted> kAsked = {{"map.bsv", 4096}, {"t0.til", 4096},
                                                    {"T0.TIL", 4096},  {"t1.til", 4096},
                                                    {"", 4096},        {"sub/map.bsv", 4096}};

// A world's entries in a directory of its own, or in memory.
class FilesTest : public ::testing::TestWithParam<Kind> {
 protected:
  ~FilesTest() override { Clear(); }

  // Each entry holds the given bytes; an empty `bytes` means its own name.
  // The entries of an earlier call are gone.
  Files& Make(const std::vector<std::string>& names, const std::string& bytes = {}) {
    Clear();
    if (GetParam() == Kind::kMemory) {
      auto memory = std::make_unique<MemoryFiles>();
      for (const std::string& name : names) memory->Put(name, Bytes(bytes.empty() ? name : bytes));
      files_ = std::move(memory);
      return *files_;
    }
    std::string path = (fs::path(::testing::TempDir()) / "varnholt-files-XXXXXX").string();
    if (mkdtemp(path.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    directory_ = path;
    for (const std::string& name : names) {
      std::ofstream(directory_ / name, std::ios::binary) << (bytes.empty() ? name : bytes);
    }
    if (GetParam() == Kind::kReadAhead) {
      files_ = std::make_unique<ReadAheadFiles>(directory_.string(), kAsked,
                                                std::chrono::milliseconds(1000));
    } else {
      files_ = std::make_unique<PosixFiles>(directory_.string());
    }
    return *files_;
  }

  static std::vector<std::byte> Bytes(const std::string& text) {
    std::vector<std::byte> bytes(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = static_cast<std::byte>(text[i]);
    return bytes;
  }

  // The whole content of the entry the name opens, or its error.
  static std::string Content(Files& files, std::string_view name) {
    const OpenResult opened = files.Open(name);
    if (opened.error != 0) return "error " + std::to_string(opened.error);
    std::array<std::byte, 64> buffer{};
    const ReadResult got = files.Read(opened.handle, buffer);
    files.Close(opened.handle);
    if (got.error != 0) return "read error " + std::to_string(got.error);
    return {reinterpret_cast<const char*>(buffer.data()), got.count};
  }

 private:
  void Clear() {
    files_.reset();
    if (directory_.empty()) return;
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
    directory_.clear();
  }

  fs::path directory_;
  std::unique_ptr<Files> files_;
};

TEST_P(FilesTest, ANameOpensTheEntryOfTheWorldsRule) {
  struct Case {
    std::vector<std::string> entries;
    std::string asked;
    std::string opened;  // the entry's name, or the error
  };
  const std::vector<Case> cases = {
      {{"map.bsv", "MAP.BSV"}, "map.bsv", "map.bsv"},             // the exact name
      {{"MAP.BSV"}, "map.bsv", "MAP.BSV"},                        // another case
      {{"Map.bsv", "MAP.BSV", "map.BSV"}, "map.bsv", "MAP.BSV"},  // the first in byte order
      {{"Map.bsv", "MAP.BSV", "map.bsv"}, "map.bsv", "map.bsv"},  // the exact one among them
      {{"t0.til", "map.bsx"}, "map.bsv", "error 53"},             // missing
      {{}, "t1.til", "error 53"},                                 // nothing at all
      {{"map.bsv"}, "", "error 52"},                              // no name
      {{"map.bsv"}, "sub/map.bsv", "error 52"},                   // a path is no name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked + " among " + std::to_string(c.entries.size()));
    EXPECT_EQ(Content(Make(c.entries), c.asked), c.opened);
  }
}

TEST_P(FilesTest, ReadsInPiecesToTheEndAndStaysThere) {
  std::string content(1000, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 % 256);
  Files& files = Make({"t0.til"}, content);
  const OpenResult opened = files.Open("T0.TIL");
  ASSERT_EQ(opened.error, 0);
  std::string read;
  std::vector<std::size_t> counts;
  std::array<std::byte, 300> piece{};
  for (int i = 0; i < 6; ++i) {
    const ReadResult got = files.Read(opened.handle, piece);
    EXPECT_EQ(got.error, 0);
    counts.push_back(got.count);
    read.append(reinterpret_cast<const char*>(piece.data()), got.count);
  }
  EXPECT_EQ(counts, (std::vector<std::size_t>{300, 300, 300, 100, 0, 0}));
  EXPECT_EQ(read, content);
  // An empty read reads nothing and fails nothing.
  EXPECT_EQ(files.Read(opened.handle, std::span<std::byte>()).count, 0U);
  files.Close(opened.handle);
}

TEST_P(FilesTest, HandlesAreApartAndDeadOnceClosed) {
  Files& files = Make({"t0.til", "t1.til"});
  const OpenResult first = files.Open("t0.til");
  const OpenResult second = files.Open("t1.til");
  ASSERT_EQ(first.error, 0);
  ASSERT_EQ(second.error, 0);
  EXPECT_NE(first.handle, second.handle);
  std::array<std::byte, 3> buffer{};
  ASSERT_EQ(files.Read(first.handle, buffer).count, 3U);  // "t0."
  ASSERT_EQ(files.Read(second.handle, buffer).count, 3U);
  EXPECT_EQ(static_cast<char>(buffer[1]), '1');  // each from its own start
  EXPECT_EQ(files.Read(first.handle, buffer).count, 3U);
  EXPECT_EQ(static_cast<char>(buffer[0]), 't');  // "til": the first went on where it was

  files.Close(second.handle);
  EXPECT_EQ(files.Read(second.handle, buffer).error, kBadFileNameOrNumber);
  files.Close(second.handle);  // closing it again does nothing
  files.CloseAll();
  EXPECT_EQ(files.Read(first.handle, buffer).error, kBadFileNameOrNumber);
  EXPECT_EQ(files.Read(-1, buffer).error, kBadFileNameOrNumber);
  // And the entries open again, from their start.
  EXPECT_EQ(Content(files, "t0.til"), "t0.til");
}

INSTANTIATE_TEST_SUITE_P(All, FilesTest,
                         ::testing::Values(Kind::kDirectory, Kind::kMemory, Kind::kReadAhead),
                         [](const ::testing::TestParamInfo<Kind>& kind) {
                           switch (kind.param) {
                             case Kind::kDirectory:
                               return "Directory";
                             case Kind::kMemory:
                               return "Memory";
                             case Kind::kReadAhead:
                               break;
                           }
                           return "ReadAhead";
                         });

// What only the files read ahead do: each is read at once up to its bound,
// what the directory holds later does not count, and a failed open fails
// the same way each time.
TEST(ReadAheadFiles, HoldWhatTheDirectoryHeldUpToEachBound) {
  std::string path = (fs::path(::testing::TempDir()) / "varnholt-ahead-XXXXXX").string();
  ASSERT_NE(mkdtemp(path.data()), nullptr);
  const fs::path directory = path;
  std::ofstream(directory / "map.bsv", std::ios::binary) << "0123456789";
  std::ofstream(directory / "T1.TIL", std::ios::binary) << "tiles";
  fs::create_directory(directory / "t2.til");
  const std::vector<ReadAheadFiles::Wanted> wanted = {
      {"map.bsv", 4}, {"t1.til", 100}, {"t2.til", 100}, {"t3.til", 100}};
  ReadAheadFiles files(directory.string(), wanted, std::chrono::milliseconds(1000));
  std::ofstream(directory / "t3.til", std::ios::binary) << "too late";
  fs::remove(directory / "map.bsv");

  const auto content = [&files](std::string_view name) -> std::string {
    const OpenResult opened = files.Open(name);
    if (opened.error != 0) return "error " + std::to_string(opened.error);
    std::array<std::byte, 64> buffer{};
    const ReadResult got = files.Read(opened.handle, buffer);
    files.Close(opened.handle);
    return {reinterpret_cast<const char*>(buffer.data()), got.count};
  };
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(content("map.bsv"), "0123");      // its bound: all the program reads of it
    EXPECT_EQ(content("t1.til"), "tiles");      // by the name rule, as the directory does
    EXPECT_EQ(content("t2.til"), "error 75");   // a directory, as PosixFiles reports it
    EXPECT_EQ(content("t3.til"), "error 53");   // missing when the world was read
    EXPECT_EQ(content("man.chr"), "error 53");  // never asked for
  }
  std::error_code ignored;
  fs::remove_all(directory, ignored);
}

}  // namespace
}  // namespace varnholt
