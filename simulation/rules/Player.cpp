// Players, their set-up and the heroes.

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/core/Constants.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/GeneratedComponentKinds.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/rules/PlayerDataValidation.h"
#include "simulation/units/ConfigurationSettings.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/lifecycle/UnitFactories.h"

namespace sim {

namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;
using lockstep::PlayerIndex;

bool IsMatchPlayer(PlayerIndex player) { return player.Index() >= 0 && player.Index() < Frame::PlayerCount; }

// TowerSettings::GetBuildCost: "cost" at the level in the tower's own configuration;
// a missing tree or key warns and costs 0.
FixedPoint TowerBuildCost(const Frame& frame, const TowerSettings& settings, std::int32_t level) {
  FixedPoint cost;
  const ConfigurationValue* tree = GetConfigurationValue(settings, frame.Assets());
  if (tree == nullptr || !tree->TryGetValue("cost", level, cost)) {
    lockstep::Log::Warning("Tower has no cost setting in json file.");
    return FixedPoint::Zero();
  }
  return cost;
}

// The first `count` entries of a default list (fewer when the list is shorter), each a card of the
// given level.
template <typename Card, typename Reference>
std::vector<Card> DefaultCards(const std::vector<Reference>& list, std::size_t count, std::uint8_t level) {
  std::vector<Card> cards;
  for (std::size_t i = 0; i < std::min(count, list.size()); ++i) {
    Card card{};
    card.Level = level;
    card.Settings = list[i];
    cards.push_back(card);
  }
  return cards;
}

EmoteInfo EmoteOf(AssetRefEmoteSettings settings) {
  EmoteInfo emote{};
  emote.Settings = settings;
  return emote;
}

}  // namespace

// Player.

Player* RecordMethods<Player>::Instance(Frame& frame, PlayerIndex player, EntityHandle* entity) {
  if (entity == nullptr) return rules::PlayerOf(frame, player);
  const EntityHandle found = rules::FindPlayerEntity(frame, player);
  *entity = found;
  return found == EntityHandle::None ? nullptr : frame.Entities().TryGet<Player>(found);
}

const Player* RecordMethods<Player>::Instance(const Frame& frame, PlayerIndex player, EntityHandle* entity) {
  const EntityHandle found = rules::FindPlayerEntity(frame, player);
  if (entity != nullptr) *entity = found;
  return found == EntityHandle::None ? nullptr : frame.Entities().TryGet<Player>(found);
}

void RecordMethods<Player>::Initialize(Frame& frame, PlayerIndex player, std::uint16_t gold, std::uint16_t lives) {
  Player& self = Self();
  self.PlayerRef = player;
  self.Init = true;
  self.Gold = gold;
  self.Lives = lives;
  self.TowerTypeCostModifier = frame.Heap().AllocateDictionary<TowerType, FixedPoint>(0);
}

void RecordMethods<Player>::AddTowerCostModifier(Frame& frame, TowerType towerType, FixedPoint percentage) {
  Player& self = Self();
  lockstep::FrameDictionary<TowerType, FixedPoint> modifiers;
  if (!frame.Heap().TryResolve(self.TowerTypeCostModifier, modifiers)) {
    self.TowerTypeCostModifier = frame.Heap().AllocateDictionary<TowerType, FixedPoint>(0);
    modifiers = frame.Heap().ResolveDictionary(self.TowerTypeCostModifier);
  }
  FixedPoint current;
  if (!modifiers.TryGet(towerType, current)) current = FixedPoint::Zero();
  modifiers.Set(towerType, current + percentage);
}

FixedPoint RecordMethods<Player>::GetTowerCostModifier(const Frame& frame, TowerType towerType) const {
  const FixedPoint hundred = FixedPoint::FromInt(100);
  FixedPoint entry;
  if (!frame.Heap().TryGetEntry(Self().TowerTypeCostModifier, towerType, entry)) {
    return hundred;
  }
  return hundred + entry;
}

