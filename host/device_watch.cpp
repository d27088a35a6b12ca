// The device directory's watcher (see device_watch.h). Implements: the
// inotify watches and what their events mean, on an InotifyThread. Lacks: a
// fallback where inotify is missing (nothing is watched).
#include "host/device_watch.h"

#include <sys/inotify.h>

#include <cstdint>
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
  if (!inotify_.Ok()) return;
  WatchDirectory();
  inotify_.Start([this](std::span<const InotifyThread::Event> events) { Take(events); });
}

bool DeviceWatch::WatchDirectory() {
  const int fd = inotify_.Fd();
  directory_watch_ = inotify_add_watch(fd, directory_.c_str(), kDeviceEvents | IN_ONLYDIR);
  if (directory_watch_ >= 0) {
    if (parent_watch_ >= 0) inotify_rm_watch(fd, parent_watch_);
    parent_watch_ = -1;
    return true;
  }
  if (parent_watch_ < 0) {
    // A parent that is missing too stays unwatched: nothing can appear.
    parent_watch_ = inotify_add_watch(fd, parent_.c_str(), kParentEvents);
  }
  // The directory may have appeared before the parent was watched.
  directory_watch_ = inotify_add_watch(fd, directory_.c_str(), kDeviceEvents | IN_ONLYDIR);
  if (directory_watch_ < 0) return false;
  if (parent_watch_ >= 0) inotify_rm_watch(fd, parent_watch_);
  parent_watch_ = -1;
  return true;
}

void DeviceWatch::Take(std::span<const InotifyThread::Event> events) {
  bool changed = false;
  bool look_again = false;
  for (const InotifyThread::Event& event : events) {
    if ((event.mask & IN_Q_OVERFLOW) != 0) {
      changed = true;  // events were lost: SDL looks for itself
    } else if (event.watch == directory_watch_) {
      if ((event.mask & IN_IGNORED) != 0) {
        // The directory went (or was unmounted): wait for it again.
        directory_watch_ = -1;
        look_again = true;
        changed = true;
      } else if ((event.mask & kDeviceEvents) != 0) {
        changed = true;
      }
    } else if (event.watch == parent_watch_ && event.name == name_) {
      look_again = true;
    }
  }
  if (look_again && directory_watch_ < 0 && WatchDirectory()) changed = true;
  if (changed && changed_) changed_();
}

}  // namespace varnholt
