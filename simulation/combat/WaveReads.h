#pragma once

// What the layers below the rules read of the match's waves: the WaveManager's fields.

#include <cstdint>

namespace sim {

class Frame;
struct WaveManagerFields;

// WaveManager::Flags bits.
namespace WaveManagerFlags {
inline constexpr std::uint8_t IsRunning = 1 << 0;
inline constexpr std::uint8_t AllWavesCompleted = 1 << 1;
inline constexpr std::uint8_t WavePlayer0Completed = 1 << 2;
inline constexpr std::uint8_t FinalWave = 1 << 3;
inline constexpr std::uint8_t WavePlayer1Completed = 1 << 4;
inline constexpr std::uint8_t WaveBaseCompleted = 1 << 5;
}  // namespace WaveManagerFlags

// Whether the wave still lets creeps spawn: not once its base spawns are done with extra spawns
// disabled.
[[nodiscard]] bool CanSpawnNewCreeps(const WaveManagerFields& manager);
// The same of the frame's wave manager; true without one.
[[nodiscard]] bool CanSpawnNewCreeps(const Frame& frame);

}  // namespace sim
