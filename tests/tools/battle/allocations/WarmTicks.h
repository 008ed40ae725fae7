#pragma once

// Counts the heap allocations of a run's warm ticks (the binary links the counting operator new).

#include <cstdint>
#include <optional>
#include <string>

#include "bench/AllocationCounter.h"
#include "tools/battle/MatchRunner.h"

namespace battle::testing {

// The allocations from the first step of `warmTick` to the first of `lastTick` on the named run,
// verified or predicted (a peer may promote its predicted frame instead of stepping the tick
// verified), with every session of the process stepping meanwhile.
struct WarmCount {
  std::optional<std::uint64_t> Start;
  std::optional<std::uint64_t> Counted;
};
inline RunHook CountWarmTicks(std::string countedRun, WarmCount& count, std::int32_t warmTick, std::int32_t lastTick) {
  return [countedRun, &count, warmTick, lastTick](const std::string& run, sim::Frame& frame, bool) {
    if (run != countedRun) return;
    if (frame.Number() == warmTick && !count.Start) count.Start = bench::AllocationCount();
    if (frame.Number() == lastTick && count.Start && !count.Counted) count.Counted = bench::AllocationCount() - *count.Start;
  };
}

}  // namespace battle::testing
