/*
 * Raises real signals in the test process and follows them through SignalGuard's flag, its
 * descriptor and its notifier. Handlers are read back after the guard's scope ends, to see what
 * its destructor restored. Signal handling belongs to the whole process, so a test has to leave
 * the defaults behind for the next one.
 */
#include "host/signals.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace varnholt {
namespace {

// A timeout of 0 makes poll answer at once, and nothing is read, so asking does not change the
// next answer.
bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

// Passing null as the new action makes sigaction a pure query.
void (*HandlerOf(int signal))(int) {
  struct sigaction action {};
  sigaction(signal, nullptr, &action);
  return action.sa_handler;
}

// Gives up after about two seconds. A count that has already passed the wanted value also yields
// false.
bool WaitFor(const std::atomic<int>& value, int wanted) {
  for (int i = 0; i < 2000 && value.load() != wanted; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return value.load() == wanted;
}

TEST(Signals, TermBecomesAnEndRequestAndIntIsIgnored) {
  std::atomic<int> notified{0};
  {
    SignalGuard guard([&] { ++notified; });
    EXPECT_FALSE(SignalGuard::EndRequested());
    EXPECT_FALSE(Readable(guard.EndFd()));

    std::raise(SIGINT);  // would end the test program if it were not ignored
    std::raise(SIGPIPE);
    EXPECT_FALSE(SignalGuard::EndRequested());

    std::raise(SIGTERM);
    EXPECT_TRUE(SignalGuard::EndRequested());
    EXPECT_TRUE(WaitFor(notified, 1));
    EXPECT_TRUE(Readable(guard.EndFd())) << "stays readable for every later wait";
    std::raise(SIGHUP);
    // Leaves time for a second notification to show; without the pause, a count of 1 could be read
    // too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(notified.load(), 1) << "the notifier runs once";
    EXPECT_TRUE(Readable(guard.EndFd()));
  }
  EXPECT_EQ(HandlerOf(SIGINT), SIG_DFL);
  EXPECT_EQ(HandlerOf(SIGTERM), SIG_DFL);
  EXPECT_EQ(HandlerOf(SIGHUP), SIG_DFL);
  EXPECT_EQ(HandlerOf(SIGPIPE), SIG_DFL);

  // A new guard starts without a request; SIGHUP ends as SIGTERM does.
  std::atomic<int> second{0};
  SignalGuard guard([&] { ++second; });
  EXPECT_FALSE(SignalGuard::EndRequested());
  std::raise(SIGHUP);
  EXPECT_TRUE(SignalGuard::EndRequested());
  EXPECT_TRUE(WaitFor(second, 1));
}

TEST(Signals, SignalIgnoredAtStartStaysIgnored) {
  std::signal(SIGHUP, SIG_IGN);  // as under nohup
  {
    SignalGuard guard({});
    std::raise(SIGHUP);
    EXPECT_FALSE(SignalGuard::EndRequested());
    EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
  }
  EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
  // Undoes the setting made before the guard, which the guard rightly kept.
  std::signal(SIGHUP, SIG_DFL);
}

}  // namespace
}  // namespace varnholt
