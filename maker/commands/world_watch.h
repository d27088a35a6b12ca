// A world directory watched for saves: any of the seven world files
// written, renamed into place or removed (a save by Tiled, the extension or
// a pixel editor, or a command of this tool). A thread of its own blocks on
// the kernel's notifications and calls back; nothing polls. The directory
// is followed by its name: when it is renamed, removed or replaced, the
// folder that then has the name is watched (and standard error says so).
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "host/inotify_thread.h"

namespace varnholt::tool {

class WorldWatch {
 public:
  // `on_change` runs on the watch's thread after each notification that
  // names a world file; a ToolError when the directory cannot be watched.
  // `also`: other names in the directory to follow (a world's sources).
  WorldWatch(const std::filesystem::path& dir, std::function<void()> on_change,
             std::vector<std::string> also = {});
  WorldWatch(const WorldWatch&) = delete;
  WorldWatch& operator=(const WorldWatch&) = delete;
  ~WorldWatch() = default;

  // Whether a change came since the last call.
  bool TakeChange() { return changed_.exchange(false); }

 private:
  void OnEvents(std::span<const InotifyThread::Event> events);

  std::function<void()> on_change_;
  std::vector<std::string> also_;
  std::atomic<bool> changed_{false};
  std::string shown_;  // the directory as named
  std::string name_;   // its last component
  // Watch descriptors, used on the watch's thread once it runs: the
  // directory, and the folder it is in (-1 when none).
  int folder_ = -1;
  int around_ = -1;
  // Last, so that its thread ends before the rest goes.
  InotifyThread inotify_;
};

}  // namespace varnholt::tool
