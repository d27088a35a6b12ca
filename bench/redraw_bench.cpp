// The whole redraw of the graphics screen (DrawView, then DrawMan) on the
// demo world, against its floor: the 2,288 16-byte stores of the window's
// 143 tiles of 16 rows, in the loop's order, with no logic at all. Beside
// them, a memcpy of the bytes a whole redraw writes: the tiles, the mask and
// the figure, and the two status lines' characters. Allocations are counted
// by replacing the global operator new.
//
// BM_Redraw walks 6, 4, 6, 4 ...; every redraw draws all 143 tiles.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "assets/picture_files.h"
#include "bench/bench_support.h"
#include "console/graphics.h"
#include "console/machine.h"
#include "console/text.h"
#include "engine/engine.h"
#include "engine/world.h"

namespace {

std::atomic<std::uint64_t> allocations{0};

// GCC follows the inlined replacement into free() and takes it for a
// mismatch; the pair below is malloc and free throughout.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void Release(void* p) { std::free(p); }
#pragma GCC diagnostic pop

void* Allocate(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void* operator new(std::size_t size) {
  void* p = Allocate(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size) {
  void* p = Allocate(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace varnholt::bench {
namespace {

// 143 tiles of 16 x 16 pixels, the mask and the figure, and 160 bytes for
// the two status lines (20 character cells of eight glyph-row bytes).
constexpr std::size_t kRedrawBytes = 36'608 + 512 + 160;

// The floor of the tiles: each tile's 16 rows stored where the window puts
// them (x = 56 + 16 column, y = 12 + 16 row), column by column and each
// column from its top tile down, all from one tile's pixels: the stores the
// redraw cannot do without, and nothing else.
__attribute__((noinline)) void StoreTheWindow(std::uint8_t* plane, const std::uint8_t* pixels) {
  for (int column = 0; column < 13; ++column) {
    for (int row = 0; row < 11; ++row) {
      std::uint8_t* at = plane + (12 + 16 * row) * 320 + 56 + 16 * column;
      for (int r = 0; r < 16; ++r) std::memcpy(at + 320 * r, pixels + 16 * r, 16);
    }
  }
}

// A walk of 6, 4, 6, 4 ... from the start of the world (X 7 and 8, Y 6),
// the walk of the whole-process flood of bench/run, so that both redraw the
// same tiles: every redraw prints a new X.
void BM_Redraw(benchmark::State& state) {
  Run& run = World();
  float& PosX = run.world.PosX;
  run.world.PosY = 6;
  PosX = 7;
  float step = 1;
  const std::uint64_t allocated_before = allocations.load();
  const std::uint64_t start = NowNs();
  for (auto _ : state) {
    PosX = PosX + step;
    step = -step;
    DrawView(run);
    DrawMan(run);
    benchmark::DoNotOptimize(run.machine.Video.plane.data());
    benchmark::ClobberMemory();
  }
  const double figure =
      static_cast<double>(NowNs() - start) / static_cast<double>(state.iterations());
  const std::uint64_t allocated = allocations.load() - allocated_before;

  // Into the machine's own plane: the same addresses, so the same stores that
  // straddle a cache line.
  std::uint8_t* const plane = run.machine.Video.plane.data();
  const auto* pixels = reinterpret_cast<const std::uint8_t*>(run.world.TileImages.get()) + 4;
  const double floor = NanosecondsPerCall([plane, pixels] {
    StoreTheWindow(plane, pixels);
    benchmark::DoNotOptimize(plane);
    benchmark::ClobberMemory();
  });

  static std::vector<std::uint8_t> source(kRedrawBytes, 7);
  static std::vector<std::uint8_t> target(kRedrawBytes);
  state.counters["memcpy_ns"] = NanosecondsPerCall([] {
    std::memcpy(target.data(), source.data(), kRedrawBytes);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  });
  ReportAgainstFloor(state, figure, floor);
  state.counters["allocs_per_redraw"] =
      static_cast<double>(allocated) / static_cast<double>(state.iterations());
  state.counters["redraws_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Redraw);

// One 16 x 16 block at the window's centre with each put action, against
// moving its 16 rows of 16 bytes with memcpy.
void BM_PutImage(benchmark::State& state) {
  Run& run = World();
  Machine& machine = run.machine;
  const auto action = static_cast<PutAction>(state.range(0));
  const auto block = action == PutAction::And || action == PutAction::Or
                         ? ImageSlot(machine, run.world.ManImages.get(), kManSlots,
                                     action == PutAction::And ? 1 : 0)
                         : ImageSlot(machine, run.world.TileImages.get(), kTileSlots, 2);
  const std::uint64_t start = NowNs();
  for (auto _ : state) {
    PutImage(machine, 151.5F, 91.5F, block, action);
    benchmark::DoNotOptimize(machine.Video.plane.data());
    benchmark::ClobberMemory();
  }
  const double figure =
      static_cast<double>(NowNs() - start) / static_cast<double>(state.iterations());
  const auto* pixels = reinterpret_cast<const std::uint8_t*>(block.data()) + 4;
  const double floor = NanosecondsPerCall([pixels, &machine] {
    std::uint8_t* plane = machine.Video.plane.data() + 92 * 320 + 152;
    for (int r = 0; r < 16; ++r) std::memcpy(plane + r * 320, pixels + r * 16, 16);
    benchmark::DoNotOptimize(machine.Video.plane.data());
    benchmark::ClobberMemory();
  });
  ReportAgainstFloor(state, figure, floor);
  static const char* const kNames[] = {"Or", "And", "Invert", "Copy", "Xor"};
  state.SetLabel(kNames[static_cast<std::size_t>(state.range(0))]);
}
BENCHMARK(BM_PutImage)->DenseRange(0, 4);

}  // namespace
}  // namespace varnholt::bench

BENCHMARK_MAIN();
