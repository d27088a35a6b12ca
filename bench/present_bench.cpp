// From display memory to the window: the plane's palette conversion against
// SDL's own 8-bit blit, the text page's rendering, our own whole-factor
// scaling at fullscreen sizes, and (under an X server, DISPLAY set) the whole
// convert + upload + copy + present of both modes: SDL_LockTexture against
// SDL_UpdateTexture, every present route side by side (SDL's OpenGL, OpenGL
// ES 2 and software renderers, the window surface with our scaling, with and
// without SDL_FRAMEBUFFER_ACCELERATION), and the host's own Present.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "console/text.h"
#include "host/frame.h"
#include "host/sdl_host.h"
#include "host/window_scale.h"
#include "tests/host/sdl_host_probe.h"

namespace varnholt::bench {
namespace {

constexpr std::size_t kPlanePixels = std::size_t{kPlaneWidth} * kPlaneHeight;
constexpr std::size_t kTextPixels = std::size_t{kLogicalWidth} * kLogicalHeight;

// The two screens of the demo world as the engine leaves them in memory.
const DisplayMemory& GraphicsFrame() {
  static const DisplayMemory frame = [] {
    ScriptedHost host(WorldDirectory());
    Run run(host);
    EnterGraphicsScreen(host, run);
    return run.machine.Video;
  }();
  return frame;
}

// The graphics screen one step to the right: what a walk's present sends.
const DisplayMemory& StepFrame() {
  static const DisplayMemory frame = [] {
    ScriptedHost host(WorldDirectory());
    Run run(host);
    host.KeyDownAt(0, KeyWord{0x3920});
    host.KeyDownAt(1, KeyWord{0x0736});
    RunUntilIdle(host, run, "the step");
    return run.machine.Video;
  }();
  return frame;
}

const DisplayMemory& TitleFrame() {
  static const DisplayMemory frame = [] {
    ScriptedHost host(WorldDirectory());
    Run run(host);
    EnterTitlePage(host, run);
    return run.machine.Video;
  }();
  return frame;
}

double Elapsed(std::uint64_t start, benchmark::State& state) {
  return static_cast<double>(NowNs() - start) / static_cast<double>(state.iterations());
}

void BM_ConvertPlane(benchmark::State& state) {
  const DisplayMemory& frame = GraphicsFrame();
  const ColourTable colours = MakeColourTable(frame.palette);
  std::vector<std::uint32_t> out(kPlanePixels);
  const std::uint64_t start = NowNs();
  for (auto _ : state) {
    ConvertPlane(frame.plane, colours, out.data(), kPlaneWidth);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  const double figure = Elapsed(start, state);

  // SDL's blit of an 8-bit surface with the same palette into ARGB8888.
  SDL_Surface* source =
      SDL_CreateRGBSurfaceWithFormat(0, kPlaneWidth, kPlaneHeight, 8, SDL_PIXELFORMAT_INDEX8);
  SDL_Surface* target =
      SDL_CreateRGBSurfaceWithFormat(0, kPlaneWidth, kPlaneHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  if (source == nullptr || target == nullptr) {
    state.SkipWithError("SDL could not make the surfaces");
    return;
  }
  std::vector<SDL_Color> palette(256);
  for (std::size_t i = 0; i < 256; ++i) {
    palette[i] = {static_cast<Uint8>((colours[i] >> 16) & 0xFF),
                  static_cast<Uint8>((colours[i] >> 8) & 0xFF),
                  static_cast<Uint8>(colours[i] & 0xFF), 255};
  }
  SDL_SetPaletteColors(source->format->palette, palette.data(), 0, 256);
  for (int y = 0; y < kPlaneHeight; ++y) {
    std::memcpy(static_cast<std::uint8_t*>(source->pixels) + y * source->pitch,
                frame.plane.data() + y * kPlaneWidth, kPlaneWidth);
  }
  const double floor = NanosecondsPerCall([source, target] {
    SDL_BlitSurface(source, nullptr, target, nullptr);
    benchmark::DoNotOptimize(target->pixels);
    benchmark::ClobberMemory();
  });
  // The same picture: the blit is a fair floor only if it does our job.
  bool same = true;
  for (int y = 0; y < kPlaneHeight && same; ++y) {
    same = std::memcmp(static_cast<std::uint8_t*>(target->pixels) + y * target->pitch,
                       out.data() + y * kPlaneWidth, kPlaneWidth * 4) == 0;
  }
  SDL_FreeSurface(source);
  SDL_FreeSurface(target);
  if (!same) {
    state.SkipWithError("SDL's blit gives another picture");
    return;
  }
  ReportAgainstFloor(state, figure, floor);
  state.counters["ns_per_pixel"] = figure / static_cast<double>(kPlanePixels);
  state.counters["floor_ns_per_pixel"] = floor / static_cast<double>(kPlanePixels);
}
BENCHMARK(BM_ConvertPlane);

// The 256 colour registers widened to ARGB, which every upload of the plane
// does before converting.
void BM_MakeColourTable(benchmark::State& state) {
  const DisplayMemory& frame = GraphicsFrame();
  for (auto _ : state) {
    ColourTable table = MakeColourTable(frame.palette);
    benchmark::DoNotOptimize(table.data());
  }
}
BENCHMARK(BM_MakeColourTable);

// The title page through the 8 x 16 font, against filling the same 640 x 400
// pixels with one colour.
void BM_RenderTextPage(benchmark::State& state) {
  const DisplayMemory& frame = TitleFrame();
  std::vector<std::uint32_t> out(kTextPixels);
  const std::uint64_t start = NowNs();
  for (auto _ : state) {
    RenderTextPage(frame.text, out.data(), kLogicalWidth);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  const double figure = Elapsed(start, state);
  const double floor = NanosecondsPerCall([&out] {
    std::fill_n(out.data(), kTextPixels, 0xFF0000AAU);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  });
  ReportAgainstFloor(state, figure, floor);
  state.counters["ns_per_pixel"] = figure / static_cast<double>(kTextPixels);
}
BENCHMARK(BM_RenderTextPage);

// Our nearest scaling of a converted picture into a fullscreen-sized target
// (the logical picture at 4x and 6x: 2560 x 1600 and 3840 x 2400), against
// memset of the same target: the stores any scaler must make, at the
// library's best speed.
void BM_ScaleNearest(benchmark::State& state) {
  const bool plane_mode = state.range(0) == 13;
  const int scale = static_cast<int>(state.range(1));
  const int width = plane_mode ? kPlaneWidth : kLogicalWidth;
  const int height = plane_mode ? kPlaneHeight : kLogicalHeight;
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(width) *
                                     static_cast<std::size_t>(height));
  const DisplayMemory& frame = plane_mode ? GraphicsFrame() : TitleFrame();
  if (plane_mode) {
    ConvertPlane(frame.plane, MakeColourTable(frame.palette), picture.data(), kPlaneWidth);
  } else {
    RenderTextPage(frame.text, picture.data(), kLogicalWidth);
  }
  const int target_width = kLogicalWidth * scale;
  const int target_height = kLogicalHeight * scale;
  const auto target_pixels =
      static_cast<std::size_t>(target_width) * static_cast<std::size_t>(target_height);
  std::vector<std::uint32_t> target(target_pixels);
  const Pixels out{target.data(), target_width, target_height,
                   static_cast<std::size_t>(target_width)};
  const int factor = plane_mode ? 2 * scale : scale;
  const std::uint64_t start = NowNs();
  for (auto _ : state) {
    ScaleNearest(picture.data(), width, height, static_cast<std::size_t>(width), factor, out, 0, 0);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  const double figure = Elapsed(start, state);
  const double floor = NanosecondsPerCall([&target, target_pixels] {
    std::memset(target.data(), 0, target_pixels * sizeof(std::uint32_t));
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  });
  ReportAgainstFloor(state, figure, floor);
  state.counters["ns_per_pixel"] = figure / static_cast<double>(target_pixels);
}
BENCHMARK(BM_ScaleNearest)
    ->ArgNames({"mode", "scale"})
    ->Args({13, 4})
    ->Args({13, 6})
    ->Args({0, 4})
    ->Args({0, 6});

// --- In a window ---------------------------------------------------------------

// A window made as the host makes its own: hidden, renderer, logical size,
// whole-factor scaling, shown; no vertical sync.
struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* plane = nullptr;
  SDL_Texture* text = nullptr;

  Window() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    SDL_Rect usable{0, 0, kLogicalWidth, kLogicalHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    const int scale = WindowScaleFor(usable.w, usable.h);
    window = SDL_CreateWindow("present_bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              kLogicalWidth * scale, kLogicalHeight * scale,
                              SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window == nullptr) return;
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) return;
    SDL_RenderSetLogicalSize(renderer, kLogicalWidth, kLogicalHeight);
    SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
    plane = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              kPlaneWidth, kPlaneHeight);
    text = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                             kLogicalWidth, kLogicalHeight);
    SDL_ShowWindow(window);
    // Let the server map the window before anything is timed.
    SDL_Event event;
    for (int i = 0; i < 50; ++i) {
      while (SDL_PollEvent(&event) != 0) {
      }
      SDL_Delay(2);
    }
  }
  ~Window() {
    if (plane != nullptr) SDL_DestroyTexture(plane);
    if (text != nullptr) SDL_DestroyTexture(text);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  [[nodiscard]] bool Ready() const { return plane != nullptr && text != nullptr; }

  void Show(SDL_Texture* texture) const {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  }
};

// The memory into the texture (mode 13: palette table and conversion; mode 0:
// the font), then clear, copy and present; once through SDL_LockTexture
// (converting straight into the texture, as the host does) and once through
// SDL_UpdateTexture (converting into a buffer of ours first). The floor is
// the same present of the texture as it stands, without the upload. The
// three alternate within each iteration, so a change in the machine's load
// falls on all of them alike.
void BM_Present(benchmark::State& state, bool plane_mode) {
  const DisplayMemory& frame = plane_mode ? GraphicsFrame() : TitleFrame();
  Window window;
  if (!window.Ready()) {
    state.SkipWithError("no window: SDL could not open the display");
    return;
  }
  SDL_Texture* texture = plane_mode ? window.plane : window.text;
  const int width = plane_mode ? kPlaneWidth : kLogicalWidth;
  const int height = plane_mode ? kPlaneHeight : kLogicalHeight;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) *
                                    static_cast<std::size_t>(height));
  const auto draw = [&frame, plane_mode](std::uint32_t* out, std::size_t pitch) {
    if (plane_mode) {
      ConvertPlane(frame.plane, MakeColourTable(frame.palette), out, pitch);
    } else {
      RenderTextPage(frame.text, out, pitch);
    }
  };
  const auto through_lock = [&]() -> bool {
    void* locked = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &locked, &pitch) != 0) return false;
    draw(static_cast<std::uint32_t*>(locked), static_cast<std::size_t>(pitch) / 4);
    SDL_UnlockTexture(texture);
    window.Show(texture);
    return true;
  };
  const auto through_update = [&] {
    draw(pixels.data(), static_cast<std::size_t>(width));
    SDL_UpdateTexture(texture, nullptr, pixels.data(), width * 4);
    window.Show(texture);
  };
  // The first uploads make the renderer's buffers: not part of the figure.
  for (int i = 0; i < 3; ++i) {
    if (!through_lock()) {
      state.SkipWithError("SDL_LockTexture failed");
      return;
    }
    through_update();
  }
  std::uint64_t lock_ns = 0;
  std::uint64_t update_ns = 0;
  std::uint64_t show_ns = 0;
  bool lock_first = true;
  for (auto _ : state) {
    // The order turns each time: a present can pay for the one before it.
    for (int turn = 0; turn < 2; ++turn) {
      const bool lock = (turn == 0) == lock_first;
      const std::uint64_t t0 = NowNs();
      if (lock) {
        if (!through_lock()) {
          state.SkipWithError("SDL_LockTexture failed");
          return;
        }
        lock_ns += NowNs() - t0;
      } else {
        through_update();
        update_ns += NowNs() - t0;
      }
    }
    lock_first = !lock_first;
    const std::uint64_t t0 = NowNs();
    window.Show(texture);
    show_ns += NowNs() - t0;
  }
  const auto per = [&state](std::uint64_t total) {
    return static_cast<double>(total) / static_cast<double>(state.iterations());
  };
  ReportAgainstFloor(state, per(lock_ns), per(show_ns));
  state.counters["update_ns"] = per(update_ns);
  state.counters["lock_vs_update"] = per(lock_ns) / per(update_ns);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(window.renderer, &info);
  state.SetLabel(info.name != nullptr ? info.name : "?");
}

