/*
 * Puts a pseudo-terminal in place of descriptor 0 and drives Terminal from its other end. ReadKey
 * blocks, so it runs on a second thread while the test waits for raw mode before it writes; a byte
 * sent earlier could be discarded as type-ahead. The fixture replaces standard input before a test
 * builds its Terminal, and a pipe supplies the descriptor that wakes the read. The last two tests
 * need no pseudo-terminal: one has no terminal at all, the other checks RawSettings as a plain
 * function.
 */
#include "host/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

namespace varnholt {
namespace {

// Standard input on a fresh pseudo-terminal for the time of a test; the
// test plays the user at the master side.
class PtyStdin : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    // The slave side can be opened only after the master has been granted and unlocked.
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    // Keeps the real standard input, which the dup2 below replaces.
    saved_stdin_ = dup(0);
    ASSERT_EQ(dup2(slave_, 0), 0);
    ASSERT_EQ(tcgetattr(slave_, &start_), 0);
    ASSERT_NE(start_.c_lflag & ICANON, 0U) << "a fresh terminal edits lines";
    ASSERT_EQ(pipe(wake_), 0);
  }
  void TearDown() override {
    // Runs even when an assertion ended SetUp early, so -1 marks what was never opened. Standard
    // input is put back before its copy is closed.
    if (saved_stdin_ >= 0) dup2(saved_stdin_, 0);
    for (int fd : {saved_stdin_, slave_, master_, wake_[0], wake_[1]}) {
      if (fd >= 0) close(fd);
    }
  }
  [[nodiscard]] termios Current() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
  }
  // Waits until the terminal has left line editing (the read is in raw mode).
  [[nodiscard]] bool WaitForRaw() const {
    // The settings belong to the terminal and not to a descriptor, so a change made through
    // descriptor 0 shows on slave_ too.
    for (int i = 0; i < 2000; ++i) {
      if ((Current().c_lflag & ICANON) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  void DrainMaster() const {
    char junk[256];
    const int flags = fcntl(master_, F_GETFL);
    // Without O_NONBLOCK the last read would wait for more output instead of ending the loop.
    fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    while (read(master_, junk, sizeof junk) > 0) {
    }
    fcntl(master_, F_SETFL, flags);
  }

  int master_ = -1;
  int slave_ = -1;
  int saved_stdin_ = -1;
  int wake_[2] = {-1, -1};
  termios start_{};
};

TEST_F(PtyStdin, ReadsOneRawByteAfterDiscardingTypeAheadAndRestores) {
  Terminal terminal;
  ASSERT_TRUE(terminal.IsTerminal());
  ASSERT_EQ(write(master_, "typed\n", 6), 6);
  // While the terminal edits lines, input counts as readable once its newline has arrived.
  // Starting ReadKey before that could let the line come in after the discard.
  int waiting = 0;
  for (int i = 0; i < 2000 && waiting == 0; ++i) {
    ioctl(slave_, FIONREAD, &waiting);
    if (waiting == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GT(waiting, 0) << "the type-ahead has reached the terminal";
  // Left unread, this echo would be taken for an echo of the key at the end of the test.
  DrainMaster();  // its echo

  auto key = std::async(std::launch::async, [&] { return terminal.ReadKey(wake_[0]); });
  ASSERT_TRUE(WaitForRaw());
  EXPECT_EQ(Current().c_lflag & (ECHO | ISIG), 0U);
  ASSERT_EQ(write(master_, "\x03", 1), 1);  // Ctrl+C: a key, not a signal
  ASSERT_EQ(key.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(key.get(), std::optional<std::uint8_t>{3});
  EXPECT_TRUE(SameSettings(Current(), start_)) << "settings put back exactly";
  // Starts at -1 so that a failed ioctl cannot pass for an empty queue.
  int left = -1;
  ioctl(slave_, FIONREAD, &left);
  EXPECT_EQ(left, 0) << "the typed-ahead line was discarded";
  const int flags = fcntl(master_, F_GETFL);
  fcntl(master_, F_SETFL, flags | O_NONBLOCK);
  char echo[8];
  // With nothing to read, the non-blocking read returns -1, which is below 1.
  EXPECT_LT(read(master_, echo, sizeof echo), 1) << "no echo of the key";
}

TEST_F(PtyStdin, WakeEndsTheReadWithoutAKey) {
  Terminal terminal;
  auto key = std::async(std::launch::async, [&] { return terminal.ReadKey(wake_[0]); });
  ASSERT_TRUE(WaitForRaw());
  ASSERT_EQ(write(wake_[1], "x", 1), 1);
  ASSERT_EQ(key.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_FALSE(key.get());
  EXPECT_TRUE(SameSettings(Current(), start_));
}

TEST_F(PtyStdin, RestorePutsBackTheSettingsOfTheStart) {
  Terminal terminal;
  const termios raw = RawSettings(start_);
  // Terminal must exist before this change, or it would take the raw settings for those of the
  // start.
  ASSERT_EQ(tcsetattr(slave_, TCSANOW, &raw), 0);
  // Shows that the settings really changed, so the check after Restore means something.
  ASSERT_FALSE(SameSettings(Current(), start_));
  terminal.Restore();
  EXPECT_TRUE(SameSettings(Current(), start_));
}

TEST(Terminal, NoTerminalNoKey) {
  const int saved = dup(0);
  const int null = open("/dev/null", O_RDONLY);
  ASSERT_EQ(dup2(null, 0), 0);
  Terminal terminal;
  EXPECT_FALSE(terminal.IsTerminal());
  // With no terminal the call has to return empty at once, although no wake descriptor could end
  // it.
  EXPECT_FALSE(terminal.ReadKey(-1));
  terminal.Restore();
  dup2(saved, 0);
  close(null);
  close(saved);
}

TEST(Terminal, RawSettingsLeaveOutputAlone) {
  termios cooked{};
  // ECHOE and IUTF8 are there to survive: they show that only the intended bits are cleared.
  cooked.c_lflag = ECHO | ICANON | ISIG | IEXTEN | ECHOE;
  cooked.c_iflag = ICRNL | IXON | IUTF8;
  cooked.c_oflag = OPOST | ONLCR;
  const termios raw = RawSettings(cooked);
  EXPECT_EQ(raw.c_lflag, tcflag_t{ECHOE});
  EXPECT_EQ(raw.c_iflag, tcflag_t{IUTF8});
  EXPECT_EQ(raw.c_oflag, cooked.c_oflag);
  // One byte is enough to end a read, and no timer runs.
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
}

}  // namespace
}  // namespace varnholt
