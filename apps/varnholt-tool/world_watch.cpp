#include "apps/varnholt-tool/world_watch.h"

#include <sys/inotify.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "apps/varnholt-tool/tool_error.h"
#include "format/layout.h"
#include "format/world_names.h"

namespace varnholt::tool {

WorldWatch::WorldWatch(const std::filesystem::path& dir, std::function<void()> on_change,
                       std::vector<std::string> also)
    : on_change_(std::move(on_change)), also_(std::move(also)) {
  const std::string shown = dir.empty() ? std::string(".") : dir.string();
  // Whole writes only: a file closed after writing, or renamed into place
  // by a save that writes a temporary first; never a write half done.
  if (!inotify_.Ok() ||
      inotify_add_watch(inotify_.Fd(), shown.c_str(),
                        IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE) < 0) {
    throw ToolError{shown + ": cannot watch the directory: " + std::strerror(errno)};
  }
  inotify_.Start([this](std::span<const InotifyThread::Event> events) {
    const bool named = std::any_of(events.begin(), events.end(), [this](const auto& event) {
      if ((event.mask & IN_Q_OVERFLOW) != 0) return true;  // lost: look again
      if (std::find(also_.begin(), also_.end(), event.name) != also_.end()) return true;
      return std::any_of(kWorldFiles.begin(), kWorldFiles.end(), [&event](std::string_view file) {
        return SameNameIgnoringCase(event.name, file);
      });
    });
    if (named) {
      changed_ = true;
      on_change_();
    }
  });
}

}  // namespace varnholt::tool
