/*
 * Checks a stage's creep starts in authored order and words the first one whose tick is outside 0
 * to MaxStartTick.
 */
#include "simulation/rules/WaveSchedule.h"

#include <fmt/format.h>

namespace sim::WaveSchedule {

std::optional<std::string> Refusal(const StageWaveSettings& stage, std::int32_t updateRate) {
  std::optional<std::string> why;
  for (std::size_t w = 0; w < stage.Waves.size() && !why; ++w) {
    std::size_t spawn = 0;
    ForEachSpawn(stage.Waves[w], [&](const SubwaveSettings&, const WaveSpawnSettings&, lockstep::FixedPoint seconds) {
      const std::int64_t tick = ToTicks(seconds, updateRate);
      // The walk cannot stop inside a wave, so !why keeps the first find. At 20 ticks a second,
      // 3277 s gives tick 65540, above 65535.
      if (!why && (tick < 0 || tick > MaxStartTick)) {
        why = fmt::format(
            "Waves[{0}]: creep {1} starts {2} s after the wave's start, tick {3} at {4} ticks a second; a wave's "
            "spawns must start from tick 0 to {5}",
            w, spawn, seconds.ToString(), tick, updateRate, MaxStartTick);
      }
      ++spawn;
    });
  }
  return why;
}

}  // namespace sim::WaveSchedule
