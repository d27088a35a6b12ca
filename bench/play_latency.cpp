// varnholt-tool play --watch: a save to its picture on the screen, and the
// cost of watching while nothing happens. The preview runs on the SDL host
// in this process, on a copy of the demo world at (100, 111); another
// thread saves the map as the tool saves a file (a temporary renamed into
// place), alternating the demo map and one with every cell's tile changed,
// and times each rename to the first present of the changed screen
// returned; then the same with the world's Tiled map (its source, which
// play builds into map.bsv before it reloads). Then the preview idles, and the process's CPU
// time over that stretch is the idle cost.
//
//   play_latency [SAVES [IDLE_SECONDS]]     (50 and 3 by default)
//
// prints "name value" records for bench/run.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "host/forwarding_host.h"
#include "host/sdl_host.h"
#include "maker/commands/converters.h"
#include "maker/commands/play.h"
#include "maker/commands/world_sources.h"
#include "maker/outputs/output_file.h"
#include "maker/tiled/tiled_map.h"

namespace {

namespace fs = std::filesystem;

std::uint64_t Now() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The window's keyboard as the only input, as at a terminal, however the
// benchmark's own standard input is connected; and the latest present of a
// changed graphics screen shown, for the saving thread to wait on.
class PresentClock final : public varnholt::ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;
  [[nodiscard]] bool StdinRedirected() const override { return false; }
  bool OpenDisplay(const varnholt::DisplayMemory& memory) override {
    memory_ = &memory;
    return inner_.OpenDisplay(memory);
  }
  void CloseDisplay() override {
    memory_ = nullptr;
    inner_.CloseDisplay();
  }
  // The SDL host presents inside its own calls: an empty poll has shown
  // what the program drew by the time it returns.
  std::optional<varnholt::KeyWord> TakeKey() override {
    const auto key = inner_.TakeKey();
    if (!key) Shown();
    return key;
  }
  void WaitForEvent() override {
    inner_.WaitForEvent();
    Shown();
  }
  void Shown() {
    if (memory_ == nullptr || memory_->mode != 13) return;
    const std::lock_guard lock(mutex_);
    if (memory_->version == version_) return;
    version_ = memory_->version;
    ns_ = Now();
    ++count_;
    changed_.notify_all();
  }

  // The count of presents so far.
  std::uint64_t Count() {
    const std::lock_guard lock(mutex_);
    return count_;
  }
  // The time of the first present after `count`, or 0 after two seconds.
  std::uint64_t WaitPast(std::uint64_t count) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::seconds(2), [&] { return count_ > count; })) {
      return 0;
    }
    return ns_;
  }

 private:
  const varnholt::DisplayMemory* memory_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t version_ = 0;
  std::uint64_t ns_ = 0;
  std::uint64_t count_ = 0;
};

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(std::lround(p * static_cast<double>(values.size() - 1)));
  return values[at];
}

}  // namespace

