#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>

#include "simulation/core/Frame.h"

namespace bench {

// The bytes of state a frame copy moves: entities and components, the heap, the globals.
[[nodiscard]] std::size_t FrameBytes(const sim::Frame& frame);

// Nanoseconds of one call of `f`: the best of `rounds` rounds of `calls` calls each, after one
// call that warms what it touches. Figures compared side by side are measured this way, so that
// neither is the mean of a few and the other the best of many.
template <typename F>
[[nodiscard]] double BestNanoseconds(int rounds, int calls, F&& f) {
  f();
  double best = 1e300;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) f();
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    best = std::min(best, spent.count() / calls);
  }
  return best;
}

// Nanoseconds of one memcpy of `bytes`, measured in the same run as the figure beside it (the best
// of a few rounds: the machine's limit for that many bytes).
[[nodiscard]] double MemcpyNanoseconds(std::size_t bytes);

}  // namespace bench
