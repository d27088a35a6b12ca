// Shared pieces of the benchmarks: the timing of a floor (the least work
// that could do the same job) beside the figure.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <utility>

#include "bench/bench_world.h"

namespace varnholt::bench {

inline std::uint64_t NowNs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

// Nanoseconds per call of `work`: the median of five batches of `calls`.
template <class Work>
double NanosecondsPerCall(Work&& work, std::int64_t calls) {
  if (calls < 1) calls = 1;
  double batches[5];
  for (double& batch : batches) {
    const std::uint64_t start = NowNs();
    for (std::int64_t i = 0; i < calls; ++i) work();
    batch = static_cast<double>(NowNs() - start) / static_cast<double>(calls);
  }
  for (int i = 0; i < 5; ++i) {
    for (int j = i + 1; j < 5; ++j) {
      if (batches[j] < batches[i]) std::swap(batches[i], batches[j]);
    }
  }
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
