// varnholt-tool against floors measured in the same run:
//   check of the demo world   against the engine's own loading of it
//                             (LoadMap, LoadTiles, LoadMan on the scripted
//                             host), goal 2 x;
//   world-png of the demo world (load, compose, encode, write the file)
//                             against libpng writing the same prepared
//                             image to a file, goal 1.5 x.
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

#include "assets/file_services.h"
#include "assets/map_file.h"
#include "assets/picture_files.h"
#include "bench/bench_support.h"
#include "console/console.h"
#include "console/ending.h"
#include "tools/varnholt-tool/engine_bridge.h"
#include "tools/varnholt-tool/output_file.h"
#include "tools/varnholt-tool/png_io.h"
#include "tools/varnholt-tool/world_check.h"
#include "tools/varnholt-tool/world_image.h"

namespace varnholt::bench {
namespace {

// The engine's loaders alone, on a host and arrays set up once.
void EngineLoading() {
  static ScriptedHost host(WorldDirectory());
  static std::vector<std::int16_t> map(kMapBufferWords);
  static std::vector<std::int16_t> tiles(kBlockWords * kTileSlots);
  static std::vector<std::int16_t> man(kBlockWords * kManSlots);
  static const bool ready = [] {
    host.SetStdoutRedirected(true);
    return true;
  }();
  (void)ready;
  InstallHost(&host);
  MapBuffer = map.data();
  TileImages = tiles.data();
  ManImages = man.data();
  try {
    LoadMap();
    LoadTiles();
    LoadMan();
  } catch (const ProgramExit&) {
    std::abort();
  }
  benchmark::DoNotOptimize(tiles.data());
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
    tool::CellsWithoutTile without;
    const tool::IndexedImage image = tool::ComposeWorldImage(world, without);
    tool::WriteFileAtomically(out, tool::EncodeIndexedPng(image));
  }
  const double figure =
      static_cast<double>(NowNs() - start) / static_cast<double>(state.iterations());

  // The floor: the finished image handed to libpng's file writer, with the
  // same palette and settings.
  tool::CellsWithoutTile without;
  const tool::IndexedImage image =
      tool::ComposeWorldImage(tool::LoadWorld(WorldDirectory()), without);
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
BENCHMARK(BM_WorldPng)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace varnholt::bench

BENCHMARK_MAIN();
