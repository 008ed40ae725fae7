/*
 * Collects the values the match reports need from two sources, the simulation's frame and the
 * account's backend managers. On the frame side GatherMatchFrameFacts reads the stage, terrain,
 * wave set and clock first, then builds both decks, where a card's name is reached from its
 * simulation asset through the engine wrapper to the HUD data. A frame lookup that finds nothing
 * yields an empty name or leaves the default, so a partial frame still gives a usable record. On
 * the account side AddAccountResultFacts writes into a record the caller already holds.
 */
#include "client/session/MatchAnalyticsFacts.h"

#include "client/backend/CardsDataManager.h"
#include "client/backend/LeaderboardsDataManager.h"
#include "client/backend/MatchDataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/TrophyRoadDataManager.h"
#include "client/session/SessionServices.h"
#include "client/session/StagesManager.h"
#include "client/match/ViewLooks.h"
#include "platform/lockstep/AssetDatabase.h"
#include "simulation/authoring/engine/EngineAssets.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GameplayMethods.h"
#include "simulation/rules/WaveManagerMethods.h"

namespace client {

namespace authoring = sim::authoring;

namespace {

// An invalid reference and a reference without a wrapper both give the empty string, so callers
// can't tell the two apart.
std::string HudName(const sim::Frame& frame, const authoring::EngineAssetDatabase& wrappers,
                    const sim::AssetRefHudDataSettings& reference) {
  if (!reference.IsValid()) return {};
  const auto* hud = authoring::HudDataSettingsAssetExts::GetEngineAsset(frame.Assets().Find(reference.Id), wrappers);
  return hud != nullptr ? hud->Name : std::string();
}

// One body serves units, powers and towers: Exts supplies the GetEngineAsset that finds the
// wrapper, and the wrapper type it returns must carry a HudData reference.
template <typename Exts>
std::string HudNameOf(const sim::Frame& frame, const authoring::EngineAssetDatabase& wrappers, lockstep::AssetId settings) {
  const auto* wrapper = Exts::GetEngineAsset(frame.Assets().Find(settings), wrappers);
  return wrapper != nullptr ? HudName(frame, wrappers, wrapper->HudData) : std::string();
}

// A card whose name can't be resolved is still added with an empty name and its level, so the
// lists keep the number and order of the player's cards.
MatchDeck DeckOf(const sim::Frame& frame, const authoring::EngineAssetDatabase& wrappers, const sim::RuntimePlayer& player) {
  MatchDeck deck;
  deck.hero = {HudNameOf<authoring::UnitSettingsAssetExts>(frame, wrappers, player.Hero.Settings.Id), player.Hero.Level};
  for (const sim::PowerCardInfo& card : player.Powers) {
    deck.powers.push_back({HudNameOf<authoring::PowerSettingsAssetExts>(frame, wrappers, card.Settings.Id), card.Level});
  }
  for (const sim::TowerCardInfo& card : player.Towers) {
    deck.towers.push_back({HudNameOf<authoring::TowerSettingsAssetExts>(frame, wrappers, card.Settings.Id), card.Level});
  }
  return deck;
}

// The wave set the wave manager drew: entry CurrentBalance of the stage's wave sets.
std::string WaveSetName(const sim::Frame& frame) {
  const sim::WaveManager* waves = sim::WaveManager::Instance(frame);
  const sim::StageSettings* stage = sim::rules::StageSettingsOf(frame);
  // The index is checked before it is used: with three wave sets, 2 picks the last one and 3 gives
  // an empty name.
  if (waves == nullptr || stage == nullptr || waves->CurrentBalance >= stage->Waves.size()) return {};
  const auto* set = frame.Assets().Get<sim::StageWaveSettings>(stage->Waves[waves->CurrentBalance]);
  return set != nullptr ? AssetObjectName(*set) : std::string();
}

}  // namespace

// For "Units/Archer" the last slash is at 5 and the name starts at 6, giving "Archer". A path
// without a slash is returned whole, and one that ends in a slash gives an empty name.
std::string AssetObjectName(const lockstep::Asset& asset) {
  const std::string& path = asset.Path;
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string MatchTerrainName(const sim::Frame& frame) {
  const sim::StageSettings* stage = sim::rules::StageSettingsOf(frame);
  if (stage == nullptr || !stage->Terrain.IsValid()) return {};
  const auto* terrain = frame.Assets().Get<sim::TerrainSettings>(stage->Terrain);
  return terrain != nullptr ? terrain->Name : std::string();
}

// The name is the engine wrapper's, while the terrain's comes from a simulation asset, so a stage
// without a wrapper can have a terrain name and no stage name.
std::string MatchStageName(const sim::Frame& frame, const authoring::EngineAssetDatabase& wrappers) {
  const sim::StageSettings* stage = sim::rules::StageSettingsOf(frame);
  if (stage == nullptr) return {};
  const auto* wrapper = authoring::StageSettingsAssetExts::GetEngineAsset(stage, wrappers);
  return wrapper != nullptr ? wrapper->Name : std::string();
}

MatchFrameFacts GatherMatchFrameFacts(const sim::Frame& frame, std::int32_t localPlayer,
                                      const authoring::EngineAssetDatabase& wrappers) {
  MatchFrameFacts facts;
  facts.terrainName = MatchTerrainName(frame);
  facts.stageName = MatchStageName(frame, wrappers);
  facts.waveSetName = WaveSetName(frame);
  if (const sim::Gameplay* gameplay = sim::Gameplay::Instance(frame)) facts.matchDuration = gameplay->GameplayTime.AsInt();
  // This check must come before the lookups by player index. What was gathered above belongs to
  // the whole match, so -1 still returns the terrain, stage, wave set and duration.
  if (localPlayer < 0 || localPlayer >= sim::Frame::PlayerCount) return facts;
  const sim::RuntimePlayer& local = frame.GetPlayerData(localPlayer);
  facts.localDeck = DeckOf(frame, wrappers, local);
  // Relies on a match of two players: 1 - localPlayer turns 0 into 1 and 1 into 0.
  facts.opponentDeck = DeckOf(frame, wrappers, frame.GetPlayerData(1 - localPlayer));
  facts.averageCardLevel = local.GetAvgCardLevel().ToDouble();
  if (const auto* hero = frame.Assets().Get<sim::UnitSettings>(local.Hero.Settings)) facts.heroObjectName = AssetObjectName(*hero);
  facts.heroLevel = local.Hero.Level;
  // Gold changes during play and is read from the simulation's player, unlike the decks and
  // levels, which come from the player's RuntimePlayer data.
  if (const sim::Player* player = sim::Player::Instance(frame, lockstep::PlayerIndex::FromIndex(localPlayer))) {
    facts.goldRemaining = player->Gold;
  }
  return facts;
}

MatchFrameFacts GatherMatchFrameFacts(const sim::Frame& frame, std::int32_t localPlayer) {
  return GatherMatchFrameFacts(frame, localPlayer, ViewAssets::For(frame.Assets()));
}

std::vector<std::string> OwnedCardNames() {
  std::vector<std::string> names;
  const backend::CardsDataManager* cards = backend::CardsDataManager::Instance();
  const auto owned = cards != nullptr ? cards->GetCards() : nullptr;
  if (!owned) return names;
  names.reserve(owned->size());
  // A card without a name adds an empty string, so positions in the result match those in the card
  // list.
  for (const backend::CardData& card : *owned) names.push_back(card.name.value_or(std::string()));
  return names;
}

void AddAccountResultFacts(MatchResultFacts& facts, const backend::MatchResultData* answer) {
  // An answer without its match leaves the previous match's record cached.
  if (answer != nullptr && answer->match) {
    // The cached record takes precedence, and the answer's own match is used when nothing is
    // cached. `record` refers into one of the two, so `cached` has to stay in scope while it is
    // read.
    const auto cached = backend::MatchDataManager::Instance()->GetMatchData();
    const backend::MatchData& record = cached ? *cached : *answer->match;
    facts.stars = record.stars;
    facts.trophiesEarned = record.trophies;
    facts.medalsWon = record.medalsWins;
  }
  const backend::TrophyRoadDataManager* road = backend::TrophyRoadDataManager::Instance();
  facts.nextTrophyRequirement = road->GetNextTrophiesNeededForReward();
  // Without the stages service these three facts keep the caller's values, but with it an unknown
  // arena overwrites the name with an empty one.
  if (const StagesManager* stages = SessionService<StagesManager>()) {
    const auto arena = road->GetArena(stages->GetCurrentArenaId());
    facts.arena = arena ? arena->Name.value_or(std::string()) : std::string();
    facts.colosseum = stages->InColiseum();
    facts.trainingCompleted = stages->IsTrainingArenaCompleted();
  }
  if (const auto admin = backend::SettingsDataManager::Instance()->GetAdminSettings()) facts.trophyCap = admin->capTrophies;
  if (const auto user = backend::DataManagerBase::GetUserData()) {
    facts.globalRank = backend::LeaderboardsDataManager::Instance()->GetGlobalRankForPlayer(*user);
  }
}

// The switch has no default, so compilers can warn when a new enumerator lacks a name. Values
// outside the enumeration fall through to the empty string.
std::string BotDifficultyName(sim::EBotDifficulty difficulty) {
  switch (difficulty) {
    case sim::EBotDifficulty::Normal: return "Normal";
    case sim::EBotDifficulty::Easy: return "Easy";
    case sim::EBotDifficulty::PT: return "PT";
    case sim::EBotDifficulty::VeryPT: return "VeryPT";
    case sim::EBotDifficulty::Hard: return "Hard";
    case sim::EBotDifficulty::KPO: return "KPO";
    case sim::EBotDifficulty::VeryKPO: return "VeryKPO";
    case sim::EBotDifficulty::FirstMatches: return "FirstMatches";
  }
  return {};
}

}  // namespace client
