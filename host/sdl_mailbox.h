// What the reader and watcher threads hand to the program's thread, and the
// wake-up of the window's event wait when they do.
//
// Implements: redirected input's bytes and its end, the reader's stop, one
// registered SDL event that ends SDL_WaitEvent. Lacks: any queue of its own
// for window events (SDL keeps those).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace varnholt {

struct Mailbox {
  std::mutex mutex;
  std::condition_variable changed;
  // The SDL event that wakes the window's event wait; 0 while no window.
  std::uint32_t wake_event = 0;
  std::vector<std::uint8_t> stdin_bytes;
  bool stdin_ended = false;
  bool stop_reader = false;

  // Call with the mutex held.
  void Wake();
};

}  // namespace varnholt
