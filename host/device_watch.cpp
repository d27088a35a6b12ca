// The device directory's watcher (see device_watch.h). Implements: the
// inotify watches, the thread's poll on them and on the stop eventfd.
// Lacks: a fallback where inotify is missing (nothing is watched).
#include "host/device_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace varnholt {
namespace {

// A node created, removed, renamed into place, or given its permissions.
constexpr std::uint32_t kDeviceEvents = IN_CREATE | IN_ATTRIB | IN_DELETE | IN_MOVED_TO;
// The directory itself appearing in its parent.
constexpr std::uint32_t kParentEvents = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;

}  // namespace

DeviceWatch::DeviceWatch(std::string directory, std::function<void()> changed)
    : directory_(std::move(directory)), changed_(std::move(changed)) {
  std::string_view path = directory_;
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  const std::string_view parent = slash == std::string_view::npos ? std::string_view(".")
                                  : slash == 0                    ? std::string_view("/")
                                                                  : path.substr(0, slash);
  parent_ = std::string(parent);
  name_ = std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
  inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  stop_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (inotify_ < 0 || stop_ < 0) return;
  WatchDirectory();
  thread_ = std::thread(&DeviceWatch::Run, this);
}

DeviceWatch::~DeviceWatch() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    while (write(stop_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
  }
  if (inotify_ >= 0) close(inotify_);
  if (stop_ >= 0) close(stop_);
}

bool DeviceWatch::WatchDirectory() {
  directory_watch_ = inotify_add_watch(inotify_, directory_.c_str(), kDeviceEvents | IN_ONLYDIR);
  if (directory_watch_ >= 0) {
    if (parent_watch_ >= 0) inotify_rm_watch(inotify_, parent_watch_);
    parent_watch_ = -1;
    return true;
  }
  if (parent_watch_ < 0) {
    // A parent that is missing too stays unwatched: nothing can appear.
    parent_watch_ = inotify_add_watch(inotify_, parent_.c_str(), kParentEvents);
  }
  // The directory may have appeared before the parent was watched.
  directory_watch_ = inotify_add_watch(inotify_, directory_.c_str(), kDeviceEvents | IN_ONLYDIR);
  if (directory_watch_ < 0) return false;
  if (parent_watch_ >= 0) inotify_rm_watch(inotify_, parent_watch_);
  parent_watch_ = -1;
  return true;
}

void DeviceWatch::Run() {
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    pollfd fds[2] = {{stop_, POLLIN, 0}, {inotify_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents != 0) return;
    if (fds[1].revents == 0) continue;
    bool changed = false;
    bool look_again = false;
    for (;;) {
      const ssize_t got = read(inotify_, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;  // drained (EAGAIN)
      for (ssize_t at = 0; at < got;) {
        inotify_event event{};
        std::memcpy(&event, buffer + at, sizeof event);
        const char* name = buffer + at + sizeof event;
        at += static_cast<ssize_t>(sizeof event + event.len);
        if ((event.mask & IN_Q_OVERFLOW) != 0) {
          changed = true;  // events were lost: SDL looks for itself
        } else if (event.wd == directory_watch_) {
          if ((event.mask & IN_IGNORED) != 0) {
            // The directory went (or was unmounted): wait for it again.
            directory_watch_ = -1;
            look_again = true;
            changed = true;
          } else if ((event.mask & kDeviceEvents) != 0) {
            changed = true;
          }
        } else if (event.wd == parent_watch_ && event.len > 0 && name_ == name) {
          look_again = true;
        }
      }
    }
    if (look_again && directory_watch_ < 0 && WatchDirectory()) changed = true;
    if (changed && changed_) changed_();
  }
}

}  // namespace varnholt