// One route to the window: a renderer by SDL's name for it, or the window
// surface with SDL_FRAMEBUFFER_ACCELERATION as given ("0": X11 shared-memory
// images; "1": SDL backs the surface with a GL texture).
struct Route {
  const char* name;
  const char* render_driver;  // nullptr: the window surface
  const char* framebuffer_acceleration;
};

struct RouteWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_Surface* surface = nullptr;

  RouteWindow(const Route& route, bool plane_mode) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (route.render_driver != nullptr) {
      SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, route.render_driver, SDL_HINT_OVERRIDE);
    } else {
      SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, route.framebuffer_acceleration,
                              SDL_HINT_OVERRIDE);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    SDL_Rect usable{0, 0, kLogicalWidth, kLogicalHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    const int scale = WindowScaleFor(usable.w, usable.h);
    window = SDL_CreateWindow(route.name, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              kLogicalWidth * scale, kLogicalHeight * scale,
                              SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window == nullptr) return;
    if (route.render_driver != nullptr) {
      renderer = SDL_CreateRenderer(window, -1, 0);
      if (renderer == nullptr) return;
      SDL_RenderSetLogicalSize(renderer, kLogicalWidth, kLogicalHeight);
      SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  plane_mode ? kPlaneWidth : kLogicalWidth,
                                  plane_mode ? kPlaneHeight : kLogicalHeight);
    } else {
      surface = SDL_GetWindowSurface(window);
    }
    SDL_ShowWindow(window);
    SDL_Event event;
    for (int i = 0; i < 50; ++i) {
      while (SDL_PollEvent(&event) != 0) {
      }
      SDL_Delay(2);
    }
    if (surface != nullptr) surface = SDL_GetWindowSurface(window);  // after any resize
  }
  ~RouteWindow() {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_ResetHints();
  }
  RouteWindow(const RouteWindow&) = delete;
  RouteWindow& operator=(const RouteWindow&) = delete;
  [[nodiscard]] bool Ready() const {
    return texture != nullptr || (surface != nullptr && surface->format->BytesPerPixel == 4 &&
                                  surface->format->Rmask == 0x00FF0000U);
  }
  [[nodiscard]] std::string Label() const {
    if (renderer == nullptr) return "surface";
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    return info.name != nullptr ? info.name : "?";
  }
};

