// The ghost chance: the draw, the conditions on the dead unit, the local and global limits and the
// choice of the unit the ghost becomes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "simulation/units/ConfigurationValue.h"
#include "tests/simulation/rules/RulesFixture.h"

namespace sim::rulestest {
namespace {

// Checks whether a wave creep's death sends a ghost, and which unit that ghost becomes. GhostMatch
// brings a match into the wave countdown, sets up one behaviour for player 0 and offers helpers
// that report a death, measure its random draws and write spawn counts. The tests change the match
// or the behaviour through these helpers, then call the rule directly. Begin must succeed before a
// test uses the behaviour or its owner entity. Random outcomes are made exact by copying the
// match's generator state and comparing or replaying it.
constexpr std::uint64_t GhostGroup = 0x7E57000000E00000ull;
constexpr std::uint64_t GhostUnit = 0x7E57000000E00001ull;

// A match in its first wave countdown with a ghost chance of player 0 whose ghosts count in a
// group of one unit kind, at most three at a time.
class GhostMatch : public RulesMatch {
 public:
  // The long countdown keeps the match in one state while a test works. The group asset is added
  // here because Begin starts the match.
  GhostMatch() {
    SetStateDuration(EGameplayState::WaveCountdown, Seconds(600));
    AddAsset<SpawnGroupSettings>(GhostGroup).Units = {AssetRefUnitSettings{lockstep::AssetId{GhostUnit}}};
  }

  // A failure is recorded here with the log, and the false result lets the caller's ASSERT_TRUE
  // end the test before the unset behaviour is used.
  bool Begin() {
    StartReadyMatch();
    if (StepUntilState(EGameplayState::WaveCountdown) < 0) {
      ADD_FAILURE() << "never reached the countdown\n" << LogText();
      return false;
    }
    owner_ = F().Entities().Create();
    F().Entities().AddOrGet<Owner>(owner_).Player = Pl(0);
    std::memset(static_cast<void*>(&behavior_), 0, sizeof behavior_);
    auto& ghost = *behavior_.GhostChance();
    ghost.SpawnGroupCondition.Group = AssetRefSpawnGroupSettings{lockstep::AssetId{GhostGroup}};
    // Three separate lists give three different references, by which the unit choice test
    // recognises the list it got back. They stay empty here.
    ghost.UnitsToSpawn.SmallUnit = F().Heap().AllocateList<TargetEffect>(1);
    ghost.UnitsToSpawn.BigUnit = F().Heap().AllocateList<TargetEffect>(1);
    ghost.UnitsToSpawn.FlyingUnit = F().Heap().AllocateList<TargetEffect>(1);
    // As a wave modifier: created, then configured at its pick.
    behavior_.Initialize(F(), owner_, Pl(0));
    // The roll is a draw from 0 to 1 times 100, so a chance of 101 lets every roll pass and leaves
    // the result to the other conditions. This has to follow Initialize, which would put the
    // chance back to its default.
    behavior_.Configure(F(), owner_, Tree({Fixed("chance", {FixedPoint::FromInt(101)}), Ints("maxSpawnCount", {3})}), 1);
    return true;
  }

  // Returns the behaviour's own data by reference, so a Chance written by a test counts at the
  // next death.
  WaveModifierBehavior_GhostChance& Ghost() { return *behavior_.GhostChance(); }
  EntityHandle OwnerEntity() const { return owner_; }

  // True when the ghost was sent; `draws` receives the generator draws the death took.
  bool Death(EntityHandle dead, int* draws = nullptr) {
    // A copy by value, as the call below moves the match's generator on.
    const auto rng = F().Globals().RngSession;
    const bool sent = Ghost().OnUnitDeath(F(), owner_, dead, EntityHandle::None, Pl(0), 1);
    if (draws != nullptr) *draws = DrawsSince(rng, F().Globals().RngSession);
    return sent;
  }

  // Live ghosts counted in the spawn count of `entity`.
  // The unit count manager the match made for the player.
  EntityHandle ManagerOf(int player) {
    // Gives None when the player has no manager. The cases use the result unchecked, so they rely
    // on the match having made one.
    EntityHandle found = EntityHandle::None;
    F().Entities().ForEach<UnitCountManager>([&](EntityHandle entity, UnitCountManager& manager) {
      if (manager.PlayerRef == Pl(player)) found = entity;
    });
    return found;
  }

  // Sets the ghost count of an entity outright instead of adding to it. The count sits two
  // dictionaries deep, by group and then by unit, and whichever level is absent is created first.
  void SetCount(EntityHandle entity, std::uint16_t count) {
    auto& spawnCount = F().Entities().AddOrGet<SpawnCount>(entity);
    auto& heap = F().Heap();
    lockstep::FrameDictionary<AssetRefSpawnGroupSettings, SpawnGroupCount> groups;
    if (!heap.TryResolve(spawnCount.Groups, groups)) {
      spawnCount.Groups = heap.AllocateDictionary<AssetRefSpawnGroupSettings, SpawnGroupCount>(2);
      groups = heap.ResolveDictionary(spawnCount.Groups);
    }
    const AssetRefSpawnGroupSettings group{lockstep::AssetId{GhostGroup}};
    SpawnGroupCount entry{};
    if (!groups.TryGet(group, entry)) {
      // A new group entry needs its inner dictionary before it is stored, because the stored entry
      // carries the reference to it.
      entry.EntityCountPerSetting = heap.AllocateDictionary<lockstep::AssetId, std::uint16_t>(1);
      groups.Set(group, entry);
    }
    // The write goes through the reference, so an entry that already existed need not be set
    // again.
    heap.ResolveDictionary(entry.EntityCountPerSetting).Set(lockstep::AssetId{GhostUnit}, count);
  }

