// Replays every kept fuzz input (fuzz/regress/<target>/: inputs that once
// showed a fault) and every seed (fuzz/corpus/<target>/) through the checks
// of the fuzz targets, one test per input, and the demo world as a whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/checks.h"
#include "host/scripted_host.h"

namespace varnholt::fuzz {
namespace {

namespace fs = std::filesystem;

// Turns input files into parameterised tests and runs them through the fuzz checks. AllInputs
// pairs each file with its target's check, and RunCheck hands the bytes over with a handler
// installed that throws CheckFailed, which it catches and reports as a test failure. The demo
// world goes through the same RunCheck, while ReportOf is tested directly.
struct CheckFailed {
  std::string what;
};

[[noreturn]] void ThrowViolation(const std::string& what) { throw CheckFailed{what}; }

using CheckFunction = void (*)(Bytes);

struct Target {
  const char* name;
  CheckFunction check;
};

// Each name is also the target's directory under fuzz/regress and fuzz/corpus. A new target needs
// the array size raised and a corpus directory with something in it, or EveryTargetHasSeeds fails.
constexpr std::array<Target, 4> kTargets = {{{"number_reader", &CheckNumberReader},
                                             {"memory_image", &CheckMemoryImage},
                                             {"world", &CheckWorld},
                                             {"keys", &CheckKeys}}};

struct Input {
  std::string test_name;
  fs::path path;
  CheckFunction check;
};

// GoogleTest finds this by argument-dependent lookup and prints the path for a failing parameter.
void PrintTo(const Input& input, std::ostream* out) { *out << input.path.string(); }

const fs::path kSource = VARNHOLT_SOURCE_DIR;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  char chunk[4096];
  // A short last read sets the fail state but still delivers bytes, hence the gcount test: 5000
  // bytes arrive as 4096, then 904, then 0 ends the loop. A file that cannot be opened gives an
  // empty string.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  return bytes;
}

std::string TestName(const std::string& kind, const char* target, const std::string& file) {
  std::string name = kind + "_" + target + "_" + file;
  // GoogleTest wants letters, digits and underscores, so a-b.bin ends as a_b_bin. Names must stay
  // distinct after this, as duplicates are refused.
  for (char& c : name) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!keep) c = '_';
  }
  return name;
}

std::vector<Input> AllInputs() {
  std::vector<Input> inputs;
  for (const char* kind : {"regress", "corpus"}) {
    for (const Target& target : kTargets) {
      const fs::path dir = kSource / "fuzz" / kind / target.name;
      std::error_code error;
      // With an error_code a missing directory gives false instead of an exception, so a target
      // without kept inputs is skipped.
      if (!fs::is_directory(dir, error)) continue;
      std::vector<fs::path> files;
      for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        const std::string file = entry.path().filename().string();
        if (entry.is_regular_file() && !file.starts_with('.') && file != "README.md") {
          files.push_back(entry.path());
        }
      }
      // Directory iteration has no specified order; sorting keeps the tests in a steady one.
      std::sort(files.begin(), files.end());
      for (const fs::path& file : files) {
        inputs.push_back(
            {TestName(kind, target.name, file.filename().string()), file, target.check});
      }
    }
  }
  return inputs;
}

void RunCheck(CheckFunction check, const std::string& bytes) {
  SetViolationHandler(&ThrowViolation);
  try {
    check({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  } catch (const CheckFailed& failed) {
    ADD_FAILURE() << failed.what;
  }
}

class KeptInput : public ::testing::TestWithParam<Input> {};

TEST_P(KeptInput, HoldsEveryProperty) {
  const std::string bytes = Read(GetParam().path);
  SCOPED_TRACE(GetParam().path.string());
  RunCheck(GetParam().check, bytes);
}

INSTANTIATE_TEST_SUITE_P(Inputs, KeptInput, ::testing::ValuesIn(AllInputs()),
                         [](const auto& case_info) { return case_info.param.test_name; });

TEST(KeptInputs, EveryTargetHasSeeds) {
  for (const Target& target : kTargets) {
    const fs::path dir = kSource / "fuzz" / "corpus" / target.name;
    // is_empty throws on a missing path, so is_directory has to come first.
    EXPECT_TRUE(fs::is_directory(dir) && !fs::is_empty(dir)) << dir;
  }
}

// The demo world whole, its full 64,000-cell map included, which the world
// seeds carry only in part.
TEST(DemoWorld, HoldsEveryProperty) {
  const fs::path world = kSource / "world";
  std::string input = Read(world / "map.bsv");
  // The map is checked alone here, before the pictures and keys are appended to the same string.
  RunCheck(&CheckMemoryImage, input);
  for (const char* name : {"t0.til", "t1.til", "t2.til", "t3.til", "man.chr", "man.msk"}) {
    const std::string picture = Read(world / name);
    RunCheck(&CheckNumberReader, picture);
    input += kWorldSeparator;
    input += picture;
  }
  // The braced list below keeps both zero bytes, where a C string would end at the first.
  input += kWorldSeparator;
  // Flags 0, then space (ends the title page), 6, 2, 6, 8 and Esc.
  input += std::string{'\x00', '\x0F', '\x03', '\x01', '\x03', '\x00', '\x04'};
  RunCheck(&CheckWorld, input);
}

TEST(ReportOf, TheOutputMustBeTheLineOfTheRecordedError) {
  ScriptedHost host;
  Machine machine(host);
  EXPECT_EQ(ReportOf(machine, "").number, 0);
  machine.LastError = ErrorRecord{54, 0x0011, 0x002A};
  const std::string good = "\r\nBad file mode in module VARNHOLT at address 0011:002A\r\n";
  // Text may follow the report: length covers the line with its line breaks, not the prompt after
  // it.
  const ReportLine report = ReportOf(machine, good + "\r\nHit any key");
  EXPECT_EQ(report.number, 54);
  EXPECT_TRUE(report.written);
  EXPECT_EQ(report.length, good.size());
  // Near misses, each with one departure: no leading line break, a wrong letter, another error's
  // message, lower-case hex, no closing line break.
  for (const std::string& bad : {
           std::string("Bad file mode in module VARNHOLT at address 0011:002A\r\n"),
           std::string("\r\nBad file mood in module VARNHOLT at address 0011:002A\r\n"),
           std::string("\r\nOverflow in module VARNHOLT at address 0011:002A\r\n"),
           std::string("\r\nBad file mode in module VARNHOLT at address 0011:002a\r\n"),
           std::string("\r\nBad file mode in module VARNHOLT at address 0011:002A"),
       }) {
    EXPECT_FALSE(ReportOf(machine, bad).written) << bad;
  }
}

}  // namespace
}  // namespace varnholt::fuzz
