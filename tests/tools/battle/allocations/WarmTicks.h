#pragma once

// Counts the heap allocations of a run's warm ticks (the binary links the counting operator new).

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "bench/AllocationCounter.h"
#include "tools/battle/MatchRunner.h"

namespace battle::testing {

// The allocations from the first step of `warmTick` to the first of `lastTick` on the named run,
// verified or predicted (a peer may promote its predicted frame instead of stepping the tick
// verified), with every session of the process stepping meanwhile. A run that stops before
// `lastTick` is counted to its last step: with no `lastTick` the count goes to the run's end.
struct WarmCount {
  std::optional<std::uint64_t> Start;
  std::optional<std::uint64_t> Counted;
  // The last tick the count reached.
  std::int32_t Reached = 0;
};
inline RunHook CountWarmTicks(std::string countedRun, WarmCount& count, std::int32_t warmTick,
                              std::optional<std::int32_t> lastTick = std::nullopt) {
  return [countedRun, &count, warmTick, lastTick](const std::string& run, sim::Frame& frame, bool) {
    if (run != countedRun) return;
    const std::int32_t tick = frame.Number();
    if (tick == warmTick && !count.Start) count.Start = bench::AllocationCount();
    if (!count.Start || (lastTick && tick > *lastTick) || (lastTick && count.Reached == *lastTick)) return;
    count.Counted = bench::AllocationCount() - *count.Start;
    count.Reached = std::max(count.Reached, tick);
  };
}

}  // namespace battle::testing
