/*
 * Turns level numbers into stat modifiers and checks them on spawned creeps. A board holds three
 * level assets, the gameplay settings naming them and a context with just the stats and wave level
 * systems. The tests drive it by raising signals by hand: player set-up first, then Warmup, then
 * the spawn of a creep built component by component. The outcome is read from the multipliers kept
 * in the frame and from the modifier lists of the creep's stats, which live on the frame heap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/definitions/EntityPrototypes.h"
#include "simulation/lifecycle/BehaviourDispatch.h"
#include "simulation/match/GeneratedAssets.h"
#include "simulation/authoring/ConfigurationImporter.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/rules/WaveLevelSystem.h"
#include "simulation/units/ConfigurationSettings.h"
#include "simulation/units/UnitStatsSystem.h"

namespace sim {
namespace {

using lockstep::AssetId;
using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::PlayerIndex;

const PlayerIndex Player0 = PlayerIndex::FromIndex(0);
const PlayerIndex Player1 = PlayerIndex::FromIndex(1);

constexpr std::uint64_t GameplayId = 1;
constexpr std::uint64_t CreepLevelsId = 2;
constexpr std::uint64_t ArmorLevelsId = 3;
constexpr std::uint64_t BoosterLevelsId = 4;

FixedPoint F(std::int64_t value) { return FixedPoint::FromInt(value); }

// The settings object is filled before it is handed over, because the move leaves the local
// pointer null. Each JSON key becomes an entry of the dictionary and its array holds one value per
// level.
void AddConfiguration(lockstep::AssetDatabase& assets, std::uint64_t id, const char* json) {
  auto settings = std::make_unique<ConfigurationSettings>();
  settings->Id = AssetId{id};
  authoring::ConfigurationSettingsTools::Parse(nlohmann::json::parse(json), settings->Value.Dict.Values);
  assets.Add(std::move(settings));
}

// The sums of a stat's modifiers.
struct StatChange {
  FixedPoint Absolute;
  FixedPoint Percent;
  // Tells a stat without modifiers from one whose modifiers add up to zero; the sums alone would
  // look the same.
  std::int64_t Count = 0;
  friend bool operator==(const StatChange&, const StatChange&) = default;
};

// The gameplay settings name three level assets; two players are set up and Warmup begins.
class WaveLevelBoard {
 public:
  // The defaults describe an ordinary match, where the arena decides the creep level. The
  // creepLevel argument matters for an event match, which takes its level from the configuration
  // instead.
  explicit WaveLevelBoard(std::uint8_t inGameEvent = 0, std::uint8_t creepLevel = 0) {
    // Level n uses entry n - 1, and level 0 stays neutral: arena 2 reads health 1.5, and creep
    // level 4 reads 3.0.
    AddConfiguration(assets_, CreepLevelsId, R"({"health": [1.25, 1.5, 2.0, 3.0], "damage": [1.1, 1.2, 1.3, 1.4],
        "extraArmor": [1, 2, 3, 4], "magicResistancePercentage": [5, 10, 15, 20]})");
    // The armour figures differ from those of the creep-level asset at every level, so a test can
    // tell which asset supplied a value. Magic resistance is left out on purpose to show that a
    // missing key keeps the earlier value.
    AddConfiguration(assets_, ArmorLevelsId, R"({"extraArmor": [30, 40], "armorPercentage": [7, 8]})");
    AddConfiguration(assets_, BoosterLevelsId, R"({"step": [1], "health": [1.1, 1.6], "damage": [1.2, 1.8]})");
    auto gameplay = std::make_unique<GameplaySettings>();
    gameplay->Id = AssetId{GameplayId};
    gameplay->CreepLevelMultipliers = AssetRefConfigurationSettings{AssetId{CreepLevelsId}};
    gameplay->CreepArmorLevelMultipliers = AssetRefConfigurationSettings{AssetId{ArmorLevelsId}};
    gameplay->BoosterLevelMultipliers = AssetRefConfigurationSettings{AssetId{BoosterLevelsId}};
    assets_.Add(std::move(gameplay));

    RuntimeConfig config;
    config.GameplaySettings = AssetRefGameplaySettings{AssetId{GameplayId}};
    config.InGameEventType = inGameEvent;
    config.CreepLevel = creepLevel;
    std::vector<SystemPtr> roots;
    roots.push_back(std::make_unique<UnitStatsSystem>());
    roots.push_back(std::make_unique<WaveLevelSystem>());
    context_ = std::make_unique<SimulationContext>(config, std::move(roots), 60, &assets_);
    frame_ = std::make_unique<Frame>(*context_);
    // Init runs before any player exists and already creates the arena's manager, so Arena() may
    // be used straight after construction.
    context_->Systems().Init(*frame_);
  }

  // Player set-up with the player's arena and booster level, then Warmup.
  void SetUpPlayers(std::int32_t arena, std::uint8_t booster0, std::uint8_t booster1) {
    // Only player 0 gets an arena index, yet creeps of both players scale by it: the arena level
    // is shared by the match, while the booster level belongs to a player.
    frame_->GetPlayerData(0).CurrentArenaIndex = arena;
    frame_->GetPlayerData(0).BoosterLevel = booster0;
    frame_->GetPlayerData(1).BoosterLevel = booster1;
    for (const PlayerIndex player : {Player0, Player1}) {
      const EntityHandle entity = frame_->Entities().Create();
      frame_->Entities().AddOrGet<Player>(entity).PlayerRef = player;
      frame_->Signals().OnPlayerInitialized(player, entity);
    }
    // Raised last, so that the arena, the booster levels and both players are in place when the
    // levels are worked out. A creep spawned before this would meet neutral multipliers.
    frame_->Signals().OnGameplayStateChanged(EGameplayState::Warmup);
  }

  // The unit is put together by hand, and the spawn signal comes last because its handlers look at
  // the tags, owner, type and stats attached above. An invalid owner leaves out the Owner
  // component, and waveCreep false leaves out WaveCreep while the signal is still raised, so the
  // handlers must cope with both.
  EntityHandle SpawnCreep(PlayerIndex owner, WaveCreepType type, EUnitTags tags = EUnitTags::Creep, bool waveCreep = true) {
    auto& store = frame_->Entities();
    const EntityHandle creep = store.Create();
    store.AddOrGet<Unit>(creep).Tags = tags;
    if (owner.IsValid()) store.AddOrGet<Owner>(creep).Player = owner;
    store.AddOrGet<UnitStats>(creep);
    if (waveCreep) store.AddOrGet<WaveCreep>(creep).Type = type;
    frame_->Signals().OnWaveCreepSpawned(creep);
    return creep;
  }

  StatChange Change(EntityHandle creep, EStatType type) {
    const UnitStat stat = frame_->Entities().Get<UnitStats>(creep).GetUnitStat(type);
    StatChange change;
    lockstep::FrameList<StatModifier> list;
    // A stat that never received a modifier has no list, so a failed lookup is a normal result and
    // gives zero sums and a count of zero.
    if (!frame_->Heap().TryResolve(stat.StatModifiers, list)) return change;
    for (std::int32_t i = 0; i < list.Count(); ++i) {
      change.Absolute += list[i].AbsoluteValue;
      change.Percent += list[i].PercentValue;
      ++change.Count;
    }
    return change;
  }

  WaveLevelManager& Arena() { return *WaveLevelManager::Instance(*frame_); }

  // Declared before the context and the frame, which refer to it, so it is destroyed after them.
  // Tests may add more assets once the board is built.
  lockstep::AssetDatabase assets_;
  std::unique_ptr<SimulationContext> context_;
  std::unique_ptr<Frame> frame_;
};

// Configuration numbers as the importer reads them.
FixedPoint Fixed(double value) { return FixedPoint::FromFloat(static_cast<float>(value)); }
// A modifier stores its percent points divided by 100.
FixedPoint Points(FixedPoint percent) { return percent / F(100); }
// The stored percent of a multiplier's modifier: multiplier × 100 - 100 points.
FixedPoint OfMultiplier(double multiplier) { return Points(Fixed(multiplier) * F(100) - F(100)); }

// Level 0 means multipliers of 1 and additions of 0. The check on the list handle is stricter than
// comparing values, since a modifier of +0 % would leave the final value equal but still use heap.
TEST(WaveLevel, ArenaZeroLeavesEveryCreepAtItsBaseStats) {
  WaveLevelBoard board;
  EXPECT_EQ(board.Arena().creepsLevel, 0);
  board.SetUpPlayers(0, 0, 0);
  const CreepLevelMultipliers& multipliers = board.Arena().multipliers;
  EXPECT_EQ(multipliers.healthMultiplier, F(1));
  EXPECT_EQ(multipliers.damageMultiplier, F(1));
  EXPECT_EQ(multipliers.extraArmor, F(0));
  const EntityHandle creep = board.SpawnCreep(Player0, WaveCreepType::Default);
  const UnitStats& stats = board.frame_->Entities().Get<UnitStats>(creep);
  for (const EStatType type : {EStatType::MaximumHealth, EStatType::Damage, EStatType::Armor, EStatType::MagicResistance}) {
    EXPECT_EQ(stats.GetFinalValue(*board.frame_, type), stats.GetUnitStat(type).BaseValue) << static_cast<int>(type);
    // Neutral multipliers add no modifier: the creep's stats take no heap.
    EXPECT_TRUE(stats.GetUnitStat(type).StatModifiers.IsNone()) << static_cast<int>(type);
  }
}

// Arena 2 reads the second entry of each asset. Health 1.5 gives 1.5 × 100 - 100 = 50 points,
// stored as 0.5. Extra armour is 40 rather than 2, and magic resistance stays at 10. Armour takes
// its absolute and percent parts in one modifier, hence a count of 1.
TEST(WaveLevel, TheArenaScalesWaveCreepsAndTheArmourAssetDecidesItsKeys) {
  WaveLevelBoard board;
  board.SetUpPlayers(2, 0, 0);
  const CreepLevelMultipliers& multipliers = board.Arena().multipliers;
  EXPECT_EQ(multipliers.healthMultiplier, Fixed(1.5));
  EXPECT_EQ(multipliers.extraArmor, F(40)) << "the armour asset overrides the creep-level asset";
  EXPECT_EQ(multipliers.armorPercentage, F(8));
  EXPECT_EQ(multipliers.magicResistancePercentage, F(10)) << "a key the armour asset lacks stays";

  const EntityHandle creep = board.SpawnCreep(Player1, WaveCreepType::Default);
  EXPECT_EQ(board.Change(creep, EStatType::MaximumHealth), (StatChange{F(0), Points(F(50)), 1})) << "health 1.5: +50 %";
  EXPECT_EQ(board.Change(creep, EStatType::Damage), (StatChange{F(0), OfMultiplier(1.2), 1}));
  EXPECT_EQ(board.Change(creep, EStatType::Armor), (StatChange{F(40), Points(F(8)), 1}));
  EXPECT_EQ(board.Change(creep, EStatType::MagicResistance), (StatChange{F(0), Points(F(10)), 1}));
}

// A wave creep a dying one spawns in place takes the arena's health and damage multipliers as it
// is made; the armour ones are only for the creeps the wave spawns.
TEST(WaveLevel, AWaveCreepSpawnedInPlaceTakesTheArenasHealthAndDamageMultipliers) {
  constexpr AssetId ImpPrefab{20};
  constexpr AssetId Imp{21};
  WaveLevelBoard board;
  auto prefab = std::make_unique<EntityPrototypeAsset>();
  prefab->Id = ImpPrefab;
  // The prefab carries stats but no WaveCreep, so finding that component on the spawned unit
  // proves that the spawning code added it.
  prefab->Components.push_back(std::make_unique<VeyTransform_Prototype>());
  prefab->Components.push_back(std::make_unique<UnitStats_Prototype>());
  SortByComponentTypeId(prefab->Components);
  board.assets_.Add(std::move(prefab));
  auto imp = std::make_unique<UnitSettings>();
  imp->Id = Imp;
  imp->Prefab = lockstep::EntityPrototypeRef{ImpPrefab.Value};
  board.assets_.Add(std::move(imp));
  board.SetUpPlayers(2, 0, 0);

  auto& store = board.frame_->Entities();
  // Both cases share one board, so units of the first round are still in the store during the
  // second. The dying unit differs only in whether it has WaveCreep, and the spawned one must
  // follow it.
  for (const bool waveCreep : {true, false}) {
    SCOPED_TRACE(waveCreep ? "a wave creep dies" : "another unit dies");
    const EntityHandle dying = board.SpawnCreep(Player1, WaveCreepType::Default, EUnitTags::Creep, waveCreep);
    store.AddOrGet<FollowPath>(dying);
    UnitBehavior behavior;
    std::memset(static_cast<void*>(&behavior), 0, sizeof behavior);
    behavior.SpawnOnDeath()->Field.Unit()->Unit = AssetRefUnitSettings{Imp};
    lifecycle::Initialize(*board.frame_, behavior, dying);
    // The spawned unit is found by difference: the units are listed before the death, and
    // whichever one is new afterwards came from the behaviour.
    std::vector<EntityHandle> before;
    store.ForEach<Unit>([&](EntityHandle entity, Unit&) { before.push_back(entity); });
    lifecycle::OnDeath(*board.frame_, behavior, dying);
    EntityHandle spawned = EntityHandle::None;
    store.ForEach<Unit>([&](EntityHandle entity, Unit&) {
      if (std::find(before.begin(), before.end(), entity) == before.end()) spawned = entity;
    });
    ASSERT_TRUE(store.Exists(spawned));
    ASSERT_EQ(store.Get<Unit>(spawned).Settings.Id, Imp);
    EXPECT_EQ(store.Has<WaveCreep>(spawned), waveCreep);
    if (!waveCreep) {
      EXPECT_EQ(board.Change(spawned, EStatType::MaximumHealth).Count, 0);
      continue;
    }
    EXPECT_EQ(board.Change(spawned, EStatType::MaximumHealth), (StatChange{F(0), Points(F(50)), 1}));
    EXPECT_EQ(board.Change(spawned, EStatType::Damage), (StatChange{F(0), OfMultiplier(1.2), 1}));
    EXPECT_EQ(board.Change(spawned, EStatType::Armor).Count, 0);
  }
}

TEST(WaveLevel, AnEventMatchReadsItsCreepLevelAndSkipsTheArmourAsset) {
  WaveLevelBoard board(static_cast<std::uint8_t>(EInGameEvent::ONSLAUGHT), 4);
  // Arena 1 is set to compete with creep level 4. Reading the arena would give health 1.25, and
  // reading the armour asset would give 30 extra armour instead of 4. The creep-level asset has no
  // armour percentage, so that part stays 0.
  board.SetUpPlayers(1, 0, 0);
  const CreepLevelMultipliers& multipliers = board.Arena().multipliers;
  EXPECT_EQ(multipliers.healthMultiplier, F(3)) << "creep level 4, not arena 1";
  EXPECT_EQ(multipliers.extraArmor, F(4));
  EXPECT_EQ(multipliers.armorPercentage, F(0));
  const EntityHandle creep = board.SpawnCreep(Player0, WaveCreepType::Default);
  EXPECT_EQ(board.Change(creep, EStatType::Armor), (StatChange{F(4), F(0), 1})) << "an absolute value alone is a modifier";
}

TEST(WaveLevel, BoosterCreepsScaleByTheirOwnersBoosterLevelWithTheArenasArmour) {
  WaveLevelBoard board;
  // Player 0 has booster level 0 and player 1 has level 2, so health 1.6 and damage 1.8 must
  // appear on player 1's booster alone. Armour comes from arena 1 for both: 30 and 7 %.
  board.SetUpPlayers(1, 0, 2);
  EXPECT_EQ(BoosterLevelManager::Instance(*board.frame_, Player1)->multipliers.healthMultiplier, Fixed(1.6));

  const EntityHandle levelled = board.SpawnCreep(Player1, WaveCreepType::Booster);
  EXPECT_EQ(board.Change(levelled, EStatType::MaximumHealth).Percent, OfMultiplier(1.6));
  EXPECT_EQ(board.Change(levelled, EStatType::Damage).Percent, OfMultiplier(1.8));
  EXPECT_EQ(board.Change(levelled, EStatType::Armor), (StatChange{F(30), Points(F(7)), 1})) << "armour of the arena";

  const EntityHandle neutral = board.SpawnCreep(Player0, WaveCreepType::Booster);
  // Booster level 0 gives +0 %: a modifier that changes nothing is not added, and the stat keeps no list.
  EXPECT_EQ(board.Change(neutral, EStatType::MaximumHealth), (StatChange{F(0), F(0), 0})) << "booster level 0: +0 %";
  EXPECT_EQ(board.Change(neutral, EStatType::Damage), (StatChange{F(0), F(0), 0}));
  EXPECT_TRUE(board.frame_->Entities().Get<UnitStats>(neutral).GetUnitStat(EStatType::MaximumHealth).StatModifiers.IsNone());
  EXPECT_EQ(board.Change(neutral, EStatType::Armor), (StatChange{F(30), Points(F(7)), 1}));

  const EntityHandle arena = board.SpawnCreep(Player0, WaveCreepType::Default);
  EXPECT_EQ(board.Change(arena, EStatType::MaximumHealth).Percent, OfMultiplier(1.25));
}

TEST(WaveLevel, TowerCreepsOtherUnitsAndOwnerlessBoostersGetNoModifiers) {
  WaveLevelBoard board;
  // Arena and booster levels are all above zero here, so a count of zero can only mean that the
  // creep was left out, not that its multipliers were neutral.
  board.SetUpPlayers(2, 1, 1);
  const EntityHandle creeps[] = {
      board.SpawnCreep(Player0, WaveCreepType::Default, EUnitTags::Creep | EUnitTags::TowerCreep),
      board.SpawnCreep(Player0, WaveCreepType::Default, EUnitTags::Creep, false),
      board.SpawnCreep(PlayerIndex::None, WaveCreepType::Booster),
  };
  for (const EntityHandle creep : creeps) {
    for (const EStatType type : {EStatType::MaximumHealth, EStatType::Damage, EStatType::Armor}) {
      EXPECT_EQ(board.Change(creep, type).Count, 0) << static_cast<int>(type);
    }
  }
}

// The signal is raised for player 1 alone, on an entity without a Player component. The manager is
// attached to that very entity, and looking up a player who was not set up gives null.
TEST(WaveLevel, PlayerSetUpGivesEachPlayerItsOwnNeutralBoosterManager) {
  WaveLevelBoard board;
  const EntityHandle entity = board.frame_->Entities().Create();
  board.frame_->Signals().OnPlayerInitialized(Player1, entity);
  const BoosterLevelManager& manager = board.frame_->Entities().Get<BoosterLevelManager>(entity);
  EXPECT_EQ(manager.player, Player1);
  EXPECT_EQ(manager.multipliers.damageMultiplier, F(1));
  EXPECT_EQ(BoosterLevelManager::Instance(*board.frame_, Player1), &manager);
  EXPECT_EQ(BoosterLevelManager::Instance(*board.frame_, Player0), nullptr);
  // Warmup with booster level 0 for player 1 keeps it neutral.
  board.frame_->Signals().OnGameplayStateChanged(EGameplayState::Warmup);
  EXPECT_EQ(board.frame_->Entities().Get<BoosterLevelManager>(entity).multipliers.healthMultiplier, F(1));
}

}  // namespace
}  // namespace sim
