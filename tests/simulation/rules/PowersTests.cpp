// What a cast puts on the board: one unit, on the nearest path or not; a group at mirrored
// offsets, as a squad or not; their spawn times, fades and sounds; and the per-level values of a
// power.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "simulation/core/Constants.h"
#include "simulation/match/GeneratedPrototypes.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/rules/DailyMissionsSystem.h"
#include "simulation/rules/Powers.h"
#include "simulation/units/ConfigurationSettings.h"
#include "tests/simulation/rules/RulesFixture.h"

namespace sim::rulestest {
namespace {

using authoring::AssetIdOfName;

// These ids are what Start adds to the asset store next to the loaded content, and it expects each
// one to be free there. Single and Group add their small index to PowerBase, so an index below
// 0x100 stays clear of ConfigurationId.
constexpr std::uint64_t StatueBody = 0x7E57000000D00000ull;     // a unit that stays where it is put
constexpr std::uint64_t DraggableBody = 0x7E57000000D00001ull;  // the same, draggable
constexpr std::uint64_t SquadBody = 0x7E57000000D00002ull;      // a selectable squad
constexpr std::uint64_t Statue = 0x7E57000000D00010ull;
constexpr std::uint64_t Draggable = 0x7E57000000D00011ull;
constexpr std::uint64_t PowerBase = 0x7E57000000D00100ull;
constexpr std::uint64_t ConfigurationId = 0x7E57000000D00200ull;

// Fractions go in as ratios: Fx(1, 2) is 0.5 and Fx(3, 2) is 1.5, with no floating-point value on
// the way.
FixedPoint Fx(std::int64_t numerator, std::int64_t denominator = 1) { return FixedPoint::FromRatio(numerator, denominator); }
FixedVector3 At(FixedPoint x, FixedPoint y) { return {x, y, FixedPoint::Zero()}; }

// unit is the id of a UnitSettings such as Statue, not of a body. HasDelay is kept apart from
// Delay, so a delay of zero given on purpose differs from no delay at all, though both store zero.
SpawnUnitData_Prototype Entry(std::uint64_t unit, FixedPoint x, FixedPoint y, std::optional<FixedPoint> delay = std::nullopt) {
  SpawnUnitData_Prototype entry;
  entry.UnitSettings = AssetRefUnitSettings{lockstep::AssetId{unit}};
  entry.Position = At(x, y);
  entry.HasDelay = delay.has_value();
  entry.Delay = delay.value_or(FixedPoint::Zero());
  return entry;
}

// A match on the sample board with a few units of its own, and powers that each test builds. Add
// powers with Single or Group before Begin, because Start hands the queued assets to the asset
// store just once. Cast then works on the running frame, and the query helpers read back what it
// created.
class PowerMatch : public RulesMatch {
 public:
  PowerMatch() {
    std::string error;
    EXPECT_TRUE(UseContentBoard(&error)) << error;
    // The bodies come first here only for reading order; units name them by id, and the ids are
    // looked up once the match runs.
    Body(StatueBody, false, false);
    Body(DraggableBody, true, false);
    Body(SquadBody, false, true);
    UnitOf(Statue, StatueBody, false);
    UnitOf(Draggable, DraggableBody, true);
    // SquadBody stands for the entity a squad cast creates. It is built without
    // SelectableDraggable, which lets a test see whether the cast added that component.
    Gameplay().SquadPrefab = lockstep::EntityPrototypeRef{SquadBody};
    // The sound prototype comes from the loaded content, so UseContentBoard has to succeed for
    // this id to lead anywhere.
    Gameplay().GenericSound = lockstep::EntityPrototypeRef{AssetIdOfName("prototypes/sound").Value};
  }