std::uint16_t RecordMethods<Player>::GetTowerBuildCost(const Frame& frame, std::int32_t towerIndex) const {
  const int player = Self().PlayerRef.Index();
  if (player < 0 || player >= Frame::PlayerCount) return 0;
  const RuntimePlayer& data = frame.GetPlayerData(player);
  if (towerIndex < 0 || static_cast<std::size_t>(towerIndex) >= data.Towers.size()) {
    // A caller error: no price that could make a tower free.
    lockstep::Log::Error("Tower index {0} outside the {1} tower cards of player {2}", towerIndex, data.Towers.size(), player);
    return std::numeric_limits<std::uint16_t>::max();
  }
  const TowerCardInfo& card = data.Towers[static_cast<std::size_t>(towerIndex)];
  const TowerSettings* settings = frame.Assets().Get<TowerSettings>(card.Settings);
  if (settings == nullptr) return 0;
  const FixedPoint base = TowerBuildCost(frame, *settings, card.Level);
  FixedPoint value = base * (GetTowerCostModifier(frame, settings->TowerType) / FixedPoint::FromInt(100));
  if (value <= FixedPoint::Zero()) value = FixedPoint::OneValue();
  return static_cast<std::uint16_t>(std::clamp<std::int64_t>(value.RoundToInt(), 0, 65535));
}

void RecordMethods<Player>::AddGold(std::int64_t amount) {
  Player& self = Self();
  self.Gold = static_cast<std::uint16_t>(std::clamp<std::int64_t>(std::int64_t{self.Gold} + amount, 0, 65535));
}

// PositionTag.

FixedVector3 RecordMethods<PositionTag>::GetPosition(Frame& frame, EPositionTag tag, PositionTag& spawnPoint) {
  spawnPoint = PositionTag{};
  FixedVector3 position{};
  bool found = false;
  frame.Entities().ForEach<PositionTag, VeyTransform>([&](EntityHandle, PositionTag& candidate, VeyTransform& transform) {
    if (found || candidate.Tag != tag) return;
    found = true;
    spawnPoint = candidate;
    position = transform.Position;
  });
  return position;
}

// The set-up.

void RecordMethods<Gameplay>::PlayerDataSet(Frame& frame, PlayerIndex player) {
  if (!IsMatchPlayer(player)) {
    lockstep::Log::Error("Player data for player {0} outside the match ignored", player.Index());
    return;
  }
  const GameplaySettings* settings = rules::GameplaySettingsOf(frame);
  if (settings == nullptr) {
    // Nothing of a player can be set up without them; the player stays without a Player.
    lockstep::Log::Error("Gameplay settings not configured");
    return;
  }

  // A player is set up once.
  const EntityHandle entity = rules::FindOrCreatePlayerEntity(frame, player);
  if (frame.Entities().AddOrGet<Player>(entity).Init) return;

  // The peer's data is checked before anything of it is applied.
  const StageSettings* stage = rules::StageSettingsOf(frame);
  RuntimePlayer& data = frame.GetPlayerData(player.Index());
  PlayerDataValidation::Apply(frame, player.Index(), data);

  if (stage != nullptr) Self().DisableHeroAtStart = Self().DisableHeroAtStart || stage->DisableHero;
  frame.Entities().Get<Player>(entity).Initialize(frame, player, settings->StartGold, settings->StartLives);

  // A bot needs no ready command.
  const RuntimeConfig& config = frame.Config();
  const bool isBot = config.BotVsBot || (config.PlayVersusBot && player.Index() == Constants::BotPlayer);
  {
    Player& component = frame.Entities().Get<Player>(entity);
    component.IsReady = isBot;
    component.IsBot = isBot;
  }

  // The bot branch, taken by the bot where the match has bot settings: the opponent's booster
  // level and arena when the bot's are unset, a drawn name and deck. The bot answers whether it was
  // taken, which decides whether the stage's deck overrides apply.
  bool botBranchTaken = false;
  if (isBot) frame.Signals().DrawBotPlayer(player, &botBranchTaken);

  // The stage's overrides; a bot that drew its own deck keeps it.
  if (stage != nullptr) {
    Player& component = frame.Entities().Get<Player>(entity);
    if (stage->OverrideGold) component.Gold = stage->StartGold;
    if (stage->OverrideLives) component.Lives = stage->StartLives;
    if (stage->OverrideBoosterLevel) data.BoosterLevel = stage->BoosterLevel;
    if (!botBranchTaken) {
      if (stage->OverrideTowers && !stage->Towers.List.empty()) {
        data.Towers = DefaultCards<TowerCardInfo>(stage->Towers.List, stage->Towers.List.size(), 0);
      }
      if (stage->OverridePowers && !stage->Powers.List.empty()) {
        data.Powers = DefaultCards<PowerCardInfo>(stage->Powers.List, stage->Powers.List.size(), 0);
      }
      if (stage->OverrideEmotes && !stage->Emotes.List.empty()) {
        data.Emotes.clear();
        for (const AssetRefEmoteSettings emote : stage->Emotes.List) data.Emotes.push_back(EmoteOf(emote));
      }
      if (stage->OverrideHero && stage->Hero.Hero.IsValid()) data.Hero.Settings = stage->Hero.Hero;
    }
  }

  // Defaults for what neither the peer nor the stage gave; a default list shorter than the hand
  // gives what it has.
  if (!data.Hero.Settings.IsValid()) {
    data.Hero.Level = 1;
    data.Hero.Settings = settings->DefaultHero;
  }
  if (data.Towers.empty()) data.Towers = DefaultCards<TowerCardInfo>(settings->AllTowers, Constants::TowersMaxAvailable, 1);
  if (data.Powers.empty()) data.Powers = DefaultCards<PowerCardInfo>(settings->AllPowers, Constants::PowersMaxAvailable, 1);
  if (data.Emotes.size() < Constants::EmotesAvailable) {
    data.Emotes.clear();
    for (std::size_t i = 0; i < std::min<std::size_t>(Constants::EmotesAvailable, settings->AllEmotes.size()); ++i) {
      data.Emotes.push_back(EmoteOf(settings->AllEmotes[i]));
    }
  }

  frame.Entities().AddOrGet<CardManager>(entity).Initialize(frame, entity, player, data.Powers, *settings);

  if (stage == nullptr || !stage->DisableEmotes) {
    frame.Entities().AddOrGet<EmoteManager>(entity).Initialize(frame, data.Emotes, *settings);
  }

  frame.Entities().AddOrGet<WaveModifierManager>(entity).Initialize(frame, entity);
  if ((stage == nullptr || !stage->DisableStageRandomizers) && !settings->AllStageRandomizers.empty()) {
    frame.Entities().AddOrGet<StageRandomizerManager>(entity).Initialize(frame, entity);
  }

  // A predicted frame gives a bot no reasoning components; the verified replay of the tick adds them.
  if (isBot && frame.IsVerified()) {
    frame.Signals().SetUpBotReasoning(player, entity);
  }

  // Last, so that its handlers (daily missions, booster level) see a complete player.
  frame.Signals().OnPlayerInitialized(player, entity);
}

