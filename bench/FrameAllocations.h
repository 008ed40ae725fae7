#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/AllocationCounter.h"

namespace bench {

// Runs one frame per benchmark iteration and reports the heap allocations per frame as the
// counter "allocations_per_frame".
template <typename RunFrame>
void MeasureFrames(benchmark::State& state, RunFrame&& frame) {
  const auto before = AllocationCount();
  std::int64_t frames = 0;
  for (auto _ : state) {
    frame();
    ++frames;
  }
  state.counters["allocations_per_frame"] =
      static_cast<double>(AllocationCount() - before) / static_cast<double>(frames > 0 ? frames : 1);
}

}  // namespace bench