  // The reference stays in use after Begin: tests pass it to Cast later on. With the default build
  // time of zero the unit is placed at once and gets no Spawn component.
  PowerSettings& Single(std::uint64_t id, bool centerToPath, FixedPoint buildTime = FixedPoint::Zero()) {
    auto& power = AddAsset<PowerSettings>(PowerBase + id);
    power.BuildTime = buildTime;
    // The tag selects which part of Behavior a cast reads, so it must agree with the part filled
    // in below.
    power.Behavior.Tag = "SPAWN_UNIT";
    power.Behavior.Spawn_Unit.UnitSettings = AssetRefUnitSettings{lockstep::AssetId{Statue}};
    power.Behavior.Spawn_Unit.CenterToPath = centerToPath;
    return power;
  }
  // units holds offsets from the cast position, not positions on the board. buildTime applies to
  // the whole group, while an entry's own delay applies to that entry alone.
  PowerSettings& Group(std::uint64_t id, std::vector<SpawnUnitData_Prototype> units, bool isSquad,
                       FixedPoint buildTime = FixedPoint::Zero(), bool fadeIn = false) {
    auto& power = AddAsset<PowerSettings>(PowerBase + id);
    power.BuildTime = buildTime;
    power.FadeIn = fadeIn;
    power.Behavior.Tag = "SPAWN_UNITS";
    power.Behavior.Spawn_Units.Units = std::move(units);
    power.Behavior.Spawn_Units.IsSquad = isSquad;
    return power;
  }

  // Both players set up; the match in its warm-up.
  void Begin() { StartReadyMatch(); }

  // Calls the rule directly instead of sending a player command, so the results can be read at
  // once and no tick passes between the cast and the checks.
  void Cast(const PowerSettings& power, int player, FixedVector3 position) {
    PowerSettingsExtensions::CreatePower(F(), power, Pl(player), position, 1);
  }

  // The units the player's powers created, in creation order.
  std::vector<EntityHandle> SpellUnits(int player) {
    std::vector<EntityHandle> units;
    // Callers take [0] for the oldest unit and back() for the newest, so they depend on the order
    // in which ForEach visits the entities.
    F().Entities().ForEach<Unit, Spawner, Owner>([&](EntityHandle entity, Unit&, Spawner& spawner, Owner& owner) {
      // The spawner type keeps out units that came onto the board in some other way, such as the
      // fixture's wave creeps, which are initialized with ESpawnerType::None.
      if (spawner.Type == ESpawnerType::Spell && owner.Player == Pl(player)) units.push_back(entity);
    });
    return units;
  }
  FixedVector3 PositionOf(EntityHandle entity) { return F().Entities().Get<VeyTransform>(entity).Position; }
  // Sorted by X, then Y, then Z, so two groups compare equal when they cover the same points,
  // whichever unit was created first. To check which unit stands where, use PositionOf on the
  // creation order instead.
  std::vector<FixedVector3> Positions(const std::vector<EntityHandle>& units) {
    std::vector<FixedVector3> positions;
    for (const EntityHandle unit : units) positions.push_back(PositionOf(unit));
    std::sort(positions.begin(), positions.end(), [](const FixedVector3& a, const FixedVector3& b) {
      return std::tie(a.X, a.Y, a.Z) < std::tie(b.X, b.Y, b.Z);
    });
    return positions;
  }
  template <typename T>
  std::vector<EntityHandle> With() {
    std::vector<EntityHandle> found;
    F().Entities().ForEach<T>([&](EntityHandle entity, T&) { found.push_back(entity); });
    return found;
  }
  // Both state words of the frame's generator. Two matches with the same seed hold equal pairs as
  // long as they have made the same draws.
  std::pair<std::uint64_t, std::uint64_t> Random() {
    const auto& random = F().Globals().RngSession;
    return {random.State0, random.State1};
  }

