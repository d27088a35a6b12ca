// map-from-tiled of the demo world's map as a CSV TMX, against pugixml
// parsing the same file alone (the least work that could read it): first
// the conversion up to the map file's bytes, then the whole command with
// its atomic write.
#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "maker/commands/converters.h"
#include "maker/tiled/tiled_map.h"

namespace varnholt::bench {
namespace {

namespace fs = std::filesystem;

// A scratch directory holding the demo world as world.tmx (Tiled's CSV
// layer, as map-to-tiled writes it), made once.
const fs::path& Scratch() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "varnholt-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    fs::path made = pattern;
    tool::MapToTiled(fs::path(VARNHOLT_SOURCE_DIR) / "world", {made / "world.tmx", {}, {}});
    std::atexit([] { fs::remove_all(Scratch()); });
    return made;
  }();
  return dir;
}

void ParseWithPugixml() {
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_file((Scratch() / "world.tmx").c_str());
  if (!parsed) std::abort();
  benchmark::DoNotOptimize(document.first_child().name());
}

void Convert() {
  const std::vector<std::uint8_t> bytes =
      EncodeMapFile(tool::ReadTiledMapFile(Scratch() / "world.tmx", ""));
  benchmark::DoNotOptimize(bytes.data());
}

// Both run a few times before either is timed, so that the allocator has
// settled for both.
void WarmUp() {
  for (int i = 0; i < 20; ++i) {
    ParseWithPugixml();
    Convert();
  }
}

void BM_MapFromTiledCsv(benchmark::State& state) {
  WarmUp();
  const double floor = NanosecondsPerCall(ParseWithPugixml);
  const std::uint64_t start = NowNs();
  for (auto _ : state) Convert();
  const double figure =
      static_cast<double>(NowNs() - start) / static_cast<double>(state.iterations());
  ReportAgainstFloor(state, figure, floor);
}
BENCHMARK(BM_MapFromTiledCsv)->Unit(benchmark::kMicrosecond);

void BM_MapFromTiledCsvWritten(benchmark::State& state) {
  const fs::path tmx = Scratch() / "world.tmx";
  const fs::path map = Scratch() / "map.bsv";
  WarmUp();
  const double floor = NanosecondsPerCall(ParseWithPugixml);
  const std::uint64_t start = NowNs();
  for (auto _ : state) tool::MapFromTiled(tmx, map, "");
  const double figure =
      static_cast<double>(NowNs() - start) / static_cast<double>(state.iterations());
  ReportAgainstFloor(state, figure, floor);
}
BENCHMARK(BM_MapFromTiledCsvWritten)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace varnholt::bench

// The allocator keeps what is freed and takes the big buffers from its
// heap. Left to itself, whether a call's buffers land on fresh pages (and
// so page faults) depends on where they happen to lie in the heap: the same
// code took 20 faults a call in this program and none in a plain one, twice
// the time. Floor and figure are timed under the same setting.
int main(int argc, char** argv) {
  constexpr int kKeep = 256 << 20;
  mallopt(M_TRIM_THRESHOLD, kKeep);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