// The memory to the window by one route (figure: convert, upload or scale,
// present), against the route's bare present of what is already there
// (floor: clear, copy and present of the texture; or the surface's update
// alone). The two alternate in one loop.
void BM_Route(benchmark::State& state, Route route, bool plane_mode) {
  const DisplayMemory& frame = plane_mode ? GraphicsFrame() : TitleFrame();
  RouteWindow window(route, plane_mode);
  if (!window.Ready()) {
    state.SkipWithError((std::string("no window by this route: ") + SDL_GetError()).c_str());
    return;
  }
  const int width = plane_mode ? kPlaneWidth : kLogicalWidth;
  const int height = plane_mode ? kPlaneHeight : kLogicalHeight;
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(width) *
                                     static_cast<std::size_t>(height));
  const auto draw = [&frame, plane_mode](std::uint32_t* out, std::size_t pitch) {
    if (plane_mode) {
      ConvertPlane(frame.plane, MakeColourTable(frame.palette), out, pitch);
    } else {
      RenderTextPage(frame.text, out, pitch);
    }
  };
  const auto bare = [&window] {
    if (window.renderer != nullptr) {
      SDL_SetRenderDrawColor(window.renderer, 0, 0, 0, 255);
      SDL_RenderClear(window.renderer);
      SDL_RenderCopy(window.renderer, window.texture, nullptr, nullptr);
      SDL_RenderPresent(window.renderer);
    } else {
      SDL_UpdateWindowSurface(window.window);
    }
  };
  const auto present = [&]() -> bool {
    if (window.renderer != nullptr) {
      void* locked = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(window.texture, nullptr, &locked, &pitch) != 0) return false;
      draw(static_cast<std::uint32_t*>(locked), static_cast<std::size_t>(pitch) / 4);
      SDL_UnlockTexture(window.texture);
    } else {
      SDL_Surface* surface = window.surface;
      draw(picture.data(), static_cast<std::size_t>(width));
      const Pixels target{static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h,
                          static_cast<std::size_t>(surface->pitch) / 4};
      const Placement at = PlacementIn(surface->w, surface->h);
      ScaleNearest(picture.data(), width, height, static_cast<std::size_t>(width),
                   plane_mode ? 2 * at.scale : at.scale, target, at.x, at.y);
      FillLetterbox(target, at.x, at.y, kLogicalWidth * at.scale, kLogicalHeight * at.scale);
    }
    bare();
    return true;
  };
  for (int i = 0; i < 3; ++i) {
    if (!present()) {
      state.SkipWithError("the texture could not be locked");
      return;
    }
  }
  std::uint64_t present_ns = 0;
  std::uint64_t bare_ns = 0;
  for (auto _ : state) {
    std::uint64_t t0 = NowNs();
    present();
    present_ns += NowNs() - t0;
    t0 = NowNs();
    bare();
    bare_ns += NowNs() - t0;
  }
  const auto per = [&state](std::uint64_t total) {
    return static_cast<double>(total) / static_cast<double>(state.iterations());
  };
  ReportAgainstFloor(state, per(present_ns), per(bare_ns));
  state.SetLabel(window.Label());
}

