#include "apps/varnholt-tool/world_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "apps/varnholt-tool/engine_bridge.h"
#include "apps/varnholt-tool/tool_error.h"

namespace varnholt::tool {
namespace {

bool IsWorldFile(std::string_view name) {
  return std::any_of(kWorldFiles.begin(), kWorldFiles.end(), [name](std::string_view file) {
    return name.size() == file.size() &&
           std::equal(name.begin(), name.end(), file.begin(), [](char a, char b) {
             const auto fold = [](char c) {
               return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
             };
             return fold(a) == fold(b);
           });
  });
}

}  // namespace

WorldWatch::WorldWatch(const std::filesystem::path& dir, std::function<void()> on_change)
    : on_change_(std::move(on_change)) {
  inotify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  stop_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  const std::string shown = dir.empty() ? std::string(".") : dir.string();
  // Whole writes only: a file closed after writing, or renamed into place
  // by a save that writes a temporary first; never a write half done.
  if (inotify_ < 0 || stop_ < 0 ||
      inotify_add_watch(inotify_, shown.c_str(),
                        IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE) < 0) {
    const std::string why = std::strerror(errno);
    if (inotify_ >= 0) ::close(inotify_);
    if (stop_ >= 0) ::close(stop_);
    throw ToolError{shown + ": cannot watch the directory: " + why};
  }
  thread_ = std::thread([this] { Watch(); });
}

WorldWatch::~WorldWatch() {
  const std::uint64_t one = 1;
  while (::write(stop_, &one, sizeof one) < 0 && errno == EINTR) {
  }
  thread_.join();
  ::close(inotify_);
  ::close(stop_);
}

void WorldWatch::Watch() {
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    pollfd fds[2] = {{inotify_, POLLIN, 0}, {stop_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if ((fds[1].revents & POLLIN) != 0) return;
    bool named = false;
    for (;;) {
      const ssize_t got = ::read(inotify_, buffer, sizeof buffer);
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && IsWorldFile(event->name)) named = true;
        if ((event->mask & IN_Q_OVERFLOW) != 0) named = true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    if (named) {
      changed_ = true;
      on_change_();
    }
  }
}

}  // namespace varnholt::tool
