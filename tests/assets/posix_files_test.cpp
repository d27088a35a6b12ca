// The DOS file services on POSIX: name matching, share locks, errno mapping
// and reads that deliver the whole count.
#include "host/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "asset_fixture.h"

namespace varnholt {
namespace {

// PosixFiles is driven directly here, without a machine, so failures come back as error numbers in
// the results instead of stopping a program. Each test fills a scratch directory, opens names in
// it and compares contents or error numbers. Content does the open, read and close in one step,
// while TakeWriteLock plays a second program competing for the same file. Tests that change the
// current directory restore it before they check anything, because it belongs to the whole
// process.
class PosixFilesTest : public ::testing::Test {
 protected:
  PosixFilesTest() : directory_(MakeScratchDirectory()) {}
  ~PosixFilesTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  void Write(const std::string& name, std::string_view bytes) const {
    WriteBytes(directory_ / name, bytes);
  }

  // The whole content of the file the name opens, or its error.
  static std::string Content(PosixFiles& files, std::string_view name) {
    // An error becomes text, so one expected string can stand for a content or a failure. Content
    // beyond 64 bytes is cut off. The handle is closed before returning, so no share lock outlasts
    // the call.
    const OpenResult opened = files.Open(name);
    if (opened.error != 0) return "error " + std::to_string(opened.error);
    std::array<std::byte, 64> buffer{};
    const ReadResult got = files.Read(opened.handle, buffer);
    files.Close(opened.handle);
    return std::string(reinterpret_cast<const char*>(buffer.data()), got.count);
  }

  // A write lock on the whole file through a descriptor of its own, as
  // another program that writes the file would take it. -1 when refused.
  [[nodiscard]] int TakeWriteLock(const std::string& name) const {
    // The lock is tied to this descriptor's open file description, so it conflicts with the opens
    // of PosixFiles although both are in one process. Start and length stay zero, which covers the
    // file to its end however far it grows. The caller owns the returned descriptor, and closing
    // it drops the lock.
    const int fd = ::open((directory_ / name).c_str(), O_RDWR | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // F_OFD_SETLK does not wait: a conflicting lock makes it fail at once. The descriptor is
    // closed on that path, so -1 leaves nothing to clean up.
    if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
      if (fd >= 0) ::close(fd);
      return -1;
    }
    return fd;
  }

