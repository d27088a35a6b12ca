/*
 * One thread sleeps in poll on two descriptors, the inotify queue and the eventfd, and runs the
 * callback itself. The destructor writes the eventfd, joins, and only then closes both, so the
 * thread never uses a closed descriptor.
 */
#include "host/inotify_thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace varnholt {

InotifyThread::InotifyThread()
    : inotify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      stop_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

InotifyThread::~InotifyThread() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    while (write(stop_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
  }
  if (inotify_ >= 0) close(inotify_);
  if (stop_ >= 0) close(stop_);
}

void InotifyThread::Start(OnEvents on_events) {
  if (!Ok() || thread_.joinable()) return;
  // Stored before the thread exists, since Run reads it without a lock.
  on_events_ = std::move(on_events);
  thread_ = std::thread(&InotifyThread::Run, this);
}

void InotifyThread::Run() {
  alignas(inotify_event) char buffer[4096];
  std::vector<Event> events;
  for (;;) {
    pollfd fds[2] = {{stop_, POLLIN, 0}, {inotify_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Tested before the queue, so a stop wins over events still waiting.
    if (fds[0].revents != 0) return;
    if (fds[1].revents == 0) continue;
    for (;;) {
      // Non-blocking: on an empty queue a blocking read would hang here, deaf to stop_.
      const ssize_t got = read(inotify_, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;  // drained (EAGAIN)
      events.clear();
      for (ssize_t at = 0; at < got;) {
        inotify_event event{};
        std::memcpy(&event, buffer + at, sizeof event);
        // The name is padded with NULs to its length.
        const char* name = buffer + at + sizeof event;
        events.push_back({event.wd, event.mask,
                          event.len > 0 ? std::string(name, strnlen(name, event.len)) : ""});
        // len counts the padding: a 5-letter name with len 16 advances 16 + 16 = 32 bytes.
        at += static_cast<ssize_t>(sizeof event + event.len);
      }
      on_events_(events);
    }
  }
}

}  // namespace varnholt
