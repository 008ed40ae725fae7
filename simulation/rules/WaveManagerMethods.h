#pragma once

#include <cstdint>
#include <vector>

#include "platform/lockstep/AssetId.h"
#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/combat/WaveReads.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
class StageWaveSettings;
struct WaveSettings;
struct WaveFPValue;
struct WavePathMetadata;

struct AIPathWaveData;
struct Wave;
struct WaveManager;
struct WaveSpawn;

// One wave's schedule of spawns.
template <>
struct RecordMethods<Wave> : RecordSelf<Wave> {
  // Frees the spawn list, if any, and empties the handle.
  void Deinitialize(Frame& frame);
};

// The waves of the match: the drawn wave set, the running wave and the extra waves.
template <>
struct RecordMethods<WaveManager> : RecordSelf<WaveManager> {
  [[nodiscard]] static WaveManager* Instance(Frame& frame);
  [[nodiscard]] static const WaveManager* Instance(const Frame& frame);

  // A null set gives a manager without waves: its first StartNextWave completes them all.
  void Initialize(Frame& frame, const StageWaveSettings* stageWaveSettings, std::uint8_t balanceIndex);
  // Appends the spawns of every subwave, then sorts them by StartTick (stable: ties keep their
  // authored order).
  static void AddWaveSpawns(Frame& frame, const WaveSettings& waveSettings, std::vector<WaveSpawn>& spawns);
  [[nodiscard]] static Wave CreateWave(Frame& frame, const WaveSettings& waveSettings, EWaveFlags flags, std::uint8_t level,
                                       lockstep::FixedPoint startDelay, WaveCreepType type);
  void AddWave(Frame& frame, const WaveSettings& waveSettings, EWaveFlags flags, std::uint8_t level,
               lockstep::FixedPoint startDelay, WaveCreepType type);
  void StartNextWave(Frame& frame);
  void Update(Frame& frame);
  // One creep for each player the flags allow, on the path mirrored for that player. False, with an
  // error logged and nothing spawned, when the path or sub-path is not on the board or the unit
  // settings are missing.
  bool SpawnUnit(Frame& frame, WavePathType path, WaveSubpathType subPath, AssetRefUnitSettings unitSettings,
                 EWaveFlags flags, bool isShiny, std::uint8_t level, WaveCreepType type);
  void OnWaveEnd(Frame& frame);
  void DisableExtraSpawns(Frame& frame);
  void EnableExtraSpawns(Frame& frame);
  void ClearExtraWaves(Frame& frame);
  [[nodiscard]] bool AllWaveCreepsAreDead(Frame& frame) const;
  [[nodiscard]] bool AllWaveCreepsAreDead(Frame& frame, lockstep::PlayerIndex player) const;
  [[nodiscard]] std::int32_t GetRemainingWaveCreeps(Frame& frame) const;
  [[nodiscard]] std::uint32_t GetCurrentTick() const;
  // The drawn wave set: entry CurrentBalance of the stage's Waves; null when missing.
  [[nodiscard]] const StageWaveSettings* GetCurrentWave(Frame& frame) const;
  void Deinitialize(Frame& frame);

  [[nodiscard]] bool HasFlag(std::uint8_t bit) const;
  void SetFlag(std::uint8_t bit, bool value);
  // Both players' shares of the wave have spawned.
  [[nodiscard]] bool WaveCompleted() const;
  [[nodiscard]] std::int32_t CurrentWave() const;
  [[nodiscard]] bool CanSpawnNewCreeps() const;
  [[nodiscard]] bool GetIsBossWave() const;
};

namespace WavePathMetadataExtensions {
// The bot's per-path demand record of the authored wave metadata.
[[nodiscard]] AIPathWaveData ToAIWavePathData(const WavePathMetadata& metadata);
}  // namespace WavePathMetadataExtensions

}  // namespace sim
