/*
 * Sizes a frame's state and times a plain memcpy of that many bytes, the baseline that frame
 * copies and checksums are compared with.
 */
#include "bench/FrameMeasures.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace bench {

std::size_t FrameBytes(const sim::Frame& frame) {
  return frame.Entities().BytesInUse() + frame.Heap().BytesInUse() + sizeof(sim::FrameGlobals);
}

double MemcpyNanoseconds(std::size_t bytes) {
  // Filling both buffers here keeps their first-touch cost out of the timed rounds.
  std::vector<std::uint8_t> from(bytes, 1);
  std::vector<std::uint8_t> to(bytes);
  return BestNanoseconds(5, 200, [&] {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  });
}

}  // namespace bench
