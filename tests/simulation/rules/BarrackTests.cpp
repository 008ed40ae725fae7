// Barracks: the soldiers a barrack tower creates, their formation and squad, how they follow the
// tower's upgrades, a polymorph's stun of them, and their removal with it.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "simulation/combat/Transforms.h"
#include "simulation/match/GeneratedPrototypes.h"
#include "simulation/rules/TowerBarrackSystem.h"
#include "simulation/rules/TowerHolderSystemSignalsOnly.h"
#include "simulation/units/FrameUnitOperations.h"
#include "tests/simulation/rules/RulesFixture.h"

namespace sim::rulestest {
namespace {

using GS = EGameplayState;
using lockstep::AssetId;
using Economy = TowerHolderSystemSignalsOnly;

namespace Id {
inline constexpr std::uint64_t TowerPrefab = 0x7E57000000005001ull;
inline constexpr std::uint64_t SoldierPrefab = 0x7E57000000005002ull;
inline constexpr std::uint64_t SquadPrefab = 0x7E57000000005003ull;
inline constexpr std::uint64_t Soldier = 0x7E57000000005004ull;
// Adding the soldier count gives the asset's id, so the five values after this one are taken as
// well.
inline constexpr std::uint64_t Formation = 0x7E57000000005010ull;  // + soldier count, 0 to 5
// Three soldiers, two upgrades.
inline constexpr std::uint64_t Barracks = 0x7E57000000005100ull;
// A mage tower with barrack data and three soldiers.
inline constexpr std::uint64_t Mage = 0x7E57000000005101ull;
inline constexpr std::uint64_t Lonely = 0x7E57000000005102ull;  // one soldier
inline constexpr std::uint64_t Empty = 0x7E57000000005103ull;   // no soldier
inline constexpr std::uint64_t SoldierConfiguration = 0x7E57000000005200ull;  // + upgrade
}  // namespace Id

AssetRefTowerSettings Ref(std::uint64_t id) { return AssetRefTowerSettings{AssetId{id}}; }
// Names the formation that has this many positions.
AssetRefFormationSettings FormationOf(int soldiers) { return AssetRefFormationSettings{AssetId{Id::Formation + static_cast<std::uint64_t>(soldiers)}}; }
// Counts in quarters: Quarter(3) is 0.75 and Quarter(-1) is -0.25.
FixedPoint Quarter(std::int64_t n) { return FixedPoint::FromRatio(n, 4); }

// The rally point lies 0.5 above the tower, inside the range of 1.5. Even the fifth formation
// position, offset (1, -1), ends at (-1, -2), about 1.12 from the tower, so every post is within
// the leash.
const FixedVector3 TowerPosition{FixedPoint::FromInt(-2), FixedPoint::FromRatio(-3, 2), FixedPoint::Zero()};
const FixedVector2 RallyPoint{FixedPoint::FromInt(-2), FixedPoint::FromInt(-1)};

// A match in a long WaveCountdown where player 0 places barrack towers on a holder made for the
// purpose, through the economy's operation.
class BarrackBoard : public RulesMatch {
 public:
  // Without the formation list, towers have nothing to choose another formation from; without
  // soldierSpawns, soldiers get no Spawn. Prefabs and settings are all registered here, before
  // Begin starts the match.
  explicit BarrackBoard(bool withFormationList = true, bool soldierSpawns = true) {
    AddPrefab(Id::TowerPrefab, {PrototypeKind::Tower});
    AddPrefab(Id::SoldierPrefab, {PrototypeKind::Health, PrototypeKind::Target, PrototypeKind::Selectable, PrototypeKind::Block});
    AddPrefab(Id::SquadPrefab, {PrototypeKind::Squad, PrototypeKind::Selectable});
    Gameplay().SquadPrefab = lockstep::EntityPrototypeRef{Id::SquadPrefab};

    // Formation n has n positions, and the j-th is offset by (j/4, -j/4). No two offsets in a
    // formation are equal, so a soldier in the wrong place shows up.
    for (int n = 0; n <= 5; ++n) {
      auto& formation = AddAsset<FormationSettings>(Id::Formation + static_cast<std::uint64_t>(n));
      for (int j = 0; j < n; ++j) formation.Positions.push_back({Quarter(j), Quarter(-j)});
      // The empty formation is left out of the list, so index i holds i + 1 soldiers: index 0 has
      // one, index 4 has five.
      if (withFormationList && n > 0) Gameplay().BarrackFormations.push_back(FormationOf(n));
    }

    auto& soldier = AddAsset<UnitSettings>(Id::Soldier);
    soldier.Prefab = lockstep::EntityPrototypeRef{Id::SoldierPrefab};
    soldier.Health.BaseHealth = FixedPoint::FromInt(10);
    soldier.SpawnFadeIn = soldierSpawns;  // a Spawn and a FadeIn
    soldier.TimeToLiveDelay = FixedPoint::FromInt(3);
    soldier.IsSelectable = true;
    // Bounds and offset are four different numbers, so a swapped pair would be noticed when they
    // turn up on the squad.
    soldier.Selectable.SelectableBounds = {Quarter(3), Quarter(5)};
    soldier.Selectable.SelectableOffset = {Quarter(1), Quarter(2)};

    auto& barracks = AddBarrack(Id::Barracks, TowerType::Barrack, 3);
    // Two entries allow two upgrades, from upgrade level 1 to 3, and each names its own soldier
    // configuration.
    barracks.UpgradeSettings.resize(2);
    for (std::uint64_t u = 0; u < 2; ++u) {
      barracks.UpgradeSettings[u].Barrack.SoldierConfiguration = AssetRefConfigurationSettings{AssetId{Id::SoldierConfiguration + u}};
    }
    AddBarrack(Id::Mage, TowerType::Mage, 3);
    AddBarrack(Id::Lonely, TowerType::Barrack, 1);
    AddBarrack(Id::Empty, TowerType::Barrack, 0);
    // Long enough that the steps a test takes never run into the next state.
    SetStateDuration(GS::WaveCountdown, Seconds(10000));
  }

