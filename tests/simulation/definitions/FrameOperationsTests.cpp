/*
 * Exercises the look-ups and factories that simulation code calls on a Frame: settings found
 * through linked assets, singleton and player components, and entities built from prototypes.
 * Look-ups on a mutable frame may fill its caches and drop kept checksum hashes, while those on a
 * const frame must leave both untouched. The tests therefore compare the two forms, and also
 * change, copy and roll back the state underneath the caches. Where assets matter, the database is
 * filled first, then the context and the frame are built on it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/lockstep/Log.h"
#include "simulation/bot/FrameBotOperations.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/core/MatchSimulation.h"
#include "simulation/match/SystemSetup.h"
#include "simulation/definitions/EntityPrototypes.h"
#include "simulation/definitions/FrameOperations.h"
#include "simulation/match/GeneratedAssets.h"
#include "simulation/rules/CardManagerMethods.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GameplayMethods.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/rules/WaveManagerMethods.h"
#include "simulation/targeting/FrameTargetingOperations.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "simulation/targeting/GridManagerMethods.h"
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
  // Taken before the move, which leaves asset empty. The database owns the object from then on, so
  // the returned pointer is good only while the database keeps it.
  T* raw = asset.get();
  // EXPECT is used because gtest allows the fatal ASSERT macros only in functions that return
  // void.
  EXPECT_TRUE(assets.Add(std::move(asset)));
  return raw;
}

std::size_t Lines(const lockstep::LogCapture& capture, std::string_view text) {
  std::size_t count = 0;
  // Counts whole-line matches, so a longer message that merely contains the text is left out.
  for (const auto& line : capture.Lines()) count += line.Text == text ? 1 : 0;
  return count;
}

// A map whose stage names a terrain, whose bot names AI settings; the configuration plays the map.
struct SettingsChain {
  explicit SettingsChain(lockstep::AssetDatabase& assets)
      : map(AddAsset<MapAsset>(assets, 1)),
        stage(AddAsset<StageSettings>(assets, 2)),
        terrain(AddAsset<TerrainSettings>(assets, 3)),
        bot(AddAsset<BotSettings>(assets, 4)),
        ai(AddAsset<AISettings>(assets, 5)) {
    // Links the assets by id: the configuration names map 1, which leads to stage 2, terrain 3,
    // bot settings 4 and AI settings 5. With no override set, a look-up has to follow the links in
    // that order.
    map->UserAsset = stage->Id;
    stage->Terrain.Id = terrain->Id;
    terrain->BotSettings.Id = bot->Id;
    bot->AISettings.Id = ai->Id;
    config.Map = map->Id;
  }
  MapAsset* map;
  StageSettings* stage;
  TerrainSettings* terrain;
  BotSettings* bot;
  AISettings* ai;
  RuntimeConfig config;
};

TEST(FrameOperations, SettingsResolveThroughMapStageTerrainAndBotAndAreCached) {
  lockstep::AssetDatabase assets;
  const SettingsChain chain(assets);
  const auto* stage = chain.stage;
  const auto* terrain = chain.terrain;
  const auto* bot = chain.bot;
  const auto* ai = chain.ai;
  // const covers the struct's pointers and not the assets behind them, so the bot entity can still
  // be set here, before the context is built. AIBotEntity has to bring back this 77 from the far
  // end of the chain.
  chain.ai->BotEntity.Value = 77;

  SimulationContext context(chain.config, SystemSetup::CreateSystems(), 60, &assets);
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
  // One call for the AI settings climbs through bot, terrain and stage, and each level reports its
  // own miss. The AI line is counted exactly, two calls giving two lines; the levels above are
  // held to at least two, which leaves open how often one call asks them.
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
  // An unchanged stamp after the checksum shows that the coming look-ups answer from addresses
  // cached earlier, which is the case this test is about.
  const std::uint64_t stamp = entities.LayoutStamp();
  const std::uint64_t first = frame.Checksum();
  ASSERT_EQ(entities.LayoutStamp(), stamp) << "the caches answer from what they took before";
  ASSERT_TRUE(entities.DataHashKept(TypeIdOf<Gameplay>()));
  ASSERT_TRUE(entities.DataHashKept(TypeIdOf<Player>()));

  // The look-up itself drops the hash, before the write goes through the pointer it returned. A
  // hash still kept would let the next checksum repeat the old value and hide the new State.
  rules::GameplayOf(frame)->State = EGameplayState::WaveModifierSelection;
  EXPECT_FALSE(entities.DataHashKept(TypeIdOf<Gameplay>()));
  const std::uint64_t second = frame.Checksum();
  EXPECT_NE(second, first);
  // The snapshot's checksum serves as a second opinion: a stale hash inside the frame would make
  // the two differ.
  EXPECT_EQ(second, game.Checksum(game.Snapshot(frame)));

  rules::PlayerOf(frame, one)->Gold = 77;
  EXPECT_FALSE(entities.DataHashKept(TypeIdOf<Player>()));
  const std::uint64_t third = frame.Checksum();
  EXPECT_NE(third, second);
  EXPECT_EQ(third, game.Checksum(game.Snapshot(frame)));
}

// What the client's views read of a frame they must not change: the read-only forms answer as the
// others do, and neither fill the frame's caches nor drop a kept checksum hash.
TEST(FrameOperations, ReadOnlyLookUpsAnswerAsTheOthersAndLeaveCachesAndHashesAlone) {
  lockstep::AssetDatabase assets;
  SettingsChain chain(assets);
  chain.config.GameplaySettings.Id = AddAsset<GameplaySettings>(assets, 6)->Id;
  SimulationContext context(chain.config, SystemSetup::CreateSystems(), 60, &assets);
  Frame frame(context);
  auto& entities = frame.Entities();
  const PlayerIndex one = PlayerIndex::FromIndex(1);
  const EntityHandle player = entities.Create();
  // Player zero gets its component first, on another entity, so an answer that just takes the
  // first Player would be wrong for player one.
  entities.AddOrGet<Player>(entities.Create()).PlayerRef = PlayerIndex::FromIndex(0);
  entities.AddOrGet<Player>(player).PlayerRef = one;
  entities.AddOrGet<CardManager>(player);
  const EntityHandle board = entities.Create();
  entities.AddOrGet<Gameplay>(board);
  entities.AddOrGet<WaveManager>(board).CurrentTick = 12;
  entities.AddOrGet<PathManager>(board);
  GridManager& grid = entities.AddOrGet<GridManager>(board);
  // A grid of one tile with size 1, shifted by half a tile so that the zero position lies on tile
  // 0. Tile 1 is then the first index past the end.
  grid.ColumnCount = 1;
  grid.RowCount = 1;
  grid.TileSize = lockstep::FixedPoint::FromInt(1);
  grid.Offset = {lockstep::FixedPoint::FromRatio(-1, 2), lockstep::FixedPoint::FromRatio(1, 2)};
  grid.TileTypes = frame.Heap().AllocateList<TileType>(1);
  frame.Heap().ResolveList(grid.TileTypes).Add(TileType::Path);
  (void)frame.Checksum();

  // Going through a const reference picks the read-only overloads; the same calls on frame could
  // fill its caches and spoil the checks below.
  const Frame& reading = frame;
  lockstep::LogCapture capture;
  EntityHandle found = EntityHandle::None;
  const auto* playerComponent = Player::Instance(reading, one, &found);
  EXPECT_EQ(found, player);
  const GridManager* readGrid = GridManager::Instance(reading);
  ASSERT_NE(readGrid, nullptr);
  EXPECT_TRUE(readGrid->IsPositionInPath(reading, {}));
  EXPECT_FALSE(readGrid->IsTileInPath(reading, 1)) << "past the tiles";
  EXPECT_EQ(PlayerRefExtensions::Entity(one, reading), player);
  EXPECT_EQ(&PlayerRefExtensions::Component(one, reading), playerComponent);
  // A miss comes in two forms: CardManagerOf and Component throw, while CardManager::Instance
  // returns null. Player 2 has no component here.
  EXPECT_THROW((void)rules::CardManagerOf(reading, PlayerIndex::FromIndex(2)), PlayerNotFoundError);
  EXPECT_THROW((void)PlayerRefExtensions::Component(PlayerIndex::FromIndex(2), reading), PlayerNotFoundError);
  EXPECT_EQ(CardManager::Instance(reading, PlayerIndex::FromIndex(2)), nullptr);
  // Keeps addresses as void pointers, so the defaulted comparison asks for the same objects and
  // not for equal contents.
  struct Answers {
    const void* gameplaySettings;
    const void* baseSettings;
    const void* stage;
    const void* terrain;
    const void* bot;
    const void* ai;
    const void* gameplay;
    const void* waves;
    const void* paths;
    const void* player;
    const void* cards;
    const void* cardsByInstance;
    EntityHandle playerEntity;
    bool operator==(const Answers&) const = default;
  };
  // Fields are filled by position, and the compiler cannot notice two swapped pointers, so this
  // list and the later one must follow the struct's order. This one has to be built before the
  // look-ups on the mutable frame.
  const Answers read{rules::GameplaySettingsOf(reading), definitions::GameplayBaseSettingsOf(reading),
                     rules::StageSettingsOf(reading), rules::TerrainSettingsOf(reading), bot::BotSettingsOf(reading),
                     bot::AISettingsOf(reading), Gameplay::Instance(reading), WaveManager::Instance(reading),
                     targeting::PathManagerOf(reading), playerComponent, rules::CardManagerOf(reading, one),
                     CardManager::Instance(reading, one), rules::FindPlayerEntity(reading, one)};
  EXPECT_EQ(&reading.Entities().GetSingleton<WaveManager>(), read.waves);
  EXPECT_TRUE(capture.Lines().empty());
  // The checksum taken above left a hash kept for each kind. Walking the whole registry also
  // catches a look-up that drops the hash of a kind it was not asked for.
  for (std::int32_t typeId = 0; typeId < entities.Registry().Count(); ++typeId) {
    EXPECT_TRUE(entities.DataHashKept(typeId)) << entities.Registry().Kind(typeId).Name;
  }
  EXPECT_EQ(frame.Settings().Gameplay, nullptr);
  EXPECT_EQ(frame.Settings().Stage, nullptr);
  EXPECT_EQ(frame.Settings().Terrain, nullptr);
  EXPECT_EQ(frame.Settings().Bot, nullptr);
  EXPECT_EQ(frame.Settings().AI, nullptr);
  EXPECT_EQ(frame.Lookups().GameplayStamp, 0u);
  EXPECT_EQ(frame.Lookups().PlayersStamp, 0u);

  const Answers cached{rules::GameplaySettingsOf(frame), definitions::GameplayBaseSettingsOf(frame),
                       rules::StageSettingsOf(frame), rules::TerrainSettingsOf(frame), bot::BotSettingsOf(frame),
                       bot::AISettingsOf(frame), Gameplay::Instance(frame), WaveManager::Instance(frame),
                       targeting::PathManagerOf(frame), Player::Instance(frame, one), rules::CardManagerOf(frame, one),
                       CardManager::Instance(frame, one), rules::FindPlayerEntity(frame, one)};
  EXPECT_TRUE(read == cached);
  // Two sets of null answers would also compare equal, so one answer is tied to the real asset at
  // the end of the chain.
  EXPECT_EQ(read.ai, chain.ai);
}

TEST(FrameOperations, ReadOnlySettingsLookUpsMissWithoutALine) {
  SimulationContext context(RuntimeConfig{}, SystemSetup::CreateSystems());
  // const selects the read-only forms, which return null for the same missing settings that the
  // mutable ones report in the log.
  const Frame frame(context);
  lockstep::LogCapture capture;
  EXPECT_EQ(bot::AISettingsOf(frame), nullptr);
  EXPECT_EQ(rules::TerrainSettingsOf(frame), nullptr);
  EXPECT_EQ(definitions::GameplayBaseSettingsOf(frame), nullptr);
  EXPECT_TRUE(capture.Lines().empty()) << "a view asks every frame";
}

TEST(FrameOperations, PlayerLookUpsCreateAnEntityOnlyWhenAskedTo) {
  SimulationContext context(RuntimeConfig{}, SystemSetup::CreateSystems());
  Frame frame(context);
  const EntityHandle owner = frame.Entities().Create();
  frame.Entities().AddOrGet<Player>(owner).PlayerRef = PlayerIndex::FromIndex(1);
  EXPECT_EQ(rules::FindPlayerEntity(frame, PlayerIndex::FromIndex(1)), owner);
  EXPECT_EQ(rules::PlayerOf(frame, PlayerIndex::FromIndex(1)), frame.Entities().TryGet<Player>(owner));

  // Counted after the owner was made, so it can show that the two misses add no entity and that
  // FindOrCreatePlayerEntity adds exactly one.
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
  // Entity order and player order are crossed: first carries player one and second player zero, so
  // an answer by position would fail.
  entities.AddOrGet<Player>(first).PlayerRef = one;
  entities.AddOrGet<Player>(second).PlayerRef = zero;
  EXPECT_EQ(rules::FindPlayerEntity(frame, zero), second);
  EXPECT_EQ(rules::FindPlayerEntity(frame, one), first);
  EXPECT_EQ(rules::GameplayOf(frame), nullptr);

  // Both entities now name player one and none names zero. Nothing was added or removed, so a
  // remembered entity has to be checked against its current PlayerRef before it is returned.
  entities.Get<Player>(second).PlayerRef = one;
  EXPECT_EQ(rules::FindPlayerEntity(frame, zero), EntityHandle::None) << "a reference changed in place";
  EXPECT_EQ(rules::FindPlayerEntity(frame, one), first) << "the first in entity order";

  // Holds the state in which both entities name player one and no Gameplay exists, which the
  // assignment below must bring back.
  const Frame before(frame);
  entities.Remove<Player>(first);
  const EntityHandle holder = entities.Create();
  Gameplay& gameplay = entities.AddOrGet<Gameplay>(holder);
  EXPECT_EQ(rules::FindPlayerEntity(frame, one), second);
  EXPECT_EQ(rules::GameplayOf(frame), &gameplay);

  // Replaces the contents of a frame whose look-ups last answered from the later state. Answers
  // kept from there would give second for player one and a Gameplay that is gone; the gameplay
  // reference must not be used from here on either.
  frame = before;
  EXPECT_EQ(rules::FindPlayerEntity(frame, one), first) << "rolled back";
  EXPECT_EQ(rules::GameplayOf(frame), nullptr);
  // The change is made in the copy alone, so player zero is found there and is still missing in
  // frame.
  Frame copy(frame);
  copy.Entities().Get<Player>(rules::FindPlayerEntity(copy, one)).PlayerRef = zero;
  EXPECT_EQ(rules::FindPlayerEntity(copy, zero), first);
  EXPECT_EQ(rules::FindPlayerEntity(frame, zero), EntityHandle::None) << "a copy answers for itself";

  // Players beyond the cached few: the last one is still found.
  EntityHandle last = EntityHandle::None;
  // first and second also hold a Player, so MaxPlayers + 4 exist in the end and the last lies
  // beyond what the cache can hold. As the one entity naming player zero, it is found just by
  // searching on.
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
  // The prototype carries a TowerHolder and nothing else, so the Owner and the VeyTransform read
  // below have to come from the CreateHolder call.
  holderPrototype->Components.push_back(std::make_unique<TowerHolder_Prototype>());
  auto* gameplay = AddAsset<GameplaySettings>(assets, 11);
  gameplay->GenericHolder.Value = holderPrototype->Id.Value;
  RuntimeConfig config;
  config.GameplaySettings.Id = gameplay->Id;
  SimulationContext context(config, SystemSetup::CreateSystems(), 60, &assets);
  Frame frame(context);

  // No asset here has id 20: the holder stores the reference as given, and the checks do not need
  // it resolved.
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

  // An existing Unit goes from level 1 to 2, while on an entity without one the call must not add
  // it.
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
