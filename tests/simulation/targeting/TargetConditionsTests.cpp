/*
 * Checks what each kind of target condition accepts, on single entities, on positions and on whole
 * target lists, and then how conditions and settings are configured, copied and freed. An accessor
 * such as BelowHealth() selects the kind and gives access to its fields, while the Try form reads
 * them back. Conditions that carry lists own them in the frame heap, so several tests note the
 * handles before Deinitialize and then expect a second Free to fail. The last test runs a
 * condition through a complete search.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/core/Frame.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/targeting/TargetSearch.h"
#include "simulation/units/ConfigurationValue.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "tests/simulation/targeting/TargetConditionsFixture.h"

namespace sim::testing::target_conditions {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

// The threshold itself is excluded: with 50, a health of 49 passes and 50 does not.
TEST_F(TargetConditionTest, BelowHealthIsStrict) {
  TargetCondition condition{};
  condition.BelowHealth()->HealthThreshold = Fx(50);
  const EntityHandle unit = MakeUnit();
  frame_->Entities().Get<Health>(unit).CurrentHealth = Fx(49);
  EXPECT_TRUE(Check(condition, unit));
  frame_->Entities().Get<Health>(unit).CurrentHealth = Fx(50);
  EXPECT_FALSE(Check(condition, unit));
  // Takes away the component and not just the health, so the check has to cope with an entity that
  // has no Health at all.
  frame_->Entities().Remove<Health>(unit);
  EXPECT_FALSE(Check(condition, unit)) << "no Health, no pass";
}

TEST_F(TargetConditionTest, TagListsAnyAndNone) {
  const EntityHandle bossHero = MakeUnit({}, EUnitTags::Boss | EUnitTags::Hero);
  const EntityHandle hero = MakeUnit({}, EUnitTags::Hero);
  struct Case {
    const char* why;
    bool any;
    std::vector<EUnitTags> tags;
    bool bossHeroPasses;
    bool heroPasses;
  };
  // An entry matches when the unit has all of its bits. Boss|Hero therefore matches the boss hero
  // but not the plain hero, which has one of the two. Any needs one matching entry and None needs
  // there to be none, which also explains the opposite results for an empty list.
  const Case cases[] = {
      {"Any with an empty list accepts none", true, {}, false, false},
      {"None with an empty list accepts every unit", false, {}, true, true},
      {"an Any entry needs all its bits", true, {EUnitTags::Boss | EUnitTags::Hero}, true, false},
      {"Any passes on any entry", true, {EUnitTags::Creep, EUnitTags::Hero}, true, true},
      {"None rejects a unit matching one entry", false, {EUnitTags::Boss}, false, true},
  };
  for (const Case& c : cases) {
    TargetCondition condition{};
    // Allocated even when the case has no tags, so these cases cover a present list with no
    // elements, not an absent one.
    auto list = frame_->Heap().AllocateList<EUnitTags>(4);
    for (const EUnitTags tag : c.tags) frame_->Heap().ResolveList(list).Add(tag);
    if (c.any) {
      condition.HasAnyUnitTags()->Tags = list;
    } else {
      condition.HasNoneUnitTags()->Tags = list;
    }
    EXPECT_EQ(Check(condition, bossHero), c.bossHeroPasses) << c.why;
    EXPECT_EQ(Check(condition, hero), c.heroPasses) << c.why;
    // The condition owns its tag list and frees it here. The local pointer still holds the old
    // handle, so the next line can show that there is nothing left to free.
    condition.Deinitialize(*frame_);
    EXPECT_FALSE(frame_->Heap().Free(list)) << c.why << ": the list is freed once";
  }
}

TEST_F(TargetConditionTest, UnitFieldTests) {
  const EntityHandle unit = MakeUnit();
  auto& u = frame_->Entities().Get<Unit>(unit);
  u.Size = EUnitSize::Big;
  u.TeleportCount = 1;
  u.GoldReward = 5;
  u.Settings.Id = lockstep::AssetId{7};

  TargetCondition size{};
  // The unit is Big, the second entry, so one match anywhere in the list is enough.
  size.UnitSize()->Size = List({EUnitSize::Small, EUnitSize::Big});
  EXPECT_TRUE(Check(size, unit));
  TargetCondition emptySize{};
  // Called just to select the kind. Its fields stay at their defaults, so the size list is absent.
  emptySize.UnitSize();
  EXPECT_FALSE(Check(emptySize, unit)) << "an absent size list accepts none";

  TargetCondition teleport{};
  // The limit is exclusive: a TeleportCount of 1 passes and 2 does not.
  teleport.BelowTeleport()->maxTeleportExclusive = 2;
  EXPECT_TRUE(Check(teleport, unit));
  u.TeleportCount = 2;
  EXPECT_FALSE(Check(teleport, unit));

  TargetCondition gold{};
  gold.HasGoldReward()->Invert = false;
  EXPECT_TRUE(Check(gold, unit));
  gold.HasGoldReward()->Invert = true;
  EXPECT_FALSE(Check(gold, unit));

  TargetCondition units{};
  // Units are matched by the asset id of their settings. The unit has id 7, so the second
  // reference accepts it.
  units.TargetUnits()->Units = List({AssetRefUnitSettings{lockstep::AssetId{3}}, AssetRefUnitSettings{lockstep::AssetId{7}}});
  EXPECT_TRUE(Check(units, unit));
  units.TargetUnits()->Invert = true;
  EXPECT_FALSE(Check(units, unit));

  TargetCondition stunned{};
  // The unit carries nothing that stuns it, so the plain condition would fail and the inverted one
  // passes.
  stunned.IsStunned()->Invert = true;
  EXPECT_TRUE(Check(stunned, unit)) << "not stunned, inverted";

  TargetCondition squad{};
  squad.ExludeSquadUnits();
  EXPECT_TRUE(Check(squad, unit));
  const EntityHandle squadEntity = frame_->Entities().Create();
  frame_->Entities().AddOrGet<Squad>(squadEntity);
  // The component is fetched again instead of going through u, because an entity and a component
  // were added since that reference was taken.
  frame_->Entities().Get<Unit>(unit).Squad = squadEntity;
  EXPECT_FALSE(Check(squad, unit));
  squad.ExludeSquadUnits()->Invert = true;
  EXPECT_TRUE(Check(squad, unit));
}

// Without a FollowPath the condition fails. With one it passes, whatever the path, until
// ExcludeAlternativePaths is set. From then on the flag of the PathInstance decides.
TEST_F(TargetConditionTest, FollowingPathCanExcludeAlternativePaths) {
  const EntityHandle unit = MakeUnit();
  TargetCondition condition{};
  condition.FollowingPath();
  EXPECT_FALSE(Check(condition, unit));
  const EntityHandle path = frame_->Entities().Create();
  frame_->Entities().AddOrGet<PathInstance>(path).isAlternativePath = true;
  // The unit does not carry the flag itself. The condition has to go from the unit's FollowPath to
  // the path entity and read isAlternativePath there.
  frame_->Entities().AddOrGet<FollowPath>(unit).PathInstance = path;
  EXPECT_TRUE(Check(condition, unit));
  condition.FollowingPath()->ExcludeAlternativePaths = true;
  EXPECT_FALSE(Check(condition, unit));
  // The same condition and unit pass again once the path is an ordinary one, so the rejection came
  // from the flag.
  frame_->Entities().Get<PathInstance>(path).isAlternativePath = false;
  EXPECT_TRUE(Check(condition, unit));
}

// A kind a check cannot evaluate is a content or code fault: logged, and the check fails, so the
// search goes on with its next candidate instead of losing the system's tick.
TEST_F(TargetConditionTest, KindsACheckCannotEvaluateAreLoggedAndFail) {
  const EntityHandle unit = MakeUnit();
  TargetCondition positions{};
  // This kind judges positions, so a check on an entity cannot evaluate it. The reverse case is
  // the stun condition below, which is asked about a position.
  positions.ExludeUnitPositions();
  TargetCondition none{};
  TargetCondition entityOnly{};
  entityOnly.IsStunned();
  // Has to exist before the checks run, since it collects the lines they log. One line per failed
  // check makes three.
  lockstep::LogCapture capture;
  EXPECT_FALSE(Check(positions, unit));
  EXPECT_FALSE(Check(none, unit));
  EXPECT_FALSE(entityOnly.Check(*frame_, lockstep::FixedVector3{}));
  ASSERT_EQ(capture.Lines().size(), 3u);
  for (const auto& line : capture.Lines()) EXPECT_EQ(line.Text, "Method not implemented");
}

TEST_F(TargetConditionTest, ExludeUnitPositionsKeepsPositionsAwayFromNamedUnits) {
  const AssetRefUnitSettings named{lockstep::AssetId{7}};
  // Stands at (0, -1), and the unit of other settings at (4, -1). The distances in the cases are
  // measured from these two points.
  frame_->Entities().Get<Unit>(MakeUnit()).Settings = named;
  frame_->Entities().Get<Unit>(MakeUnit(Fx(4))).Settings = AssetRefUnitSettings{lockstep::AssetId{8}};
  TargetCondition condition{};
  condition.ExludeUnitPositions()->Unit = named;
  condition.ExludeUnitPositions()->Range = Fx(1);
  // Integer division rounds this down, so nine tenths can never come out above 0.9 and stay clear
  // of the Range of 1.
  const FixedPoint tenth = FixedPoint::FromRaw(FixedPoint::One / 10);
  struct Case {
    const char* why;
    lockstep::FixedVector3 position;
    bool expected;
  };
  // A position fails when it is nearer than Range to a named unit. At 0.9 it is too near along x
  // and along y alike, while at exactly 1 it passes. The position at height 5 is directly above
  // the unit, so its distance counts as 0.
  const Case cases[] = {
      {"0.9 from the named unit", {tenth * 9, Fx(-1), {}}, false},
      {"exactly Range away is clear", {Fx(1), Fx(-1), {}}, true},
      {"a plain circle, no perspective on y", {{}, Fx(-1) + tenth * 9, {}}, false},
      {"height is ignored", {{}, Fx(-1), Fx(5)}, false},
      {"a unit of other settings does not count", {Fx(4), Fx(-1), {}}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(condition.Check(*frame_, c.position), c.expected) << c.why;
}

TEST_F(TargetConditionTest, DuplicateCopiesTheListsOfTheListKinds) {
  TargetCondition sizes{};
  sizes.UnitSize()->Size = List({EUnitSize::Small, EUnitSize::Big});
  TargetCondition copy = sizes.Duplicate(*frame_);
  // With a shared handle, freeing the original would free the copy's list too, and the checks that
  // follow would mean nothing.
  ASSERT_NE(copy.TryUnitSize()->Size.Handle, sizes.TryUnitSize()->Size.Handle);
  sizes.Deinitialize(*frame_);
  const EntityHandle big = MakeUnit();
  frame_->Entities().Get<Unit>(big).Size = EUnitSize::Big;
  EXPECT_TRUE(Check(copy, big)) << "the copy keeps its values after the original is freed";
  copy.Deinitialize(*frame_);

  TargetCondition units{};
  units.TargetUnits()->Invert = true;
  // Duplicate must not allocate a list where the original has none, so handle 0 stays 0 while
  // Invert is still carried over.
  EXPECT_EQ(units.Duplicate(*frame_).TryTargetUnits()->Units.Handle, 0u) << "an absent list stays absent";
  EXPECT_TRUE(units.Duplicate(*frame_).TryTargetUnits()->Invert);
  TargetCondition teleport{};
  teleport.BelowTeleport()->maxTeleportExclusive = 3;
  EXPECT_EQ(teleport.Duplicate(*frame_).TryBelowTeleport()->maxTeleportExclusive, 3);
}

// Builds a configuration node whose values are indexed by level: with {1, 2}, level 2 reads the
// second value.
ConfigurationValue Level(std::string key, std::vector<std::int64_t> values) {
  ConfigurationValue node;
  node.Key = std::move(key);
  node.Type = ConfigurationValueType::FP;
  for (const std::int64_t value : values) node.FP.Values.push_back(FixedPoint::FromInt(value));
  return node;
}

TEST_F(TargetConditionTest, SettingsConfigureDuplicateAndFreeTheirLists) {
  // Two conditions with a configurable number and one that owns a list, so a single settings
  // record covers configuring, deep copying and freeing.
  TargetCondition teleport{};
  teleport.BelowTeleport()->maxTeleportExclusive = 9;
  TargetCondition positions{};
  positions.ExludeUnitPositions()->Range = Fx(9);
  TargetCondition tags{};
  tags.HasAnyUnitTags()->Tags = List({EUnitTags::Hero});
  TargetSorter prioritized{};
  prioritized.Prioritize_Unit()->UnitsToPrioritize = List({EUnitTags::Boss});
  TargetingSettings settings{};
  settings.ExtraConditions = List({teleport, positions, tags});
  settings.Sorting = List({prioritized});

  ConfigurationValue configuration;
  configuration.Dict.Values = {Level("maxTeleport", {1, 2}), Level("exludeRange", {3, 4})};
  // Level 2 takes the second value under each key. The 9 in the teleport condition becomes 2, and
  // the 9 in the range becomes 4.
  Configure(settings, *frame_, configuration, 2, EntityHandle::None);
  const auto configured = frame_->Heap().ResolveList(settings.ExtraConditions);
  EXPECT_EQ(configured[0].TryBelowTeleport()->maxTeleportExclusive, 2) << "written back into the list";
  EXPECT_EQ(configured[1].TryExludeUnitPositions()->Range, Fx(4));

  // Every list of a settings record: its two lists and the lists their elements own.
  auto handles = [&](const TargetingSettings& s) {
    return std::vector<std::uint32_t>{
        s.ExtraConditions.Handle, s.Sorting.Handle,
        frame_->Heap().ResolveList(s.ExtraConditions)[2].TryHasAnyUnitTags()->Tags.Handle,
        frame_->Heap().ResolveList(s.Sorting)[0].TryPrioritize_Unit()->UnitsToPrioritize.Handle};
  };
  // Copied after Configure, so the copy is expected to carry the configured range of 4.
  TargetingSettings copy = Duplicate(settings, *frame_);
  // The handles are collected while the lists are alive. The helper resolves the outer lists to
  // reach the inner ones, which is no longer possible after Deinitialize.
  const std::vector<std::uint32_t> originals = handles(settings);
  const std::vector<std::uint32_t> copies = handles(copy);
  for (std::size_t i = 0; i < copies.size(); ++i) EXPECT_NE(copies[i], originals[i]) << "list " << i;
  EXPECT_EQ(frame_->Heap().ResolveList(copy.ExtraConditions)[1].TryExludeUnitPositions()->Range, Fx(4));
  const auto copiedTags = frame_->Heap().ResolveList(copy.Sorting)[0].TryPrioritize_Unit()->UnitsToPrioritize;
  EXPECT_EQ(frame_->Heap().ResolveList(copiedTags)[0], EUnitTags::Boss);

  // The copy is freed first, to show that the original keeps its three conditions. Then the
  // original is freed in the same way.
  Deinitialize(copy, *frame_);
  EXPECT_EQ(copy.ExtraConditions.Handle, 0u);
  EXPECT_EQ(copy.Sorting.Handle, 0u);
  for (const std::uint32_t handle : copies) EXPECT_FALSE(frame_->Heap().Free(handle)) << "already freed";
  EXPECT_EQ(frame_->Heap().ResolveList(settings.ExtraConditions).Count(), 3) << "the original is untouched";
  Deinitialize(settings, *frame_);
  for (const std::uint32_t handle : originals) EXPECT_FALSE(frame_->Heap().Free(handle)) << "already freed";

  TargetingSettings none{};
  // Settings with both handles at 0 go through Configure, Duplicate and Deinitialize, none of
  // which may need a list to be there.
  Configure(none, *frame_, configuration, 1, EntityHandle::None);
  const TargetingSettings noneCopy = Duplicate(none, *frame_);
  EXPECT_EQ(noneCopy.ExtraConditions.Handle, 0u);
  EXPECT_EQ(noneCopy.Sorting.Handle, 0u);
  Deinitialize(none, *frame_);
}

TEST_F(TargetConditionTest, ClusterKeepsEntriesWithEnoughLaterNeighbours) {
  // All four within the 0.55 radius of each other: only the first Count - 1 entries can qualify.
  std::vector<EntityHandle> four;
  // The units stand at equal steps along x. The last is 3 × 6553 = 19659 raw units from the first,
  // the widest gap in the group.
  for (std::int32_t i = 0; i < 4; ++i) four.push_back(MakeUnit(FixedPoint::FromRaw(i * 6553)));
  TargetCondition cluster{};
  // With Count 3 an entry needs two neighbours later in the list. Entry 0 has three and entry 1
  // has two, so both stay. Entry 2 has one and entry 3 has none, so they go.
  cluster.TargetCluster()->Count = 3;
  // Passed to each call without being cleared here, so a result must not depend on what the call
  // before left in it.
  std::vector<EntityHandle> auxiliary;
  std::vector<EntityHandle> targets = four;
  cluster.FilterCollection(*frame_, EntityHandle::None, targets, auxiliary);
  EXPECT_EQ(targets, (std::vector<EntityHandle>{four[0], four[1]}));

  targets = {four[0], four[1]};
  cluster.FilterCollection(*frame_, EntityHandle::None, targets, auxiliary);
  EXPECT_TRUE(targets.empty()) << "fewer targets than Count empties the list";

  const EntityHandle far = MakeUnit(Fx(3));
  // Order matters here. The first entry has two neighbours after it, the far unit has none, and
  // the next has just one. One entry stays, although three units stand close together.
  targets = {four[0], far, four[1], four[2]};
  cluster.FilterCollection(*frame_, EntityHandle::None, targets, auxiliary);
  EXPECT_EQ(targets, std::vector<EntityHandle>{four[0]});

  // With 0 or 1 an entry needs no neighbour at all, so the filter has nothing to remove.
  for (const std::uint8_t count : {0, 1}) {
    cluster.TargetCluster()->Count = count;
    targets = four;
    cluster.FilterCollection(*frame_, EntityHandle::None, targets, auxiliary);
    EXPECT_EQ(targets, four) << "Count " << int{count} << " leaves the list";
    // The far unit has no neighbours and still passes, because the cluster is judged on the whole
    // list in FilterCollection and not in Check.
    EXPECT_TRUE(Check(cluster, far)) << "the cluster never rejects one entity";
  }
}

TEST_F(TargetConditionTest, SearchAppliesEveryExtraCondition) {
  const EntityHandle hero = MakeUnit({}, EUnitTags::Hero);
  const EntityHandle creep = MakeUnit(Fx(1), EUnitTags::Creep);
  // Both units get the same owner, target component and unit type, and both are within the range
  // of 5. The tag condition is then what separates them.
  for (const EntityHandle e : {hero, creep}) {
    frame_->Entities().AddOrGet<Owner>(e).Player = lockstep::PlayerIndex::FromIndex(1);
    frame_->Entities().AddOrGet<Target>(e);
    frame_->Entities().Get<Unit>(e).UnitType = EUnitType::Unit;
  }
  TargetCondition onlyHeroes{};
  onlyHeroes.HasAnyUnitTags()->Tags = List({EUnitTags::Hero});
  TargetingSettings settings{};
  settings.Alliance = ETargetAlliance::Enemy;
  settings.Range = Fx(5);
  // Leaves room for both units, so the creep cannot be missing because the result was full.
  settings.MaxTargetCount = 5;
  settings.ExtraConditions = List({onlyHeroes});
  TargetSearcher::SearchLists lists;
  EXPECT_EQ(TargetSearcher::FindTargets(*frame_, {{}, Fx(-1)}, lockstep::PlayerIndex::FromIndex(0), settings,
                                        EntityHandle::None, false, nullptr, EAbilityTargetType::Melee, lists),
            std::vector<EntityHandle>{hero});
}

}  // namespace
}  // namespace sim::testing::target_conditions
