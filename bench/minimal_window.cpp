// The floor of the engine's start-up, memory and idle figures: SDL opening
// the same window the same way (hidden, its renderer, shown) and presenting
// one black frame, then waiting for events until the window is closed.
//
// With --textures it also makes the host's two streaming textures (the
// 320 x 200 plane and the 640 x 400 text page) and shows each once, so that
// the memory they take can be told from the engine's own.
//
// With --surface it takes the other present route instead of a renderer:
// the window's surface as X11 shared-memory images
// (SDL_FRAMEBUFFER_ACCELERATION=0), filled black and updated once.
//
// With --keys (after the route's flag, if any) it is the floor of key to
// present: on each key-down it fills a rectangle where the engine's view
// window lies, in the next of two colours, and presents it (the renderer's
// whole frame, or that rectangle of the window surface), and logs each key
// as the engine's timed build does: "key EVENT_MS SEEN_NS PRESENT_NS".
//
// With VARNHOLT_LATENCY_LOG naming a file, the moment the present returned
// is written there as the engine's host writes its first present:
// "present 1 0 <monotonic nanoseconds>"; with --keys the keys follow, written
// when the window closes.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/window_scale.h"

namespace {

constexpr int kLogicalWidth = 640;
constexpr int kLogicalHeight = 400;

unsigned long long MonotonicNs() {
  return static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                             std::chrono::steady_clock::now().time_since_epoch())
                                             .count());
}

}  // namespace

int main(int argc, char** argv) {
  const bool textures = argc > 1 && std::strcmp(argv[1], "--textures") == 0;
  const bool surface_route = argc > 1 && std::strcmp(argv[1], "--surface") == 0;
  const bool keys = std::strcmp(argv[argc - 1], "--keys") == 0;
  if (surface_route) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "minimal_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Rect usable{0, 0, kLogicalWidth, kLogicalHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  const int scale = varnholt::WindowScaleFor(usable.w, usable.h);
  SDL_Window* window = SDL_CreateWindow(
      "minimal_window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kLogicalWidth * scale,
      kLogicalHeight * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (window == nullptr) {
    std::fprintf(stderr, "minimal_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* surface = nullptr;
  if (surface_route) {
    surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) {
      std::fprintf(stderr, "minimal_window: %s\n", SDL_GetError());
      return 1;
    }
  } else {
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) {
      std::fprintf(stderr, "minimal_window: %s\n", SDL_GetError());
      return 1;
    }
    SDL_RenderSetLogicalSize(renderer, kLogicalWidth, kLogicalHeight);
    SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
  }
  SDL_ShowWindow(window);
  const auto present = [window, renderer, &surface] {
    if (renderer != nullptr) {
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
      SDL_RenderClear(renderer);
      SDL_RenderPresent(renderer);
      return;
    }
    surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return;
    SDL_FillRect(surface, nullptr, 0);
    SDL_UpdateWindowSurface(window);
  };
  present();
  const unsigned long long presented = MonotonicNs();

  if (textures && renderer != nullptr) {
    const int sizes[2][2] = {{320, 200}, {kLogicalWidth, kLogicalHeight}};
    for (const auto& size : sizes) {
      SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                               SDL_TEXTUREACCESS_STREAMING, size[0], size[1]);
      void* pixels = nullptr;
      int pitch = 0;
      if (texture == nullptr || SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
        std::fprintf(stderr, "minimal_window: %s\n", SDL_GetError());
        return 1;
      }
      std::memset(pixels, 0, static_cast<std::size_t>(pitch) * static_cast<std::size_t>(size[1]));
      SDL_UnlockTexture(texture);
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
    }
  }

  const char* path = std::getenv("VARNHOLT_LATENCY_LOG");
  const bool logging = path != nullptr && *path != '\0';
  if (logging) {
    if (std::FILE* log = std::fopen(path, "w")) {
      std::fprintf(log, "present 1 0 %llu\n", presented);
      std::fclose(log);
    }
  }

  // The view window's 13 x 11 tiles of 16 plane pixels where the engine
  // draws them, in the renderer's 640 x 400 and in the window's pixels.
  const SDL_Rect view_logical{2 * (160 - 104), 2 * (100 - 88), 2 * 208, 2 * 176};
  const SDL_Rect view{view_logical.x * scale, view_logical.y * scale, view_logical.w * scale,
                      view_logical.h * scale};
  struct Key {
    std::uint32_t event_ms;
    unsigned long long seen_ns;
    unsigned long long present_ns;
  };
  std::vector<Key> pressed;
  pressed.reserve(4096);
  std::uint8_t shade = 0;
  const auto fill_and_present = [window, renderer, &surface, &view, &view_logical, &shade] {
    shade = static_cast<std::uint8_t>(shade ^ 0x80);
    if (renderer != nullptr) {
      SDL_SetRenderDrawColor(renderer, shade, shade, shade, 255);
      SDL_RenderFillRect(renderer, &view_logical);
      SDL_RenderPresent(renderer);
      return;
    }
    surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return;
    SDL_FillRect(surface, &view, SDL_MapRGB(surface->format, shade, shade, shade));
    SDL_UpdateWindowSurfaceRects(window, &view, 1);
  };

  SDL_Event event;
  bool open = true;
  while (open && SDL_WaitEvent(&event) != 0) {
    if (event.type == SDL_QUIT) open = false;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) present();
    if (keys && event.type == SDL_KEYDOWN && event.key.repeat == 0) {
      const unsigned long long seen = MonotonicNs();
      fill_and_present();
      pressed.push_back({event.key.timestamp, seen, MonotonicNs()});
      if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) open = false;
    }
  }
  if (logging && keys) {
    if (std::FILE* log = std::fopen(path, "a")) {
      for (const Key& key : pressed) {
        std::fprintf(log, "key %u %llu %llu\n", key.event_ms, key.seen_ns, key.present_ns);
      }
      std::fclose(log);
    }
  }
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
