// What the window tests and benchmarks look at inside the SDL host: the
// key-downs it has seen, its window and screen, the presents it has made,
// the game controllers it holds open and when it reads them next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "host/sdl_host.h"

namespace varnholt {

class SdlHostProbe {
 public:
  [[nodiscard]] static std::uint64_t KeyDowns(const SdlHost& host) { return host.key_downs_; }
  [[nodiscard]] static SDL_Window* Window(const SdlHost& host) { return host.screen_.Window(); }
  [[nodiscard]] static SdlScreen& Screen(SdlHost& host) { return host.screen_; }
  [[nodiscard]] static int Presents(const SdlHost& host) { return host.presents_; }
  [[nodiscard]] static std::size_t Controllers(const SdlHost& host) {
    return host.controllers_.size();
  }
  [[nodiscard]] static std::optional<std::uint64_t> NextPadReadNs(const SdlHost& host) {
    return host.pad_reading_.NextReadNs();
  }
};

}  // namespace varnholt