 private:
  // A squad body carries Squad and Selectable where a unit body carries Unit and Health; the two
  // sets exclude each other.
  void Body(std::uint64_t id, bool draggable, bool squad) {
    auto& body = AddAsset<EntityPrototypeAsset>(id);
    body.Components.push_back(std::make_unique<VeyTransform_Prototype>());
    if (squad) {
      body.Components.push_back(std::make_unique<Squad_Prototype>());
      body.Components.push_back(std::make_unique<Selectable_Prototype>());
    } else {
      body.Components.push_back(std::make_unique<Unit_Prototype>());
      body.Components.push_back(std::make_unique<Health_Prototype>());
    }
    if (draggable) body.Components.push_back(std::make_unique<SelectableDraggable_Prototype>());
    // Sorting comes last, after the optional draggable component, so that the list is in type id
    // order whatever was pushed.
    SortByComponentTypeId(body.Components);
  }
  void UnitOf(std::uint64_t id, std::uint64_t body, bool selectable) {
    auto& unit = AddAsset<UnitSettings>(id);
    unit.Prefab = lockstep::EntityPrototypeRef{body};
    unit.UnitType = EUnitType::Unit;
    unit.HasHealth = true;
    unit.Health.BaseHealth = FixedPoint::FromInt(10);
    unit.IsSelectable = selectable;
    // The bounds (1, 2) and offset (0, 0.5) are distinctive on purpose of comparison: the squad
    // case expects to find the same numbers on the squad's own Selectable.
    unit.Selectable.SelectableBounds = {Fx(1), Fx(2)};
    unit.Selectable.SelectableOffset = {Fx(0), Fx(1, 2)};
  }
};

// Run receives a match that has not begun, which leaves the case free to add its powers before it
// calls Begin.
struct EdgeCase {
  const char* Name;
  std::function<void(PowerMatch&)> Run;
};

// The table keeps the placement, timing and level rules together, and a failure is reported under
// the name of its case.
TEST(PowerEdgeCases, Table) {
  const std::vector<EdgeCase> cases = {
      {"a single unit lands on the nearest path point or where cast, drawing alike",
       [](PowerMatch& m) {
         const auto& onPath = m.Single(0, true);
         const auto& asCast = m.Single(1, false);
         // A second match with the same seed and the same start. Only the kind of cast differs
         // between the two, so a difference in generator state afterwards could come only from
         // that.
         PowerMatch other;
         const auto& otherAsCast = other.Single(1, false);
         m.Begin();
         other.Begin();
         // Without equal states before the casts, the comparison after them would prove nothing.
         ASSERT_EQ(m.Random(), other.Random());
         m.Cast(onPath, 0, At(Fx(1), Fx(-2)));
         other.Cast(otherAsCast, 0, At(Fx(1), Fx(-2)));
         EXPECT_EQ(m.Random(), other.Random()) << "the path query draws in both";
         // Guards the comparison above against passing merely because both generators hold nothing
         // but zeros.
         EXPECT_NE(m.Random(), std::make_pair(std::uint64_t{0}, std::uint64_t{0}));
         ASSERT_EQ(m.SpellUnits(0).size(), 1u);
         ASSERT_EQ(other.SpellUnits(0).size(), 1u);
         EXPECT_EQ(other.PositionOf(other.SpellUnits(0)[0]), At(Fx(1), Fx(-2)));
         // The sample path runs along x = -0.5 with a lane on either side.
         const FixedVector3 centred = m.PositionOf(m.SpellUnits(0)[0]);
         // The path query's projection is exact to a few raw units.
         EXPECT_LE(lockstep::Abs(centred.Y - Fx(-2)), FixedPoint::FromRaw(4)) << centred.Y.ToString();
         // The path lies at x = -0.5, so X + 0.5 is the distance from it. The unit may stand on a
         // side lane, hence a limit of SubPathOffset rather than zero; a cast left at x = 1 would
         // be 1.5 away.
         EXPECT_LE(lockstep::Abs(centred.X + Fx(1, 2)), Constants::SubPathOffset) << centred.X.ToString();
         // Player 1's cast stays on player 1's half.
         m.Cast(onPath, 1, At(Fx(1), Fx(2)));
         m.Cast(asCast, 1, At(Fx(2), Fx(3)));
         // Creation order tells the two casts apart: [0] is the centred one, [1] the one left
         // where it was cast.
         ASSERT_EQ(m.SpellUnits(1).size(), 2u);
         const FixedVector3 mirrored = m.PositionOf(m.SpellUnits(1)[0]);
         EXPECT_LE(lockstep::Abs(mirrored.Y - Fx(2)), FixedPoint::FromRaw(4)) << mirrored.Y.ToString();
         EXPECT_LE(lockstep::Abs(mirrored.X + Fx(1, 2)), Constants::SubPathOffset) << mirrored.X.ToString();
         EXPECT_EQ(m.PositionOf(m.SpellUnits(1)[1]), At(Fx(2), Fx(3)));
       }},
      {"a group's offsets are mirrored for player 1",
       [](PowerMatch& m) {
         // Only the offsets are mirrored, not the cast position. Cast at y = -3, the offset +1
         // gives -3 - 1 = -4 for player 1 and -3 + 1 = -2 for player 0.
         const auto& group = m.Group(0, {Entry(Statue, Fx(0), Fx(1)), Entry(Statue, Fx(0), Fx(-1))}, false);
         m.Begin();
         m.Cast(group, 1, At(Fx(5), Fx(-3)));
         m.Cast(group, 0, At(Fx(5), Fx(-3)));
         // Listed in the sorted order Positions returns. The offsets +1 and -1 are symmetric, so
         // both players cover the same two points.
         const std::vector<FixedVector3> expected = {At(Fx(5), Fx(-4)), At(Fx(5), Fx(-2))};
         EXPECT_EQ(m.Positions(m.SpellUnits(1)), expected);
         EXPECT_EQ(m.Positions(m.SpellUnits(0)), expected);
         // The sorted lists cannot show the mirroring, so the first unit created is checked for
         // each player: the same entry lands on opposite sides of the cast position.
         EXPECT_EQ(m.PositionOf(m.SpellUnits(1)[0]), At(Fx(5), Fx(-4)));
         EXPECT_EQ(m.PositionOf(m.SpellUnits(0)[0]), At(Fx(5), Fx(-2)));
         EXPECT_TRUE(m.With<Squad>().empty());
       }},
      {"a squad power forms one squad at the cast position with the progress bar on it",
       [](PowerMatch& m) {
         // One second of build time for three units. The last two entries differ in x as well as
         // y, so a swap of axes or a mirrored x would show.
         const auto& squad = m.Group(
             0, {Entry(Draggable, Fx(0), Fx(0)), Entry(Draggable, Fx(-1), Fx(1)), Entry(Draggable, Fx(1), Fx(1))}, true,
             Fx(1));
         m.Begin();
         m.Cast(squad, 1, At(Fx(1), Fx(2)));
         const auto squads = m.With<Squad>();
         ASSERT_EQ(squads.size(), 1u);
         auto& store = m.F().Entities();
         const EntityHandle s = squads[0];
         EXPECT_EQ(m.PositionOf(s), At(Fx(1), Fx(2)));
         EXPECT_EQ(store.Get<Owner>(s).Player, Pl(1));
         // The idle position starts out as the cast position in two dimensions, so the squad has
         // no other place to return to yet.
         EXPECT_EQ(store.Get<Squad>(s).IdlePosition, (FixedVector2{Fx(1), Fx(2)}));
         ASSERT_TRUE(store.Has<Spawn>(s));
         EXPECT_TRUE(store.Get<Spawn>(s).ShowProgressBar);
         EXPECT_EQ(store.Get<Spawn>(s).TotalTime, Fx(1));
         // SquadBody has no SelectableDraggable of its own, so the component must have been added
         // by the cast; the units here are made from the draggable body.
         EXPECT_TRUE(store.Has<SelectableDraggable>(s));
         // These are the values UnitOf gives the units' settings, carried over to the squad.
         EXPECT_EQ(store.Get<Selectable>(s).Bounds, (FixedVector2{Fx(1), Fx(2)}));
         EXPECT_EQ(store.Get<Selectable>(s).Offset, (FixedVector2{Fx(0), Fx(1, 2)}));

         const auto units = m.SpellUnits(1);
         ASSERT_EQ(units.size(), 3u);
         // The two lists run in parallel: entry j of the offsets belongs to entry j of the
         // members, and both follow the order of the power's entries.
         auto members = m.F().Heap().ResolveList(store.Get<Squad>(s).Entities);
         auto offsets = m.F().Heap().ResolveList(store.Get<Squad>(s).EntitiesOffsets);
         ASSERT_EQ(members.Count(), 3);
         // Player 1's offsets have their y negated: (-1, 1) becomes (-1, -1), and (0, 0) stays as
         // it is.
         const FixedVector2 mirrored[] = {{Fx(0), Fx(0)}, {Fx(-1), Fx(-1)}, {Fx(1), Fx(-1)}};
         for (int j = 0; j < 3; ++j) {
           SCOPED_TRACE(j);
           EXPECT_EQ(members[j], units[static_cast<std::size_t>(j)]);
           EXPECT_EQ(offsets[j], mirrored[j]);
           // The link goes both ways: the squad lists the unit, and the unit names the squad.
           EXPECT_EQ(store.Get<Unit>(units[static_cast<std::size_t>(j)]).Squad, s);
           ASSERT_TRUE(store.Has<Spawn>(units[static_cast<std::size_t>(j)]));
           // Each member waits out the same build time, but the bar is shown once, on the squad.
           EXPECT_FALSE(store.Get<Spawn>(units[static_cast<std::size_t>(j)]).ShowProgressBar);
           EXPECT_EQ(store.Get<Spawn>(units[static_cast<std::size_t>(j)]).TotalTime, Fx(1));
         }
       }},
      {"no build time and no delay add no spawn, a delay of 0.5 s adds one even so",
       [](PowerMatch& m) {
         // Fading is switched on for the whole group, yet only the second entry has any time to
         // wait. That separates the effect of the flag from the effect of the delay.
         const auto& group = m.Group(0, {Entry(Statue, Fx(0), Fx(0)), Entry(Statue, Fx(1), Fx(0), Fx(1, 2))}, false,
                                     FixedPoint::Zero(), true);
         const auto& single = m.Single(1, false, Fx(3, 2));
         m.Begin();
         m.Cast(group, 0, At(Fx(0), Fx(-2)));
         auto& store = m.F().Entities();
         const auto units = m.SpellUnits(0);
         ASSERT_EQ(units.size(), 2u);
         // Zero build time and no delay leave nothing to wait for, so the unit gets neither Spawn
         // nor FadeIn, although the power asks for a fade.
         EXPECT_FALSE(store.Has<Spawn>(units[0]));
         EXPECT_FALSE(store.Has<FadeIn>(units[0]));
         ASSERT_TRUE(store.Has<Spawn>(units[1]));
         EXPECT_EQ(store.Get<Spawn>(units[1]).TotalTime, Fx(1, 2));
         EXPECT_EQ(store.Get<Spawn>(units[1]).RemainingTime, Fx(1, 2));
         EXPECT_FALSE(store.Get<Spawn>(units[1]).ShowProgressBar);
         ASSERT_TRUE(store.Has<FadeIn>(units[1]));
         // The fade lasts as long as the spawn: 0.5 s at the fixture's 60 ticks per second is 30
         // ticks.
         EXPECT_EQ(store.Get<FadeIn>(units[1]).TickDuration, 30);
         // A single unit's build time shows its progress bar; it never fades in.
         m.Cast(single, 0, At(Fx(1), Fx(-1)));
         const EntityHandle built = m.SpellUnits(0).back();
         ASSERT_TRUE(store.Has<Spawn>(built));
         EXPECT_TRUE(store.Get<Spawn>(built).ShowProgressBar);
         EXPECT_EQ(store.Get<Spawn>(built).TotalTime, Fx(3, 2));
         EXPECT_FALSE(store.Has<FadeIn>(built));
       }},
      {"mercenary cooldowns wrap around their levels, card cooldowns stop at the last",
       [](PowerMatch& m) {
         auto& power = m.Single(0, false);
         // A value found nowhere in the tree below, so that a cooldown wrongly read from the
         // settings themselves would stand out.
         power.Cooldown = Fx(99);
         auto& configuration = m.AddAsset<ConfigurationSettings>(ConfigurationId);
         ConfigurationValue cooldowns;
         cooldowns.Key = "cardCooldown";
         cooldowns.Type = ConfigurationValueType::FP;
         // One value per level, with level 1 at index 0.
         cooldowns.FP.Values = {Fx(10), Fx(8), Fx(6)};
         ConfigurationValue costs;
         costs.Key = "cost";
         costs.Type = ConfigurationValueType::Int;
         // Shorter than the cooldown list, so level 3 already lies past its end.
         costs.Int.Values = {40, 50};
         ConfigurationValue reset;
         reset.Key = "timeToReset";
         reset.Type = ConfigurationValueType::FP;
         reset.FP.Values = {Fx(20), Fx(30)};
         configuration.Value.Dict.Values = {cooldowns, costs, reset};
         power.Configuration = AssetRefConfigurationSettings{lockstep::AssetId{ConfigurationId}};
         const auto& bare = m.Single(1, false);
         m.Begin();
         const auto& assets = m.F().Assets();
         using PowerSettingsExtensions::GetCooldown;
         using PowerSettingsExtensions::GetMercenaryConfiguration;
         // Level 2 is index 1, which gives 8. Level 4 is index 3, and 3 modulo 3 wraps to index 0,
         // which gives 10.
         EXPECT_EQ(GetMercenaryConfiguration(power, assets, 2).CooldownBase, Fx(8));
         EXPECT_EQ(GetMercenaryConfiguration(power, assets, 4).CooldownBase, Fx(10));
         // The card cooldown reads the same list but is clamped at both ends: level 4 stays on the
         // last value, 6, and level 0 on the first, 10.
         EXPECT_EQ(GetCooldown(power, assets, 4), Fx(6));
         EXPECT_EQ(GetCooldown(power, assets, 0), Fx(10));
         // Level 3 treats each value differently: the cost stops at its second and last entry, 50,
         // while the reset time is read for level 1, 20, and not 30.
         const MercenaryPowerConfig config = GetMercenaryConfiguration(power, assets, 3);
         EXPECT_EQ(config.Cost, 50) << "clamped";
         EXPECT_EQ(config.TimeToReset, Fx(20)) << "always level 1";
         EXPECT_EQ(config.PowerSettings.Id, power.Id);
         // The tree has no entry for these two fields, and they stay at zero.
         EXPECT_EQ(config.MaxStreak, 0);
         EXPECT_EQ(config.index, 0);
         // Without a tree: the settings' own cooldown and an all-zero configuration.
         EXPECT_EQ(GetCooldown(bare, assets, 2), FixedPoint::Zero());
         EXPECT_EQ(GetMercenaryConfiguration(bare, assets, 2).PowerSettings.Id.Value, 0u);
       }},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh match for each case, so units, sounds and generator state do not carry over.
    PowerMatch match;
    c.Run(match);
  }
}

TEST(PowerCasts, AnUnknownBehaviourLogsAndCreatesNothing) {
  PowerMatch m;
  auto& power = m.Single(0, true);
  // Single has set a known tag; clearing it before the match begins leaves a power whose behaviour
  // matches none of the implemented ones.
  power.Behavior.Tag.clear();
  m.Begin();
  const std::uint64_t before = m.F().Checksum();
  m.Cast(power, 0, At(Fx(1), Fx(-2)));
  // Comparing checksums covers more than a count of units would: the cast must leave the frame's
  // state as it was.
  EXPECT_EQ(m.F().Checksum(), before);
  ASSERT_FALSE(m.LogLines().empty());
  EXPECT_EQ(m.LogLines().back().Text, "Method not implemented");
}

// Three casts in a row share one match, so the counts add up from the baselines taken before the
// first.
TEST(PowerCasts, SoundsAndSignalsFollowTheUnitsCreated) {
  PowerMatch m;
  auto& single = m.Single(0, false);
  single.Behavior.Spawn_Unit.HasSfx = true;
  single.Behavior.Spawn_Unit.Sfx.Prefix = "spell";
  single.Behavior.Spawn_Unit.Sfx.DelayFrame = 2;
  auto& group = m.Group(1, {Entry(Statue, Fx(0), Fx(0)), Entry(Statue, Fx(1), Fx(0)), Entry(Statue, Fx(-1), Fx(0))}, false);
  group.Behavior.Spawn_Units.HasSfx = true;
  // Marked as a squad but without entries, to see what is left of a cast that has nothing to
  // place.
  auto& empty = m.Group(2, {}, true);
  empty.Behavior.Spawn_Units.HasSfx = true;
  m.Begin();
  auto& store = m.F().Entities();
  const auto sounds = [&] {
    std::vector<EntityHandle> found;
    store.ForEach<SfxInfo>([&](EntityHandle entity, SfxInfo&) {
      // Units may carry SfxInfo too, so they are left out and only the separate sound entities are
      // counted.
      if (!store.Has<Unit>(entity)) found.push_back(entity);
    });
    return found;
  };
  // The daily mission counter serves as the witness for the spawn signal: it goes up when the
  // signal reaches that system.
  const auto spawned = [&] { return DailyMissionsSystem::Counters(m.F(), Pl(0))->Spells.UnitSpawnedCount; };
  const std::size_t soundsBefore = sounds().size();
  const std::uint32_t spawnedBefore = spawned();

  m.Cast(single, 0, At(Fx(1), Fx(-2)));
  ASSERT_EQ(sounds().size(), soundsBefore + 1);
  const EntityHandle unit = m.SpellUnits(0).back();
  const SfxInfo first = store.Get<SfxInfo>(sounds().back());
  EXPECT_EQ(first.Entity, unit) << "a single unit's sound follows the unit";
  EXPECT_EQ(first.Postition, (FixedVector2{Fx(1), Fx(-2)}));
  // A DelayFrame of 2 yields a duration of 3.
  EXPECT_EQ(first.Duration, 3);
  EXPECT_EQ(m.PositionOf(sounds().back()), At(Fx(1), Fx(-2)));
  EXPECT_EQ(spawned(), spawnedBefore + 1);

  m.Cast(group, 0, At(Fx(0), Fx(-1)));
  // One from the single cast and three from the group make 4 above the baseline, while the group
  // adds just one sound.
  EXPECT_EQ(spawned(), spawnedBefore + 4) << "one signal per unit";
  EXPECT_EQ(store.Get<SfxInfo>(sounds().back()).Entity, sounds().back()) << "a group's sound is its own entity";

  const std::size_t units = m.SpellUnits(0).size();
  m.Cast(empty, 0, At(Fx(0), Fx(-3)));
  EXPECT_EQ(m.SpellUnits(0).size(), units);
  // The power is flagged as a squad, yet with no units no squad entity is made.
  EXPECT_TRUE(m.With<Squad>().empty());
  // One sound for each of the three casts.
  EXPECT_EQ(sounds().size(), soundsBefore + 3) << "an empty group still plays its sound";
  EXPECT_EQ(m.PositionOf(sounds().back()), At(Fx(0), Fx(-3)));
}

// The sample content's powers: each cast puts its units down, and their cooldowns and mercenary
// price come from their configurations.
TEST(PowerCasts, TheSampleContentsPowersAreCastable) {
  PowerMatch m;
  m.Begin();
  const auto& assets = m.F().Assets();
  struct Case {
    const char* Name;
    std::size_t Units;
    std::int64_t CooldownLevel2;
  };
  // The cooldown is compared after rounding down, so 18 accepts anything from 18 up to but not
  // including 19.
  const Case cases[] = {{"powers/reinforcements", 1, 18}, {"powers/fireball", 1, 11}, {"powers/goblin-raid", 3, 27}};
  std::size_t units = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto* power = assets.Get<PowerSettings>(AssetIdOfName(c.Name));
    ASSERT_NE(power, nullptr);
    EXPECT_EQ(PowerSettingsExtensions::GetCooldown(*power, assets, 2).FloorToInt(), c.CooldownLevel2);
    m.Cast(*power, 0, At(Fx(1), Fx(-2)));
    // SpellUnits returns the units of earlier casts as well, so the expected count is a running
    // total: 1, then 2, then 5.
    units += c.Units;
    EXPECT_EQ(m.SpellUnits(0).size(), units) << m.LogText();
  }
  const auto* raid = assets.Get<PowerSettings>(AssetIdOfName("powers/goblin-raid"));
  EXPECT_EQ(PowerSettingsExtensions::GetMercenaryConfiguration(*raid, assets, 2).Cost, 50);
  EXPECT_EQ(raid->TargetPlayerSide, TargetPlayerSide::Enemy);
}

}  // namespace
}  // namespace sim::rulestest