 private:
  EntityHandle owner_{};
  WaveModifierBehavior behavior_{};
};

TEST(GhostChance, EveryDeathDrawsFirstAndOnlyAnOpponentsWaveCreepPassesTheChecks) {
  struct Case {
    const char* Name;
    // Runs after the creep exists and before its death, and changes what the case is about.
    std::function<void(GhostMatch&, EntityHandle)> Prepare;
    bool Sent;
  };
  // The first case changes nothing and sends a ghost, so a refusal in a later case comes from what
  // its Prepare changed. The local limit is 3 from Begin: a count of 2 still leaves room, a count
  // of 3 does not.
  const Case cases[] = {
      {"an opponent's wave creep", [](GhostMatch&, EntityHandle) {}, true},
      {"a creep of the owner's side",
       [](GhostMatch& m, EntityHandle dead) { m.F().Entities().Get<Owner>(dead).Player = Pl(0); }, false},
      {"a booster creep",
       [](GhostMatch& m, EntityHandle dead) { m.F().Entities().Get<WaveCreep>(dead).Type = WaveCreepType::Booster; },
       false},
      {"a creep that cannot come back",
       [](GhostMatch& m, EntityHandle dead) {
         auto& unit = m.F().Entities().Get<Unit>(dead);
         unit.Tags = unit.Tags | EUnitTags::NotResurrectable;
       },
       false},
      {"a unit that is no wave creep", [](GhostMatch& m, EntityHandle dead) { m.F().Entities().Remove<WaveCreep>(dead); },
       false},
      {"a unit without health", [](GhostMatch& m, EntityHandle dead) { m.F().Entities().Remove<Health>(dead); }, false},
      {"a chance of 0", [](GhostMatch& m, EntityHandle) { m.Ghost().Chance = FixedPoint::Zero(); }, false},
      {"three counted ghosts of at most three",
       [](GhostMatch& m, EntityHandle) { m.SetCount(m.OwnerEntity(), 3); }, false},
      {"two counted ghosts of at most three",
       [](GhostMatch& m, EntityHandle) { m.SetCount(m.OwnerEntity(), 2); }, true},
      {"the player's unit count manager at its limit",
       [](GhostMatch& m, EntityHandle) {
         // The global limit is kept apart from the local one: the manager's list gets a maximum of
         // 5 and its count is set to 5, while the owner entity has no count set.
         const EntityHandle manager = m.ManagerOf(0);
         SpawnGroupCountItem limit{};
         limit.Group = AssetRefSpawnGroupSettings{lockstep::AssetId{GhostGroup}};
         limit.MaximumCount = 5;
         m.F().Heap().ResolveList(m.F().Entities().Get<UnitCountManager>(manager).Groups).Add(limit);
         m.SetCount(manager, 5);
       },
       false},
      {"the opponent's unit count manager at its limit",
       [](GhostMatch& m, EntityHandle) {
         // The same full count as in the case before, but at player 1. The ghost is still sent,
         // since the limit that matters is that of the behaviour's player.
         const EntityHandle manager = m.ManagerOf(1);
         SpawnGroupCountItem limit{};
         limit.Group = AssetRefSpawnGroupSettings{lockstep::AssetId{GhostGroup}};
         limit.MaximumCount = 5;
         m.F().Heap().ResolveList(m.F().Entities().Get<UnitCountManager>(manager).Groups).Add(limit);
         m.SetCount(manager, 5);
       },
       true},
      {"no new creeps may spawn",
       [](GhostMatch& m, EntityHandle) {
         m.WaveManager()->SetFlag(WaveManagerFlags::WaveBaseCompleted, true);
         m.WaveManager()->ExtraSpawnsDisabled = true;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new match for each case, so changed tags, counts and flags do not carry over.
    GhostMatch m;
    ASSERT_TRUE(m.Begin());
    const EntityHandle dead = m.AddWaveCreep(1);
    c.Prepare(m, dead);
    int draws = 0;
    EXPECT_EQ(m.Death(dead, &draws), c.Sent);
    if (c.Sent) {
      // A ghost that is sent may take further draws, so only the lower bound is fixed here.
      EXPECT_GE(draws, 1);
    } else {
      EXPECT_EQ(draws, 1) << "one draw, whatever ends the handling";
    }
  }
}

TEST(GhostChance, TheGhostIsTheFlyingTheBigOrTheSmallUnit) {
  struct Case {
    const char* Name;
    bool Flying;
    std::int64_t MaxHealth;
    std::int64_t BoosterHealthMultiplier;  // 0: no booster level manager
    const char* Expected;
  };
  // Begin leaves the health threshold at its default of 500, and reaching it is enough for the big
  // unit. The multiplier scales the health down: 900 / 2 = 450 stays below 500, 1000 / 2 = 500
  // reaches it. Flying is decided before health, so 5000 makes no difference there.
  const Case cases[] = {
      {"flying with large health", true, 5000, 0, "flying"},
      {"ground at the threshold", false, 500, 0, "big"},
      {"ground just below it", false, 499, 0, "small"},
      {"ground 900 with a booster health multiplier of 2", false, 900, 2, "small"},
      {"ground 1000 with a booster health multiplier of 2", false, 1000, 2, "big"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    GhostMatch m;
    ASSERT_TRUE(m.Begin());
    auto& store = m.F().Entities();
    if (c.BoosterHealthMultiplier != 0) {
      BoosterLevelManager* booster = BoosterLevelManager::Instance(m.F(), Pl(0));
      // The match may have no booster manager for this player, in which case the test makes one.
      if (booster == nullptr) {
        booster = &store.AddOrGet<BoosterLevelManager>(store.Create());
        booster->player = Pl(0);
      }
      booster->multipliers.healthMultiplier = FixedPoint::FromInt(c.BoosterHealthMultiplier);
    } else if (BoosterLevelManager* booster = BoosterLevelManager::Instance(m.F(), Pl(0))) {
      // A multiplier of one keeps the plain cases comparing unscaled health.
      booster->multipliers.healthMultiplier = FixedPoint::OneValue();
    }
    const EntityHandle dead = m.AddWaveCreep(1);
    store.Get<Health>(dead).MaxHealth = FixedPoint::FromInt(c.MaxHealth);
    if (c.Flying) store.Get<Unit>(dead).MovementSpace = EMovementSpace::Flying;

    const auto chosen = m.Ghost().GetUnitsToSpawn(m.F(), dead, Pl(0));
    const auto& units = m.Ghost().UnitsToSpawn;
    const std::string name = chosen == units.FlyingUnit ? "flying"
                             : chosen == units.BigUnit  ? "big"
                             : chosen == units.SmallUnit ? "small"
                                                         : "none";
    EXPECT_EQ(name, c.Expected);
  }
}

TEST(GhostChance, ConfigurationStandsOnlyWhenItFollowsTheInitialisation) {
  const ConfigurationValue configuration =
      Tree({Fixed("chance", {FixedPoint::FromInt(30)}), Fixed("lifeToSpawnBigUnit", {FixedPoint::FromInt(800)})});
  // Both orders get the same configuration, so a difference in the result comes from the order
  // alone.
  for (const bool configuredFirst : {false, true}) {
    SCOPED_TRACE(configuredFirst ? "stage randomizer: configured, then initialised" : "wave modifier");
    GhostMatch m;
    ASSERT_TRUE(m.Begin());
    const EntityHandle entity = m.F().Entities().Create();
    WaveModifierBehavior behavior;
    std::memset(static_cast<void*>(&behavior), 0, sizeof behavior);
    (void)behavior.GhostChance();
    if (configuredFirst) {
      behavior.Configure(m.F(), entity, configuration, 0);
      behavior.Initialize(m.F(), entity, Pl(0));
    } else {
      behavior.Initialize(m.F(), entity, Pl(0));
      behavior.Configure(m.F(), entity, configuration, 1);
    }
    // Initialize writes the defaults 1 and 500 over whatever was configured earlier, so 30 and 800
    // survive only when Configure comes second.
    EXPECT_EQ(behavior.TryGhostChance()->Chance, FixedPoint::FromInt(configuredFirst ? 1 : 30));
    EXPECT_EQ(behavior.TryGhostChance()->LifeToSpawnBigUnit, FixedPoint::FromInt(configuredFirst ? 500 : 800));
    EXPECT_TRUE(m.F().Entities().Has<SpawnCount>(entity));
  }
}

TEST(GhostChance, TheChanceComparesAHundredfoldDrawBelowIt) {
  GhostMatch m;
  ASSERT_TRUE(m.Begin());
  auto& ghost = m.Ghost();
  // Replaying the generator tells each draw in advance.
  for (int i = 0; i < 50; ++i) {
    // Drawing from a copy shows the next roll without using it up in the match.
    auto copy = m.F().Globals().RngSession;
    const FixedPoint roll = copy.Next01() * FixedPoint::FromInt(100);
    // With the chance equal to the roll the answer must be no: the comparison is strict.
    ghost.Chance = roll;
    EXPECT_FALSE(ghost.EvalChance(m.F())) << "equal to the chance";
    // EvalChance has moved the generator on, so the next roll needs a fresh copy.
    copy = m.F().Globals().RngSession;
    // One smallest fixed-point step above the roll is enough to pass, which pins the limit from
    // the other side.
    ghost.Chance = copy.Next01() * FixedPoint::FromInt(100) + FixedPoint::Epsilon();
    EXPECT_TRUE(ghost.EvalChance(m.F())) << "just below the chance";
  }
}

}  // namespace
}  // namespace sim::rulestest