  // Returns void because ASSERT_GT needs it. A failure there ends Begin but not the test that
  // called it.
  void Begin() {
    RuntimePlayer deck = EmptyData();
    for (const std::uint64_t id : {Id::Barracks, Id::Mage, Id::Lonely, Id::Empty}) {
      TowerCardInfo card{};
      // The soldiers take over this card level, which tests read as Unit::Level 2.
      card.Level = 2;
      card.Settings = Ref(id);
      deck.Towers.push_back(card);
    }
    StartReadyMatch(deck, deck);
    ASSERT_GT(StepUntilState(GS::WaveCountdown), 0) << LogText();
  }

  // Creates a new holder on each call and buys through the economy, so the tower and its soldiers
  // come about as they do in a match. The result is whatever the purchase left in the holder;
  // tests check that it is valid before they go on.
  EntityHandle Place(std::uint64_t tower) {
    auto& store = F().Entities();
    const EntityHandle holder = store.Create();
    store.AddOrGet<Owner>(holder).Player = P0;
    store.AddOrGet<TowerHolder>(holder).RallyPoint = RallyPoint;
    store.AddOrGet<VeyTransform>(holder).Position = TowerPosition;
    // Set afresh for each purchase, so the price does not get in the way.
    PlayerOf(0)->Gold = 1000;
    Economy::TryBuyingTower(F(), P0, holder, Ref(tower));
    return store.Get<TowerHolder>(holder).Tower;
  }
  // Copies the handles out of the frame heap, so a test can still ask about the soldiers once the
  // tower and its list are gone.
  std::vector<EntityHandle> Soldiers(EntityHandle tower) {
    std::vector<EntityHandle> soldiers;
    auto list = F().Heap().ResolveList(F().Entities().Get<TowerBarrack>(tower).Soldiers);
    for (std::int32_t i = 0; i < list.Count(); ++i) soldiers.push_back(list[i]);
    return soldiers;
  }
  template <typename T>
  T& Of(EntityHandle entity) {
    return F().Entities().Get<T>(entity);
  }

