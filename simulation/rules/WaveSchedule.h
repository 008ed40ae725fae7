#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "platform/lockstep/FixedPoint.h"
#include "simulation/rules/GeneratedAssets.h"

namespace sim::WaveSchedule {

// A wave's spawns keep their start as a 16-bit tick count from the wave's start.
inline constexpr std::int64_t MaxStartTick = std::numeric_limits<std::uint16_t>::max();

// Calls visit(subwave, entry, seconds) for every creep the wave spawns, in authored order, with
// its start in seconds from the wave's start: each subwave starts at its StartDelay, and a spawn
// entry's creeps follow each other by Delay, the next entry by DelayNextSpawn.
template <typename Visit>
void ForEachSpawn(const WaveSettings& wave, Visit&& visit) {
  for (const SubwaveSettings& subwave : wave.Subwaves) {
    lockstep::FixedPoint t = subwave.StartDelay;
    for (const WaveSpawnSettings& entry : subwave.Spawns) {
      for (std::int32_t j = 0; j < entry.Count; ++j) {
        visit(subwave, entry, t);
        t += j == entry.Count - 1 ? entry.DelayNextSpawn : entry.Delay;
      }
    }
  }
}

// Seconds as whole ticks at the update rate, halves up.
[[nodiscard]] inline std::int64_t ToTicks(lockstep::FixedPoint seconds, std::int32_t updateRate) {
  return (seconds * static_cast<std::int64_t>(updateRate)).RoundToInt();
}

// Why the stage's schedule cannot be played at the update rate: a spawn that starts before the
// wave or later than MaxStartTick ticks after it; nothing when every start fits.
[[nodiscard]] std::optional<std::string> Refusal(const StageWaveSettings& stage, std::int32_t updateRate);

}  // namespace sim::WaveSchedule
