/*
 * Checks how output files reach the disk, how key strings expand and what the new-world command
 * leaves in a directory. The file tests work in a scratch directory and judge the outcome by mode,
 * bytes and number of entries, so a stray temporary file fails them. One file goes through
 * WriteFileAtomically; several are handed to an Outputs with Put and then committed together. The
 * new-world tests go through the command-line parser, and a ToolError thrown by the command
 * reaches the test through it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CLI/CLI.hpp>

#include "apps/varnholt-tool/commands.h"
#include "maker/outputs/output_file.h"
#include "maker/outputs/tool_error.h"
#include "maker/render/keys.h"
#include "tests/tool/tool_fixture.h"

namespace varnholt::tool {
namespace {

using testing::ScratchDir;

std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

mode_t ModeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also holds, so the result compares with a plain
  // 0644.
  return info.st_mode & 07777;
}

TEST(OutputFile, NewFilesGetTheUmasksModeReplacedFilesKeepTheirs) {
  ScratchDir dir;
  // The umask belongs to the whole process, so it is put back right after the write. 0666 without
  // the bits of 022 gives the 0644 expected below.
  const mode_t old_mask = ::umask(022);
  WriteFileAtomically(dir / "a.til", Bytes("first"));
  ::umask(old_mask);
  EXPECT_EQ(ModeOf(dir / "a.til"), 0644U);
  ::chmod((dir / "a.til").c_str(), 0600);
  WriteFileAtomically(dir / "a.til", Bytes("second"));
  EXPECT_EQ(ModeOf(dir / "a.til"), 0600U);
  EXPECT_EQ(testing::ReadBytes(dir / "a.til"),
            (std::vector<std::uint8_t>{'s', 'e', 'c', 'o', 'n', 'd'}));
  // Nothing but the target is left in the directory.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(OutputFile, FailuresLeaveNoFileBehindAndTheTargetUntouched) {
  ScratchDir dir;
  std::filesystem::create_directory(dir / "sub");
  testing::WriteText(dir / "plain", "keep me");
  struct Case {
    std::filesystem::path path;
    std::string message_end;
  };
  // The target itself is a directory, its parent is missing, or its parent is a plain file: three
  // causes, each with its own ending after the path.
  for (const Case& c :
       {Case{dir / "sub", ": is a directory"},
        Case{dir / "missing" / "x.png", ": no such directory " + (dir / "missing").string()},
        Case{dir / "plain" / "x.png", ": cannot write: Not a directory"}}) {
    try {
      WriteFileAtomically(c.path, Bytes("data"));
      ADD_FAILURE() << "no error for " << c.path;
    } catch (const ToolError& e) {
      EXPECT_EQ(e.message, c.path.string() + c.message_end);
    }
  }
  EXPECT_EQ(testing::ReadBytes(dir / "plain").size(), 7U);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(OutputFile, AFailedRenameGivesTheTargetsDoneBeforeItTheirOldFiles) {
  ScratchDir dir;
  testing::WriteText(dir / "a.til", "old a");
  std::filesystem::create_directory(dir / "sub");
  try {
    // Declared inside the try block, so it is already destroyed when the checks after the handler
    // count the directory's entries.
    Outputs outputs;
    outputs.Put(dir / "a.til", Bytes("new a"));
    outputs.Put(dir / "new.til", Bytes("new file"));
    outputs.Put(dir / "sub" / "b.til", Bytes("new b"));
    // The last target's directory goes away with its temporary file.
    std::filesystem::remove_all(dir / "sub");
    outputs.Commit();
    ADD_FAILURE() << "the commit succeeded";
  } catch (const ToolError& e) {
    EXPECT_EQ(e.message,
              (dir / "sub" / "b.til").string() + ": cannot write: No such file or directory");
  }
  EXPECT_EQ(testing::ReadBytes(dir / "a.til"),
            (std::vector<std::uint8_t>{'o', 'l', 'd', ' ', 'a'}));
  // Nothing else: no new file, no temporary one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(Keys, GroupsAndRepeats) {
  // 6*3 gives 666 and 2*2 gives 22; x8 has no star and passes through, and the spaces go.
  EXPECT_EQ(ParseKeys("6*3 2*2 x8"), "66622x8");
  EXPECT_EQ(ParseKeys(""), "");
  EXPECT_EQ(ParseKeys("4"), "4");
  for (const char* bad : {"6*", "6*0", "*3", "6*x", "6*1000001"}) {
    EXPECT_THROW(ParseKeys(bad), UsageError) << bad;
  }
}

void RunNewWorld(const std::vector<std::string>& args) {
  CLI::App app;
  AddNewWorldCommand(app);
  std::vector<const char*> argv = {"varnholt-tool", "new-world"};
  // The pointers borrow from args, which outlives the parse.
  for (const auto& a : args) argv.push_back(a.c_str());
  app.parse(static_cast<int>(argv.size()), argv.data());
}

TEST(NewWorld, WritesTheDemoWorldByteForByteAndLeavesAWorldAlone) {
  ScratchDir dir;
  const auto target = dir / "mine";
  RunNewWorld({target.string()});
  for (const char* name :
       {"map.bsv", "t0.til", "t1.til", "t2.til", "t3.til", "man.chr", "man.msk"}) {
    EXPECT_EQ(testing::ReadBytes(target / name),
              testing::ReadBytes(std::filesystem::path(VARNHOLT_SOURCE_DIR) / "world" / name))
        << name;
  }
  // T1.TIL and t1.til are two files only where the file system tells case apart.
  testing::WriteText(target / "T1.TIL", "my own tile");
  std::filesystem::remove(target / "t1.til");
  EXPECT_THROW(RunNewWorld({target.string()}), ToolError);
  EXPECT_EQ(testing::ReadBytes(target / "T1.TIL").size(), 11U);
  EXPECT_FALSE(std::filesystem::exists(target / "t1.til"));
  // --force writes the demo's tile onto the name the engine reads, never a
  // second spelling beside it.
  RunNewWorld({target.string(), "--force"});
  EXPECT_EQ(testing::ReadBytes(target / "T1.TIL"),
            testing::ReadBytes(std::filesystem::path(VARNHOLT_SOURCE_DIR) / "world" / "t1.til"));
  EXPECT_FALSE(std::filesystem::exists(target / "t1.til"));
}

}  // namespace
}  // namespace varnholt::tool