 private:
  enum class PrototypeKind { Tower, Health, Target, Selectable, Block, Squad };
  // Each prefab gets a transform, and each one but the squad also a Unit. The components are
  // sorted by type id at the end, so the order in which a caller lists the kinds does not matter.
  void AddPrefab(std::uint64_t id, std::vector<PrototypeKind> kinds) {
    auto& prefab = AddAsset<EntityPrototypeAsset>(id);
    prefab.Components.push_back(std::make_unique<VeyTransform_Prototype>());
    if (std::find(kinds.begin(), kinds.end(), PrototypeKind::Squad) == kinds.end()) {
      prefab.Components.push_back(std::make_unique<Unit_Prototype>());
    }
    for (const PrototypeKind kind : kinds) {
      switch (kind) {
        case PrototypeKind::Tower: prefab.Components.push_back(std::make_unique<Tower_Prototype>()); break;
        case PrototypeKind::Health: prefab.Components.push_back(std::make_unique<Health_Prototype>()); break;
        case PrototypeKind::Target: prefab.Components.push_back(std::make_unique<Target_Prototype>()); break;
        case PrototypeKind::Selectable: prefab.Components.push_back(std::make_unique<Selectable_Prototype>()); break;
        case PrototypeKind::Block: prefab.Components.push_back(std::make_unique<Block_Prototype>()); break;
        case PrototypeKind::Squad: prefab.Components.push_back(std::make_unique<Squad_Prototype>()); break;
      }
    }
    SortByComponentTypeId(prefab.Components);
  }
  TowerSettings& AddBarrack(std::uint64_t id, TowerType type, int soldiers) {
    auto& settings = AddAsset<TowerSettings>(id);
    settings.Prefab = lockstep::EntityPrototypeRef{Id::TowerPrefab};
    settings.UnitType = EUnitType::Tower;
    settings.TowerType = type;
    // This flag, not the tower type, brings the soldiers; that is how the mage tower comes to have
    // some too.
    settings.IsTowerBarrack = true;
    settings.TowerBarrack.SpawnAtIdlePosition = true;
    settings.TowerBarrack.Range = FixedPoint::FromRatio(3, 2);
    settings.TowerBarrack.Unit = AssetRefUnitSettings{AssetId{Id::Soldier}};
    // The tower's own formation, used unless the player's extra soldiers lead to another one.
    settings.TowerBarrack.Formation = FormationOf(soldiers);
    return settings;
  }
};

// For tests that do with the default board. Those that need other constructor arguments, or
// several boards in one test, make a BarrackBoard themselves.
class BarrackTest : public ::testing::Test, public BarrackBoard {};

// Looks at the board right after the purchase, with no step in between, so what is checked is what
// creating the tower sets up.
TEST_F(BarrackTest, SoldiersStartAtTheTowerRespawningUntargetableAndBoundToItsSpawn) {
  Begin();
  const EntityHandle tower = Place(Id::Barracks);
  ASSERT_TRUE(tower.IsValid()) << LogText();
  const TowerBarrack& barrack = Of<TowerBarrack>(tower);
  EXPECT_EQ(barrack.Range, FixedPoint::FromRatio(3, 2));
  EXPECT_TRUE(barrack.ShouldSpawnAtIdlePosition);
  EXPECT_EQ(Of<Unit>(tower).MainRange, FixedPoint::FromRatio(3, 2));

  const std::vector<EntityHandle> soldiers = Soldiers(tower);
  ASSERT_EQ(soldiers.size(), 3u);
  // The first soldier's squad is the reference; the loop checks that the others have the same one.
  const EntityHandle squad = Of<Unit>(soldiers[0]).Squad;
  ASSERT_TRUE(F().Entities().Has<Squad>(squad));
  for (std::size_t j = 0; j < soldiers.size(); ++j) {
    SCOPED_TRACE(j);
    const EntityHandle soldier = soldiers[j];
    EXPECT_EQ(Of<VeyTransform>(soldier).Position, TowerPosition);
    EXPECT_EQ(Of<Owner>(soldier).Player, P0);
    const Unit& unit = Of<Unit>(soldier);
    EXPECT_EQ(unit.State, UnitState::Respawning);
    EXPECT_EQ(unit.Level, 2) << "the tower's card level";
    EXPECT_EQ(unit.TowerBarrack, tower);
    EXPECT_EQ(unit.Squad, squad);
    // Until the soldier is released it can be neither targeted nor selected, and its time to live
    // stands still at zero instead of using up its 3 seconds.
    EXPECT_TRUE(Of<Target>(soldier).IsDisabled);
    const Spawn& spawn = Of<Spawn>(soldier);
    // The soldier's spawn is requested, but it names the tower as its authority and so is tied to
    // the tower's own spawning.
    EXPECT_EQ(spawn.SpawnAuthority, tower);
    EXPECT_EQ(spawn.State, SpawnState::SpawnRequested);
    EXPECT_EQ(Of<FadeIn>(soldier).TicksRemainingToStart, 72) << "1.2 s at 60 ticks";
    EXPECT_TRUE(Of<TimeToLive>(soldier).isDisabled);
    EXPECT_EQ(Of<TimeToLive>(soldier).ElapsedTime, FixedPoint::Zero());
    EXPECT_TRUE(Of<Selectable>(soldier).IsDisabled);
    EXPECT_TRUE(F().Entities().Has<SelectableDraggable>(soldier));
    EXPECT_TRUE(F().Entities().Has<TowerBarrackSoldiersDisableActiveAbilities>(soldier));
    const auto offset = static_cast<std::int64_t>(j);
    // The post is the rally point plus the soldier's offset: for the third soldier (-2, -1) +
    // (0.5, -0.5) = (-1.5, -1.5). The position checked above is still the tower's, so the soldier
    // has yet to walk there.
    EXPECT_EQ(Of<Block>(soldier).IdlePosition, (RallyPoint + FixedVector2{Quarter(offset), Quarter(-offset)}));
    EXPECT_EQ(Of<Block>(soldier).State, BlockState::MovingToIdleByUser);
    EXPECT_FALSE(F().Entities().Has<MovementRange>(soldier)) << "the squad holds the leash";
  }
  EXPECT_EQ(Of<Owner>(squad).Player, P0);
  // The leash is centred on the tower, not on the rally point, and uses the barrack's range.
  EXPECT_EQ(Of<MovementRange>(squad).RangeCenter, (FixedVector2{TowerPosition.X, TowerPosition.Y}));
  EXPECT_EQ(Of<MovementRange>(squad).Range, FixedPoint::FromRatio(3, 2));
  // These values come from the soldier's settings; the squad's prefab brings a Selectable without
  // any.
  EXPECT_EQ(Of<Selectable>(squad).Bounds, (FixedVector2{Quarter(3), Quarter(5)}));
  EXPECT_EQ(Of<Selectable>(squad).Offset, (FixedVector2{Quarter(1), Quarter(2)}));
  EXPECT_TRUE(F().Entities().Has<SelectableDraggable>(squad));
  EXPECT_EQ(F().Entities().Count<Squad>(), 1);
}

// The squad lists its soldiers in formation order; a soldier without a Spawn has nothing to release
// it from Respawning, so it is in play (a target, selectable) at once.
TEST(BarrackSquad, SoldiersJoinTheSquadInOrderAndOnesWithoutASpawnAreInPlayAtOnce) {
  for (const bool spawns : {true, false}) {
    SCOPED_TRACE(spawns);
    // A board for each pass, because whether soldiers get a Spawn is fixed when the board is
    // built.
    BarrackBoard board(true, spawns);
    board.Begin();
    const EntityHandle tower = board.Place(Id::Barracks);
    const std::vector<EntityHandle> soldiers = board.Soldiers(tower);
    ASSERT_EQ(soldiers.size(), 3u);
    const Squad& squad = board.Of<Squad>(board.Of<Unit>(soldiers[0]).Squad);
    // Two lists side by side: entry j of the offsets belongs to entry j of the members.
    auto members = board.F().Heap().ResolveList(squad.Entities);
    auto offsets = board.F().Heap().ResolveList(squad.EntitiesOffsets);
    ASSERT_EQ(members.Count(), 3);
    for (std::int32_t j = 0; j < 3; ++j) {
      EXPECT_EQ(members[j], soldiers[static_cast<std::size_t>(j)]);
      EXPECT_EQ(offsets[j], (FixedVector2{Quarter(j), Quarter(-j)}));
      const EntityHandle soldier = soldiers[static_cast<std::size_t>(j)];
      EXPECT_EQ(board.Of<Unit>(soldier).State, spawns ? UnitState::Respawning : UnitState::Idle);
      EXPECT_EQ(static_cast<bool>(board.Of<Target>(soldier).IsDisabled), spawns);
      EXPECT_EQ(static_cast<bool>(board.Of<Selectable>(soldier).IsDisabled), spawns) << "nothing would enable it again";
      // Holds in both passes: even a soldier that is already Idle runs no behaviours yet.
      EXPECT_TRUE(board.Of<Unit>(soldier).HasBehavioursDisabled()) << "until it reaches its post";
    }
  }
}

// The tower's own 3 soldiers plus the extra, kept between 1 and 5, give the count: 3 + 1 is 4, 3 +
// 5 stops at 5, 3 - 5 stops at 1. With no extra, for another tower type or with an empty list, the
// tower keeps its own formation.
TEST(BarrackFormation, ExtraSoldiersPickAnotherFormationOnlyForBarrackTowers) {
  struct Case {
    const char* Name;
    std::uint64_t Tower;
    std::int32_t Extra;
    bool FormationList;
    std::size_t Soldiers;
  };
  const Case cases[] = {
      {"its own formation", Id::Barracks, 0, true, 3},
      {"one extra: the formation at index 3", Id::Barracks, 1, true, 4},
      {"five extra: capped at the last formation", Id::Barracks, 5, true, 5},
      {"one fewer", Id::Barracks, -1, true, 2},
      {"far fewer: the first formation", Id::Barracks, -5, true, 1},
      {"a mage tower keeps its own", Id::Mage, 1, true, 3},
      {"no formation list keeps its own", Id::Barracks, 1, false, 3},
      {"one position", Id::Lonely, 0, true, 1},
      {"no position", Id::Empty, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    BarrackBoard board(c.FormationList);
    board.Begin();
    // Set after Begin, when the match has its players, and before Place, since the purchase is
    // what creates the soldiers.
    board.PlayerOf(0)->ExtraBarrackSoldiers = c.Extra;
    const EntityHandle tower = board.Place(c.Tower);
    ASSERT_TRUE(tower.IsValid()) << board.LogText();
    const std::vector<EntityHandle> soldiers = board.Soldiers(tower);
    EXPECT_EQ(soldiers.size(), c.Soldiers);
    // A squad is made from two soldiers upward. A single soldier has none and carries the leash
    // itself.
    EXPECT_EQ(board.F().Entities().Count<Squad>(), c.Soldiers >= 2 ? 1 : 0);
    if (c.Soldiers == 1) {
      const MovementRange& leash = board.Of<MovementRange>(soldiers[0]);
      EXPECT_EQ(leash.RangeCenter, (FixedVector2{TowerPosition.X, TowerPosition.Y}));
      EXPECT_EQ(leash.Range, FixedPoint::FromRatio(3, 2));
      EXPECT_FALSE(board.Of<Unit>(soldiers[0]).Squad.IsValid());
    }
  }
}

// Brings the three soldiers into different conditions between two upgrades: the first is left
// alone, the second is still respawning with a finished spawn, the third is in play. All must
// reach the tower's level, but only the second has its spawn started again.
TEST_F(BarrackTest, SoldiersFollowEveryUpgradeAndARespawningOneWaitsForTheTowerAgain) {
  Begin();
  const EntityHandle tower = Place(Id::Barracks);
  // A unit with no Spawn leaves Spawning for Idle in its next update, so one Step brings the tower
  // out of its own spawning before it is upgraded.
  F().Entities().Remove<Spawn>(tower);
  Step();
  const std::vector<EntityHandle> soldiers = Soldiers(tower);
  Economy::TryUpgradingTower(F(), P0, tower);
  // Used up in every respect: done, tied to no authority and with no time left. Each of the three
  // has to be set again by the next upgrade.
  Spawn& waiting = Of<Spawn>(soldiers[1]);
  waiting.State = SpawnState::Done;
  waiting.SpawnAuthority = EntityHandle::None;
  waiting.RemainingTime = FixedPoint::Zero();
  // The unit's state is what sets this soldier apart: its spawn is Done as well, but the unit is
  // no longer Respawning.
  Of<Unit>(soldiers[2]).State = UnitState::Idle;
  Of<Spawn>(soldiers[2]).State = SpawnState::Done;
  Economy::TryUpgradingTower(F(), P0, tower);

  EXPECT_EQ(Of<Unit>(tower).UpgradeLevel, 3) << LogText();
  for (const EntityHandle soldier : soldiers) EXPECT_EQ(Of<Unit>(soldier).UpgradeLevel, 3);
  EXPECT_EQ(Of<Spawn>(soldiers[1]).State, SpawnState::SpawnRequested);
  EXPECT_EQ(Of<Spawn>(soldiers[1]).SpawnAuthority, tower);
  // The wait starts over at its full length rather than going on from zero.
  EXPECT_EQ(Of<Spawn>(soldiers[1]).RemainingTime, Of<Spawn>(soldiers[1]).TotalTime);
  EXPECT_EQ(Of<Spawn>(soldiers[2]).State, SpawnState::Done) << "an active soldier keeps its spawn";
}

// The soldiers' share of an upgrade, heard on a list of two systems.
class UpgradeRecorder : public ListedSystem, public ISignalOnUnitUpgrade {
 public:
  UpgradeRecorder() : ListedSystem("UpgradeRecorder", lockstep::SystemKind::SignalOnly) {}
  // Copies the fields the test compares, so nothing refers to the entry once the signal has
  // returned. Of the children only the number is kept.
  void OnUnitUpgrade(Frame&, EntityHandle entity, const UpgradeUnitSettings& upgrade) override {
    calls.push_back({entity, upgrade.Configuration, upgrade.AnimationSettings, upgrade.Children.size(), upgrade.HasSfx,
                     upgrade.Barrack.SoldierConfiguration});
  }
  struct Call {
    EntityHandle Entity;
    AssetRefConfigurationSettings Configuration;
    AssetRefBaseAnimationSettings Animation;
    std::size_t Children;
    bool HasSfx;
    AssetRefConfigurationSettings SoldierConfiguration;
  };
  std::vector<Call> calls;
};

// Works without a match: the context lists just the barrack system and the recorder. Upgrading the
// tower makes the barrack system upgrade the soldiers in turn, each with a signal of its own that
// the recorder hears.
TEST(BarrackUpgrade, EachLiveSoldierIsUpgradedWithTheEntrysSoldierConfigurationAndAnimation) {
  std::vector<SystemPtr> roots;
  // Listed before the recorder; the order expected below, soldiers first and the tower last, goes
  // with this order of the list.
  roots.push_back(std::make_unique<TowerBarrackSystem>());
  auto recorder = std::make_unique<UpgradeRecorder>();
  UpgradeRecorder* heard = recorder.get();
  roots.push_back(std::move(recorder));
  SimulationContext context(RuntimeConfig{}, std::move(roots));
  Frame frame(context);
  auto& store = frame.Entities();

  const EntityHandle tower = store.Create();
  store.AddOrGet<Unit>(tower).UpgradeLevel = 1;
  std::vector<EntityHandle> soldiers;
  for (int i = 0; i < 3; ++i) {
    soldiers.push_back(store.Create());
    store.AddOrGet<Unit>(soldiers.back()).UpgradeLevel = 1;
  }
  // The dead handle still goes into the tower's list, so the upgrade meets an entity that no
  // longer exists and has to pass over it.
  store.DestroyInstantly(soldiers[1]);
  const auto list = frame.Heap().AllocateList<EntityHandle>(4);
  for (const EntityHandle soldier : soldiers) frame.Heap().ResolveList(list).Add(soldier);
  store.AddOrGet<TowerBarrack>(tower).Soldiers = list;

  // The tower's configuration is 11, the soldiers' is 21 and their animation 31, so a value taken
  // from the wrong field is noticed. HasSfx is set for the tower and must not be handed on to the
  // soldiers.
  UpgradeUnitSettings entry{};
  entry.Configuration = AssetRefConfigurationSettings{AssetId{11}};
  entry.HasSfx = true;
  entry.Barrack.SoldierConfiguration = AssetRefConfigurationSettings{AssetId{21}};
  entry.Barrack.SoldierAnimation = AssetRefBaseAnimationSettings{AssetId{31}};
  units::UpgradeTower(frame, tower, entry);

  ASSERT_EQ(heard->calls.size(), 3u) << "two live soldiers, then the tower";
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const auto& call = heard->calls[static_cast<std::size_t>(i)];
    // The second call belongs to the third soldier, since the one between was destroyed.
    EXPECT_EQ(call.Entity, soldiers[i == 0 ? 0 : 2]);
    EXPECT_EQ(call.Configuration.Id.Value, 21u);
    EXPECT_EQ(call.Animation.Id.Value, 31u);
    EXPECT_EQ(call.Children, 0u);
    EXPECT_FALSE(call.HasSfx);
    EXPECT_FALSE(call.SoldierConfiguration.IsValid()) << "no barrack data of its own";
    EXPECT_EQ(store.Get<Unit>(call.Entity).UpgradeLevel, 2);
  }
  EXPECT_EQ(heard->calls[2].Entity, tower);
  EXPECT_EQ(store.Get<Unit>(tower).UpgradeLevel, 2);
}

// The sale must take soldiers in any condition, including one with no health left whose entity
// still exists.
TEST_F(BarrackTest, SellingTheTowerDestroysEverySoldierAndFreesTheList) {
  Begin();
  const EntityHandle tower = Place(Id::Barracks);
  const std::vector<EntityHandle> soldiers = Soldiers(tower);
  // The list handle is copied before the sale, because the component holding it goes with the
  // tower.
  const auto list = Of<TowerBarrack>(tower).Soldiers;
  Of<Health>(soldiers[1]).CurrentHealth = FixedPoint::Zero();  // dead, waiting to respawn
  Economy::SellTowerInternal(F(), P0, tower);
  // The checks come after a full step, by which time the destruction has been carried out.
  Step();
  EXPECT_FALSE(F().Entities().Exists(tower));
  for (const EntityHandle soldier : soldiers) EXPECT_FALSE(F().Entities().Exists(soldier));
  lockstep::FrameList<EntityHandle> view;
  EXPECT_FALSE(F().Heap().TryResolve(list, view)) << "the soldier list is freed";
}

// Each call adds one to a living soldier's counter or takes one away, so two stuns and one release
// leave 1. The third soldier's entity still exists; having no health is enough for it to be left
// out.
TEST_F(BarrackTest, StunningCountsUpAndDownOnLiveSoldiersOnly) {
  Begin();
  const EntityHandle tower = Place(Id::Barracks);
  const std::vector<EntityHandle> soldiers = Soldiers(tower);
  Of<Health>(soldiers[2]).CurrentHealth = FixedPoint::Zero();
  Transforms::StunSoldiers(F(), tower, true);
  Transforms::StunSoldiers(F(), tower, true);
  EXPECT_EQ(Of<Unit>(soldiers[0]).StunCount, 2);
  EXPECT_EQ(Of<Unit>(soldiers[1]).StunCount, 2);
  EXPECT_EQ(Of<Unit>(soldiers[2]).StunCount, 0) << "dead";
  Transforms::StunSoldiers(F(), tower, false);
  EXPECT_EQ(Of<Unit>(soldiers[0]).StunCount, 1);
}

}  // namespace
}  // namespace sim::rulestest
