// The SDL host without a window: redirected input, the timer waits, the end
// requests from outside, standard output.
#include "host/sdl_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

namespace varnholt {
namespace {

// A global, because the handler is passed as a plain function without state. Tests run in one
// process share it, so each test that checks it starts from zero.
int end_requests = 0;
void CountEndRequest() { ++end_requests; }

// Standard input on a pipe whose write end the test holds.
class PipeStdin : public ::testing::Test {
 protected:
  // Descriptor 0 has to be the pipe before a test builds its SdlHost, which then finds its input
  // redirected. The old descriptor 0 is kept aside, since dup2 closes the one it replaces.
  void SetUp() override {
    ASSERT_EQ(pipe(pipe_), 0);
    saved_stdin_ = dup(0);
    ASSERT_EQ(dup2(pipe_[0], 0), 0);
    end_requests = 0;
  }
  // The host is a local of the test body, so it is already destroyed when descriptor 0 changes
  // back here.
  void TearDown() override {
    CloseWriter();
    dup2(saved_stdin_, 0);
    close(saved_stdin_);
    close(pipe_[0]);
  }
  // May be called twice: the -1 keeps TearDown from closing again what the writer thread closed,
  // when the number may belong to another file.
  void CloseWriter() {
    if (pipe_[1] >= 0) close(pipe_[1]);
    pipe_[1] = -1;
  }
  int pipe_[2] = {-1, -1};
  int saved_stdin_ = -1;
};

TEST_F(PipeStdin, ManyBytesFromASlowSourceInOrderThenTheEnd) {
  SdlHost host;
  EXPECT_TRUE(host.StdinRedirected());
  constexpr std::size_t kBytes = 100'000;
  std::thread writer([this] {
    std::string data(kBytes, '\0');
    // The pattern's period of 251 divides no power of two, so a lost or doubled block shows up:
    // skipping 4096 bytes shifts the values by 4096 % 251 = 80.
    for (std::size_t i = 0; i < kBytes; ++i) data[i] = static_cast<char>(i % 251);
    std::size_t done = 0;
    for (std::size_t piece : {1UL, 10UL, 5'000UL, 70'000UL}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));  // slow at first
      // The pieces add up to 75,011 bytes and leave 24,989 for the last write. The piece of 70,000
      // is larger than a Linux pipe's usual 64 KiB, so that write blocks until the host has
      // drained part of it.
      ASSERT_EQ(write(pipe_[1], data.data() + done, piece), static_cast<ssize_t>(piece));
      done += piece;
    }
    ASSERT_EQ(write(pipe_[1], data.data() + done, kBytes - done),
              static_cast<ssize_t>(kBytes - done));
    CloseWriter();
  });
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < kBytes; ++i) {
    const auto byte = host.ReadStdinByte();
    ASSERT_TRUE(byte) << "ended early at " << i;
    // Counted rather than expected byte by byte, so that one shift in the stream gives one failure
    // and not thousands.
    if (*byte != i % 251) ++wrong;
  }
  // Once the writer is joined its end of the pipe is closed, so the reads below meet the end of
  // input and do not wait.
  writer.join();
  EXPECT_EQ(wrong, 0U);
  EXPECT_FALSE(host.ReadStdinByte());
  EXPECT_FALSE(host.ReadStdinByte()) << "the end stays the end";
}

TEST_F(PipeStdin, TermWhileWaitingForInputIsTheNormalEnd) {
  SdlHost host;
  host.SetEndRequestHandler(&CountEndRequest);
  // One byte and no close: after it the pipe is empty but not ended, which leaves the signal as
  // the thing that can end the second read.
  ASSERT_EQ(write(pipe_[1], "a", 1), 1);
  EXPECT_EQ(host.ReadStdinByte(), std::optional<std::uint8_t>{'a'});
  std::thread killer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // raise signals the calling thread, so the main thread's wait is not interrupted directly; the
    // request has to reach it across threads.
    std::raise(SIGTERM);
  });
  EXPECT_THROW(host.ReadStdinByte(), ProgramExit);  // the handler returned: Exit(0)
  killer.join();
  EXPECT_EQ(end_requests, 1);
}

TEST(SdlHostWithoutWindow, WaitForKeyDownEndsAtItsTick) {
  SdlHost host;
  EXPECT_FALSE(host.DisplayOpen());
  // Two ticks ahead, so that at least one whole tick passes even if the current one is nearly
  // over.
  const std::uint64_t until = host.TickCount() + 2;
  host.WaitForKeyDown(until);
  EXPECT_GE(host.TickCount(), until);
}

TEST(SdlHostWithoutWindow, HupWhileWaitingForAKeyIsTheNormalEnd) {
  SdlHost host;
  end_requests = 0;
  host.SetEndRequestHandler(&CountEndRequest);
  std::thread killer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::raise(SIGHUP);
  });
  // No tick is given and no window is open, so neither a deadline nor a key can end this wait.
  EXPECT_THROW(host.WaitForKeyDown(std::nullopt), ProgramExit);
  killer.join();
  EXPECT_EQ(end_requests, 1);
}

TEST(SdlHostWithoutWindow, ExitThrowsAndRestoreGivesBackTheSignals) {
  {
    SdlHost host;
    struct sigaction action {};
    // With a null new action, sigaction just reads the current one.
    sigaction(SIGINT, nullptr, &action);
    EXPECT_EQ(action.sa_handler, SIG_IGN);
    try {
      host.Exit(0);
      ADD_FAILURE() << "Exit returned";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.code, 0);
    }
    // Called while the host still lives: SIGINT must be back before the destructor runs. SIGPIPE
    // is looked at after the block, once the host is gone.
    host.RestoreMachine();
    sigaction(SIGINT, nullptr, &action);
    EXPECT_EQ(action.sa_handler, SIG_DFL);
  }
  struct sigaction action {};
  sigaction(SIGPIPE, nullptr, &action);
  EXPECT_EQ(action.sa_handler, SIG_DFL);
}

TEST(SdlHostWithoutWindow, WritesToAClosedPipeDoNotKill) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const int saved = dup(1);
  dup2(out[1], 1);
  // Descriptor 1 and out[1] are both write ends, so closing out[0] leaves the pipe without a
  // reader.
  close(out[0]);  // nobody reads
  {
    // The inner block destroys the host while descriptor 1 is still the broken pipe, so a byte
    // held back until then would fail there too.
    SdlHost host;
    EXPECT_TRUE(host.StdoutRedirected());
    host.WriteStdout('x');  // EPIPE, not SIGPIPE
  }
  dup2(saved, 1);
  close(saved);
  close(out[1]);
}

TEST(SdlHostWithoutWindow, DelaySleeps) {
  SdlHost host;
  const auto start = std::chrono::steady_clock::now();
  host.Delay(20);
  // Only a lower bound, as a sleep may run longer on a busy machine.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

}  // namespace
}  // namespace varnholt
