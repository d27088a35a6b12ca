// The program's signals. Implements: the dispositions, the flag and pipe of
// the handler, the watcher thread. Lacks: signals other than INT, PIPE, TERM
// and HUP.
#include "host/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

namespace varnholt {
namespace {

// What the handler touches: lock-free atomics only.
std::atomic<bool> end_requested{false};
std::atomic<int> signal_write_fd{-1};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnEndSignal(int /*signal*/) {
  const int saved_errno = errno;
  end_requested.store(true);
  const int fd = signal_write_fd.load();
  if (fd >= 0) {
    const char byte = 'E';
    // Non-blocking: a full pipe is readable already, which is all it is for.
    [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
  }
  errno = saved_errno;
}

void Ignore(int signal, struct sigaction* old) {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, old);
}

void Catch(int signal, struct sigaction* old) {
  // A signal ignored at start (nohup) stays ignored.
  sigaction(signal, nullptr, old);
  if (old->sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = &OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

void ClosePipe(int (&fds)[2]) {
  for (int& fd : fds) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

}  // namespace

SignalGuard::SignalGuard(std::function<void()> notify) : notify_(std::move(notify)) {
  if (pipe2(signal_pipe_, O_CLOEXEC | O_NONBLOCK) != 0 || pipe2(stop_pipe_, O_CLOEXEC) != 0) {
    ClosePipe(signal_pipe_);
    ClosePipe(stop_pipe_);
  }
  end_requested.store(false);
  signal_write_fd.store(signal_pipe_[1]);
  Ignore(SIGINT, &old_int_);
  Ignore(SIGPIPE, &old_pipe_);
  Catch(SIGTERM, &old_term_);
  Catch(SIGHUP, &old_hup_);
  installed_ = true;
  if (signal_pipe_[0] >= 0 && stop_pipe_[0] >= 0) watcher_ = std::thread(&SignalGuard::Watch, this);
}

SignalGuard::~SignalGuard() { Restore(); }

void SignalGuard::Restore() {
  if (!installed_) return;
  installed_ = false;
  sigaction(SIGINT, &old_int_, nullptr);
  sigaction(SIGPIPE, &old_pipe_, nullptr);
  sigaction(SIGTERM, &old_term_, nullptr);
  sigaction(SIGHUP, &old_hup_, nullptr);
  signal_write_fd.store(-1);
  if (watcher_.joinable()) {
    const char byte = 'Q';
    while (write(stop_pipe_[1], &byte, 1) < 0 && errno == EINTR) {
    }
    watcher_.join();
  }
  ClosePipe(signal_pipe_);
  ClosePipe(stop_pipe_);
}

bool SignalGuard::EndRequested() { return end_requested.load(); }

void SignalGuard::Watch() {
  bool notified = false;
  for (;;) {
    // After the first request the signal pipe stays readable; from then on
    // only the stop pipe is watched.
    pollfd fds[2] = {{stop_pipe_[0], POLLIN, 0}, {signal_pipe_[0], POLLIN, 0}};
    const int count = poll(fds, notified ? 1 : 2, -1);
    if (count < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents != 0) return;
    if (!notified && fds[1].revents != 0) {
      notified = true;
      if (notify_) notify_();
    }
  }
}

}  // namespace varnholt
