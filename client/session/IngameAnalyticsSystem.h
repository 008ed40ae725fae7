#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/analytics/AnalyticsRecords.h"
#include "client/match/ClientEvents.h"
#include "platform/engine/Object.h"
#include "platform/lockstep/EntityHandle.h"

namespace sim {
class Frame;
struct WaveModifierSelectedData;
namespace authoring {
class EngineAssetDatabase;
}
}  // namespace sim

namespace client {

// One card of a player's match deck as the match-start report names it.
struct MatchDeckCard {
  std::string name;  // the Name of its HUD data asset
  std::int32_t level = 0;
  friend bool operator==(const MatchDeckCard&, const MatchDeckCard&) = default;
};
struct MatchDeck {
  MatchDeckCard hero;
  std::vector<MatchDeckCard> powers;
  std::vector<MatchDeckCard> towers;
};

// What the match start reports.
struct MatchStartFacts {
  std::string matchId, terrainName, stageName, waveSetName;
  bool vsBot = false;
  double averageCardLevel = 0;
  std::int32_t coins = 0, playerLevel = 0;
  std::vector<std::string> ownedCardNames;  // as the cards data manager lists them
  MatchDeck localDeck, opponentDeck;
};

// What the match result reports besides the account's own record.
struct MatchResultFacts {
  std::string matchId, terrainName, stageName, waveSetName;
  std::int32_t endWave = 0, lives = 0, matchDuration = 0, goldRemaining = 0, stars = 0;
  bool vsBot = true, bossDefeated = false, isEvent = true;
  std::string botDifficulty, arena, eventName;
  bool colosseum = false;
  std::int32_t trophiesEarned = 0, medalsWon = 0;
  std::int32_t nextTrophyRequirement = 0;  // of the next trophy-road reward
  std::int32_t trophyCap = 0, globalRank = 0;
  bool trainingCompleted = false;
};

// The in-match analytics collector of the HUD: reports the match start with both decks, every
// wave end (gold spent, creeps escaped, wave modifier), the match end and the match result.
class IngameAnalyticsSystem {
 public:
  ~IngameAnalyticsSystem();
  // Subscribes to the hub's gold and tower facts and clears the per-wave state.
  void Initialize(ClientEvents* hub);
  void Deinitialize();

  // A deck's average card level for the start report: 1 below 1.0, else to the nearest half
  // (ties to even): 1.25 -> 1.0, 1.75 -> 2.0, 2.3 -> 2.5.
  static float DeckLevel(double average);

  void OnGoldSpent(SpentGoldType type, std::int32_t amount);
  void OnTowerUpgraded();
  void OnTowerSkillBought();
  void OnAttackPowerCast();
  // An escaped creep of the local player's opponent, by its unit-settings asset name.
  void OnCreepEscaped(const std::string& creepName);
  // The asset name of an escaped creep that counts: one that still exists in `frame`, is owned by
  // the opponent of `localPlayer` and has a unit with settings; none otherwise.
  [[nodiscard]] static std::optional<std::string> EscapedCreepName(const sim::Frame& frame, lockstep::EntityHandle entity,
                                                                   std::int32_t localPlayer);
  // The local player's wave modifier: `hudName` the Name of its HUD data, `objectName` its asset's.
  void OnWaveModifierSelected(const std::string& terrain, const std::string& stage, const std::string& hudName,
                              const std::string& objectName, std::int32_t level);
  // A pick as the simulation raised it: reported as above when `localPlayer` chose it and its
  // settings have an engine-side asset with HUD data in `wrappers`; ignored otherwise.
  void OnWaveModifierSelected(const sim::Frame& frame, const sim::WaveModifierSelectedData& data, std::int32_t localPlayer,
                              const sim::authoring::EngineAssetDatabase& wrappers);
  // The wave report for wave `wave`, once per wave number.
  void OnWaveEnd(std::int32_t wave, const std::string& matchId);

  void OnMatchStart(const MatchStartFacts& facts);
  // After the account counted the match: the last wave, the hero's and the modifiers' results
  // and the tenth-match goal. `currentWave` < 0: no wave manager.
  void OnMatchEnd(bool win, std::int32_t currentWave, const std::string& matchId, const std::string& heroObjectName,
                  std::int32_t heroLevel);

  // The backend accepted the end report: the match-end record, then the trophy progression (or,
  // in the colosseum with medals won, the leaderboard) and the end of the first-time
  // experience. A failure goes to LogException and ends the step.
  void OnMatchEndCompleted(const std::string& reason, bool isTutorial, const MatchResultFacts& facts);

  [[nodiscard]] const std::vector<std::string>& BoostersSelected() const { return _boostersSelected; }
  [[nodiscard]] std::int32_t TrophiesBeforeMatch() const { return _trophiesBeforeMatch; }

 private:
  void ReportDeck(const MatchStartFacts& facts, const MatchDeck& deck, bool isLocal);

  engine::Ref<ClientEvents> hub_;
  std::vector<std::string> _boostersSelected;
  std::int32_t _trophiesBeforeMatch = 0;
  std::int32_t _goldSpendInWave = 0;
  std::int32_t _lastWaveReported = 0;
  std::string _selectedBoosterName;
  std::int32_t _selectedBoosterLevel = 0;
  std::map<std::string, std::int32_t> _creepsEscapedDict;
  std::vector<CreepEscaped> _creepsEscaped;
};

}  // namespace client
