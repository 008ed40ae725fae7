/*
 * Checks the target search from its parts up to whole boards. The first tests call the range and
 * board-half predicates directly; the table tests then change one property of a creep, a source or
 * the settings and look at whether the creep is found. Later tests cover crowds, the order of ties
 * and the candidate table kept between searches. Two tests build their expected result by running
 * ValidateTarget over the candidates, so the full search must agree with the one-target check in
 * both content and order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "tests/simulation/targeting/TargetSearchFixture.h"

namespace sim::testing::target_search {
namespace {

// An axis left at zero in minDistance or maxDistance sets no limit on that axis, which is why most
// rows leave one or both empty.
struct RangeCase {
  const char* why;
  FixedVector2 position;
  FixedPoint range;
  FixedVector2 minDistance;
  FixedVector2 maxDistance;
  bool expected;
};

const RangeCase RangeCases[] = {
    {"y is divided by 0.75: 0.75 on y lies on the edge", {{}, Centi(75)}, Fx(1), {}, {}, true},
    {"just past the squashed edge on y", {{}, Centi(76)}, Fx(1), {}, {}, false},
    {"the edge on x is included", {Fx(1), {}}, Fx(1), {}, {}, true},
    {"just past the edge on x", {Centi(101), {}}, Fx(1), {}, {}, false},
    {"a minimum on x alone excludes a band", {Centi(30), Centi(20)}, Fx(1), {Centi(50), {}}, {}, false},
    {"a minimum on both axes excludes only the rectangle", {Centi(30), Centi(60)}, Fx(1), {Centi(50), Centi(50)}, {},
     true},
    {"a minimum on both axes rejects inside both", {Centi(30), Centi(30)}, Fx(1), {Centi(50), Centi(50)}, {}, false},
    {"a minimum on y alone is read after perspective", {{}, Centi(45)}, Fx(1), {{}, Centi(50)}, {}, true},
    {"a maximum on x cuts inside the ellipse", {Centi(60), {}}, Fx(2), {}, {Centi(50), {}}, false},
    {"a maximum on y is read after perspective", {{}, Centi(45)}, Fx(2), {}, {{}, Centi(50)}, false},
    {"a negative offset uses its magnitude", {Centi(-60), {}}, Fx(2), {}, {Centi(50), {}}, false},
};

// The centre is the origin, so each row's position is also its offset from the centre.
TEST(TargetSearchRange, EllipseWithMinimumAndMaximum) {
  for (const RangeCase& c : RangeCases) {
    EXPECT_EQ(TargetSearcher::IsInRange({}, c.position, c.range, c.minDistance, c.maxDistance), c.expected) << c.why;
  }
}

// Only the signs of the two y values count, not the distance: a centre at y = -2 shares its half
// with a transform at -1, a centre at 2 with one at 1. A y of zero has no sign, so it matches
// nothing, not even another zero.
TEST(TargetSearchRange, CasterSideFollowsTheSignOfTheCentre) {
  VeyTransform below{};
  below.Position.Y = Fx(-1);
  VeyTransform above{};
  above.Position.Y = Fx(1);
  VeyTransform onLine{};
  EXPECT_TRUE(TargetSearcher::IsTargetInCasterSide({{}, Fx(-2)}, below));
  EXPECT_FALSE(TargetSearcher::IsTargetInCasterSide({{}, Fx(-2)}, above));
  EXPECT_TRUE(TargetSearcher::IsTargetInCasterSide({{}, Fx(2)}, above));
  EXPECT_FALSE(TargetSearcher::IsTargetInCasterSide({{}, {}}, onLine)) << "the centre line belongs to no half";
}

// All three creeps are valid, so a result of one comes from the limit alone: zero means neither no
// targets nor no limit.
TEST_F(TargetSearchTest, MaximumZeroCountsAsOne) {
  Candidate(Player1, Fx(0), Fx(-1));
  Candidate(Player1, Fx(1), Fx(-1));
  Candidate(Player1, Fx(2), Fx(-1));
  settings_.MaxTargetCount = 0;
  EXPECT_EQ(Find().size(), 1u);
}

// Two creeps fill five places as a, b, a, b, a. The fill comes before the cut, so lowering only
// the maximum to 3 keeps the first three entries of that same sequence.
TEST_F(TargetSearchTest, FillsByRepeatingInOrderThenCuts) {
  const EntityHandle a = Candidate(Player1, Fx(0), Fx(-1));
  const EntityHandle b = Candidate(Player1, Fx(1), Fx(-1));
  settings_.FillTargetCount = 5;
  settings_.MaxTargetCount = 5;
  EXPECT_EQ(Find(), (std::vector<EntityHandle>{a, b, a, b, a}));
  settings_.MaxTargetCount = 3;
  EXPECT_EQ(Find(), (std::vector<EntityHandle>{a, b, a}));
}

TEST_F(TargetSearchTest, NoTargetGivesNoneAndAnEmptyResult) {
  // The only creep belongs to the searching player, so the Enemy alliance leaves nothing to
  // repeat.
  Candidate(Player0, Fx(0), Fx(-1));
  settings_.FillTargetCount = 4;
  EXPECT_EQ(TargetSearcher::FindTarget(*frame_, {{}, Fx(-1)}, Player0, settings_, EntityHandle::None, false, nullptr,
                                       lists_),
            EntityHandle::None);
  EXPECT_TRUE(lists_.Result.empty()) << "filling must not run on an empty result";
}

// The current targets are passed as an array with its count. When they cover every valid creep the
// result is None, not a repeat of one of them.
TEST_F(TargetSearchTest, FindNewTargetSkipsTheCurrentTargets) {
  const EntityHandle a = Candidate(Player1, Fx(0), Fx(-1));
  const EntityHandle b = Candidate(Player1, Fx(1), Fx(-1));
  const EntityHandle onlyA[] = {a};
  EXPECT_EQ(TargetSearcher::FindNewTarget(*frame_, {{}, Fx(-1)}, Player0, settings_, onlyA, 1, EntityHandle::None,
                                          false, nullptr, lists_),
            b);
  // Listed in the opposite order to the search's, so the skip cannot depend on matching positions.
  const EntityHandle both[] = {b, a};
  EXPECT_EQ(TargetSearcher::FindNewTarget(*frame_, {{}, Fx(-1)}, Player0, settings_, both, 2, EntityHandle::None,
                                          false, nullptr, lists_),
            EntityHandle::None);
}

// The source is itself a valid ally in range, so each row shows whether the alliance or IgnoreSelf
// keeps it out.
TEST_F(TargetSearchTest, AllianceAndTheSourceItself) {
  const EntityHandle self = Candidate(Player0, Fx(0), Fx(-1));
  const EntityHandle ally = Candidate(Player0, Fx(1), Fx(-1));
  const EntityHandle enemy = Candidate(Player1, Fx(2), Fx(-1));
  struct Case {
    const char* why;
    ETargetAlliance alliance;
    bool ignoreSelf;
    std::vector<EntityHandle> expected;
  };
  // The lists are in creation order, which the search keeps for candidates that tie. Any leaves
  // the source out even with IgnoreSelf off, while Ally needs the flag for that.
  const Case cases[] = {
      {"Ally without IgnoreSelf may pick the source", ETargetAlliance::Ally, false, {self, ally}},
      {"Ally with IgnoreSelf never picks the source", ETargetAlliance::Ally, true, {ally}},
      {"Any skips only the source", ETargetAlliance::Any, false, {ally, enemy}},
      {"Enemy takes the other player only", ETargetAlliance::Enemy, false, {enemy}},
  };
  for (const Case& c : cases) {
    // Both fields are written for every row because settings_ is shared by the whole loop.
    settings_.Alliance = c.alliance;
    settings_.IgnoreSelf = c.ignoreSelf;
    EXPECT_EQ(Find({{}, Fx(-1)}, self), c.expected) << c.why;
  }
}

TEST_F(TargetSearchTest, BoardHalfAndOpponentSideLocks) {
  // The creep stands at y = 1 and the searches are centred on y = -1, so the two are on different
  // halves of the board.
  const EntityHandle across = Candidate(Player1, Fx(0), Fx(1));
  // Far more than the distance of 2 between them, so an empty result can only come from the half.
  settings_.Range = Fx(100);
  EXPECT_TRUE(Find().empty()) << "FiniteRange stays on the caster's half";
  settings_.RangeType = ERangeType::AllScreen;
  EXPECT_EQ(Find(), std::vector<EntityHandle>{across});
  settings_.RangeType = ERangeType::FiniteRange;
  // With the same FiniteRange that found nothing before, this alliance lifts the restriction to
  // the caster's half.
  settings_.Alliance = ETargetAlliance::EnemyBothSides;
  EXPECT_EQ(Find(), std::vector<EntityHandle>{across});

  settings_.Alliance = ETargetAlliance::Enemy;
  settings_.RangeType = ERangeType::OpponentSide;
  // A range of zero would exclude the creep if distance were still tested.
  settings_.Range = {};
  EXPECT_EQ(Find(), std::vector<EntityHandle>{across}) << "OpponentSide ignores distance";
  // The component's presence is enough here; it is not initialized with a duration first.
  frame_->Entities().AddOrGet<TargetLock>(across);
  EXPECT_TRUE(Find().empty()) << "a locked target is skipped";
}


// The first row is the unchanged creep and must be found. It gives the rejections below their
// meaning: each of them changes something on that creep or in the settings and loses it.
const ValidationCase ValidationCases[] = {
    {"a plain enemy creep in range", [](Frame&, EntityHandle, TargetingSettings&) {}, false,
     EAbilityTargetType::Melee, true},
    {"a disabled target",
     [](Frame& f, EntityHandle e, TargetingSettings&) { f.Entities().Get<Target>(e).IsDisabled = true; }, false,
     EAbilityTargetType::Melee, false},
    {"a dead creep", [](Frame& f, EntityHandle e, TargetingSettings&) { f.Entities().Get<Health>(e).CurrentHealth = {}; },
     false, EAbilityTargetType::Melee, false},
    {"OnlyTargetNotAlive finds a dead, disabled creep",
     [](Frame& f, EntityHandle e, TargetingSettings& s) {
       // Dead and disabled at once: either one alone rejects the creep in the rows above, and this
       // flag has to get past both.
       f.Entities().Get<Health>(e).CurrentHealth = {};
       f.Entities().Get<Target>(e).IsDisabled = true;
       s.Flags = ETargetingFlags::OnlyTargetNotAlive;
     },
     false, EAbilityTargetType::Melee, true},
    {"OnlyTargetNotAlive skips a living creep",
     [](Frame&, EntityHandle, TargetingSettings& s) { s.Flags = ETargetingFlags::OnlyTargetNotAlive; }, false,
     EAbilityTargetType::Melee, false},
    {"OnlyTargetNotAlive still finds a living tower",
     [](Frame& f, EntityHandle e, TargetingSettings& s) {
       // The tower keeps its health of 10. The flag rejects a living creep but not a living tower,
       // so the alive test depends on the unit kind.
       f.Entities().Get<Unit>(e).UnitType = EUnitType::Tower;
       s.UnitType = UnitTypeTarget::Tower;
       s.Flags = ETargetingFlags::OnlyTargetNotAlive;
     },
     false, EAbilityTargetType::Melee, true},
    {"a tower is not a unit by default",
     [](Frame& f, EntityHandle e, TargetingSettings&) { f.Entities().Get<Unit>(e).UnitType = EUnitType::Tower; },
     false, EAbilityTargetType::Melee, false},
    {"a missing tag",
     [](Frame& f, EntityHandle e, TargetingSettings& s) {
       // The tags are a mask that must be covered in full: with Hero and Creep asked, having Hero
       // alone is not enough. The next row asks for less than the creep has, and extra tags do no
       // harm.
       f.Entities().Get<Unit>(e).Tags = EUnitTags::Hero;
       s.UnitTags = EUnitTags::Hero | EUnitTags::Creep;
     },
     false, EAbilityTargetType::Melee, false},
    {"every asked tag present",
     [](Frame& f, EntityHandle e, TargetingSettings& s) {
       f.Entities().Get<Unit>(e).Tags = EUnitTags::Hero | EUnitTags::Creep;
       s.UnitTags = EUnitTags::Hero;
     },
     false, EAbilityTargetType::Melee, true},
    {"flying only skips a ground target",
     [](Frame&, EntityHandle, TargetingSettings& s) { s.Movement = ETargetMovementSpace::Flying; }, false,
     EAbilityTargetType::Melee, false},
    {"an untargetable enemy",
     [](Frame& f, EntityHandle e, TargetingSettings&) { f.Entities().Get<Unit>(e).Untargetable = true; }, false,
     EAbilityTargetType::Melee, false},
    {"an untargetable enemy with IncludeUntargetables",
     [](Frame& f, EntityHandle e, TargetingSettings& s) {
       // Untargetable blocks a plain search only. This flag lifts it, and so does an area effect,
       // which has its own block in UntargetableByAreaEffect.
       f.Entities().Get<Unit>(e).Untargetable = true;
       s.Flags = ETargetingFlags::IncludeUntargetables;
     },
     false, EAbilityTargetType::Melee, true},
    {"an untargetable enemy hit by an area effect",
     [](Frame& f, EntityHandle e, TargetingSettings&) { f.Entities().Get<Unit>(e).Untargetable = true; }, true,
     EAbilityTargetType::Melee, true},
    {"untargetable by area effects",
     [](Frame& f, EntityHandle e, TargetingSettings&) { f.Entities().Get<Unit>(e).UntargetableByAreaEffect = true; },
     true, EAbilityTargetType::Melee, false},
    {"untargetable by ranged, ranged search",
     [](Frame& f, EntityHandle e, TargetingSettings&) { f.Entities().Get<Unit>(e).UntargetableByRanged = true; },
     false, EAbilityTargetType::Ranged, false},
    {"untargetable by ranged, melee search",
     [](Frame& f, EntityHandle e, TargetingSettings&) { f.Entities().Get<Unit>(e).UntargetableByRanged = true; },
     false, EAbilityTargetType::Melee, true},
    {"out of range", [](Frame&, EntityHandle, TargetingSettings& s) { s.Range = Centi(50); }, false,
     EAbilityTargetType::Melee, false},
};

// Rows with an area effect or a ranged target type are checked through the search alone; the
// others go through ValidateTarget as well.
TEST_F(TargetSearchTest, ValidationSteps) {
  for (const ValidationCase& c : ValidationCases) Validate(c);
}

// A ranged ground attacker of player 0 searching around (0, -1) for a creep at (1, -1), on a grid
// of 4 x 2 tiles of size 1 whose column 0 (tiles 0 and 4) is path.
struct RangedSourceCase {
  // passAbility decides whether the search gets the ability or null, and targetType is passed next
  // to it. Most rows pass Melee there together with a ranged ability, so the outcome shows that
  // the ability's own type counts.
  const char* why;
  void (*setUp)(Frame& frame, EntityHandle source, EntityHandle candidate, TargetingSettings& settings,
                UnitBehavior_Ability& ability);
  bool passAbility;
  EAbilityTargetType targetType;
  bool expected;
};

// At x = 2.5 with tiles of size 1 the source stands in column 2, that is tile 2 or 6, and neither
// is path. The y stays at the value the source starts with.
void OffThePath(Frame& frame, EntityHandle source) {
  frame.Entities().Get<VeyTransform>(source).Position = {Centi(250), Centi(-50), {}};
}

// A source is held, meaning it finds no units, only when several conditions meet: a ranged
// ability, a ground source of kind Unit without the TowerUnit tag, a grid, and a tile that is not
// path. The rows first show the hold, then break one condition at a time while the source stays
// off the path.
const RangedSourceCase RangedSourceCases[] = {
    {"standing on a path tile it finds units",
     [](Frame&, EntityHandle, EntityHandle, TargetingSettings&, UnitBehavior_Ability&) {}, true,
     EAbilityTargetType::Melee, true},
    {"off the path it finds no units",
     [](Frame& f, EntityHandle s, EntityHandle, TargetingSettings&, UnitBehavior_Ability&) { OffThePath(f, s); }, true,
     EAbilityTargetType::Melee, false},
    {"off the path it still finds towers",
     [](Frame& f, EntityHandle s, EntityHandle c, TargetingSettings& settings, UnitBehavior_Ability&) {
       OffThePath(f, s);
       // Candidate and settings change together, since a tower is only found when towers are asked
       // for.
       f.Entities().Get<Unit>(c).UnitType = EUnitType::Tower;
       settings.UnitType = UnitTypeTarget::Tower;
     },
     true, EAbilityTargetType::Melee, true},
    {"a flying source is never held",
     [](Frame& f, EntityHandle s, EntityHandle, TargetingSettings&, UnitBehavior_Ability&) {
       OffThePath(f, s);
       f.Entities().Get<Unit>(s).MovementSpace = EMovementSpace::Flying;
     },
     true, EAbilityTargetType::Melee, true},
    {"a tower unit is never held",
     [](Frame& f, EntityHandle s, EntityHandle, TargetingSettings&, UnitBehavior_Ability&) {
       OffThePath(f, s);
       f.Entities().Get<Unit>(s).Tags = EUnitTags::TowerUnit;
     },
     true, EAbilityTargetType::Melee, true},
    {"a source that is not of kind Unit is never held",
     [](Frame& f, EntityHandle s, EntityHandle, TargetingSettings&, UnitBehavior_Ability&) {
       OffThePath(f, s);
       f.Entities().Get<Unit>(s).UnitType = EUnitType::Tower;
     },
     true, EAbilityTargetType::Melee, true},
    {"the current tile wins over the position: a path tile",
     [](Frame& f, EntityHandle s, EntityHandle, TargetingSettings&, UnitBehavior_Ability&) {
       OffThePath(f, s);
       // Tile 4 is path because 4 % 4 == 0, although the position lies in column 2.
       f.Entities().Get<Unit>(s).currentTile = 4;
     },
     true, EAbilityTargetType::Melee, true},
    {"the current tile wins over the position: a plain tile",
     [](Frame& f, EntityHandle s, EntityHandle, TargetingSettings&, UnitBehavior_Ability&) {
       // The reverse of the row above: the position stays in the path column, but tile 2 is not
       // path, so the source is held.
       f.Entities().Get<Unit>(s).currentTile = 2;
     },
     true, EAbilityTargetType::Melee, false},
    {"without a grid nobody is held",
     [](Frame& f, EntityHandle s, EntityHandle, TargetingSettings&, UnitBehavior_Ability&) {
       OffThePath(f, s);
       // The singleton lookup is used only to learn which entity carries the grid, since Remove
       // needs its handle.
       EntityHandle grid = EntityHandle::None;
       (void)f.Entities().TryGetSingleton<GridManager>(&grid);
       f.Entities().Remove<GridManager>(grid);
     },
     true, EAbilityTargetType::Melee, true},
    {"a melee ability is never held",
     [](Frame& f, EntityHandle s, EntityHandle, TargetingSettings&, UnitBehavior_Ability& ability) {
       OffThePath(f, s);
       // Rewriting the ability's type is enough, as the row still passes the ability itself.
       ability.TargetType = EAbilityTargetType::Melee;
     },
     true, EAbilityTargetType::Melee, true},
    {"a ranged target type without an ability is not held",
     [](Frame& f, EntityHandle s, EntityHandle, TargetingSettings&, UnitBehavior_Ability&) { OffThePath(f, s); },
     false, EAbilityTargetType::Ranged, true},
    {"a ranged ability skips targets untargetable by ranged",
     [](Frame& f, EntityHandle, EntityHandle c, TargetingSettings&, UnitBehavior_Ability&) {
       // The source stays on the path here, so the hold plays no part and only the immunity can
       // reject the creep.
       f.Entities().Get<Unit>(c).UntargetableByRanged = true;
     },
     true, EAbilityTargetType::Melee, false},
};

TEST_F(TargetSearchTest, RangedGroundSourcesAttackUnitsOnlyFromThePath) {
  for (const RangedSourceCase& c : RangedSourceCases) {
    // Everything is rebuilt for each row, because the rows move the source, change the settings
    // and in one case remove the grid.
    frame_ = std::make_unique<Frame>(*context_);
    settings_ = TargetingSettings{};
    settings_.Alliance = ETargetAlliance::Enemy;
    settings_.Range = Fx(5);
    settings_.MaxTargetCount = 10;
    GridManager& grid = frame_->Entities().AddOrGet<GridManager>(frame_->Entities().Create());
    grid.ColumnCount = 4;
    grid.RowCount = 2;
    grid.TileSize = Fx(1);
    grid.TileTypes = frame_->Heap().AllocateList<TileType>(8);
    auto types = frame_->Heap().ResolveList(frame_->Entities().GetSingleton<GridManager>().TileTypes);
    // Tiles are stored row by row, so tile % 4 is the column: tiles 0 and 4 become path and the
    // other six passable.
    for (std::int32_t tile = 0; tile < 8; ++tile) types.Add(tile % 4 == 0 ? TileType::Path : TileType::Passable);
    // At (0.5, -0.5) the source stands in column 0, on path. It belongs to the searching player,
    // so the Enemy alliance never returns it and the candidate is the only possible result.
    const EntityHandle source = Candidate(Player0, Centi(50), Centi(-50));
    const EntityHandle candidate = Candidate(Player1, Fx(1), Fx(-1));
    UnitBehavior_Ability ability{};
    ability.TargetType = EAbilityTargetType::Ranged;
    // Must follow the grid and both creeps, since the rows look these up in the frame and change
    // them.
    c.setUp(*frame_, source, candidate, settings_, ability);
    TargetSearcher::FindTargets(*frame_, {{}, Fx(-1)}, Player0, settings_, source, false,
                                c.passAbility ? &ability : nullptr, c.targetType, lists_);
    EXPECT_EQ(lists_.Result, c.expected ? std::vector<EntityHandle>{candidate} : std::vector<EntityHandle>{})
        << c.why;
  }
}

// With SelfSide the range is ignored until a minimum distance is set, so (4, -6) is found with a
// range of 1. Once a minimum of 0.5 on x is set, 0.2 is too near, 4 too far and 0.8 inside the
// band.
struct SelfSideCase {
  const char* why;
  FixedVector2 position;
  ETargetAlliance alliance;
  FixedVector2 minDistance;
  bool locked;
  bool expected;
};

// Range 1 around (0, -1).
const SelfSideCase SelfSideCases[] = {
    {"any distance on the caster's half without a minimum", {Fx(4), Fx(-6)}, ETargetAlliance::Enemy, {}, false, true},
    {"a locked target is skipped", {Fx(4), Fx(-6)}, ETargetAlliance::Enemy, {}, true, false},
    {"the other half is skipped even for EnemyBothSides", {Fx(0), Fx(1)}, ETargetAlliance::EnemyBothSides, {}, false,
     false},
    {"a minimum brings the range test: inside the minimum", {Centi(20), Fx(-1)}, ETargetAlliance::Enemy,
     {Centi(50), {}}, false, false},
    {"a minimum brings the range test: out of range", {Fx(4), Fx(-1)}, ETargetAlliance::Enemy, {Centi(50), {}}, false,
     false},
    {"a minimum brings the range test: in the band", {Centi(80), Fx(-1)}, ETargetAlliance::Enemy, {Centi(50), {}},
     false, true},
};

TEST_F(TargetSearchTest, SelfSideSearchesTheCastersHalf) {
  for (const SelfSideCase& c : SelfSideCases) {
    frame_ = std::make_unique<Frame>(*context_);
    // The settings are not reset between rows. That works because each field a row varies is
    // written again here, and the rest comes from the fixture.
    settings_.RangeType = ERangeType::SelfSide;
    settings_.Range = Fx(1);
    settings_.Alliance = c.alliance;
    settings_.MinDistance = c.minDistance;
    const EntityHandle candidate = Candidate(Player1, c.position.X, c.position.Y);
    if (c.locked) frame_->Entities().AddOrGet<TargetLock>(candidate).Initialize(5);
    EXPECT_EQ(Find(), c.expected ? std::vector<EntityHandle>{candidate} : std::vector<EntityHandle>{}) << c.why;
  }
}

// The immunity looks at the source's kind, so the search has to be given a source. The target
// stays immune to Unit throughout; only the source's change to Tower makes it findable.
TEST_F(TargetSearchTest, UnitKindImmunityAgainstTheSource) {
  const EntityHandle source = Candidate(Player0, Fx(0), Fx(-1));
  const EntityHandle target = Candidate(Player1, Fx(1), Fx(-1));
  frame_->Entities().Get<Unit>(target).UntargetableByUnitType = EUnitType::Unit;
  EXPECT_TRUE(Find({{}, Fx(-1)}, source).empty());
  frame_->Entities().Get<Unit>(source).UnitType = EUnitType::Tower;
  EXPECT_EQ(Find({{}, Fx(-1)}, source), std::vector<EntityHandle>{target});
}

// Without Unit the entity still has Target, Health and VeyTransform at valid values, so the answer
// must be false because of the missing component.
TEST_F(TargetSearchTest, ValidateTargetNeedsAllFourComponents) {
  const EntityHandle candidate = Candidate(Player1, Fx(1), Fx(-1));
  frame_->Entities().Remove<Unit>(candidate);
  EXPECT_FALSE(TargetSearcher::ValidateTarget(*frame_, {{}, Fx(-1)}, Player0, settings_, settings_.Range, candidate,
                                              EntityHandle::None, false));
}

TEST_F(TargetSearchTest, DensestCrowdCountsEachEntryTwice) {
  // With a radius of 1, A and B are in each other's crowd, while C at x = 5 has only itself.
  const EntityHandle a = Candidate(Player1, Fx(0), Fx(0));
  const EntityHandle b = Candidate(Player1, Centi(50), Fx(0));
  const EntityHandle c = Candidate(Player1, Fx(5), Fx(0));
  auto crowds = frame_->Heap().AllocateList<TargetPosition>(2);
  TargetSearcher::FindCrowdsOfUnits(*frame_, {a, b, c}, Fx(1), crowds);
  const auto view = frame_->Heap().ResolveList(crowds);
  // Stops the test before view[0] is read from an empty list.
  ASSERT_EQ(view.Count(), 1);
  // The sum starts with A's own x and then adds every member of the crowd, A included. In raw
  // units that is (0 + 0 + 32768) / 3 = 10922 after truncation. Starting from B would give (0.5 +
  // 0 + 0.5) / 3, raw 21845, so the value also shows whose crowd was kept.
  EXPECT_EQ(view[0].LastKnownPosition.X.Raw, 10922) << "(0 + 0 + 0.5) / 3; B's equal crowd does not replace it";
  EXPECT_EQ(view[0].Type, TargetPositionType::Position);
  EXPECT_EQ(view[0].SubPath, -1);
  EXPECT_EQ(view[0].PathNum, 1);
  EXPECT_EQ(view[0].LastKnownNodeTarget, 1);
}

// The first search leaves one crowd in the list and the second reuses that list, so a count of
// zero also shows that old crowds are removed.
TEST_F(TargetSearchTest, CrowdSearchOverOneTargetAimsAtIt) {
  const EntityHandle a = Candidate(Player1, Fx(1), Fx(-1));
  auto crowds = frame_->Heap().AllocateList<TargetPosition>(2);
  TargetSearcher::FindCrowdsTargets(*frame_, {{}, Fx(-1)}, Player0, settings_, Fx(1), EntityHandle::None, crowds,
                                    lists_);
  EXPECT_EQ(lists_.Result, std::vector<EntityHandle>{a});
  const auto view = frame_->Heap().ResolveList(crowds);
  ASSERT_EQ(view.Count(), 1);
  EXPECT_EQ(view[0].LastKnownPosition.X, Fx(1));
  EXPECT_EQ(view[0].LastKnownPosition.Y, Fx(-1));

  settings_.Flags = ETargetingFlags::HasMinTargetCount;
  // One creep is found and two are required, so the crowd step yields nothing although the search
  // itself succeeded.
  settings_.MinTargetCount = 2;
  TargetSearcher::FindCrowdsTargets(*frame_, {{}, Fx(-1)}, Player0, settings_, Fx(1), EntityHandle::None, crowds,
                                    lists_);
  EXPECT_EQ(frame_->Heap().ResolveList(crowds).Count(), 0) << "below the minimum, no crowd";
  EXPECT_EQ(lists_.Result, std::vector<EntityHandle>{a}) << "the found targets stay";
}


// The search that walked every entity and sorted everything in range before cutting, written out.
std::vector<EntityHandle> SearchSortingEverything(Frame& frame, FixedVector2 center, const TargetingSettings& settings,
                                                  bool& orderDefined) {
  // This is the plain reference for Find: ValidateTarget on every entity with the four components,
  // a full sort, then the cut. It shares the validation and the comparison with the search, so a
  // difference points at how the search skips, orders or cuts candidates.
  std::vector<EntityHandle> found;
  frame.Entities().ForEach<Target, Health, VeyTransform, Unit>(
      [&](EntityHandle entity, Target&, Health&, VeyTransform&, Unit&) {
        if (TargetSearcher::ValidateTarget(frame, center, Player0, settings, settings.Range, entity,
                                           EntityHandle::None, false)) {
          found.push_back(entity);
        }
      });
  TargetSorterList sorter(frame, settings.Sorting, center);
  sorter.Sort(frame, found);
  // Zero is not raised to one here as the search does, so callers must pass a maximum of at least
  // one.
  const std::size_t maxCount = settings.MaxTargetCount;
  // The order of the kept entries is defined when none of them ties with its successor.
  orderDefined = true;
  // The bound includes maxCount so that the last kept entry is also compared with the first one
  // cut. With a maximum of 3 and ten found, the pairs are 0-1, 1-2 and 2-3; a tie in the last pair
  // would leave open which of the two is kept.
  for (std::size_t i = 1; i < found.size() && i <= maxCount; ++i) {
    if (sorter.Compare(found[i - 1], found[i]) == 0) orderDefined = false;
  }
  if (found.size() > maxCount) found.resize(maxCount);
  return found;
}

// Up to 30 boards times 5 centres, 150 comparisons at most.
TEST_F(TargetSearchTest, ChoosesWhatSortingEveryCandidateChoseOnSeededBoards) {
  std::int32_t compared = 0;
  for (std::uint32_t seed = 1; seed <= 30; ++seed) {
    // The generator's sequence is fixed by the standard but the distribution's is not, so another
    // standard library may draw other boards. The test does not mind, since both searches run on
    // the same board.
    std::mt19937 random(seed);
    const auto uniform = [&](std::int64_t lo, std::int64_t hi) {
      return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
    };
    frame_ = std::make_unique<Frame>(*context_);
    for (int i = 0; i < 150; ++i) {
      // About a quarter of the creeps are the searching player's own and must be filtered out.
      // Positions cover both halves, so the half test is exercised too.
      const EntityHandle entity = Candidate(uniform(0, 3) == 0 ? Player0 : Player1,
                                            FixedPoint::FromRaw(uniform(-10 << 16, 10 << 16)),
                                            FixedPoint::FromRaw(uniform(-12 << 16, 12 << 16)));
      // Eleven equally likely draws, so about one creep in eleven is dead. The others get anything
      // from one raw unit up to 64, which makes equal health rare.
      frame_->Entities().Get<Health>(entity).CurrentHealth = FixedPoint::FromRaw(uniform(0, 10) == 0 ? 0 : uniform(1, 1 << 22));
      frame_->Entities().Get<Unit>(entity).Untargetable = uniform(0, 9) == 0;
      if (uniform(0, 4) == 0) frame_->Entities().Destroy(entity);  // pending: still a candidate
    }
    // Also drops the previous sorting list, which was allocated on the heap of a frame that no
    // longer exists.
    settings_ = TargetingSettings{};
    settings_.Alliance = ETargetAlliance::Enemy;
    settings_.RangeType = ERangeType::FiniteRange;
    settings_.Range = FixedPoint::FromRaw(uniform(1 << 16, 9 << 16));
    // Small next to the 150 creeps, so the cut often has something to remove.
    settings_.MaxTargetCount = static_cast<std::uint8_t>(uniform(1, 12));
    TargetSorter closest{};
    closest.ClosestDistance();
    TargetSorter weakest{};
    weakest.LessCurrentHealth();
    settings_.Sorting = frame_->Heap().AllocateList<TargetSorter>(2);
    auto keys = frame_->Heap().ResolveList(settings_.Sorting);
    // Even seeds sort by distance first and odd seeds by health, so each key serves both as the
    // main key and as the tie-breaker.
    keys.Add(seed % 2 == 0 ? closest : weakest);
    keys.Add(seed % 2 == 0 ? weakest : closest);
    for (int c = 0; c < 5; ++c) {
      // The centre's y runs from -10 to -1, so it never lies on the centre line, which belongs to
      // no half.
      const FixedVector2 center{FixedPoint::FromRaw(uniform(-8 << 16, 8 << 16)),
                                FixedPoint::FromRaw(uniform(-10 << 16, -(1 << 16)))};
      bool orderDefined = false;
      const std::vector<EntityHandle> expected = SearchSortingEverything(*frame_, center, settings_, orderDefined);
      // With a tie among the kept entries or at the cut, the reference has no single right answer
      // to compare with.
      if (!orderDefined) continue;
      ++compared;
      EXPECT_EQ(Find(center), expected) << "seed " << seed << ", centre " << c;
    }
  }
  // Without this the test could pass by skipping nearly every board.
  EXPECT_GT(compared, 100) << "too few boards with a defined order to compare";
}

TEST_F(TargetSearchTest, TiesKeepEntityIndexOrder) {
  std::vector<EntityHandle> all;
  // All creeps share one position and the same health, so no sort key can separate them.
  for (int i = 0; i < 20; ++i) all.push_back(Candidate(Player1, Fx(1), Fx(-1)));
  // An entity created last in a freed early slot comes in index order.
  frame_->Entities().DestroyInstantly(all[2]);
  // The new handle takes the old one's place in all, so the vector still lists the living creeps
  // in index order.
  all[2] = Candidate(Player1, Fx(1), Fx(-1));
  settings_.MaxTargetCount = 3;
  EXPECT_EQ(Find(), (std::vector<EntityHandle>{all[0], all[1], all[2]})) << "path exit, no path: all tie";
  TargetSorter closest{};
  closest.ClosestDistance();
  settings_.Sorting = frame_->Heap().AllocateList<TargetSorter>(1);
  frame_->Heap().ResolveList(settings_.Sorting).Add(closest);
  EXPECT_EQ(Find(), (std::vector<EntityHandle>{all[0], all[1], all[2]})) << "one key, all tie";
  // Still fewer than the 20 creeps, so the larger result is cut as well and must keep the same
  // order.
  settings_.MaxTargetCount = 15;
  const std::vector<EntityHandle> many = Find();
  EXPECT_EQ(many, std::vector<EntityHandle>(all.begin(), all.begin() + 15)) << "past the insertion limit";
}

// The search keeps a table of the candidates' components between searches: every change of the
// frame that a search must see is shown here.
TEST_F(TargetSearchTest, SeesEveryChangeSinceTheLastSearch) {
  // The creeps stand in a row inside the range of 5, so each one missing from a later result is
  // missing because of the change just made.
  const EntityHandle a = Candidate(Player1, Fx(0), Fx(-1));
  const EntityHandle b = Candidate(Player1, Fx(1), Fx(-1));
  const EntityHandle c = Candidate(Player1, Fx(2), Fx(-1));
  EXPECT_EQ(Find(), (std::vector<EntityHandle>{a, b, c}));

  frame_->Entities().Get<VeyTransform>(a).Position.X = Fx(40);
  EXPECT_EQ(Find(), (std::vector<EntityHandle>{b, c})) << "moved out of range";
  frame_->Entities().Get<Health>(b).CurrentHealth = {};
  EXPECT_EQ(Find(), (std::vector<EntityHandle>{c})) << "died";
  // A moves back and B is revived before C loses its component, so the result shows creeps
  // returning as well as one leaving.
  frame_->Entities().Get<VeyTransform>(a).Position.X = Fx(0);
  frame_->Entities().Get<Health>(b).CurrentHealth = Fx(1);
  frame_->Entities().Remove<Unit>(c);
  EXPECT_EQ(Find(), (std::vector<EntityHandle>{a, b})) << "lost a component";
  // D is created while A still exists, so it cannot take A's slot and comes after B. The number of
  // valid creeps is two before and after, so a check that only compared counts would miss the
  // exchange.
  const EntityHandle d = Candidate(Player1, Fx(3), Fx(-1));
  frame_->Entities().DestroyInstantly(a);
  EXPECT_EQ(Find(), (std::vector<EntityHandle>{b, d})) << "one destroyed, one created";

  // Another frame searched with the same lists, then this one again after that one changed.
  Frame copy(*frame_);
  // Only the copy's B moves out of range; the original keeps its own at x = 1.
  copy.Entities().Get<VeyTransform>(b).Position.X = Fx(40);
  TargetSearcher::FindTargets(copy, {{}, Fx(-1)}, Player0, settings_, EntityHandle::None, false, nullptr,
                              EAbilityTargetType::Melee, lists_);
  EXPECT_EQ(lists_.Result, std::vector<EntityHandle>{d}) << "the copy's own components";
  EXPECT_EQ(Find(), (std::vector<EntityHandle>{b, d})) << "the original's, untouched by the copy";
  *frame_ = copy;
  // frame_ is still the same object as in the search before, so its address alone does not reveal
  // that the contents were replaced.
  EXPECT_EQ(Find(), std::vector<EntityHandle>{d}) << "after the frame is overwritten by the copy";
}


// The search skips candidates far from the centre on either axis before the range test; around
// each edge of the ellipse, raw unit by raw unit, it must find exactly what the test accepts.
TEST_F(TargetSearchTest, FindsEveryCandidateTheRangeTestAcceptsAtTheEdges) {
  // Range and edge belong together: edge is the offset at which the range ends on one axis, and
  // the sweep runs to both sides of it.
  struct Edge {
    const char* why;
    FixedPoint range;
    FixedVector2 edge;  // offset from the centre
  };
  // On y the edge is 0.75 times the range, so 3 gives 2.25. The odd raw range 200001 gives
  // 150000.75, which is no whole raw unit; the sweep is centred on 150001, where rounding decides.
  const Edge edges[] = {
      {"right", Fx(3), {Fx(3), {}}},
      {"left", Fx(3), {-Fx(3), {}}},
      {"below, squashed by 0.75", Fx(3), {{}, -Centi(225)}},
      {"above, squashed by 0.75", Fx(3), {{}, Centi(225)}},
      {"an odd range", FixedPoint::FromRaw(200001), {{}, FixedPoint::FromRaw(-150001)}},
  };
  // Far enough from the centre line that the upper sweep, near y = -1.75, stays on the caster's
  // half. Only the range can reject a creep.
  const FixedVector2 center{{}, Fx(-4)};
  // Above the 241 creeps of one sweep, so the limit never cuts the result.
  settings_.MaxTargetCount = 255;
  for (const Edge& e : edges) {
    frame_ = std::make_unique<Frame>(*context_);
    settings_.Range = e.range;
    std::vector<EntityHandle> expected;
    for (std::int64_t offset = -120; offset <= 120; ++offset) {
      // The sweep moves along the axis the edge lies on, and the other coordinate stays at the
      // centre's value.
      const bool onX = e.edge.X.Raw != 0;
      const FixedPoint step = FixedPoint::FromRaw(offset);
      const EntityHandle entity = Candidate(Player1, center.X + e.edge.X + (onX ? step : FixedPoint{}),
                                            center.Y + e.edge.Y + (onX ? FixedPoint{} : step));
      if (TargetSearcher::ValidateTarget(*frame_, center, Player0, settings_, settings_.Range, entity,
                                         EntityHandle::None, false)) {
        // Collected in creation order on a fresh frame, which is the order the search gives to
        // creeps that tie.
        expected.push_back(entity);
      }
    }
    // Some creeps must be accepted and some rejected; otherwise the sweep missed the edge and
    // equal lists would prove nothing about it.
    ASSERT_FALSE(expected.empty()) << e.why;
    ASSERT_LT(expected.size(), 241u) << e.why << ": the sweep crosses the edge";
    EXPECT_EQ(Find(center), expected) << e.why;
  }
}

}  // namespace
}  // namespace sim::testing::target_search
