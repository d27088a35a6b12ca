// Start-up loading of the demo world (LoadMap, LoadTiles, LoadMan through
// the host's files) against reading the same seven files whole, and the
// number reader's items per second on a large file against from_chars on
// the same text in memory.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "assets/file_services.h"
#include "assets/map_file.h"
#include "assets/picture_files.h"
#include "bench/bench_support.h"

namespace varnholt::bench {
namespace {

// The order matters: ReadFilesWhole picks its files by position, so the map must stay at 0 and the
// six picture files at 1 to 6 for each floor to match its loader.
constexpr const char* kWorldFiles[] = {"map.bsv", "t0.til",  "t1.til", "t2.til",
                                       "t3.til",  "man.chr", "man.msk"};

// The floor: each file opened, read whole in one request, closed.
template <std::size_t First, std::size_t Count>
void ReadFilesWhole() {
  // Static, so that the 128 KiB are allocated and zeroed at the first call and not in every timed
  // one.
  static std::vector<std::byte> buffer(1 << 17);
  Host& host = World().host;
  for (std::size_t i = First; i < First + Count; ++i) {
    const char* name = kWorldFiles[i];
    const OpenResult opened = host.OpenFile(name);
    if (opened.error != 0) std::abort();
    const ReadResult got = host.ReadFile(opened.handle, buffer);
    benchmark::DoNotOptimize(got.count);
    host.CloseFile(opened.handle);
  }
}

// Loader and floor are template arguments, so each pair registered below gets a benchmark function
// of its own.
template <void (*Load)(Machine&, AssetBuffers&), void (*Floor)()>
void BM_Load(benchmark::State& state) {
  // The first call to World runs the engine's whole start-up, so it has to come before the clock
  // is read.
  Run& run = World();
  const std::uint64_t start = NowNs();
  for (auto _ : state) {
    Load(run.machine, run.world);
    benchmark::ClobberMemory();
  }
  // Taken before the floor is measured, whose own run would otherwise count towards the loader's
  // time.
  const double figure =
      static_cast<double>(NowNs() - start) / static_cast<double>(state.iterations());
  const double floor = NanosecondsPerCall(Floor);
  ReportAgainstFloor(state, figure, floor);
}

void LoadWorld(Machine& machine, AssetBuffers& assets) {
  LoadMap(machine, assets);
  LoadTiles(machine, assets);
  LoadMan(machine, assets);
}
void LoadMapOnly(Machine& machine, AssetBuffers& assets) { LoadMap(machine, assets); }
void LoadPictures(Machine& machine, AssetBuffers& assets) {
  LoadTiles(machine, assets);
  LoadMan(machine, assets);
}
BENCHMARK(BM_Load<LoadWorld, ReadFilesWhole<0, 7>>)
    ->Name("BM_LoadWorld")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load<LoadMapOnly, ReadFilesWhole<0, 1>>)
    ->Name("BM_LoadMap")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load<LoadPictures, ReadFilesWhole<1, 6>>)
    ->Name("BM_LoadPictures")
    ->Unit(benchmark::kMicrosecond);

// A large picture-like file: signed words eight to a line, comma separated,
// CR LF line ends.
constexpr std::size_t kItems = 1'000'000;

struct NumberFile {
  std::filesystem::path dir;
  std::string text;
  NumberFile() {
    dir = std::filesystem::temp_directory_path() /
          ("varnholt-load-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    // The fixed seed gives the same items in every process; only the directory's name differs.
    std::minstd_rand random(12345);
    std::uniform_int_distribution<int> word(-32768, 32767);
    // The longest word, -32768, takes six characters and separators average 1.125, so seven an
    // item covers the typical length; the string would still grow if it did not.
    text.reserve(kItems * 7);
    for (std::size_t i = 0; i < kItems; ++i) {
      text += std::to_string(word(random));
      // Item 7 ends the first line. The count is a multiple of 8, so the last item ends with CR LF
      // too, and the floor's parser finds a separator after every number.
      text += i % 8 == 7 ? "\r\n" : ",";
    }
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // anything opens it.
    std::ofstream(dir / "items.txt", std::ios::binary) << text;
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~NumberFile() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  // A copy's destructor would delete the directory while the original still needs it.
  NumberFile(const NumberFile&) = delete;
  NumberFile& operator=(const NumberFile&) = delete;
};

void BM_ReadNumber(benchmark::State& state) {
  World();
  // Static, because the library may call this function several times while it settles the
  // iteration count.
  static NumberFile file;
  ScriptedHost host(file.dir.string());
  const auto run = std::make_unique<Run>(host);
  Machine& machine = run->machine;
  constexpr int kFile = 2;
  OpenForInput(machine, "items.txt", kFile);
  std::size_t left = kItems;
  std::int16_t value = 0;
  const std::uint64_t start = NowNs();
  for (auto _ : state) {
    // Reopens after the last item, so that no read runs past the end of the file.
    if (left == 0) {
      state.PauseTiming();
      CloseFile(machine, kFile);
      OpenForInput(machine, "items.txt", kFile);
      left = kItems;
      state.ResumeTiming();
    }
    ReadNumber(machine, kFile, value);
    --left;
    benchmark::DoNotOptimize(value);
  }
  const double figure =
      static_cast<double>(NowNs() - start) / static_cast<double>(state.iterations());
  CloseFile(machine, kFile);

  // The floor: the same items cut at their commas and line ends and
  // converted by from_chars, from memory.
  const char* const begin = file.text.data();
  const char* const end = begin + file.text.size();
  const char* at = begin;
  // One item a call; the position is captured by reference and so carries over to the next call.
  const double floor = NanosecondsPerCall([&at, begin, end] {
    if (at >= end) at = begin;
    double number = 0;
    const auto [next, error] = std::from_chars(at, end, number);
    benchmark::DoNotOptimize(number);
    // Steps over the separator: one character for a comma, two for CR LF.
    at = next + (*next == '\r' ? 2 : 1);
    (void)error;
  });
  ReportAgainstFloor(state, figure, floor);
  state.counters["items_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["floor_items_per_s"] = 1e9 / floor;
}
BENCHMARK(BM_ReadNumber);

}  // namespace
}  // namespace varnholt::bench

BENCHMARK_MAIN();