  std::filesystem::path directory_;
};

struct MatchCase {
  std::vector<std::string> entries;  // each file holds its own name
  std::string asked;
  std::string opened;
};

// The case's name, so that the test's name is the same in every build.
void PrintTo(const MatchCase& c, std::ostream* out) {
  *out << c.asked << " among " << ::testing::PrintToString(c.entries);
}

class NameMatching : public PosixFilesTest, public ::testing::WithParamInterface<MatchCase> {};

// Since each file holds its own name, the content read tells which entry was opened.
TEST_P(NameMatching, ExactNameWinsOtherwiseTheFirstByteWise) {
  for (const std::string& entry : GetParam().entries) Write(entry, entry);
  PosixFiles files(directory_.string());
  EXPECT_EQ(Content(files, GetParam().asked), GetParam().opened);
}

// In byte order capitals sort before small letters, so among Map.bsv, MAP.BSV and map.BSV the
// request map.bsv gets MAP.BSV. Once map.bsv itself exists, it wins although it sorts last. These
// cases need a file system that keeps names differing only in case apart.
INSTANTIATE_TEST_SUITE_P(
    Case, NameMatching,
    ::testing::Values(MatchCase{{"MAP.BSV"}, "map.bsv", "MAP.BSV"},
                      MatchCase{{"map.bsv"}, "MAP.BSV", "map.bsv"},
                      MatchCase{{"Map.bsv", "MAP.BSV", "map.BSV"}, "map.bsv", "MAP.BSV"},
                      MatchCase{{"Map.bsv", "MAP.BSV", "map.bsv"}, "map.bsv", "map.bsv"},
                      MatchCase{{"Map.bsv", "MAP.BSV", "map.bsv"}, "Map.bsv", "Map.bsv"},
                      MatchCase{{"map.bsv"}, "map.bsw", "error 53"},
                      // Only ASCII letters fold.
                      MatchCase{{"\xC3\xA9.til"}, "\xC3\x89.til", "error 53"}));

TEST_F(PosixFilesTest, OpensInTheCurrentDirectoryWhenNoneIsGiven) {
  Write("T0.TIL", "tile");
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(directory_);
  PosixFiles files;
  const std::string content = Content(files, "t0.til");
  std::filesystem::current_path(previous);
  EXPECT_EQ(content, "tile");
}

// A missing file in an existing directory is 53, but when the directory itself is missing or is a
// plain file, the error is 76. A subdirectory gives 75 whether its name matches exactly or only
// after folding.
TEST_F(PosixFilesTest, MapsTheReasonsAnOpenFails) {
  std::filesystem::create_directory(directory_ / "sub");
  Write("plain", "x");
  PosixFiles files(directory_.string());
  EXPECT_EQ(files.Open("missing").error, 53);
  EXPECT_EQ(files.Open("sub").error, 75);  // a directory
  EXPECT_EQ(files.Open("SUB").error, 75);
  PosixFiles in_missing((directory_ / "gone").string());
  EXPECT_EQ(in_missing.Open("plain").error, 76);
  PosixFiles in_file((directory_ / "plain").string());
  EXPECT_EQ(in_file.Open("x").error, 76);
}

TEST_F(PosixFilesTest, ARemovedCurrentDirectoryIsPathNotFound) {
  const auto removed = directory_ / "removed";
  std::filesystem::create_directory(removed);
  // Has to be read before the directory is removed, because afterwards the current path can no
  // longer be determined.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(removed);
  std::filesystem::remove(removed);
  PosixFiles files;
  const ErrorNumber error = files.Open("map.bsv").error;
  std::filesystem::current_path(previous);
  EXPECT_EQ(error, 76);
}

TEST_F(PosixFilesTest, AccessDeniedIsAnAccessError) {
  namespace fs = std::filesystem;
  Write("locked", "x");
  // The scratch directory is created for its owner alone. Others must be able to list and enter
  // it, or the ordinary user below would fail at the directory and not at the file.
  fs::permissions(directory_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(directory_ / "locked", fs::perms::none);
  const auto open_locked = [this] {
    PosixFiles files(directory_.string());
    return files.Open("locked").error;
  };
  if (::geteuid() != 0) {
    EXPECT_EQ(open_locked(), 75);
    return;
  }
  // Permissions do not bind the superuser: try as an ordinary user.
  constexpr int kNoUser = 200;
  // Giving up superuser rights cannot be undone, so it is done in a child process, which passes
  // the error number back as its exit status. A status keeps only 8 bits, enough for 75 and for
  // the marker 200.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group has to change first, since after setuid the process may no longer change it. _exit
    // ends the child without running the fixture's destructor, which would delete the directory
    // the parent still uses.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(kNoUser);
    ::_exit(open_locked());
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kNoUser) GTEST_SKIP() << "no ordinary user to become";
  EXPECT_EQ(WEXITSTATUS(status), 75);
}

TEST_F(PosixFilesTest, AWriteLockHeldElsewhereIsPermissionDenied) {
  Write("map.bsv", "data");
  PosixFiles files(directory_.string());
  const int writer = TakeWriteLock("map.bsv");
  ASSERT_GE(writer, 0);
  EXPECT_EQ(files.Open("map.bsv").error, 70);
  ::close(writer);
  EXPECT_EQ(Content(files, "map.bsv"), "data");
}

// An open file holds a shared lock: further readers get in, a writer is refused. After CloseAll
// the same write lock succeeds, so the refusal came from the open handle.
TEST_F(PosixFilesTest, AnOpenFileMayBeReadByOthersButNotWritten) {
  Write("map.bsv", "data");
  PosixFiles files(directory_.string());
  const OpenResult first = files.Open("map.bsv");
  ASSERT_EQ(first.error, 0);
  EXPECT_EQ(Content(files, "map.bsv"), "data");  // a second reader
  EXPECT_EQ(TakeWriteLock("map.bsv"), -1);
  files.CloseAll();
  const int writer = TakeWriteLock("map.bsv");
  EXPECT_GE(writer, 0);
  if (writer >= 0) ::close(writer);
}

TEST_F(PosixFilesTest, AReadDeliversTheWholeCountFromAPipeThatTrickles) {
  const auto pipe = directory_ / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Opened for both reading and writing, the pipe does not block here for lack of a reader, and it
  // gives the later open for reading a writer to find.
  const int writer = ::open(pipe.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  PosixFiles files(directory_.string());
  const OpenResult opened = files.Open("pipe");
  ASSERT_EQ(opened.error, 0);

  // 3000 bytes arrive in three pieces, so a single system call could return as few as 1000; Read
  // has to go on until it has 2500. The thread starts only after the assertions above, as a failed
  // one would return with the thread still unjoined.
  std::thread trickle([writer] {
    const std::string chunk(1000, 'z');
    for (int i = 0; i < 3; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (::write(writer, chunk.data(), chunk.size()) != 1000) return;
    }
  });
  std::vector<std::byte> buffer(2500);
  const ReadResult first = files.Read(opened.handle, buffer);
  // The thread writes to this descriptor, so it must finish before the close. The close in turn
  // must precede the second read, which would otherwise wait for more data instead of meeting the
  // end after 500 bytes.
  trickle.join();
  ::close(writer);
  EXPECT_EQ(first.error, 0);
  EXPECT_EQ(first.count, 2500u);
  const ReadResult rest = files.Read(opened.handle, buffer);
  EXPECT_EQ(rest.count, 500u);  // then the end: no writer is left
}

// This is the bare number from the host layer. For the same file, the number reader's test expects
// 75 and the memory image's test 54.
TEST_F(PosixFilesTest, ReadFailuresAreDiskErrors) {
  PosixFiles files("/proc/self");
  const OpenResult opened = files.Open("mem");
  ASSERT_EQ(opened.error, 0);
  std::array<std::byte, 16> buffer{};
  EXPECT_EQ(files.Read(opened.handle, buffer).error, 57);  // EIO at an unmapped address
}

TEST_F(PosixFilesTest, ARegularFileReadsToItsEnd) {
  const std::string big(100000, 'q');
  Write("big", big);
  PosixFiles files(directory_.string());
  const OpenResult opened = files.Open("big");
  // The buffer is larger than the file, so the read comes up short at 100000 bytes; that is the
  // end of the file and not an error.
  std::vector<std::byte> buffer(150000);
  const ReadResult got = files.Read(opened.handle, buffer);
  EXPECT_EQ(got.error, 0);
  EXPECT_EQ(got.count, big.size());
}

}  // namespace
}  // namespace varnholt
