// A thread blocked on an inotify instance: each batch of events the kernel
// hands over goes to a callback on that thread, and nothing polls. The
// owner adds its watches through Fd(), before Start or from the callback.
// Destruction ends the wait (through an eventfd) and joins the thread. The
// device watcher of the window and the world watch of the tool's play stand
// on it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <thread>

namespace varnholt {

class InotifyThread {
 public:
  struct Event {
    int watch = -1;  // the watch descriptor; -1 with IN_Q_OVERFLOW
    std::uint32_t mask = 0;
    std::string name;  // the entry within a watched directory, or empty
  };
  // Runs on the thread, once for every read of the queue until it is empty.
  using OnEvents = std::function<void(std::span<const Event>)>;

  // Opens the inotify instance and the stop eventfd; Ok() tells whether both
  // opened. No thread runs yet.
  InotifyThread();
  InotifyThread(const InotifyThread&) = delete;
  InotifyThread& operator=(const InotifyThread&) = delete;
  ~InotifyThread();

  [[nodiscard]] bool Ok() const { return inotify_ >= 0 && stop_ >= 0; }
  [[nodiscard]] int Fd() const { return inotify_; }
  // Starts the thread (once, and only when Ok()).
  void Start(OnEvents on_events);

 private:
  void Run();

  int inotify_ = -1;
  int stop_ = -1;  // an eventfd: readable once the thread is to end
  OnEvents on_events_;
  std::thread thread_;
};

}  // namespace varnholt
