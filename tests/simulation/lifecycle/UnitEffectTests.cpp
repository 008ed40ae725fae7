// The unit effect: how many units it spawns where, with which owner, delay, health, squad and path,
// and that a path error skips that effect alone.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/simulation/combat/UnitEffectFixture.h"

namespace sim::testing::unit_effect {
namespace {

// Unit i waits i times Delay, so 20 gives 0, 20 and 40, and a wait of 0 means that no SpawnDelay
// is added at all. StartingDelay replaces the first wait and does not shift the others: 3, 20, 40
// and not 3, 23, 43.
TEST_F(UnitEffectTest, DelaysBetweenSpawnsAndTheFirstDelay) {
  struct Case {
    const char* Name;
    std::uint16_t Delay;
    std::uint16_t StartingDelay;
    std::vector<int> Expected;  // -1: no SpawnDelay
  };
  const Case cases[] = {
      {"evenly spaced", 20, 0, {-1, 20, 40}},
      {"a fixed first delay", 20, 3, {3, 20, 40}},
      {"no delay at all", 0, 0, {-1, -1, -1}},
  };
  for (const Case& c : cases) {
    TargetEffect_Unit effect = Effect(Footman, 3);
    effect.Delay = c.Delay;
    effect.StartingDelay = c.StartingDelay;
    const std::vector<EntityHandle> units = Apply(effect, Source(), EntityHandle::None);
    // Stops here on a wrong count, since the loop below indexes Expected by unit.
    ASSERT_EQ(units.size(), 3u) << c.Name;
    for (std::size_t i = 0; i < units.size(); ++i) {
      // TryGet gives null for a missing component, which the table writes as -1 to keep it apart
      // from a stored delay of 0.
      const SpawnDelay* delay = frame_.Entities().TryGet<SpawnDelay>(units[i]);
      EXPECT_EQ(delay == nullptr ? -1 : delay->Delay, c.Expected[i]) << c.Name << ", unit " << i;
    }
  }
}

// The three later units draw different multipliers from 0 to 3, and 0 is raised to 1. Drawing 0, 2
// and 3 gives 10, 20 and 30, while 0, 1 and 2 give 10, 10 and 20. So a repeated delay is
// legitimate when it is a pair of tens.
TEST_F(UnitEffectTest, RandomisedDelaysUseEachMultiplierOnce) {
  TargetEffect_Unit effect = Effect(Footman, 4);
  effect.Delay = 10;
  effect.MaxDelay = Fx(10);  // y is always 10: the delay shows the multiplier
  effect.RandomizeDelay = true;
  const std::vector<EntityHandle> units = Apply(effect, Source(), EntityHandle::None);
  ASSERT_EQ(units.size(), 4u);
  // The first unit is left out of the draw and appears at once, which is why the loop below starts
  // at 1; Get needs the component to be there.
  EXPECT_FALSE(frame_.Entities().Has<SpawnDelay>(units[0]));
  std::vector<int> delays;
  for (std::size_t i = 1; i < units.size(); ++i) delays.push_back(frame_.Entities().Get<SpawnDelay>(units[i]).Delay);
  // Three distinct multipliers of 0..3, 0 and 1 both counting once.
  std::sort(delays.begin(), delays.end());
  // adjacent_find sees a repeat only between neighbours, so it depends on the sort above. A repeat
  // is accepted when the smallest delay is 10.
  EXPECT_TRUE(std::adjacent_find(delays.begin(), delays.end()) == delays.end() || delays[0] == 10)
      << delays[0] << " " << delays[1] << " " << delays[2];
  for (const int d : delays) EXPECT_TRUE(d == 10 || d == 20 || d == 30) << d;
}

TEST_F(UnitEffectTest, OwnerAndKindOfEachUnit) {
  const EntityHandle enemy = Creep(Player1, Fx(0), Fx(4));
  // Has a position but no owner, so asking for the target's team finds no player and the source's
  // is kept.
  const EntityHandle ownerless = frame_.Entities().Create();
  frame_.Entities().AddOrGet<VeyTransform>(ownerless);
  struct Case {
    const char* Name;
    EntityHandle Target;
    bool InTargetTeam;
    bool TwoKinds;
    // The chance of the first kind, in percent. The rows use its extremes, 0 and 101, so that the
    // draw cannot change the result; the 50 in the other rows goes unused because they do not ask
    // for two kinds.
    FixedPoint Chance;
    lockstep::PlayerIndex Owner;
    AssetId Kind;
  };
  const Case cases[] = {
      {"the source's player", enemy, false, false, Fx(50), Player0, Footman},
      {"the target's team", enemy, true, false, Fx(50), Player1, Footman},
      {"a target without owner keeps the source's", ownerless, true, false, Fx(50), Player0, Footman},
      {"chance 0 always gives the second kind", enemy, false, true, Fx(0), Player0, Archer},
      {"chance above 100 always gives the first", enemy, false, true, Fx(101), Player0, Footman},
  };
  for (const Case& c : cases) {
    TargetEffect_Unit effect = Effect(Footman, 2);
    // Set in every row, so the rows with one kind also show that a second unit is ignored until
    // RandomBetweenTwoUnits is on.
    effect.SecondUnit = AssetRefUnitSettings{Archer};
    effect.RandomBetweenTwoUnits = c.TwoKinds;
    effect.Creep01Chance = c.Chance;
    if (c.InTargetTeam) effect.Flags = EUnitTargetEffectFlags::SpawnInTargetTeam;
    const std::vector<EntityHandle> units = Apply(effect, Source(), c.Target);
    ASSERT_EQ(units.size(), 2u) << c.Name;
    for (const EntityHandle unit : units) {
      EXPECT_EQ(EntityExtensions::Owner(unit, frame_), c.Owner) << c.Name;
      EXPECT_EQ(frame_.Entities().Get<Unit>(unit).Settings.Id, c.Kind) << c.Name;
    }
  }
}

// Two flags work together here. The reduction of one half leaves a maximum of 50, and the target's
// share of health, 0.8 at 80, is applied to that reduced maximum: about 40.
TEST_F(UnitEffectTest, HealthCopiedAndReduced) {
  const EntityHandle target = Creep(Player1, Fx(0), Fx(4));
  frame_.Entities().Get<Health>(target).CurrentHealth = Fx(80);
  TargetEffect_Unit effect = Effect();
  // The casts are needed because the flags are combined as plain integers and then turned back
  // into the enum.
  effect.Flags = static_cast<EUnitTargetEffectFlags>(static_cast<std::int32_t>(EUnitTargetEffectFlags::CopyTargetHealth) |
                                                     static_cast<std::int32_t>(EUnitTargetEffectFlags::ApplyHealthReduction));
  effect.ReductionPercentage = Ratio(1, 2);
  const std::vector<EntityHandle> units = Apply(effect, Source(), target);
  ASSERT_EQ(units.size(), 1u);
  const Health& health = frame_.Entities().Get<Health>(units[0]);
  EXPECT_EQ(health.MaxHealth, Fx(50));
  // 0.8 is not exact in fixed point: 50 x 0.79999 lies some raw units under 40.
  EXPECT_NEAR(static_cast<double>(health.CurrentHealth.Raw), static_cast<double>(Fx(40).Raw), 64);
}

TEST_F(UnitEffectTest, NothingForATargetBeingDestroyed) {
  const EntityHandle target = Creep(Player1, Fx(0), Fx(4));
  // Destroy only marks the entity; it leaves the store with DestroyPending, which is not called
  // here. The target is thus still present when the effect is applied, and the mark alone has to
  // stop it.
  frame_.Entities().Destroy(target);
  EXPECT_TRUE(Apply(Effect(), Source(), target).empty());
}

// A squad stores its members in spawn order, and for each the distance to the squad's idle
// position at the same index. Both lists must stay in step, or units would take each other's
// places.
TEST_F(UnitEffectTest, SquadMembersKeepTheirOffsetFromTheAverage) {
  TargetEffect_Unit effect = Effect(Footman, 3);
  effect.Flags = EUnitTargetEffectFlags::SpawnAsSquad;
  UnitSpawnPositionPattern pattern{};
  // Spreads the units around the spawn point, so their offsets are not all the same.
  pattern.outside_Circumference()->Radius = Fx(1);
  effect.PositionPattern = frame_.Heap().AllocateList<UnitSpawnPositionPattern>(1);
  frame_.Heap().ResolveList(effect.PositionPattern).Add(pattern);
  // Placed away from the origin on purpose; the next test shows what becomes of a squad there.
  const std::vector<EntityHandle> units = Apply(effect, Source(), EntityHandle::None, {Fx(4), Fx(-6), {}});
  ASSERT_EQ(units.size(), 3u);
  const EntityHandle squad = frame_.Entities().Get<Unit>(units[0]).Squad;
  // The handle came from a unit, so this confirms that it leads to a real squad before the record
  // is read.
  ASSERT_TRUE(frame_.Entities().Has<Squad>(squad));
  const Squad& record = frame_.Entities().Get<Squad>(squad);
  const auto members = frame_.Heap().ResolveList(record.Entities);
  const auto offsets = frame_.Heap().ResolveList(record.EntitiesOffsets);
  ASSERT_EQ(members.Count(), 3);
  for (std::int32_t i = 0; i < 3; ++i) {
    const EntityHandle unit = units[static_cast<std::size_t>(i)];
    EXPECT_EQ(members[i], unit);
    EXPECT_EQ(frame_.Entities().Get<Unit>(unit).Squad, squad);
    const FixedVector3 position = frame_.Entities().Get<VeyTransform>(unit).Position;
    // An exact comparison is fine, as the same fixed-point subtraction is done on both sides.
    EXPECT_EQ(offsets[i], (FixedVector2{position.X - record.IdlePosition.X, position.Y - record.IdlePosition.Y}));
  }
}

// Pins down a special case: the effect asks for three units, but no position away from the origin
// is given. One unit comes out, it belongs to no squad, and no squad record is left behind. Code
// that spawns squads cannot count on getting as many units as it asked for.
TEST_F(UnitEffectTest, ASquadAroundTheOriginStopsAfterItsFirstUnit) {
  TargetEffect_Unit effect = Effect(Footman, 3);
  effect.Flags = EUnitTargetEffectFlags::SpawnAsSquad;
  const std::vector<EntityHandle> units = Apply(effect, Source(), EntityHandle::None);
  ASSERT_EQ(units.size(), 1u);
  EXPECT_FALSE(frame_.Entities().Get<Unit>(units[0]).Squad.IsValid());
  std::int32_t squads = 0;
  frame_.Entities().ForEach<Squad>([&](EntityHandle, Squad&) { ++squads; });
  EXPECT_EQ(squads, 0);
}

// The lane depends on the number of followers. A single one goes to the centre lane, whichever
// lane the creep is on; several draw their lanes. The nodes between which the creep walks are
// taken over in both cases.
TEST_F(UnitEffectTest, FollowersOfACreepWalkItsPath) {
  Paths({0, 1, 2});
  const EntityHandle creep = Creep(Player1, Fx(6), Fx(-5));
  FollowPath& follow = frame_.Entities().AddOrGet<FollowPath>(creep);
  // The creep is put off the centre lane, so finding paths_[0] on the follower shows a choice and
  // not a copy.
  follow.PathInstance = paths_[1];
  follow.SourceNode = 1;
  follow.TargetNode = 2;
  follow.PathPlayer = Player1;

  TargetEffect_Unit one = Effect(Walker, 1);
  one.Flags = EUnitTargetEffectFlags::FollowTargetPath;
  std::vector<EntityHandle> units = Apply(one, Source(), creep);
  ASSERT_EQ(units.size(), 1u);
  const FollowPath& single = frame_.Entities().Get<FollowPath>(units[0]);
  EXPECT_EQ(single.PathInstance, paths_[0]) << "one follower takes the centre lane of the same path";
  EXPECT_EQ(single.SourceNode, 1);
  EXPECT_EQ(single.TargetNode, 2);
  EXPECT_EQ(single.PathPlayer, Player1);

  TargetEffect_Unit two = Effect(Walker, 2);
  two.Flags = EUnitTargetEffectFlags::FollowTargetPath;
  two.FollowPathBackwards = true;
  units = Apply(two, Source(), creep);
  ASSERT_EQ(units.size(), 2u);
  for (const EntityHandle unit : units) {
    const FollowPath& each = frame_.Entities().Get<FollowPath>(unit);
    // The lane is drawn, so the test can only ask that it be one of the three.
    EXPECT_NE(std::find(paths_.begin(), paths_.end(), each.PathInstance), paths_.end()) << "a drawn lane of path 1";
    EXPECT_TRUE(each.FollowPathBackwards);
    // Walking backwards is carried by the flag alone: the source node is still 1, not swapped with
    // the target node 2.
    EXPECT_EQ(each.SourceNode, 1) << "several followers keep the creep's node order";
  }
}

// A projectile that hits no entity brings its units onto the path of the creep it was fired at; the
// path it lends is not left on the projectile.
TEST_F(UnitEffectTest, AProjectileLendsTheCreepsPath) {
  Paths({0, 1, 2});
  // The source entity is turned into the projectile, so it is both what applies the effect and
  // what holds the path data.
  const EntityHandle projectile = Source();
  Projectile& shot = frame_.Entities().AddOrGet<Projectile>(projectile);
  shot.ProjectileSettings.Flags = EProjectileFlags::SpawnsUnitOnCreepFollowPath;
  // A side lane again, so that the centre lane expected below has to be looked up from it.
  shot.TargetFollowPathData.PathInstance = paths_[2];
  shot.TargetFollowPathData.PathPlayer = Player1;
  shot.TargetFollowPathData.SourceNode = 2;
  shot.TargetFollowPathData.TargetNode = 3;
  TargetEffect_Unit effect = Effect(Walker, 1);
  effect.Flags = EUnitTargetEffectFlags::FollowTargetPath;
  const std::vector<EntityHandle> units = Apply(effect, projectile, EntityHandle::None, {Fx(10), Fx(-7), {}});
  ASSERT_EQ(units.size(), 1u);
  const FollowPath& follow = frame_.Entities().Get<FollowPath>(units[0]);
  EXPECT_EQ(follow.PathInstance, paths_[0]) << "the same path number's centre lane";
  EXPECT_EQ(follow.SourceNode, 2);
  EXPECT_EQ(follow.TargetNode, 3);
  EXPECT_EQ(follow.PathPlayer, Player1);
  // The projectile had no FollowPath before the effect, so one found here would be a leftover of
  // the lending.
  EXPECT_FALSE(frame_.Entities().Has<FollowPath>(projectile));
}

TEST_F(UnitEffectTest, AnAuthoredSubPathPicksThatLane) {
  Paths({0, 1, 2});
  // The order has to match that of paths_, since the loop uses one index for both: centre 0, right
  // 1, left 2.
  const WaveSubpathType kinds[] = {WaveSubpathType::Center, WaveSubpathType::Right, WaveSubpathType::Left};
  for (std::size_t lane = 0; lane < 3; ++lane) {
    TargetEffect_Unit effect = Effect(Walker, 1);
    effect.Flags = EUnitTargetEffectFlags::FollowTargetPath;
    // Switches the authored lane on. Without it a lone follower takes the centre lane, as the
    // creep's follower does above.
    effect.canSelectSubPath = true;
    effect.SubPath = kinds[lane];
    const std::vector<EntityHandle> units = Apply(effect, Source(), EntityHandle::None, {Fx(1), Fx(-5), {}});
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(frame_.Entities().Get<FollowPath>(units[0]).PathInstance, paths_[lane]) << "lane " << lane;
  }
}

// A path that is not there ends this effect (its first unit stays) and the list goes on.
TEST_F(UnitEffectTest, APathErrorSkipsThatEffectOnly) {
  Paths({0});  // only the centre lane: any other drawn lane is missing
  TargetEffect unit{};
  std::memset(static_cast<void*>(&unit), 0, sizeof unit);
  *unit.Unit() = Effect(Walker, 1);
  unit.Unit()->Flags = EUnitTargetEffectFlags::FollowTargetPath;
  unit.Unit()->canSelectSubPath = true;
  // Only lane 0 was made, so this look-up has to fail.
  unit.Unit()->SubPath = WaveSubpathType::Left;
  const auto list = frame_.Heap().AllocateList<TargetEffect>(2);
  frame_.Heap().ResolveList(list).Add(unit);
  // Takes the first entry of a ready-made damage list and appends it behind the unit effect, so
  // that it is reached only if the list goes on.
  frame_.Heap().ResolveList(list).Add(frame_.Heap().ResolveList(DamageList(Fx(7)))[0]);
  const EntityHandle victim = Creep(Player1, Fx(0), Fx(4));

  lockstep::LogCapture log;
  // Counted after the victim is created, so the difference below comes from the effect.
  const std::size_t before = Units().size();
  TargetEffectUtils::ApplyEffects(frame_, list, Player0, Source(), At({Fx(1), Fx(-5), {}}, EntityHandle::None),
                                  EDamageRangeType::None, FixedPoint::Zero(), ERangeType::FiniteRange);
  EXPECT_EQ(Units().size(), before + 1) << "the unit created before the failed look-up stays";
  // A single line also shows that the damage effect raised no error of its own for lack of a
  // target. The 0 in the text is the failing effect's position in the list.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].Text, "Target effect 0 of the list failed: Path/subpath setting invalid");

  // The same list on the creep: the damage after the unit effect still lands.
  frame_.Heap().ResolveList(list)[0].Unit()->Flags = EUnitTargetEffectFlags::FollowTargetPath;
  TargetEffectUtils::ApplyEffects(frame_, list, Player0, Source(), At({}, victim), EDamageRangeType::None,
                                  FixedPoint::Zero(), ERangeType::FiniteRange);
  // Exactly one entry: the first application, which had no target, left nothing on the creep.
  EXPECT_EQ(Pending(victim), std::vector<FixedPoint>{Fx(7)});
}

// Levels count from 1, so level 2 picks the second value of each key: 4.2, cut to 4, for the count
// and 9 for the delay.
TEST_F(UnitEffectTest, ConfigurationKeysAndLevels) {
  ConfigurationValue count;
  count.Key = "count";
  count.Type = ConfigurationValueType::FP;
  count.FP.Values = {Ratio(27, 10), Ratio(42, 10)};
  ConfigurationValue delay;
  delay.Key = "delayBetweenSpawns";
  delay.Type = ConfigurationValueType::Int;
  delay.Int.Values = {5, 9};
  ConfigurationValue node;
  node.Dict.Values = {count, delay};
  TargetEffect_Unit effect = Effect();
  // A value other than zero, so that the reset by a node without this key can be seen.
  effect.ReductionPercentage = Ratio(1, 4);
  UnitEffects::Configure(effect, &node, 2, 3);
  EXPECT_EQ(effect.Count, 4) << "the integer part of the level's value";
  EXPECT_EQ(effect.Delay, 9);
  EXPECT_EQ(effect.ReductionPercentage, FixedPoint::Zero()) << "a missing reduction resets it";
  EXPECT_EQ(effect.Level, 2);
  EXPECT_EQ(effect.UpgradeLevel, 3);

  // Level 4 lies beyond the two values given above, which does no harm because nothing is looked
  // up without a node.
  UnitEffects::Configure(effect, nullptr, 4, 1);
  EXPECT_EQ(effect.Count, 4) << "without a node only the levels change";
  EXPECT_EQ(effect.Level, 4);
}

// The two flags act independently: one sets the creep's type, the other its IgnoreToEndWave mark,
// and neither replaces the other when both are set.
TEST_F(UnitEffectTest, WaveCreepsAreMarked) {
  TargetEffect_Unit effect = Effect();
  effect.Flags = static_cast<EUnitTargetEffectFlags>(static_cast<std::int32_t>(EUnitTargetEffectFlags::BoosterCreep) |
                                                     static_cast<std::int32_t>(EUnitTargetEffectFlags::IgnoreToEndWave));
  const std::vector<EntityHandle> units = Apply(effect, Source(), EntityHandle::None);
  ASSERT_EQ(units.size(), 1u);
  const WaveCreep& creep = frame_.Entities().Get<WaveCreep>(units[0]);
  EXPECT_EQ(creep.Type, WaveCreepType::Booster);
  EXPECT_TRUE(creep.IgnoreToEndWave);
}

// The units an effect spawns count as living units of its source while they live.
TEST_F(UnitEffectTest, SpawnedUnitsCountForTheirSource) {
  // The group lists which kinds of unit are counted together. It is added to the assets before the
  // counter that refers to it is set up.
  auto group = std::make_unique<SpawnGroupSettings>();
  group->Id = AssetId{520};
  group->Units = {AssetRefUnitSettings{Footman}};
  assets_.Add(std::move(group));
  const EntityHandle source = Source();
  SpawnCount& counts = frame_.Entities().AddOrGet<SpawnCount>(source);
  SpawnGroupCountItem item{};
  item.Group = AssetRefSpawnGroupSettings{AssetId{520}};
  // The counter has to be on the source before the effect is applied, so that the spawns find
  // something to raise.
  SpawnCounts::Initialize(frame_, counts, item, Player0);
  const std::vector<EntityHandle> units = Apply(Effect(Footman, 3), source, EntityHandle::None);
  ASSERT_EQ(units.size(), 3u);
  // Fetches the component anew on each call instead of holding the reference from above, as units
  // are created and destroyed between the calls. The inner check separates a count of 0 from a
  // group that is not counted.
  auto count = [&] {
    std::uint16_t value = 0;
    EXPECT_TRUE(SpawnCounts::TryGetCount(frame_, frame_.Entities().Get<SpawnCount>(source), item.Group, value));
    return value;
  };
  EXPECT_EQ(count(), 3);
  frame_.Entities().Destroy(units[0]);
  // Carries out the destruction that Destroy only marked; the count is read after that, when the
  // unit is really gone.
  frame_.Entities().DestroyPending();
  EXPECT_EQ(count(), 2);
}

// The flag decides whose SubUnit lists the follower, the target's or the source's, while the
// recorded Source is the same entity in both cases.
TEST_F(UnitEffectTest, FollowersAreListedOnTheirHoldersSubUnit) {
  struct Case {
    const char* Name;
    EUnitTargetEffectFlags Flag;
    bool OnTarget;  // whose SubUnit lists the follower
  };
  const Case cases[] = {
      {"a sub-unit of the target", EUnitTargetEffectFlags::SpawnAsSubunit, true},
      {"a sub-unit of the modifier's source", EUnitTargetEffectFlags::SpawnAsModifierSubUnit, false},
  };
  for (const Case& c : cases) {
    const EntityHandle source = Source();
    const EntityHandle target = Creep(Player0, Fx(8), Fx(-3));
    // Only the expected holder gets the component, so the look-up below has a single place where
    // the follower can be listed.
    frame_.Entities().AddOrGet<SubUnit>(c.OnTarget ? target : source);
    TargetEffect_Unit effect = Effect();
    effect.Flags = c.Flag;
    // Puts the unit at the target and not at the source, which makes the offset below differ from
    // zero.
    effect.ReferencePosition = EReferencePositionEntity::UseTarget;
    const std::vector<EntityHandle> units = Apply(effect, source, target);
    ASSERT_EQ(units.size(), 1u) << c.Name;
    const SubUnit& holder = frame_.Entities().Get<SubUnit>(c.OnTarget ? target : source);
    const auto list = frame_.Heap().ResolveList(holder.subunitsList);
    ASSERT_EQ(list.Count(), 1) << c.Name;
    EXPECT_EQ(list[0].Entity, units[0]) << c.Name;
    EXPECT_EQ(holder.Source, source) << c.Name;
    // At the target (8, -3), kept 6 to the right of the source at (2, -3).
    EXPECT_EQ(list[0].FollowOffset, (FixedVector2{Fx(6), Fx(0)})) << c.Name;
  }
}

}  // namespace
}  // namespace sim::testing::unit_effect
