// map-from-tiled of the demo world's map as a CSV TMX, against pugixml
// parsing the same file alone (the least work that could read it): first
// the conversion up to the map file's bytes, then the whole command with
// its atomic write.
#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "tools/varnholt-tool/converters.h"
#include "tools/varnholt-tool/tiled_map.h"

namespace varnholt::bench {
namespace {

namespace fs = std::filesystem;

// A scratch directory holding the demo world as world.tmx (Tiled's CSV
// layer, as map-to-tiled writes it), made once.
const fs::path& Scratch() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "varnholt-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    const fs::path made = pattern;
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

void BM_MapFromTiledCsv(benchmark::State& state) {
  const fs::path tmx = Scratch() / "world.tmx";
  const std::uint64_t start = NowNs();
  for (auto _ : state) {
    const std::vector<std::uint8_t> bytes = tool::EncodeMapFile(tool::ReadTiledMapFile(tmx, ""));
    benchmark::DoNotOptimize(bytes.data());
  }
  const double figure =
      static_cast<double>(NowNs() - start) / static_cast<double>(state.iterations());
  ReportAgainstFloor(state, figure, NanosecondsPerCall(ParseWithPugixml));
}
BENCHMARK(BM_MapFromTiledCsv)->Unit(benchmark::kMicrosecond);

void BM_MapFromTiledCsvWritten(benchmark::State& state) {
  const fs::path tmx = Scratch() / "world.tmx";
  const fs::path map = Scratch() / "map.bsv";
  const std::uint64_t start = NowNs();
  for (auto _ : state) tool::MapFromTiled(tmx, map, "");
  const double figure =
      static_cast<double>(NowNs() - start) / static_cast<double>(state.iterations());
  ReportAgainstFloor(state, figure, NanosecondsPerCall(ParseWithPugixml));
}
BENCHMARK(BM_MapFromTiledCsvWritten)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace varnholt::bench

BENCHMARK_MAIN();
