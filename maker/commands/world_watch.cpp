#include "maker/commands/world_watch.h"

#include <sys/inotify.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "format/layout.h"
#include "format/world_names.h"
#include "maker/outputs/tool_error.h"

namespace varnholt::tool {
namespace {

// Whole writes only: a file closed after writing, or renamed into place by
// a save that writes a temporary first; never a write half done. The
// folder's own end (renamed, removed) comes with it.
constexpr std::uint32_t kFolderEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_MOVE_SELF | IN_DELETE_SELF;
// In the folder around it: an entry of the watched name coming or going.
constexpr std::uint32_t kNameEvents = IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;

}  // namespace

WorldWatch::WorldWatch(const std::filesystem::path& dir, std::function<void()> on_change,
                       std::vector<std::string> also)
    : on_change_(std::move(on_change)),
      also_(std::move(also)),
      shown_(dir.empty() ? std::string(".") : dir.string()) {
  std::error_code error;
  const std::filesystem::path absolute =
      std::filesystem::absolute(shown_, error).lexically_normal();
  // "w/" names the folder w as "w" does.
  const std::filesystem::path named =
      absolute.filename().empty() ? absolute.parent_path() : absolute;
  name_ = named.filename().string();
  if (!inotify_.Ok()) {
    throw ToolError{shown_ + ": cannot watch the directory: " + std::strerror(errno)};
  }
  folder_ = inotify_add_watch(inotify_.Fd(), shown_.c_str(), kFolderEvents | IN_ONLYDIR);
  if (folder_ < 0) {
    throw ToolError{shown_ + ": cannot watch the directory: " + std::strerror(errno)};
  }
  // The folder is watched by its name: the folder it is in tells when that
  // name comes to mean another folder, or none.
  if (!name_.empty() && name_ != "." && name_ != "..") {
    around_ =
        inotify_add_watch(inotify_.Fd(), named.parent_path().c_str(), kNameEvents | IN_ONLYDIR);
  }
  inotify_.Start([this](std::span<const InotifyThread::Event> events) { OnEvents(events); });
}

void WorldWatch::OnEvents(std::span<const InotifyThread::Event> events) {
  bool named = false;
  bool moved = false;
  for (const InotifyThread::Event& event : events) {
    if ((event.mask & IN_Q_OVERFLOW) != 0) {
      named = true;  // lost: look again
      continue;
    }
    if (around_ >= 0 && event.watch == around_) {
      if (event.name == name_) moved = true;
      continue;
    }
    if (event.watch != folder_) continue;  // a folder no longer watched
    if ((event.mask & (IN_MOVE_SELF | IN_DELETE_SELF)) != 0) moved = true;
    named = named ||
            std::any_of(kWorldFiles.begin(), kWorldFiles.end(),
                        [&event](std::string_view file) {
                          return SameNameIgnoringCase(event.name, file);
                        }) ||
            std::find(also_.begin(), also_.end(), event.name) != also_.end();
  }
  if (moved) {
    // The folder that had the name is no longer watched, the one that has
    // it now (if any) is: inotify_add_watch gives the same descriptor back
    // when the name still leads to the same folder.
    const int now = inotify_add_watch(inotify_.Fd(), shown_.c_str(), kFolderEvents | IN_ONLYDIR);
    if (now != folder_) {
      if (folder_ >= 0) inotify_rm_watch(inotify_.Fd(), folder_);
      folder_ = now;
      std::fprintf(stderr,
                   now >= 0
                       ? "varnholt-tool: play: %s: another folder has the name now; watching it\n"
                       : "varnholt-tool: play: %s: the folder was renamed or removed; watching "
                         "for a folder of that name\n",
                   shown_.c_str());
      named = now >= 0;  // no folder, nothing to load
    }
  }
  if (named) {
    changed_ = true;
    on_change_();
  }
}

}  // namespace varnholt::tool
