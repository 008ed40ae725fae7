#include "bench/FrameMeasures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bench {

std::size_t FrameBytes(const sim::Frame& frame) {
  return frame.Entities().BytesInUse() + frame.Heap().BytesInUse() + sizeof(sim::FrameGlobals);
}

double MemcpyNanoseconds(std::size_t bytes) {
  std::vector<std::uint8_t> from(bytes, 1);
  std::vector<std::uint8_t> to(bytes);
  double best = 1e300;
  for (int round = 0; round < 5; ++round) {
    constexpr int copies = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < copies; ++i) {
      std::memcpy(to.data(), from.data(), bytes);
      benchmark::DoNotOptimize(to.data());
      benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    best = std::min(best, spent.count() / copies);
  }
  return best;
}

}  // namespace bench
