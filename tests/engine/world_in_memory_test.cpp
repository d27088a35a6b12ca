// A world handed to the engine as named buffers in memory runs as the same
// files in a directory do: the same loads, the same screens, the same
// reports for the same faults.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/run.h"
#include "format/layout.h"
#include "host/memory_files.h"
#include "host/scripted_host.h"

namespace varnholt::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::byte> ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = static_cast<std::byte>(text[i]);
  return bytes;
}

struct Outcome {
  int exit_code = -1;
  std::string output;
  std::vector<std::uint8_t> plane;
  float x = 0;
  float y = 0;
};

// The whole program on the host with redirected standard input.
Outcome RunOn(ScriptedHost& host, const std::string& keys) {
  host.SetStdin(keys);
  host.SetStdoutRedirected(true);
  Run run(host);
  Outcome outcome;
  outcome.exit_code = RunEngine(run);
  outcome.output = host.Stdout();
  outcome.plane.assign(run.machine.Video.plane.begin(), run.machine.Video.plane.end());
  outcome.x = run.world.PosX;
  outcome.y = run.world.PosY;
  return outcome;
}

TEST(WorldInMemory, RunsAsTheSameFilesInADirectory) {
  const fs::path world = fs::path(VARNHOLT_SOURCE_DIR) / "world";
  struct Case {
    const char* what;
    const char* left_out;  // a file missing from both, or nullptr
    bool short_map;        // the map cut to 6 bytes in both
    const char* report;    // what the report says, or "" for none
  };
  for (const Case& c : {Case{"the demo world", nullptr, false, ""},
                        Case{"a missing tile", "t2.til", false, "File not found in module"},
                        Case{"a map of 6 bytes", nullptr, true, "Bad file mode in module"}}) {
    SCOPED_TRACE(c.what);
    std::string dir = (fs::path(::testing::TempDir()) / "varnholt-memory-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    MemoryFiles::Entries entries;
    for (const std::string_view file : kWorldFiles) {
      const std::string name(file);
      if (c.left_out != nullptr && name == c.left_out) continue;
      std::vector<std::byte> bytes = ReadBytes(world / name);
      if (c.short_map && file == kWorldFiles[kMapFileIndex]) bytes.resize(6);
      std::ofstream(fs::path(dir) / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
      // In memory under another case: the name rule finds them all the same.
      std::string upper = name;
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      entries.emplace(upper, std::move(bytes));
    }
    ScriptedHost from_disk(dir);
    ScriptedHost from_memory(std::move(entries));
    const std::string keys = " 6662226\x1b";
    const Outcome disk = RunOn(from_disk, keys);
    const Outcome memory = RunOn(from_memory, keys);
    EXPECT_EQ(memory.exit_code, disk.exit_code);
    EXPECT_EQ(memory.output, disk.output);
    EXPECT_EQ(memory.plane, disk.plane);
    EXPECT_EQ(memory.x, disk.x);
    EXPECT_EQ(memory.y, disk.y);
    if (*c.report != '\0') {
      EXPECT_NE(memory.output.find(c.report), std::string::npos) << memory.output;
    } else {
      EXPECT_EQ(memory.output, "");  // no report: the walk ran to Esc
      EXPECT_EQ(memory.x, 11);       // from (7, 6): four steps right, three down
      EXPECT_EQ(memory.y, 9);
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
}

}  // namespace
}  // namespace varnholt::testing
