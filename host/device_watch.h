// The input devices coming and going, without polling: a thread blocked on
// inotify of the device directory (/dev/input) that tells the host when a
// node appears, disappears or has its permissions set (udev does that last,
// some time after the node appears). Where the directory does not exist yet
// (no input device has ever been plugged in), the thread watches its parent
// for it to appear, then watches it.
//
// Implements: the watch, the wait for a missing directory (again after the
// directory is removed), one call of the callback per batch of changes, the
// stop on destruction. Lacks: any notion of which device changed (SDL looks
// for itself).
#pragma once

#include <functional>
#include <span>
#include <string>

#include "host/inotify_thread.h"

namespace varnholt {

class DeviceWatch {
 public:
  // Starts watching `directory`; `changed` runs on the watcher's thread
  // after each batch of changes there (and when the directory appears).
  // Where inotify is unavailable nothing is watched and nothing is called.
  DeviceWatch(std::string directory, std::function<void()> changed);
  DeviceWatch(const DeviceWatch&) = delete;
  DeviceWatch& operator=(const DeviceWatch&) = delete;
  // Ends the thread's wait and joins it.
  ~DeviceWatch() = default;

 private:
  void Take(std::span<const InotifyThread::Event> events);
  // Watches the directory itself, else its parent for it to appear; true
  // once the directory is watched.
  bool WatchDirectory();

  std::string directory_;
  std::string parent_;
  std::string name_;  // the directory's name within its parent
  std::function<void()> changed_;
  int directory_watch_ = -1;
  int parent_watch_ = -1;
  // Last, so that its thread ends before the rest goes.
  InotifyThread inotify_;
};

}  // namespace varnholt
