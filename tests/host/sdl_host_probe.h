// What the window tests and benchmarks look at inside the SDL host: the
// key-downs it has seen, its window and screen, the presents it has made.
#pragma once

#include <cstdint>

#include "host/sdl_host.h"

namespace varnholt {

class SdlHostProbe {
 public:
  [[nodiscard]] static std::uint64_t KeyDowns(const SdlHost& host) { return host.key_downs_; }
  [[nodiscard]] static SDL_Window* Window(const SdlHost& host) { return host.screen_.Window(); }
  [[nodiscard]] static SdlScreen& Screen(SdlHost& host) { return host.screen_; }
  [[nodiscard]] static int Presents(const SdlHost& host) { return host.presents_; }
};

}  // namespace varnholt
