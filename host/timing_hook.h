// Timestamps for whole-process measurements: a hook that a measuring build
// installs in the SDL host (bench/timed_main.cpp). The program itself never
// installs one, so its paths only test a null pointer.
//
// Implements: the moments a key-down reached the host, a present returned and
// the window began to close. Lacks: any output of its own; the hook decides
// what to keep and where to write it.
#pragma once

#include <cstdint>

namespace varnholt {

class TimingHook {
 public:
  virtual ~TimingHook() = default;
  // A key went down; `event_ms` is the window system's timestamp of it.
  virtual void KeyDown(std::uint32_t event_ms) = 0;
  // A present of the display memory returned.
  virtual void Presented(std::int16_t mode, std::uint64_t version) = 0;
  // The window is about to close.
  virtual void Closing() = 0;
  // The machine is being restored at the end: the last call.
  virtual void Ending() = 0;
};

}  // namespace varnholt
