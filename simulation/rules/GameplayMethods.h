#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
class GameplaySettings;
class WaveModifierSettings;

struct Gameplay;
struct Player;
struct PositionTag;

// The phase of a match and the judge of its end.
template <>
struct RecordMethods<Gameplay> : RecordSelf<Gameplay> {
  [[nodiscard]] static Gameplay* Instance(Frame& frame);
  [[nodiscard]] static const Gameplay* Instance(const Frame& frame);
  [[nodiscard]] bool IsActive() const;
  [[nodiscard]] bool IsInGameEvent(EInGameEvent gameEvent) const;
  [[nodiscard]] static const GameplaySettings* GetGameplaySettings(Frame& frame);
  // The position of the asset in the match's wave-modifier set; false (index 0) without a set or
  // when absent.
  [[nodiscard]] static bool TryGetWaveModifierIndex(Frame& frame, const WaveModifierSettings* waveModifierSettings,
                                                    std::uint8_t& index);

  void Initialize(Frame& frame);
  void SetState(Frame& frame, EGameplayState state);
  void Update(Frame& frame);
  // True when the match ended in this call or a player is without lives.
  bool IsGameEnd(Frame& frame);
  void UpdateState_Match(Frame& frame);
  void GameplayEnd(Frame& frame, std::int32_t winner, lockstep::EntityHandle lastAttacker,
                   lockstep::FixedVector2 positionToZoom, bool bossDefeated);

  [[nodiscard]] static bool PlayerKilledKillToWinUnit(Frame& frame, lockstep::PlayerIndex player);
  [[nodiscard]] static lockstep::FixedVector2 PlayerKillToWinUnitPosition(Frame& frame, lockstep::PlayerIndex player);
  static void SetLivesEmpty(Frame& frame, lockstep::PlayerIndex player);
  [[nodiscard]] static std::uint16_t GetPlayerLives(Frame& frame, lockstep::PlayerIndex player);
  [[nodiscard]] static lockstep::EntityHandle GetPlayerLastAttacker(Frame& frame, lockstep::PlayerIndex player);

  void SpawnHeroes(Frame& frame, std::optional<lockstep::FixedVector2> overridePosition);
  void PlayerDataSet(Frame& frame, lockstep::PlayerIndex player);

  // Gold and end-of-wave timers.
  void CreateGoldTimer(Frame& frame, lockstep::PlayerIndex playerWhoKilledAllCreeps);
  void CreateEndWaveTimer(Frame& frame, lockstep::PlayerIndex playerWhoKilledAllCreeps);
  void RemoveEndWaveTimer(Frame& frame);

  // The end of the last wave, whoever closes it: event WaveEnd, then GameplayEnd with the lives
  // comparison (winner 0 when L0 > L1, 1 when L1 > L0, -1 when equal).
  void EndLastWave(Frame& frame);
  // The wave manager says no wave follows the current one (CurrentWaveIndex + 1 >= TotalWaves);
  // false without a wave manager.
  [[nodiscard]] static bool IsLastWave(Frame& frame);

  void PauseStage(Frame& frame);
  void ResumeStage(Frame& frame);
  void PauseStateTime(Frame& frame);
  void ResumeStateTime(Frame& frame);
  void TutorialPause(Frame& frame);
  void TutorialResume(Frame& frame);
};

// The state's name ("WaveCountdown"); the number for a value that names no state.
[[nodiscard]] std::string GameplayStateName(EGameplayState state);
// The same without allocating; null for a value that names no state.
[[nodiscard]] const char* GameplayStateLabel(EGameplayState state);

// A player of the match: gold, lives, readiness and the tower-cost modifiers.
template <>
struct RecordMethods<Player> : RecordSelf<Player> {
  // The first Player (entity order) of that player, with its entity; null and none when absent.
  [[nodiscard]] static Player* Instance(Frame& frame, lockstep::PlayerIndex player, lockstep::EntityHandle* entity = nullptr);
  [[nodiscard]] static const Player* Instance(const Frame& frame, lockstep::PlayerIndex player,
                                              lockstep::EntityHandle* entity = nullptr);
  void Initialize(Frame& frame, lockstep::PlayerIndex player, std::uint16_t gold, std::uint16_t lives);
  void AddTowerCostModifier(Frame& frame, TowerType towerType, lockstep::FixedPoint percentage);
  // 100 + the type's entry.
  [[nodiscard]] lockstep::FixedPoint GetTowerCostModifier(const Frame& frame, TowerType towerType) const;
  [[nodiscard]] std::uint16_t GetTowerBuildCost(const Frame& frame, std::int32_t towerIndex) const;
  // Gold changes that saturate in 0..65535.
  void AddGold(std::int64_t amount);
};

template <>
struct RecordMethods<PositionTag> : RecordSelf<PositionTag> {
  // The first tagged transform (filter order): its position and tag; zero and an empty tag when none.
  [[nodiscard]] static lockstep::FixedVector3 GetPosition(Frame& frame, EPositionTag tag, PositionTag& spawnPoint);
};

}  // namespace sim
