/*
 * Turns what happens in one match into calls on AnalyticsBridge. Gold, tower and attack-power
 * signals arrive from the ClientEvents hub, while waves, escaped creeps, modifier picks and the
 * match's start and end come in as direct calls. Gold spent, escaped creeps and the latest
 * modifier pile up in members until OnWaveEnd sends and clears them; the list of picked modifiers
 * lasts until the next match start and is read by OnMatchEnd. OnMatchEnd has to run before
 * OnMatchEndCompleted, because it stores the trophy count that the latter adds the earned trophies
 * to.
 */
#include "client/session/IngameAnalyticsSystem.h"

#include <algorithm>
#include <cmath>

#include "client/analytics/AnalyticsBridge.h"
#include "client/backend/Analytics.h"
#include "client/backend/DataManager.h"
#include "client/backend/UserRecords.h"
#include "client/session/MatchAnalyticsFacts.h"
#include "platform/lockstep/AssetDatabase.h"
#include "simulation/authoring/engine/EngineAssets.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/match/GeneratedRecords.h"
#include "simulation/units/GeneratedAssets.h"

namespace client {

// The hub's signals are bound to this object's address, so they must be disconnected before the
// object goes.
IngameAnalyticsSystem::~IngameAnalyticsSystem() { Deinitialize(); }

void IngameAnalyticsSystem::Initialize(ClientEvents* hub) {
  // Dropping the old hub first keeps a repeated Initialize from connecting the handlers twice,
  // which would count each gold amount double.
  Deinitialize();
  hub_ = engine::Ref<ClientEvents>(hub);
  if (hub != nullptr) {
    hub->EventGoldSpent.Connect(Signal<SpentGoldType, std::int32_t>::Bind(this, &IngameAnalyticsSystem::OnGoldSpent));
    hub->EventTowerUpgraded.Connect(Signal<>::Bind(this, &IngameAnalyticsSystem::OnTowerUpgraded));
    hub->EventTowerSkillBought.Connect(Signal<>::Bind(this, &IngameAnalyticsSystem::OnTowerSkillBought));
    hub->EventAttackPowerCast.Connect(Signal<>::Bind(this, &IngameAnalyticsSystem::OnAttackPowerCast));
  }
  // This runs for a null hub too, so the collector starts from zero even when no signals will
  // reach it.
  _boostersSelected.clear();
  _goldSpendInWave = 0;
  _lastWaveReported = 0;
  _selectedBoosterName.clear();
  _selectedBoosterLevel = 0;
  _creepsEscapedDict.clear();
  _creepsEscaped.clear();
}

void IngameAnalyticsSystem::Deinitialize() {
  // The hub may be gone with its scene first.
  ClientEvents* hub = hub_.Get();
  // The reference is dropped before the null check, so a second Deinitialize finds no hub and does
  // nothing.
  hub_ = engine::Ref<ClientEvents>();
  if (hub == nullptr) return;
  // Each Bind repeats the object and method pair used in Initialize; a handler added there needs
  // its counterpart here.
  hub->EventGoldSpent.Disconnect(Signal<SpentGoldType, std::int32_t>::Bind(this, &IngameAnalyticsSystem::OnGoldSpent));
  hub->EventTowerUpgraded.Disconnect(Signal<>::Bind(this, &IngameAnalyticsSystem::OnTowerUpgraded));
  hub->EventTowerSkillBought.Disconnect(Signal<>::Bind(this, &IngameAnalyticsSystem::OnTowerSkillBought));
  hub->EventAttackPowerCast.Disconnect(Signal<>::Bind(this, &IngameAnalyticsSystem::OnAttackPowerCast));
}

float IngameAnalyticsSystem::DeckLevel(double average) {
  if (average < 1.0) return 1.0f;
  // Doubling, rounding and halving gives steps of 0.5. With the default rounding mode nearbyint
  // sends ties to the even number: 2.25 becomes 4.5, then 4, then 2.0, where std::round would give
  // 2.5.
  return static_cast<float>(std::nearbyint(average * 2.0) / 2.0);
}

void IngameAnalyticsSystem::OnGoldSpent(SpentGoldType type, std::int32_t amount) {
  // The wave total takes in all spending types, while only tower and attack-power gold also get a
  // log of their own.
  _goldSpendInWave += amount;
  if (type == SpentGoldType::Tower) AnalyticsBridge::SpendGoldInTowerLog(amount);
  if (type == SpentGoldType::AttackPower) AnalyticsBridge::SpendGoldInAttackPowerLog(amount);
}

void IngameAnalyticsSystem::OnTowerUpgraded() { AnalyticsBridge::TowerUpgradedLog(); }
void IngameAnalyticsSystem::OnTowerSkillBought() { AnalyticsBridge::TowerSkillBoughtLog(); }
void IngameAnalyticsSystem::OnAttackPowerCast() { AnalyticsBridge::AttackPowerCastLog(); }

// A name not yet in the map starts at 0, so its first escape makes the count 1.
void IngameAnalyticsSystem::OnCreepEscaped(const std::string& creepName) { ++_creepsEscapedDict[creepName]; }

std::optional<std::string> IngameAnalyticsSystem::EscapedCreepName(const sim::Frame& frame, lockstep::EntityHandle entity,
                                                                   std::int32_t localPlayer) {
  const auto& store = frame.Entities();
  if (localPlayer < 0 || !entity.IsValid() || !store.Exists(entity)) return std::nullopt;
  // The opponent is found as 1 - localPlayer, which holds for exactly two players, 0 and 1: for
  // local player 0 the owner must be player 1.
  if (sim::EntityExtensions::Owner(entity, frame) != lockstep::PlayerIndex::FromIndex(1 - localPlayer)) return std::nullopt;
  const auto* unit = store.TryGet<sim::Unit>(entity);
  // The unit only refers to its settings, so the name is taken from the asset that the frame's
  // database resolves.
  const auto* settings = unit != nullptr ? frame.Assets().Get<sim::UnitSettings>(unit->Settings) : nullptr;
  if (settings == nullptr) return std::nullopt;
  return AssetObjectName(*settings);
}

void IngameAnalyticsSystem::OnWaveModifierSelected(const sim::Frame& frame, const sim::WaveModifierSelectedData& data,
                                                   std::int32_t localPlayer,
                                                   const sim::authoring::EngineAssetDatabase& wrappers) {
  const sim::AssetRefWaveModifierSettings settings = data.modifierInfo.Settings;
  // Both players' picks can arrive here; the check keeps only those of the local one. A negative
  // localPlayer means there is none.
  if (!settings.IsValid() || localPlayer < 0 || data.player != lockstep::PlayerIndex::FromIndex(localPlayer)) return;
  const lockstep::Asset* asset = frame.Assets().Find(settings.Id);
  const auto* modifier = sim::authoring::WaveModifierSettingsAssetExts::GetEngineAsset(asset, wrappers);
  if (modifier == nullptr || !modifier->HudData.IsValid()) return;
  // A second lookup is needed because the modifier asset holds just a reference to the HUD data
  // that carries the display name.
  const auto* hud =
      sim::authoring::HudDataSettingsAssetExts::GetEngineAsset(frame.Assets().Find(modifier->HudData.Id), wrappers);
  if (hud == nullptr) return;
  // The HUD name goes into the selection log, while the asset's object name is what the wave and
  // match-end reports use.
  OnWaveModifierSelected(MatchTerrainName(frame), MatchStageName(frame, wrappers), hud->Name, AssetObjectName(*asset),
                         data.modifierInfo.Level);
}

void IngameAnalyticsSystem::OnWaveModifierSelected(const std::string& terrain, const std::string& stage,
                                                   const std::string& hudName, const std::string& objectName,
                                                   std::int32_t level) {
  AnalyticsBridge::SelectedModifierLog(terrain, stage, level, hudName);
  // The list holds a modifier once however often it is picked, so OnMatchEnd sends one result for
  // it. Picks A, B, A leave the list at A, B and the selected name at A.
  if (std::find(_boostersSelected.begin(), _boostersSelected.end(), objectName) == _boostersSelected.end()) {
    _boostersSelected.push_back(objectName);
  }
  // A later pick in the same wave replaces the earlier one in the wave report.
  _selectedBoosterName = objectName;
  _selectedBoosterLevel = level;
}

void IngameAnalyticsSystem::OnWaveEnd(std::int32_t wave, const std::string& matchId) {
  // Only the last reported number is remembered. OnMatchEnd passes the current wave again, so when
  // wave 7 was already reported at its end, that second call stops here. As the number starts at
  // 0, a first call with wave 0 reports nothing.
  if (wave == _lastWaveReported) return;
  _lastWaveReported = wave;
  _creepsEscaped.clear();
  // The map is ordered by key, so the report lists the creeps by name whatever order they escaped
  // in.
  for (const auto& [name, count] : _creepsEscapedDict) _creepsEscaped.push_back({name, count});
  EventFinishWave report;
  report.matchId = matchId;
  report.wave = wave;
  report.goldSpent = _goldSpendInWave;
  report.creepsEscaped = _creepsEscaped;
  report.boosterName = _selectedBoosterName;
  report.boosterLevel = _selectedBoosterLevel;
  AnalyticsBridge::FinishWaveLog(report);
  // The per-wave values are cleared only after the report has been sent, and the next wave counts
  // from zero. _boostersSelected stays, since the match end still needs it.
  _goldSpendInWave = 0;
  _selectedBoosterName.clear();
  _selectedBoosterLevel = 0;
  _creepsEscapedDict.clear();
  _creepsEscaped.clear();
}

void IngameAnalyticsSystem::ReportDeck(const MatchStartFacts& facts, const MatchDeck& deck, bool isLocal) {
  const auto name = [](const MatchDeckCard& card) { return backend::AnalyticsUtils::GetAnalyticsCardName(card.name); };
  // A card's level defaults to 0, so the lower bound of 1 keeps an unset level out of the reports.
  AnalyticsBridge::EquippedHeroLog("equipped", facts.terrainName, facts.stageName, std::max(1, deck.hero.level),
                                   name(deck.hero), isLocal);
  for (std::size_t i = 0; i < deck.powers.size(); ++i) {
    // The slot is the card's zero-based position in the deck, so the order of powers and towers
    // shows in the reports.
    AnalyticsBridge::EquippedPowerLog("equipped", facts.terrainName, facts.stageName, std::max(1, deck.powers[i].level),
                                      name(deck.powers[i]), static_cast<std::int32_t>(i), isLocal);
  }
  for (std::size_t i = 0; i < deck.towers.size(); ++i) {
    AnalyticsBridge::EquippedTowerLog("equipped", facts.terrainName, facts.stageName, std::max(1, deck.towers[i].level),
                                      name(deck.towers[i]), static_cast<std::int32_t>(i), isLocal);
  }
}

void IngameAnalyticsSystem::OnMatchStart(const MatchStartFacts& facts) {
  // Each match lists its own modifiers.
  _boostersSelected.clear();
  std::vector<std::string> cards;
  cards.reserve(facts.ownedCardNames.size());
  // Owned cards go through the same name conversion as the deck cards, so both can be matched in
  // the reports.
  for (const auto& card : facts.ownedCardNames) cards.push_back(backend::AnalyticsUtils::GetAnalyticsCardName(card));
  ReportDeck(facts, facts.localDeck, true);
  ReportDeck(facts, facts.opponentDeck, false);
  AnalyticsBridge::StartStageLog(facts.matchId, facts.terrainName, facts.stageName, facts.waveSetName, facts.vsBot,
                                 DeckLevel(facts.averageCardLevel), facts.coins, facts.playerLevel, cards);
}

void IngameAnalyticsSystem::OnMatchEnd(bool win, std::int32_t currentWave, const std::string& matchId,
                                       const std::string& heroObjectName, std::int32_t heroLevel) {
  // The wave in progress is closed first, so that its gold and creeps are not lost when the match
  // stops in the middle of a wave.
  if (currentWave >= 0) OnWaveEnd(currentWave, matchId);
  const auto user = backend::DataManagerBase::GetUserData();
  const std::int32_t games = user ? user->totalGames() : 0;
  const std::int32_t wins = user ? user->winGames : 0;
  // OnMatchEndCompleted fetches the account anew, and by then its trophies may have changed, so
  // the count is kept here. Without user data it is 0.
  _trophiesBeforeMatch = user ? user->trophies : 0;
  AnalyticsBridge::FinishStageCardLog(heroObjectName, win, std::max(1, heroLevel), games, wins);
  for (const auto& modifier : _boostersSelected) AnalyticsBridge::FinishStageModifierLog(modifier, win);
  // The exact comparison makes the goal fire at a total of 10 games, not at 9 or 11.
  if (games == 10) AnalyticsBridge::OnTenMatchesGoalLog();
}

void IngameAnalyticsSystem::OnMatchEndCompleted(const std::string& reason, bool isTutorial,
                                                const MatchResultFacts& facts) {
  // One try block covers all the steps, so an exception in an early report also skips the later
  // ones.
  try {
    const auto user = backend::DataManagerBase::GetUserData();
    // Without user data a default record stands in, so the match-end report is still sent.
    const backend::UserData account = user ? *user : backend::UserData{};
    EventMatchEnd record;
    record.matchId = facts.matchId;
    record.terrainName = facts.terrainName;
    record.stageName = facts.stageName;
    record.waveBalance = facts.waveSetName;
    record.endWave = facts.endWave;
    record.reason = reason;
    record.endReason = "normal";
    record.lives = facts.lives;
    record.matchDuration = facts.matchDuration;
    record.wins = static_cast<float>(account.winGames);
    record.defeats = static_cast<float>(account.lostGames);
    record.vsBot = facts.vsBot;
    record.bossDefeated = facts.bossDefeated;
    record.botDifficulty = facts.botDifficulty;
    record.stars = facts.stars;
    record.arena = facts.arena;
    record.coins = account.gold;
    record.playerLevel = account.playerLevel;
    record.goldRemaining = facts.goldRemaining;
    record.isEvent = facts.isEvent;
    record.eventName = facts.eventName;
    record.isPrivate = false;
    // The sign of winRate alone picks the zone: 3 gives "positive", -2 "negative" and 0 "none".
    record.streakZone = account.winRate > 0 ? "positive" : account.winRate < 0 ? "negative" : "none";
    AnalyticsBridge::FinishStageLog(record);
    if (!facts.colosseum) {
      // The total is built from the stored count: 120 trophies before the match and 30 earned are
      // reported as 150.
      AnalyticsBridge::TrophyProgressionLog(facts.matchId, facts.nextTrophyRequirement, "trophies", 0,
                                            facts.trophiesEarned + _trophiesBeforeMatch, facts.trophiesEarned,
                                            account.playerLevel, backend::AnalyticsUtils::BalancesOf(account));
    } else if (facts.medalsWon != 0) {
      // The board's name is made from the trophy cap, so a cap of 3000 gives "stadium3000". A
      // colosseum match without medals sends neither this nor the trophy report.
      AnalyticsBridge::EventLeaderboard("stadium" + std::to_string(facts.trophyCap), facts.globalRank, facts.medalsWon,
                                        account.medals, facts.matchId);
    }
    if (isTutorial && facts.trainingCompleted) AnalyticsBridge::EventFTUECompleted();
  } catch (const std::exception& error) {
    AnalyticsBridge::LogException(error);
  }
}

}  // namespace client
