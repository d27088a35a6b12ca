// A frame of the libretro core while walking, against the window's work for
// the same step: the redraw (DrawView, then DrawMan) and the whole plane's
// conversion to 32-bit colour, as the window's renderer present does it
// before the GPU scales it. The frame is the core's whole work for one
// retro_run with a key: the key into the PC keyboard, the program's turn on
// its own stack (the switch there and back), its redraw, and the squares of
// the plane it changed converted into the 320 x 200 XRGB8888 picture the
// front end scales. Beside it: a frame with nothing for the program (no
// turn, no conversion), the whole conversion alone beside a fill of the
// same picture, and the switch alone.
#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "engine/engine.h"
#include "engine/run.h"
#include "host/frame.h"
#include "host/libretro/libretro.h"
#include "host/libretro/libretro_host.h"
#include "host/libretro/turns.h"

namespace varnholt::bench {
namespace {

// The demo world in the core's host, past the title page, idle on the
// graphics screen at X: 7, Y: 6.
struct CoreWorld {
  CoreWorld() : host(WorldDirectory(), "map.bsv"), run(host) {
    host.Start([this] { RunEngine(run); });
    host.RunFrame({});
    host.RunFrame(Typed(' '));
    host.TakePicture();
  }
  ~CoreWorld() { host.Close(); }
  CoreWorld(const CoreWorld&) = delete;
  CoreWorld& operator=(const CoreWorld&) = delete;

  static FrameInput Typed(char c) {
    FrameInput input;
    const auto symbol = static_cast<unsigned char>(c);
    input.keys = {{true, symbol, static_cast<char32_t>(symbol), 0}, {false, symbol, 0, 0}};
    return input;
  }

  LibretroHost host;
  Run run;
};

// Steps 6, 4, 6, 4 ...: each frame one key, one redraw, one picture.
void BM_LibretroFrameWalking(benchmark::State& state) {
  auto core = std::make_unique<CoreWorld>();
  const FrameInput right = CoreWorld::Typed('6');
  const FrameInput left = CoreWorld::Typed('4');
  bool step_right = true;
  const std::uint64_t start = NowNs();
  for (auto _ : state) {
    core->host.RunFrame(step_right ? right : left);
    step_right = !step_right;
    benchmark::DoNotOptimize(core->host.TakePicture());
  }
  const double figure =
      static_cast<double>(NowNs() - start) / static_cast<double>(state.iterations());

  // The window's work for the same walk: the redraw and the conversion of
  // the plane, which its present sends on to be scaled.
  Run& window = World();
  window.world.PosY = 6;
  window.world.PosX = 7;
  float step = 1;
  const ColourTable colours = MakeColourTable(window.machine.Video.palette);
  std::vector<std::uint32_t> pixels(std::size_t{kPlaneWidth} * kPlaneHeight);
  const double floor = NanosecondsPerCall([&] {
    window.world.PosX = window.world.PosX + step;
    step = -step;
    DrawView(window);
    DrawMan(window);
    // As the window's present converts it: the colour table made afresh.
    ConvertPlane(window.machine.Video.plane, MakeColourTable(window.machine.Video.palette),
                 pixels.data(), kPlaneWidth);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  });

  // A frame with no input: the program is not woken, nothing is converted.
  const FrameInput nothing;
  state.counters["idle_frame_ns"] = NanosecondsPerCall([&] {
    core->host.RunFrame(nothing);
    benchmark::DoNotOptimize(core->host.TakePicture());
  });
  // The conversion alone, and its store floor: the same picture filled with
  // one grey by memset, the bytes it writes without looking anything up.
  state.counters["conversion_ns"] = NanosecondsPerCall([&] {
    ConvertPlane(window.machine.Video.plane, colours, pixels.data(), kPlaneWidth);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  });
  int grey = 0;
  state.counters["conversion_floor_ns"] = NanosecondsPerCall([&] {
    grey = (grey + 1) & 0xFF;
    std::memset(pixels.data(), grey, pixels.size() * sizeof(std::uint32_t));
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  });
  core.reset();
  ReportAgainstFloor(state, figure, floor);
}
BENCHMARK(BM_LibretroFrameWalking);

// The switch alone: a program that only yields, one turn (there and back)
// a call.
void BM_TurnHandOver(benchmark::State& state) {
  Turns turns;
  bool stop = false;
  turns.Start([&] {
    while (!stop) turns.Yield();
  });
  for (auto _ : state) turns.Give();
  stop = true;
  turns.Give();
}
BENCHMARK(BM_TurnHandOver);

}  // namespace
}  // namespace varnholt::bench
BENCHMARK_MAIN();
