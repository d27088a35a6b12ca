// A fixed amount of work for callgrind: N redraws of the graphics screen on
// a walk, each drawing every tile, and M conversions of the plane to
// 32-bit colour (the colour table made afresh each time, as the host's
// upload makes it), each loop in a function of its own, so that
// --toggle-collect can count one of them alone.
//
//     count_redraw [N [M]]      (defaults 1000 and 200)
//
// The loops are deterministic; divided by N or M, the instruction totals
// are the cost of one redraw and of one conversion.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/bench_world.h"
#include "console/machine.h"
#include "console/text.h"
#include "engine/engine.h"
#include "engine/world.h"
#include "host/frame.h"

extern "C" {

// A walk of 6, 4, 6, 4 ... from X 7, Y 6, as the flood of bench/run walks:
// every redraw prints a new X.
__attribute__((noinline)) void count_redraws(varnholt::Run& run, long n) {
  varnholt::World& world = run.world;
  float step = 1;
  for (long i = 0; i < n; ++i) {
    world.PosX = world.PosX + step;
    step = -step;
    varnholt::DrawView(run);
    varnholt::DrawMan(run);
  }
}

__attribute__((noinline)) void count_conversions(const varnholt::Run& run, long n,
                                                 std::uint32_t* out) {
  for (long i = 0; i < n; ++i) {
    const varnholt::DisplayMemory& video = run.machine.Video;
    varnholt::ConvertPlane(video.plane, varnholt::MakeColourTable(video.palette), out,
                           varnholt::kPlaneWidth);
  }
}
}

int main(int argc, char** argv) {
  const long redraws = argc > 1 ? std::atol(argv[1]) : 1000;
  const long conversions = argc > 2 ? std::atol(argv[2]) : 200;
  varnholt::ScriptedHost host(varnholt::bench::WorldDirectory());
  const auto run = std::make_unique<varnholt::Run>(host);
  varnholt::bench::EnterGraphicsScreen(host, *run);
  run->world.PosX = 7;
  run->world.PosY = 6;
  std::vector<std::uint32_t> out(std::size_t{varnholt::kPlaneWidth} * varnholt::kPlaneHeight);

  // Warm: the first calls resolve library symbols and touch the pages.
  count_redraws(*run, 4);
  count_conversions(*run, 2, out.data());

  count_redraws(*run, redraws);
  count_conversions(*run, conversions, out.data());
  std::printf("%ld redraws, %ld conversions, pixel 0 = %08x\n", redraws, conversions,
              static_cast<unsigned>(out[0]));
  return 0;
}
