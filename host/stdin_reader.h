// Redirected standard input, read in large chunks on a thread of its own so
// that a slow source can be waited for together with the window's events.
//
// Implements: reads of 64 KiB handed over through the mailbox, at most 1 MiB
// waiting (an endless source does not fill the memory), the end of the input
// or a failed read as the end, a stop from the program's thread at any time.
// Lacks: reads on the program's thread (a slow pipe would stall the window).
#pragma once

#include <thread>

#include "host/sdl_mailbox.h"

namespace varnholt {

class StdinReader {
 public:
  explicit StdinReader(Mailbox& mailbox);
  StdinReader(const StdinReader&) = delete;
  StdinReader& operator=(const StdinReader&) = delete;
  ~StdinReader();
  void Stop();

 private:
  void Run();

  Mailbox& mailbox_;
  int stop_pipe_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace varnholt
