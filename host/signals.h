// The signals of the running program.
//
// The PC program switched break checking off, so Ctrl+C never ended it. Here
// SIGINT is ignored while the program runs, SIGPIPE too (a closed pipe on
// standard output must not kill it), and SIGTERM and SIGHUP become an end
// request that the host turns into the program's normal end, so the window
// and the terminal are given back in order.
//
// The handler only sets a flag and writes a byte to a pipe, both safe in a
// signal handler. A small watcher thread waits on that pipe and calls the
// host's notifier, which wakes whatever wait the program is in.
//
// Implements: SIGINT and SIGPIPE ignored, SIGTERM and SIGHUP as an end
// request, a signal ignored at the start left ignored, everything restored
// at the end. Lacks: any other signal (they keep their defaults).
#pragma once

#include <csignal>
#include <functional>
#include <thread>

namespace varnholt {

class SignalGuard {
 public:
  // Installs the dispositions. `notify` runs on the watcher thread at the
  // first end request.
  explicit SignalGuard(std::function<void()> notify);
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;
  ~SignalGuard();

  // Gives back the dispositions found at start and stops the watcher.
  // Further calls do nothing.
  void Restore();

  // True from the first SIGTERM or SIGHUP on.
  [[nodiscard]] static bool EndRequested();
  // A descriptor that is readable from the first end request on (it is
  // never drained), for poll() in waits that do not go through the notifier.
  [[nodiscard]] int EndFd() const { return signal_pipe_[0]; }

 private:
  void Watch();

  std::function<void()> notify_;
  int signal_pipe_[2] = {-1, -1};
  int stop_pipe_[2] = {-1, -1};
  std::thread watcher_;
  struct sigaction old_int_ {};
  struct sigaction old_pipe_ {};
  struct sigaction old_term_ {};
  struct sigaction old_hup_ {};
  bool installed_ = false;
};

}  // namespace varnholt
