#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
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

// MeasureFrames, and the mean wall time of a frame as the counter "frame_us".
template <typename RunFrame>
void MeasureFrameTimes(benchmark::State& state, RunFrame&& frame) {
  const auto start = std::chrono::steady_clock::now();
  MeasureFrames(state, frame);
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  state.counters["frame_us"] = spent.count() / static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
}

// A scroll sweep's normalised position at step `n`: from the top (1) to the bottom (0) in
// `sweepFrames` steps and back.
[[nodiscard]] inline float SweepPosition(int n, int sweepFrames) {
  const int phase = n % (2 * sweepFrames);
  const float down = static_cast<float>(phase < sweepFrames ? phase : 2 * sweepFrames - phase) / static_cast<float>(sweepFrames);
  return 1 - down;
}

}  // namespace bench
