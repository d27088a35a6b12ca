// varnholt-tool against floors measured in the same run:
//   check of the demo world   against the engine's own loading of it (its
//                             start-up up to the end of LoadMap, LoadTiles
//                             and LoadMan, on the scripted host), goal 2 x;
//   world-png of the demo world (load, compose, encode, write the file)
//                             against libpng writing the same prepared
//                             image to a file, goal 1.5 x.
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "assets/map_file.h"
#include "assets/picture_files.h"
#include "bench/bench_support.h"
#include "console/ending.h"
#include "engine/engine.h"
#include "engine/run.h"
#include "maker/check/engine_bridge.h"
#include "maker/check/world_check.h"
#include "maker/images/png_io.h"
#include "maker/outputs/output_file.h"
#include "maker/render/world_image.h"

namespace varnholt::bench {
namespace {

// The engine's own loading: what its start-up does up to the end of the
// loaders, in a run of its own on the scripted host (the machine, the world
// state and the three arrays, then LoadMap, LoadTiles and LoadMan).
void EngineLoading() {
  ScriptedHost host(WorldDirectory());
  host.SetStdoutRedirected(true);
  const auto run = std::make_unique<Run>(host);
  try {
    StartUpSettings(run->machine);
    SetUpWorld(*run);
    LoadMap(run->machine, run->world);
    LoadTiles(run->machine, run->world);
    LoadMan(run->machine, run->world);
  } catch (const ProgramExit&) {
    std::abort();
  }
  benchmark::DoNotOptimize(run->world.TileImages.get());
}

void BM_CheckDemoWorld(benchmark::State& state) {
  const std::uint64_t start = NowNs();
  for (auto _ : state) {
    const tool::CheckReport report = tool::CheckWorld(WorldDirectory());
    if (!report.findings.empty()) std::abort();
    benchmark::DoNotOptimize(report.findings.data());
  }
  const double figure =
      static_cast<double>(NowNs() - start) / static_cast<double>(state.iterations());
  ReportAgainstFloor(state, figure, NanosecondsPerCall(EngineLoading));
}
BENCHMARK(BM_CheckDemoWorld)->Unit(benchmark::kMicrosecond);

// A directory of the process's own, removed at the end.
struct Scratch {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("varnholt-tool-bench-" + std::to_string(std::random_device{}()));
  Scratch() { std::filesystem::create_directories(path); }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

const std::filesystem::path& ScratchDir() {
  static const Scratch scratch;
  return scratch.path;
}

void BM_WorldPng(benchmark::State& state) {
  const auto out = ScratchDir() / "world.png";
  const std::uint64_t start = NowNs();
  for (auto _ : state) {
    const tool::LoadedWorld world = tool::LoadWorld(WorldDirectory());
    const tool::IndexedImage image = tool::ComposeWorldImage(world);
    tool::WriteFileAtomically(out, tool::EncodeIndexedPng(image));
  }
  const double figure =
      static_cast<double>(NowNs() - start) / static_cast<double>(state.iterations());

  // The floor: the finished image handed to libpng's file writer, with the
  // same palette and settings.
  const tool::IndexedImage image = tool::ComposeWorldImage(tool::LoadWorld(WorldDirectory()));
  const auto floor_out = ScratchDir() / "floor.png";
  const double floor = NanosecondsPerCall(
      [&] {
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        png.width = static_cast<png_uint_32>(image.width);
        png.height = static_cast<png_uint_32>(image.height);
        png.format = PNG_FORMAT_RGB_COLORMAP;
        png.colormap_entries = 256;
        if (!png_image_write_to_file(&png, floor_out.c_str(), 0, image.pixels.data(), image.width,
                                     tool::DefaultPaletteRgb().data())) {
          std::abort();
        }
        png_image_free(&png);
      },
      200);
  ReportAgainstFloor(state, figure, floor);
}
BENCHMARK(BM_WorldPng)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnholt::bench

BENCHMARK_MAIN();
