// Shared pieces of the benchmarks: the timing of a floor (the least work
// that could do the same job) beside the figure.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <utility>

#include "bench/bench_world.h"

namespace varnholt::bench {

inline std::uint64_t NowNs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

// Nanoseconds per call of `work`: the median of five batches of about
// `batch_ms` each. The batch size is found by doubling, so a slow floor (a
// present) costs as little time as a fast one (a memcpy).
template <class Work>
double NanosecondsPerCall(Work&& work, double batch_ms = 10) {
  std::int64_t calls = 1;
  for (;;) {
    const std::uint64_t start = NowNs();
    for (std::int64_t i = 0; i < calls; ++i) work();
    const auto elapsed = static_cast<double>(NowNs() - start);
    if (elapsed >= batch_ms * 1e5 || calls >= (std::int64_t{1} << 40)) {
      // A tenth of a batch took `elapsed`: scale to the whole batch.
      calls = std::max<std::int64_t>(
          1, static_cast<std::int64_t>(static_cast<double>(calls) * batch_ms * 1e6 / elapsed));
      break;
    }
    calls *= 2;
  }
  double batches[5];
  for (double& batch : batches) {
    const std::uint64_t start = NowNs();
    for (std::int64_t i = 0; i < calls; ++i) work();
    batch = static_cast<double>(NowNs() - start) / static_cast<double>(calls);
  }
  std::sort(std::begin(batches), std::end(batches));
  return batches[2];
}

// The figure (nanoseconds per iteration of the benchmark loop, timed by the
// caller) beside the floor, and their ratio.
inline void ReportAgainstFloor(benchmark::State& state, double figure_ns, double floor_ns) {
  state.counters["figure_ns"] = figure_ns;
  state.counters["floor_ns"] = floor_ns;
  state.counters["ratio"] = floor_ns > 0 ? figure_ns / floor_ns : 0;
}

}  // namespace varnholt::bench
