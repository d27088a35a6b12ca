// The program with timestamps for bench/run: build/varnholt's own main, plus
// a timing hook in the SDL host that keeps, in memory, when each key-down
// reached the host and when the present after it returned, when the first
// presents returned, and when the window began to close; written at the end
// to the file VARNHOLT_LATENCY_LOG names. Times are the monotonic clock in
// nanoseconds, the clock other programs read as CLOCK_MONOTONIC.
//
// The log's lines:
//   present N MODE VERSION NS   the first presents
//   key EVENT_MS SEEN_NS PRESENT_NS
//   close NS
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/run.h"
#include "host/sdl_host.h"
#include "host/timing_hook.h"

namespace {

class LatencyLog final : public varnholt::TimingHook {
 public:
  explicit LatencyLog(std::string path) : path_(std::move(path)) {
    keys_.reserve(1 << 16);
    presents_.reserve(kFirstPresents);
  }
  void KeyDown(std::uint32_t event_ms) override { keys_.push_back({event_ms, Now(), 0}); }
  void Presented(std::int16_t mode, std::uint64_t version) override {
    const std::uint64_t now = Now();
    if (presents_.size() < kFirstPresents) presents_.push_back({mode, version, now});
    for (; unpresented_ < keys_.size(); ++unpresented_) keys_[unpresented_].present_ns = now;
  }
  void Closing() override {
    if (closing_ns_ == 0) closing_ns_ = Now();
  }
  void Ending() override {
    if (written_) return;
    written_ = true;
    std::FILE* file = std::fopen(path_.c_str(), "w");
    if (file == nullptr) return;
    for (std::size_t i = 0; i < presents_.size(); ++i) {
      std::fprintf(file, "present %zu %d %llu %llu\n", i + 1, presents_[i].mode,
                   static_cast<unsigned long long>(presents_[i].version),
                   static_cast<unsigned long long>(presents_[i].ns));
    }
    for (const Key& key : keys_) {
      std::fprintf(file, "key %u %llu %llu\n", key.event_ms,
                   static_cast<unsigned long long>(key.seen_ns),
                   static_cast<unsigned long long>(key.present_ns));
    }
    std::fprintf(file, "close %llu\n", static_cast<unsigned long long>(closing_ns_));
    std::fclose(file);
  }

 private:
  static constexpr std::size_t kFirstPresents = 8;
  struct Key {
    std::uint32_t event_ms;
    std::uint64_t seen_ns;
    std::uint64_t present_ns;
  };
  struct Present {
    int mode;
    std::uint64_t version;
    std::uint64_t ns;
  };
  static std::uint64_t Now() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
  }
  std::string path_;
  std::vector<Key> keys_;
  std::vector<Present> presents_;
  std::size_t unpresented_ = 0;
  std::uint64_t closing_ns_ = 0;
  bool written_ = false;
};

}  // namespace

int main() {
  // The log outlives the host, whose end writes it.
  const char* path = std::getenv("VARNHOLT_LATENCY_LOG");
  LatencyLog log(path != nullptr ? path : "");
  varnholt::SdlHost host;
  if (path != nullptr && *path != '\0') host.SetTimingHook(&log);
  return varnholt::RunEngine(host);
}
