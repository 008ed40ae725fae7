#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/lockstep/Log.h"
#include "simulation/bot/FrameBotOperations.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/core/MatchSimulation.h"
#include "simulation/match/SystemSetup.h"
#include "simulation/definitions/EntityPrototypes.h"
#include "simulation/match/GeneratedAssets.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/units/FrameUnitOperations.h"

namespace sim {
namespace {

using lockstep::AssetId;
using lockstep::EntityHandle;
using lockstep::PlayerIndex;

template <typename T>
T* AddAsset(lockstep::AssetDatabase& assets, std::uint64_t id) {
  auto asset = std::make_unique<T>();
  asset->Id = AssetId{id};
  T* raw = asset.get();
  EXPECT_TRUE(assets.Add(std::move(asset)));
  return raw;
}

std::size_t Lines(const lockstep::LogCapture& capture, std::string_view text) {
  std::size_t count = 0;
  for (const auto& line : capture.Lines()) count += line.Text == text ? 1 : 0;
  return count;
}

TEST(FrameOperations, SettingsResolveThroughMapStageTerrainAndBotAndAreCached) {
  lockstep::AssetDatabase assets;
  auto* map = AddAsset<MapAsset>(assets, 1);
  auto* stage = AddAsset<StageSettings>(assets, 2);
  auto* terrain = AddAsset<TerrainSettings>(assets, 3);
  auto* bot = AddAsset<BotSettings>(assets, 4);
  auto* ai = AddAsset<AISettings>(assets, 5);
  map->UserAsset = stage->Id;
  stage->Terrain.Id = terrain->Id;
  terrain->BotSettings.Id = bot->Id;
  bot->AISettings.Id = ai->Id;
  ai->BotEntity.Value = 77;

  RuntimeConfig config;
  config.Map = map->Id;
  SimulationContext context(config, SystemSetup::CreateSystems(), 60, &assets);
  Frame frame(context);
  lockstep::LogCapture capture;
  EXPECT_EQ(rules::StageSettingsOf(frame), stage);
  EXPECT_EQ(rules::TerrainSettingsOf(frame), terrain) << "the stage's terrain when the match names none";
  EXPECT_EQ(bot::BotSettingsOf(frame), bot) << "the terrain's bot without a stage override";
  EXPECT_EQ(bot::AISettingsOf(frame), ai);
  EXPECT_EQ(bot::AIBotEntity(frame).Value, 77u);
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_EQ(frame.Settings().Stage, stage) << "found settings are cached";
  Frame copy(frame);
  EXPECT_EQ(copy.Settings().Stage, nullptr) << "a copy fills its own cache";
}

TEST(FrameOperations, MissingSettingsLogTheirMessageOnEveryLookUp) {
  SimulationContext context(RuntimeConfig{}, SystemSetup::CreateSystems());
  Frame frame(context);
  lockstep::LogCapture capture;
  EXPECT_EQ(bot::AISettingsOf(frame), nullptr);
  EXPECT_EQ(bot::AISettingsOf(frame), nullptr);
  EXPECT_EQ(Lines(capture, "AI settings not configured"), 2u) << "a miss is not cached";
  EXPECT_GE(Lines(capture, "Bot settings not configured"), 2u);
  EXPECT_GE(Lines(capture, "Terrain settings not configured"), 2u);
  EXPECT_GE(Lines(capture, "Stage settings not configured"), 2u);
  EXPECT_EQ(rules::GameplaySettingsOf(frame), nullptr);
  EXPECT_EQ(rules::GenericHolder(frame).Value, 0u);
}

// The Gameplay and player look-ups keep component addresses across checksums, so each answer
// drops its kind's kept checksum hash: a write through a pointer the cache took before a checksum
// reaches the next one.
TEST(FrameOperations, CachedLookUpsDropTheKeptHashOfTheirKind) {
  SimulationContext context(RuntimeConfig{}, SystemSetup::CreateSystems());
  MatchSimulation game(context);
  Frame frame(context);
  auto& entities = frame.Entities();
  const PlayerIndex one = PlayerIndex::FromIndex(1);
  entities.AddOrGet<Player>(entities.Create()).PlayerRef = one;
  entities.AddOrGet<Gameplay>(entities.Create());
  ASSERT_NE(rules::GameplayOf(frame), nullptr);
  ASSERT_NE(rules::PlayerOf(frame, one), nullptr);
  const std::uint64_t stamp = entities.LayoutStamp();
  const std::uint64_t first = frame.Checksum();
  ASSERT_EQ(entities.LayoutStamp(), stamp) << "the caches answer from what they took before";
  ASSERT_TRUE(entities.DataHashKept(TypeIdOf<Gameplay>()));
  ASSERT_TRUE(entities.DataHashKept(TypeIdOf<Player>()));

  rules::GameplayOf(frame)->State = EGameplayState::WaveModifierSelection;
  EXPECT_FALSE(entities.DataHashKept(TypeIdOf<Gameplay>()));
  const std::uint64_t second = frame.Checksum();
  EXPECT_NE(second, first);
  EXPECT_EQ(second, game.Checksum(game.Snapshot(frame)));

  rules::PlayerOf(frame, one)->Gold = 77;
  EXPECT_FALSE(entities.DataHashKept(TypeIdOf<Player>()));
  const std::uint64_t third = frame.Checksum();
  EXPECT_NE(third, second);
  EXPECT_EQ(third, game.Checksum(game.Snapshot(frame)));
}

TEST(FrameOperations, PlayerLookUpsCreateAnEntityOnlyWhenAskedTo) {
  SimulationContext context(RuntimeConfig{}, SystemSetup::CreateSystems());
  Frame frame(context);
  const EntityHandle owner = frame.Entities().Create();
  frame.Entities().AddOrGet<Player>(owner).PlayerRef = PlayerIndex::FromIndex(1);
  EXPECT_EQ(rules::FindPlayerEntity(frame, PlayerIndex::FromIndex(1)), owner);
  EXPECT_EQ(rules::PlayerOf(frame, PlayerIndex::FromIndex(1)), frame.Entities().TryGet<Player>(owner));

  const auto before = frame.Entities().EntityCount();
  EXPECT_EQ(rules::FindPlayerEntity(frame, PlayerIndex::FromIndex(0)), EntityHandle::None);
  EXPECT_EQ(rules::PlayerOf(frame, PlayerIndex::FromIndex(0)), nullptr);
  EXPECT_EQ(frame.Entities().EntityCount(), before) << "read-only look-ups create nothing";
  const EntityHandle made = rules::FindOrCreatePlayerEntity(frame, PlayerIndex::FromIndex(0));
  EXPECT_TRUE(frame.Entities().Exists(made));
  EXPECT_EQ(frame.Entities().EntityCount(), before + 1) << "the set-up's look-up creates the entity";
}

// The look-ups answer from the state as it is now: after a change of a player's reference that
// moves no component, a removal, an assignment that rolls the frame back, and past the players a
// quick answer keeps.
TEST(FrameOperations, PlayerAndGameplayLookUpsFollowTheState) {
  SimulationContext context(RuntimeConfig{}, SystemSetup::CreateSystems());
  Frame frame(context);
  auto& entities = frame.Entities();
  const PlayerIndex zero = PlayerIndex::FromIndex(0);
  const PlayerIndex one = PlayerIndex::FromIndex(1);
  const EntityHandle first = entities.Create();
  const EntityHandle second = entities.Create();
  entities.AddOrGet<Player>(first).PlayerRef = one;
  entities.AddOrGet<Player>(second).PlayerRef = zero;
  EXPECT_EQ(rules::FindPlayerEntity(frame, zero), second);
  EXPECT_EQ(rules::FindPlayerEntity(frame, one), first);
  EXPECT_EQ(rules::GameplayOf(frame), nullptr);

  entities.Get<Player>(second).PlayerRef = one;
  EXPECT_EQ(rules::FindPlayerEntity(frame, zero), EntityHandle::None) << "a reference changed in place";
  EXPECT_EQ(rules::FindPlayerEntity(frame, one), first) << "the first in entity order";

  const Frame before(frame);
  entities.Remove<Player>(first);
  const EntityHandle holder = entities.Create();
  Gameplay& gameplay = entities.AddOrGet<Gameplay>(holder);
  EXPECT_EQ(rules::FindPlayerEntity(frame, one), second);
  EXPECT_EQ(rules::GameplayOf(frame), &gameplay);

  frame = before;
  EXPECT_EQ(rules::FindPlayerEntity(frame, one), first) << "rolled back";
  EXPECT_EQ(rules::GameplayOf(frame), nullptr);
  Frame copy(frame);
  copy.Entities().Get<Player>(rules::FindPlayerEntity(copy, one)).PlayerRef = zero;
  EXPECT_EQ(rules::FindPlayerEntity(copy, zero), first);
  EXPECT_EQ(rules::FindPlayerEntity(frame, zero), EntityHandle::None) << "a copy answers for itself";

  // Players beyond the cached few: the last one is still found.
  EntityHandle last = EntityHandle::None;
  for (std::size_t i = 0; i < LookupCache::MaxPlayers + 2; ++i) {
    last = entities.Create();
    entities.AddOrGet<Player>(last).PlayerRef = one;
  }
  entities.Get<Player>(last).PlayerRef = zero;
  EXPECT_EQ(rules::FindPlayerEntity(frame, zero), last);
  EXPECT_EQ(rules::FindPlayerEntity(frame, one), first);
}

TEST(FrameOperations, FactoriesBuildFromTheGenericPrototypes) {
  lockstep::AssetDatabase assets;
  auto* holderPrototype = AddAsset<EntityPrototypeAsset>(assets, 10);
  holderPrototype->Components.push_back(std::make_unique<TowerHolder_Prototype>());
  auto* gameplay = AddAsset<GameplaySettings>(assets, 11);
  gameplay->GenericHolder.Value = holderPrototype->Id.Value;
  RuntimeConfig config;
  config.GameplaySettings.Id = gameplay->Id;
  SimulationContext context(config, SystemSetup::CreateSystems(), 60, &assets);
  Frame frame(context);

  AssetRefAnimationSettings flag{AssetId{20}};
  const EntityHandle holder = rules::CreateHolder(frame, PlayerIndex::FromIndex(1), {{}, lockstep::FixedPoint::FromInt(2), {}}, 3,
                                                 {lockstep::FixedPoint::FromInt(1), {}}, flag, {});
  EXPECT_EQ(frame.Entities().Get<TowerHolder>(holder).HolderIndex, 3);
  EXPECT_EQ(frame.Entities().Get<TowerHolder>(holder).FlagAnimations, flag);
  EXPECT_EQ(frame.Entities().Get<Owner>(holder).Player, PlayerIndex::FromIndex(1));
  EXPECT_EQ(frame.Entities().Get<VeyTransform>(holder).Position.Y, lockstep::FixedPoint::FromInt(2));

  const EntityHandle squad = units::CreateSquad(frame, PlayerIndex::FromIndex(0), {lockstep::FixedPoint::FromInt(4), lockstep::FixedPoint::FromInt(5), {}});
  EXPECT_EQ(frame.Entities().Get<Squad>(squad).IdlePosition.X, lockstep::FixedPoint::FromInt(4))
      << "a missing squad prototype still gives the squad its place";

  const EntityHandle tower = frame.Entities().Create();
  frame.Entities().AddOrGet<Unit>(tower).UpgradeLevel = 1;
  units::UpgradeTower(frame, tower, UpgradeUnitSettings{});
  EXPECT_EQ(frame.Entities().Get<Unit>(tower).UpgradeLevel, 2);
  const EntityHandle plain = frame.Entities().Create();
  units::UpgradeTower(frame, plain, UpgradeUnitSettings{});
  EXPECT_FALSE(frame.Entities().Has<Unit>(plain));
}

}  // namespace
}  // namespace sim