// The host's own Present of a changed memory: what the engine pays per frame.
// The plane alternates between two frames a step apart, as in a walk; the
// text page is the title's, presented whole each time. The floor is the bare
// present of the route the host chose, on its window. With `idle_ms`, the
// process sleeps that long before each of the two, as between keys typed at
// 20 ms: caches and the X server are cold then, as for the keys of bench/run.
// With `one_square`, the plane changes in one 4 x 4 square only: the
// present is then little more than the X server's round trip.
void BM_HostPresent(benchmark::State& state, bool plane_mode, int idle_ms, bool one_square) {
  DisplayMemory memory = plane_mode ? GraphicsFrame() : TitleFrame();
  const DisplayMemory& other = plane_mode ? StepFrame() : TitleFrame();
  if (plane_mode && other.plane == memory.plane) {
    state.SkipWithError("the step did not change the plane");
    return;
  }
  bool at_step = false;
  SdlHost host;
  if (!host.OpenDisplay(memory)) {
    state.SkipWithError("no window: the host could not open the display");
    return;
  }
  SDL_Event event;
  for (int i = 0; i < 50; ++i) {
    while (SDL_PollEvent(&event) != 0) {
    }
    SDL_Delay(2);
  }
  for (int i = 0; i < 3; ++i) {
    ++memory.version;
    host.Present();
  }
  const auto bare = [&host] { SdlHostProbe::Screen(host).BarePresent(); };
  std::uint64_t present_ns = 0;
  std::uint64_t bare_ns = 0;
  const auto idle = [&state, idle_ms] {
    if (idle_ms == 0) return;
    state.PauseTiming();
    SDL_Delay(static_cast<Uint32>(idle_ms));
    state.ResumeTiming();
  };
  for (auto _ : state) {
    at_step = !at_step;
    if (one_square) {
      memory.plane[0] = static_cast<std::uint8_t>(memory.plane[0] ^ 1U);
    } else {
      memory.plane = at_step ? other.plane : GraphicsFrame().plane;
    }
    ++memory.version;
    idle();
    std::uint64_t t0 = NowNs();
    host.Present();
    present_ns += NowNs() - t0;
    idle();
    t0 = NowNs();
    bare();
    bare_ns += NowNs() - t0;
  }
  const auto per = [&state](std::uint64_t total) {
    return static_cast<double>(total) / static_cast<double>(state.iterations());
  };
  ReportAgainstFloor(state, per(present_ns), per(bare_ns));
  state.SetLabel(SdlHostProbe::Screen(host).RouteName());
  host.CloseDisplay();
}

}  // namespace
}  // namespace varnholt::bench