int main(int argc, char** argv) {
  const int saves = argc > 1 ? std::atoi(argv[1]) : 50;
  const int idle_seconds = argc > 2 ? std::atoi(argv[2]) : 3;
  char pattern[] = "/tmp/varnholt-play-bench.XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path dir = pattern;
  for (const char* name :
       {"map.bsv", "t0.til", "t1.til", "t2.til", "t3.til", "man.chr", "man.msk"}) {
    fs::copy_file(fs::path(VARNHOLT_SOURCE_DIR) / "world" / name, dir / name);
  }
  const std::vector<std::uint8_t> map = varnholt::tool::ReadWholeFile(dir / "map.bsv");
  std::vector<std::uint8_t> changed = map;
  for (std::size_t i = 7; i < changed.size(); ++i) {
    changed[i] = static_cast<std::uint8_t>((changed[i] + 1) % 4);
  }
  // The world's Tiled map, by the name build takes it from, in both states.
  const fs::path tmx = varnholt::tool::SourcesOf(dir).map;
  const auto tmx_of = [](const std::vector<std::uint8_t>& bytes) {
    const std::string text =
        varnholt::tool::EncodeTmx(varnholt::tool::DecodeMapFile(bytes, "map.bsv"), "world.tsx");
    return std::vector<std::uint8_t>(text.begin(), text.end());
  };
  const std::vector<std::uint8_t> tmx_map = tmx_of(map);
  const std::vector<std::uint8_t> tmx_changed = tmx_of(changed);

  varnholt::SdlHost host;
  PresentClock clock(host);
  std::vector<double> latencies_ms;
  std::vector<double> source_ms;
  double idle_percent = -1;
  int lost = 0;
  std::thread saver([&] {
    for (int waited = 0; clock.Count() == 0 && waited < 1000; ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < saves; ++i) {
      const std::uint64_t before = clock.Count();
      const std::uint64_t saved = Now();
      varnholt::tool::WriteFileAtomically(dir / "map.bsv", i % 2 == 0 ? changed : map);
      const std::uint64_t shown = clock.WaitPast(before);
      if (shown == 0) {
        ++lost;
      } else {
        latencies_ms.push_back(static_cast<double>(shown - saved) * 1e-6);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // map.bsv is the changed map when `saves` is odd: the first TMX is the
    // other one, so that every save changes the screen.
    for (int i = 0; i < saves; ++i) {
      const bool to_changed = (saves + i) % 2 == 0;
      const std::uint64_t before = clock.Count();
      const std::uint64_t saved = Now();
      varnholt::tool::WriteFileAtomically(tmx, to_changed ? tmx_changed : tmx_map);
      const std::uint64_t shown = clock.WaitPast(before);
      if (shown == 0) {
        ++lost;
      } else {
        source_ms.push_back(static_cast<double>(shown - saved) * 1e-6);
      }
      // The present of build's own write of map.bsv comes and goes first.
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    // The last of those reloads done before the idle stretch, on a busy
    // machine too.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double cpu = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    idle_percent = 100.0 * (CpuSeconds() - cpu) / wall;
    ::kill(::getpid(), SIGTERM);  // the preview's normal end, as from the window's owner
  });
  const int code =
      varnholt::tool::Play({dir.string(), "100,111", true}, clock, [&host] { host.Wake(); });
  saver.join();
  fs::remove_all(dir);
  if (latencies_ms.empty() || source_ms.empty()) {
    std::fprintf(stderr, "play_latency: no save reached the screen\n");
    return 1;
  }
  // Records for bench/run on standard output, the same in words on
  // standard error.
  const double p50 = Percentile(latencies_ms, 0.5);
  const double p99 = Percentile(latencies_ms, 0.99);
  const double source_p50 = Percentile(source_ms, 0.5);
  const double source_p99 = Percentile(source_ms, 0.99);
  std::printf(
      "play_saves %zu\nplay_save_p50_ns %.0f\nplay_save_p99_ns %.0f\n"
      "play_source_saves %zu\nplay_source_save_p50_ns %.0f\nplay_source_save_p99_ns %.0f\n"
      "play_idle_seconds %d\nplay_idle_cpu_percent %.4f\n",
      latencies_ms.size(), p50 * 1e6, p99 * 1e6, source_ms.size(), source_p50 * 1e6,
      source_p99 * 1e6, idle_seconds, idle_percent);
  std::fprintf(stderr,
               "play --watch, save to present (%zu saves, %d lost): p50 %.2f ms, p99 %.2f ms, "
               "max %.2f ms; the Tiled map saved (%zu saves): p50 %.2f ms, p99 %.2f ms; idle CPU "
               "over %d s: %.3f %%\n",
               latencies_ms.size(), lost, p50, p99, Percentile(latencies_ms, 1.0), source_ms.size(),
               source_p50, source_p99, idle_seconds, idle_percent);
  return code == 0 && lost == 0 ? 0 : 1;
}