void RecordMethods<Gameplay>::SpawnHeroes(Frame& frame, std::optional<FixedVector2> overridePosition) {
  Self().AreHeroesSpawned = true;
  auto& store = frame.Entities();
  // Collected first: creating units changes the store under a walk.
  std::vector<EntityHandle> players;
  store.ForEach<Player>([&](EntityHandle entity, Player&) { players.push_back(entity); });
  for (const EntityHandle entity : players) {
    const Player* player = store.TryGet<Player>(entity);
    if (player == nullptr || player->IsDisabled) continue;
    if (player->Hero.IsValid() && store.Exists(player->Hero)) continue;
    const PlayerIndex playerRef = player->PlayerRef;
    if (!IsMatchPlayer(playerRef)) continue;
    const HeroCardInfo hero = frame.GetPlayerData(playerRef.Index()).Hero;
    const UnitSettings* heroSettings = hero.Settings.IsValid() ? frame.Assets().Get<UnitSettings>(hero.Settings) : nullptr;
    if (heroSettings == nullptr) continue;

    PositionTag spawnPoint{};
    FixedVector3 position = PositionTag::GetPosition(frame, EPositionTag::HeroSpawn, spawnPoint);
    if (overridePosition) position = {overridePosition->X, overridePosition->Y, FixedPoint::Zero()};
    if (playerRef.Index() == 1) position.Y = -position.Y;

    const EntityHandle unit = CreateUnit(frame, playerRef, position, *heroSettings, hero.Level, EntityHandle::None, 1,
                                               ESpawnerType::None);
    if (Player* current = store.TryGet<Player>(entity)) current->Hero = unit;
    if (spawnPoint.FlipX && store.Exists(unit)) {
      EntityExtensions::SetDirection(unit, frame, FixedVector3{-FixedPoint::OneValue(), FixedPoint::Zero(), FixedPoint::Zero()});
    }
  }
}

}  // namespace sim