int main(int argc, char** argv) {
  using varnholt::bench::BM_HostPresent;
  using varnholt::bench::BM_Present;
  benchmark::Initialize(&argc, argv);
  // The window benchmarks run on wall-clock time: much of a present is spent
  // in the renderer's threads and the X server, not on this thread.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0') {
    benchmark::RegisterBenchmark("BM_Present/plane", BM_Present, true)->UseRealTime();
    benchmark::RegisterBenchmark("BM_Present/text", BM_Present, false)->UseRealTime();
    using varnholt::bench::BM_Route;
    using varnholt::bench::Route;
    const Route routes[] = {
        {"opengl", "opengl", nullptr},     {"opengles2", "opengles2", nullptr},
        {"software", "software", nullptr}, {"surface_shm", nullptr, "0"},
        {"surface_gl", nullptr, "1"},
    };
    for (const Route& route : routes) {
      for (const bool plane : {true, false}) {
        benchmark::RegisterBenchmark(
            (std::string("BM_Route/") + route.name + (plane ? "/plane" : "/text")).c_str(),
            BM_Route, route, plane)
            ->UseRealTime();
      }
    }
    benchmark::RegisterBenchmark("BM_HostPresent/plane", BM_HostPresent, true, 0, false)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_HostPresent/text", BM_HostPresent, false, 0, false)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_HostPresent/square_after_20ms", BM_HostPresent, true, 20, true)
        ->UseRealTime()
        ->Iterations(100);
    benchmark::RegisterBenchmark("BM_HostPresent/plane_after_20ms", BM_HostPresent, true, 20, false)
        ->UseRealTime()
        ->Iterations(100);
  } else {
    std::fprintf(stderr, "present_bench: no DISPLAY, the window benchmarks are skipped\n");
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
