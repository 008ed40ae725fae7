// Selection, dragging and taps: the touch components, the drag handler with its moves of units,
// squads and posts, the two drag reactions, and the peer-input checks of the drag and tap commands.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "simulation/core/Commands.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/definitions/FrameOperations.h"
#include "simulation/lifecycle/UnitFactories.h"
#include "simulation/lifecycle/UnitLife.h"
#include "simulation/match/GeneratedPrototypes.h"
#include "simulation/rules/SelectableSystem.h"
#include "simulation/rules/TappableSystem.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/units/FrameUnitOperations.h"
#include "simulation/units/UnitFactories.h"
#include "tests/simulation/rules/RulesFixture.h"

namespace sim::rulestest {
namespace {

using GS = EGameplayState;
using lockstep::AssetId;

namespace Id {
// These ids must differ from those in Ids of the shared fixture and from ReactionMatch::ReactorId,
// because all of them go into one asset database.
inline constexpr std::uint64_t UnitPrefab = 0x7E57000000006001ull;
inline constexpr std::uint64_t Walker = 0x7E57000000006002ull;   // a ground hero, selectable
inline constexpr std::uint64_t Flyer = 0x7E57000000006003ull;    // a flying unit, selectable
inline constexpr std::uint64_t Tappable = 0x7E57000000006004ull; // three taps kill it
}  // namespace Id

// Coordinates are given in halves, so the tests can name half tiles with whole numbers: At(1, -1)
// is (0.5, -0.5) and At(2, 3) is (1, 1.5).
FixedVector2 At(std::int64_t x2, std::int64_t y2) { return {FixedPoint::FromRatio(x2, 2), FixedPoint::FromRatio(y2, 2)}; }
FixedVector3 At3(FixedVector2 p) { return {p.X, p.Y, FixedPoint::Zero()}; }

// A match on the sample board in a long WaveCountdown (commands are consumed), with a few units of
// either player made on demand.
class SelectionMatch : public RulesMatch {
 public:
  // Everything here runs before Start(), which the fixture requires of asset edits. A board that
  // does not load is recorded as a failure at once and remembered in loaded_, so that Begin() can
  // stop the test early.
  SelectionMatch() {
    std::string error;
    loaded_ = UseContentBoard(&error);
    EXPECT_TRUE(loaded_) << error;
    auto& prefab = AddAsset<EntityPrototypeAsset>(Id::UnitPrefab);
    prefab.Components.push_back(std::make_unique<VeyTransform_Prototype>());
    prefab.Components.push_back(std::make_unique<Unit_Prototype>());
    prefab.Components.push_back(std::make_unique<Health_Prototype>());
    prefab.Components.push_back(std::make_unique<Block_Prototype>());
    // The components above can be listed in any order, because the list is sorted by type id
    // before the prefab is used.
    SortByComponentTypeId(prefab.Components);

    auto& walker = AddUnit(Id::Walker, EMovementSpace::Ground);
    walker.Tags = EUnitTags::Hero;
    walker.RespawnDelay = Seconds(5);
    AddUnit(Id::Flyer, EMovementSpace::Flying);
    // Starts from the common settings of AddUnit and turns them round: this unit takes taps and no
    // drags. TapsToAction is the default that single tests lower on the spawned component.
    auto& tappable = AddUnit(Id::Tappable, EMovementSpace::Ground);
    tappable.IsSelectable = false;
    tappable.IsTappable = true;
    tappable.Tappable.TapsToAction = 3;
    tappable.Tappable.ActionsOnTap = EActionsOnTap::KillUnit;
    tappable.Tappable.SelectableBounds = At(2, 2);
    tappable.RespawnDelay = Seconds(100);  // stays on the board, dead, after a kill
    // At 60 ticks a second this is 600000 ticks, far more than any test here steps, so the match
    // stays in the state in which commands are consumed.
    SetStateDuration(GS::WaveCountdown, Seconds(10000));
  }

  // Gives false when the board did not load or when the countdown is not reached: StepUntilState
  // returns -1 after its tick limit and a positive tick count otherwise. Tests return at once on
  // false, since the frame they need may not exist.
  bool Begin() {
    if (!loaded_) return false;
    StartReadyMatch();
    return StepUntilState(GS::WaveCountdown) > 0;
  }

  // Creates the unit straight in the frame, outside a tick, so a test can set its components
  // before any system has updated it. Needs Begin() first, because the settings are looked up in
  // the database that Start() completes; `settings` must be the id of a UnitSettings asset.
  EntityHandle Spawn(int owner, std::uint64_t settings, FixedVector2 position) {
    const auto* unitSettings = Assets().Get<UnitSettings>(AssetRefUnitSettings{AssetId{settings}});
    return CreateUnit(F(), Pl(owner), At3(position), *unitSettings, 1, EntityHandle::None, 1, ESpawnerType::None);
  }

  template <typename T>
  T& Of(EntityHandle entity) {
    // Hands out the component itself and no copy, so an assignment through it changes the frame
    // directly. The entity must have the component.
    return F().Entities().Get<T>(entity);
  }

  // A path tile and a tile off the path of player 0's half, with their centres.
  struct BoardTile {
    std::uint16_t Index = 0;
    FixedVector2 Centre{};
  };
  // Scans in index order from after + 1, so passing the index of an earlier result gives the next
  // match. With the default of 0, tile 0 itself is not considered. Without a match the test fails
  // and the result is a default tile with index 0.
  BoardTile FindTile(bool onPath, std::uint16_t after = 0) {
    const GridManager* grid = GridManager::Instance(F());
    EXPECT_NE(grid, nullptr);
    if (grid == nullptr) return {};
    // The counter is an int, so it can reach the tile count without wrapping at 16 bits; it is
    // narrowed only once it is known to lie below that count.
    for (int i = after + 1; i < grid->ColumnCount * grid->RowCount; ++i) {
      const auto index = static_cast<std::uint16_t>(i);
      if (grid->IsTileInPath(F(), index) == onPath) return {index, grid->GetTilePosition(index)};
    }
    ADD_FAILURE() << "no such tile";
    return {};
  }
  // As indices start at 0, this is also the first index outside the board, which the drag command
  // tests use as their bad tile. It is 0 when there is no grid.
  int TileCount() {
    const GridManager* grid = GridManager::Instance(F());
    return grid == nullptr ? 0 : grid->ColumnCount * grid->RowCount;
  }

  // Raises the signal directly and outside a tick, so only the handlers run. The owner check of
  // SelectableSystem::ProcessCommand is not part of this path; the command tests cover it.
  void Drag(EntityHandle entity, FixedVector2 position, std::uint16_t tile) {
    F().Signals().DragSelectable(entity, position, tile);
  }

 private:
  // Gives the settings shared by the test units: 20 health, bounds of (1, 2) and an offset of
  // (0.5, 0.5), which the flip test relies on. The returned reference stays valid while more
  // assets are added, because the fixture holds each asset by pointer.
  UnitSettings& AddUnit(std::uint64_t id, EMovementSpace space) {
    auto& settings = AddAsset<UnitSettings>(id);
    settings.Prefab = lockstep::EntityPrototypeRef{Id::UnitPrefab};
    settings.UnitType = EUnitType::Unit;
    settings.Movement.MovementSpace = space;
    settings.Health.BaseHealth = FixedPoint::FromInt(20);
    settings.IsSelectable = true;
    settings.Selectable.SelectableBounds = At(2, 4);
    settings.Selectable.SelectableOffset = At(1, 1);
    return settings;
  }

  // Set once by the constructor; while it is false, Begin() refuses to start the match.
  bool loaded_ = false;
};

// ---------------------------------------------------------------- the touch components

TEST(Selectable, PriorityAndSecondaryBoundsFollowTheUnitKind) {
  struct Case {
    const char* Name;
    EUnitType Type;
    EUnitTags Tags;
    std::uint8_t Priority;
    bool Wider;  // SecondaryBounds = 1.5 x Bounds
  };
  // Rows with several tags fix the precedence. The hero row also carries TowerUnit and Boss and
  // still gets 9, the tower unit wins over Creep with 7, and the boss wins over Creep with 4. The
  // last row shows that the type counts before the tags: a Hero tag on type None gives 0.
  const Case cases[] = {
      {"tower", EUnitType::Tower, EUnitTags{}, 8, false},
      {"holder", EUnitType::Holder, EUnitTags{}, 5, false},
      {"unlockable holder", EUnitType::UnlockableHolder, EUnitTags{}, 5, false},
      {"hero", EUnitType::Unit, EUnitTags::Hero | EUnitTags::TowerUnit | EUnitTags::Boss, 9, true},
      {"tower unit", EUnitType::Unit, EUnitTags::TowerUnit | EUnitTags::Creep, 7, true},
      {"boss", EUnitType::Unit, EUnitTags::Boss | EUnitTags::Creep, 4, true},
      {"creep", EUnitType::Unit, EUnitTags::Creep, 3, true},
      {"other unit", EUnitType::Unit, EUnitTags{}, 2, true},
      {"no kind", EUnitType::None, EUnitTags::Hero, 0, false},
  };
  // The plain fixture is enough here, with no board and no tick: Initialize is called by hand, and
  // each case gets an entity of its own in the one match.
  RulesMatch m;
  m.Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto& store = m.F().Entities();
    const EntityHandle entity = store.Create();
    Unit& unit = store.AddOrGet<Unit>(entity);
    // The kind has to be in place before Initialize runs, because the priority and the secondary
    // bounds are worked out from the Unit at that moment.
    unit.UnitType = c.Type;
    unit.Tags = c.Tags;
    Selectable& selectable = store.AddOrGet<Selectable>(entity);
    selectable.Initialize(m.F(), At(2, 3), At(1, -1), true, entity);
    EXPECT_EQ(selectable.Priority, c.Priority);
    EXPECT_TRUE(selectable.IsDisabled);
    EXPECT_EQ(selectable.Offset, At(1, -1));
    const FixedVector2 wider{FixedPoint::FromRatio(3, 2), FixedPoint::FromRatio(9, 4)};  // (1, 1.5) x 1.5
    EXPECT_EQ(selectable.SecondaryBounds, c.Wider ? wider : At(2, 3));
  }
  // Without a Unit only the area is kept.
  const EntityHandle plain = m.F().Entities().Create();
  // With no Unit to read, the priority stays 0 and the secondary bounds equal the given bounds of
  // (1, 1), with no widening.
  Selectable& selectable = m.F().Entities().AddOrGet<Selectable>(plain);
  selectable.Initialize(m.F(), At(2, 2), At(0, 0), false, plain);
  EXPECT_EQ(selectable.Priority, 0);
  EXPECT_FALSE(selectable.IsDisabled);
  EXPECT_EQ(selectable.SecondaryBounds, At(2, 2));
}

TEST(Selectable, TheTouchAreaTurnsWithTheAnimatorOnceEachWay) {
  SelectionMatch m;
  if (!m.Begin()) return;
  const EntityHandle unit = m.Spawn(0, Id::Walker, At(0, -6));
  // The unit prefab has no Animator, so the test adds one and sets FlipToDirection by hand for the
  // turn to be seen.
  m.F().Entities().AddOrGet<Animator>(unit).FlipToDirection = true;
  // Only changes the direction; the touch area follows in the next Step(), which is why each call
  // is followed by one.
  const auto face = [&](int x) {
    EntityExtensions::SetDirection(unit, m.F(), {FixedPoint::FromInt(x), FixedPoint::Zero(), FixedPoint::Zero()});
  };
  face(-1);
  m.Step();
  // The offset starts at (0.5, 0.5) and facing left mirrors its X to -0.5. Flipped records that
  // this was done. If the mirroring ran again on each tick spent facing left, the second step
  // would bring X back to 0.5.
  EXPECT_TRUE(m.Of<Selectable>(unit).Flipped);
  EXPECT_EQ(m.Of<Selectable>(unit).Offset, At(-1, 1));
  m.Step();  // still facing left: nothing changes again
  EXPECT_EQ(m.Of<Selectable>(unit).Offset, At(-1, 1));
  face(1);
  m.Step();
  EXPECT_FALSE(m.Of<Selectable>(unit).Flipped);
  EXPECT_EQ(m.Of<Selectable>(unit).Offset, At(1, 1));
}

TEST(Selectable, SpawnEnablesAndDeathDisables) {
  SelectionMatch m;
  if (!m.Begin()) return;
  const EntityHandle unit = m.Spawn(0, Id::Walker, At(0, -6));
  // Forced to true first, so that the false after OnSpawn comes from the signal and not from the
  // value the component had after creation.
  m.Of<Selectable>(unit).IsDisabled = true;
  m.F().Signals().OnSpawn(unit);
  EXPECT_FALSE(m.Of<Selectable>(unit).IsDisabled);
  // Only the signal is raised, with no killer given; the unit's health is not touched, so the
  // change in IsDisabled comes from the signal's handlers.
  m.F().Signals().OnDeath(unit, EntityHandle::None);
  EXPECT_TRUE(m.Of<Selectable>(unit).IsDisabled);
}

// ---------------------------------------------------------------- taps

TEST(Taps, TheTapThatReachesTapsToActionActsAndSoDoesEveryLaterOne) {
  SelectionMatch m;
  if (!m.Begin()) return;
  const EntityHandle unit = m.Spawn(0, Id::Tappable, At(0, -6));
  // Counts over all events since the match was built, as nothing clears them here; a second death
  // of the same unit would therefore raise the count to 2.
  const auto deaths = [&] {
    int count = 0;
    for (const auto& death : m.EventsOf<EventDeath>()) count += death.Entity == unit ? 1 : 0;
    return count;
  };
  // Takes the whole route of a player's command: it is queued, travels with the next Step() and is
  // consumed there, so each call is one tap in one tick.
  const auto tap = [&] {
    TapCommand command;
    command.Entity = unit;
    m.SendCommand(0, command);
    m.Step();
  };
  // With TapsToAction at 3 the first two taps only raise the count to 2 and the unit lives; the
  // third reaches 3 and kills it.
  tap();
  tap();
  EXPECT_TRUE(EntityExtensions::IsAlive(unit, m.F()));
  tap();
  EXPECT_FALSE(EntityExtensions::IsAlive(unit, m.F()));
  // The component can still be read because the 100 second respawn delay keeps the dead unit's
  // entity on the board.
  EXPECT_EQ(m.Of<SelectableTappable>(unit).TapsCount, 3);
  EXPECT_EQ(deaths(), 1);
  // Dead and waiting to respawn: the fourth tap counts, but the death sequence does not run again.
  tap();
  EXPECT_EQ(m.Of<SelectableTappable>(unit).TapsCount, 4);
  EXPECT_EQ(deaths(), 1) << m.LogText();
}

TEST(Taps, TheCountStopsAtItsTopAndEachTapStillActs) {
  SelectionMatch m;
  if (!m.Begin()) return;
  const EntityHandle unit = m.Spawn(0, Id::Tappable, At(0, -6));
  // The count is one byte wide. If it wrapped, a tap at 255 would give 0, which is below the 3
  // taps needed, and nothing would happen. It has to hold at 255, so the threshold stays reached
  // and the tap kills.
  m.Of<SelectableTappable>(unit).TapsCount = std::numeric_limits<std::uint8_t>::max();
  TapCommand command;
  command.Entity = unit;
  EXPECT_TRUE(TappableSystem::ProcessCommand(m.F(), P0, command));
  EXPECT_EQ(m.Of<SelectableTappable>(unit).TapsCount, 255);
  EXPECT_FALSE(EntityExtensions::IsAlive(unit, m.F()));
}

TEST(Taps, ATapCommandIsConsumedInItsTick) {
  SelectionMatch m;
  if (!m.Begin()) return;
  const EntityHandle unit = m.Spawn(0, Id::Tappable, At(0, -6));
  // Changes the spawned component and not the asset, so a single tap suffices and one Step() shows
  // both the count and the kill.
  m.Of<SelectableTappable>(unit).TapsToAction = 1;
  TapCommand command;
  command.Entity = unit;
  m.SendCommand(0, command);
  m.Step();
  EXPECT_EQ(m.Of<SelectableTappable>(unit).TapsCount, 1);
  EXPECT_FALSE(EntityExtensions::IsAlive(unit, m.F()));
}

// A refused command changes nothing in the frame and logs exactly one line.
void ExpectRefused(SelectionMatch& m, const std::function<bool()>& process, const std::string& message) {
  // Both marks are taken right before the call, so whatever the test prepared earlier counts as
  // the unchanged state. The checksum stands for the frame, the line count for the log.
  const std::uint64_t before = m.F().Checksum();
  const std::size_t lines = m.LogLines().size();
  // `process` runs the command and must return its result, false meaning refused.
  EXPECT_FALSE(process());
  EXPECT_EQ(m.F().Checksum(), before);
  // An ASSERT, because the next check reads the last line. It leaves only this helper, so the
  // calling test goes on with its next case.
  ASSERT_EQ(m.LogLines().size(), lines + 1) << m.LogText();
  // `message` is passed without the common prefix, which is added here.
  EXPECT_EQ(m.LogLines().back().Text, "INVALID COMMAND - " + message);
}

TEST(Taps, RefusedTapsChangeNothing) {
  SelectionMatch m;
  if (!m.Begin()) return;
  const EntityHandle mine = m.Spawn(0, Id::Tappable, At(0, -6));
  const EntityHandle theirs = m.Spawn(1, Id::Tappable, At(0, 6));
  const EntityHandle untappable = m.Spawn(0, Id::Walker, At(1, -6));
  const EntityHandle gone = m.Spawn(0, Id::Tappable, At(2, -6));
  // The handle is kept after the entity is destroyed, which gives the table a handle that once was
  // good, next to the None handle. Both must give the same message.
  m.F().Entities().DestroyInstantly(gone);
  // One tap would be enough to kill this unit, so a tap that got past the owner check would show
  // at the end, where the unit must still be alive.
  m.Of<SelectableTappable>(theirs).TapsToAction = 1;
  struct Case {
    const char* Name;
    EntityHandle Entity;
    const char* Message;
  };
  const Case cases[] = {
      {"no entity", EntityHandle::None, "Tapped entity is invalid."},
      {"an entity destroyed earlier", gone, "Tapped entity is invalid."},
      {"an entity without SelectableTappable", untappable, "Tapped entity that can't be tapped."},
      {"the other player's unit", theirs, "Tapped entity that the player does not own."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TapCommand command;
    command.Entity = c.Entity;
    ExpectRefused(m, [&] { return TappableSystem::ProcessCommand(m.F(), P0, command); }, c.Message);
  }
  EXPECT_TRUE(EntityExtensions::IsAlive(theirs, m.F()));
  // A valid target was on the board the whole time; its count of 0 shows that no refused tap was
  // booked on it instead.
  EXPECT_EQ(m.Of<SelectableTappable>(mine).TapsCount, 0);
}

TEST(Taps, ATappedBuffTakesItsModifierOffTheUnitItSitsOn) {
  SelectionMatch m;
  if (!m.Begin()) return;
  auto& store = m.F().Entities();
  const EntityHandle unit = m.Spawn(0, Id::Walker, At(0, -6));
  // The prefab brings no Modifiers component, so the unit gets one here before its list is filled.
  store.AddOrGet<Modifiers>(unit);
  const EntityHandle buffEntity = definitions::CreateModifier(m.F());
  Buff& buff = store.AddOrGet<Buff>(buffEntity);
  // Buff and unit are linked by hand in both directions: Target leads from the buff to the unit,
  // which decides who owns the buff, and the unit's modifier list leads back to the buff.
  buff.Target = unit;
  buff.Id = Utf8String24::FromString("curse");
  auto& modifiers = store.Get<Modifiers>(unit);
  modifiers.ModifierList = m.F().Heap().AllocateList<EntityHandle>(4);
  m.F().Heap().ResolveList(modifiers.ModifierList).Add(buffEntity);
  SelectableTappable& tappable = store.AddOrGet<SelectableTappable>(buffEntity);
  // A threshold of 1 lets the first accepted tap act.
  tappable.Initialize(EActionsOnTap::RemoveModifier, 1);
  // Repeats the Id given to the buff above, so that the action names the modifier that sits on the
  // unit.
  tappable.ModifierID = Utf8String24::FromString("curse");

  TapCommand command;
  command.Entity = buffEntity;
  // The buff belongs to the player whose unit it sits on.
  ExpectRefused(m, [&] { return TappableSystem::ProcessCommand(m.F(), P1, command); },
                "Tapped entity that the player does not own.");
  // The refused tap of the other player left the count at 0, so this one is the first and reaches
  // the threshold of 1. The removal must both destroy the buff entity and take it out of the
  // unit's list, or the list would keep a dead handle.
  EXPECT_TRUE(TappableSystem::ProcessCommand(m.F(), P0, command));
  EXPECT_FALSE(store.Exists(buffEntity));
  EXPECT_EQ(m.F().Heap().ResolveList(store.Get<Modifiers>(unit).ModifierList).Count(), 0);
}

// ---------------------------------------------------------------- dragging

TEST(Dragging, WhatADropDoesByWhereItLands) {
  struct Case {
    const char* Name;
    std::uint64_t Settings;
    bool OnPath;
    bool OwnHalf;
    bool Moves;
    std::string Refusal;  // the line of a drop that does not move the unit
  };
  // The rows vary one condition at a time from the first: the tile leaves the path, the drop
  // changes sides, or the unit flies and the path no longer matters.
  const Case cases[] = {
      {"a ground hero onto a path tile of its half", Id::Walker, true, true, true, ""},
      {"a ground hero onto a tile off the path: only its tile changes", Id::Walker, false, true, false,
       "INVALID COMMAND - Dragged a ground unit to a tile off the paths. Tile: "},
      {"a ground hero onto the other half", Id::Walker, true, false, false,
       "INVALID COMMAND - Dragged to the other side of the board."},
      {"a flyer off the path", Id::Flyer, false, true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new match per case, so neither a moved unit nor a log line of one case reaches the next.
    SelectionMatch m;
    if (!m.Begin()) return;
    // Off-path drops search from the first path tile, so both tiles lie in the player's own half.
    const auto pathTile = m.FindTile(true);
    const auto tile = c.OnPath ? pathTile : m.FindTile(false, pathTile.Index);
    // The other half is reached by negating Y, which mirrors the point across the middle of the
    // board. Only the position is mirrored; the tile index passed along stays that of the player's
    // own half.
    const FixedVector2 drop = c.OwnHalf ? tile.Centre : FixedVector2{tile.Centre.X, -tile.Centre.Y};
    const FixedVector2 start = pathTile.Centre;
    const EntityHandle unit = m.Spawn(0, c.Settings, start);
    // The post is set to the start position, so a refused drop can be recognised by its still
    // being there. In the first row the drop equals the start, and there the State tells a move
    // from a refusal.
    m.Of<Block>(unit).IdlePosition = start;
    const std::size_t lines = m.LogLines().size();
    m.Drag(unit, drop, tile.Index);
    // Holds in all four rows: the handler takes over the tile even when it then refuses the move,
    // so a refused drop here is not free of effects, unlike a refused command.
    EXPECT_EQ(m.Of<Unit>(unit).currentTile, tile.Index);
    EXPECT_EQ(m.Of<Block>(unit).IdlePosition, c.Moves ? drop : start);
    EXPECT_EQ(m.Of<Block>(unit).State, c.Moves ? BlockState::MovingToIdleByUser : BlockState::Idle);
    ASSERT_EQ(m.LogLines().size(), lines + (c.Refusal.empty() ? 0 : 1)) << m.LogText();
    if (!c.Refusal.empty()) {
      // A refusal text ending in a space is only the beginning of the line. The tile index is
      // appended here, because it is known only after the board has been searched.
      const std::string expected = c.Refusal.back() == ' ' ? c.Refusal + std::to_string(tile.Index) : c.Refusal;
      EXPECT_EQ(m.LogLines().back().Text, expected);
    }
  }
}

TEST(Dragging, ADragOfWhatIsNoLiveUnitIsRefusedWithALine) {
  SelectionMatch m;
  if (!m.Begin()) return;
  const auto tile = m.FindTile(true);
  // Has an Owner but no Unit, so the line about the missing unit must come from the handler's look
  // for a Unit and not from a missing owner.
  const EntityHandle bare = m.F().Entities().Create();
  m.F().Entities().AddOrGet<Owner>(bare).Player = Pl(0);
  const EntityHandle gone = m.Spawn(0, Id::Walker, tile.Centre);
  m.F().Entities().DestroyInstantly(gone);
  const std::pair<EntityHandle, const char*> cases[] = {
      {bare, "INVALID COMMAND - Dragged entity that is no unit."},
      {gone, "INVALID COMMAND - Dragged entity is invalid."},
  };
  for (const auto& [entity, line] : cases) {
    SCOPED_TRACE(line);
    const std::uint64_t before = m.F().Checksum();
    const std::size_t lines = m.LogLines().size();
    m.Drag(entity, tile.Centre, tile.Index);
    // The refusal must come before the handler writes anything, so the checksum has to match
    // exactly.
    EXPECT_EQ(m.F().Checksum(), before);
    ASSERT_EQ(m.LogLines().size(), lines + 1) << m.LogText();
    EXPECT_EQ(m.LogLines().back().Text, line);
  }
}

TEST(Dragging, ADropOutsideTheLeashIsLoggedAndLeavesThePost) {
  SelectionMatch m;
  if (!m.Begin()) return;
  const auto tile = m.FindTile(true);
  const EntityHandle unit = m.Spawn(0, Id::Flyer, tile.Centre);
  MovementRange& leash = m.F().Entities().AddOrGet<MovementRange>(unit);
  // Puts the centre of the range 10 to the right of the drop, with a range of 1, so the drop lies
  // well outside.
  leash.RangeCenter = tile.Centre + At(20, 0);
  leash.Range = FixedPoint::FromInt(1);
  m.Drag(unit, tile.Centre, tile.Index);
  EXPECT_EQ(m.LogCount("Trying to move barrack soldier (or unit) outside its range"), 1);
  EXPECT_EQ(m.Of<Block>(unit).State, BlockState::Idle);
  // The same drop again with the centre moved onto it, at distance 0: now it is accepted, so the
  // range alone caused the first refusal.
  leash.RangeCenter = tile.Centre;
  m.Drag(unit, tile.Centre, tile.Index);
  EXPECT_EQ(m.Of<Block>(unit).State, BlockState::MovingToIdleByUser);
}

TEST(Dragging, ADeadHeroWaitingToRespawnIsPlacedAtOnce) {
  SelectionMatch m;
  if (!m.Begin()) return;
  const auto from = m.FindTile(true);
  const auto to = m.FindTile(true, from.Index);
  const EntityHandle hero = m.Spawn(0, Id::Walker, from.Centre);
  // Stands in for a death: the running respawn is what marks the hero as waiting, and no kill or
  // tick is needed.
  m.Of<Respawn>(hero).IsRunning = true;
  m.Drag(hero, to.Centre, to.Index);
  // No Step() runs between the drag and the checks, so the position has changed within the drag
  // itself. The state is Idle and not MovingToIdleByUser, since there is no way left to walk.
  EXPECT_EQ(m.Of<VeyTransform>(hero).Position, At3(to.Centre));
  EXPECT_EQ(m.Of<Block>(hero).IdlePosition, to.Centre);
  EXPECT_EQ(m.Of<Block>(hero).State, BlockState::Idle);
}

TEST(Dragging, ADraggedBlockerLeavesItsPair) {
  SelectionMatch m;
  if (!m.Begin()) return;
  const auto tile = m.FindTile(true);
  const EntityHandle primary = m.Spawn(0, Id::Flyer, tile.Centre);
  const EntityHandle secondary = m.Spawn(0, Id::Flyer, tile.Centre);
  const EntityHandle creep = m.Spawn(1, Id::Flyer, tile.Centre);
  // The blocking is built by hand and has to agree on all sides: the creep targets its primary
  // blocker, both blockers target the creep, and the creep's count of 1 matches the one secondary
  // whose BlockingSecondaryUp is set.
  Block& creepBlock = m.Of<Block>(creep);
  creepBlock.State = BlockState::Blocked;
  creepBlock.Target = primary;
  creepBlock.BlockedSecondaryUpCount = 1;
  m.Of<Block>(primary).State = BlockState::Blocking;
  m.Of<Block>(primary).Target = creep;
  m.Of<Block>(secondary).State = BlockState::BlockingSecondary;
  m.Of<Block>(secondary).BlockingSecondaryUp = true;
  m.Of<Block>(secondary).Target = creep;

  // The secondary goes first. Its leaving lowers the count from 1 to 0 while the creep stays
  // Blocked by the primary, and it leaves the creep without another blocker for the second drag.
  m.Drag(secondary, tile.Centre, tile.Index);
  EXPECT_EQ(m.Of<Block>(secondary).Target, EntityHandle::None);
  EXPECT_EQ(m.Of<Block>(creep).BlockedSecondaryUpCount, 0);
  EXPECT_EQ(m.Of<Block>(creep).State, BlockState::Blocked);
  // Now the last blocker leaves, so the link has to be undone on both ends: the creep loses its
  // target and returns to Idle.
  m.Drag(primary, tile.Centre, tile.Index);
  EXPECT_EQ(m.Of<Block>(primary).Target, EntityHandle::None);
  EXPECT_EQ(m.Of<Block>(primary).State, BlockState::MovingToIdleByUser);
  EXPECT_EQ(m.Of<Block>(creep).Target, EntityHandle::None);
  EXPECT_EQ(m.Of<Block>(creep).State, BlockState::Idle);
}

// A squad of two soldiers at (x, y) and (x + 0.5, y).
struct SquadOfTwo {
  EntityHandle Squad;
  EntityHandle Members[2];
};
SquadOfTwo MakeSquad(SelectionMatch& m, FixedVector2 at) {
  SquadOfTwo made{};
  made.Squad = units::CreateSquad(m.F(), P0, At3(at));
  auto& squad = m.F().Entities().Get<Squad>(made.Squad);
  // The two lists run in parallel: entry i of EntitiesOffsets is the place of entry i of Entities
  // relative to the squad. Each member must therefore be added to both, in the same order.
  squad.Entities = m.F().Heap().AllocateList<EntityHandle>(8);
  squad.EntitiesOffsets = m.F().Heap().AllocateList<FixedVector2>(8);
  for (int i = 0; i < 2; ++i) {
    const FixedVector2 offset = At(i, 0);
    made.Members[i] = m.Spawn(0, Id::Walker, at + offset);
    // The link back from the member is what lets a drag of a single soldier find its squad.
    m.Of<Unit>(made.Members[i]).Squad = made.Squad;
    m.F().Heap().ResolveList(squad.Entities).Add(made.Members[i]);
    m.F().Heap().ResolveList(squad.EntitiesOffsets).Add(offset);
  }
  return made;
}

TEST(Dragging, ASquadMovesAsOneWhetherAMemberOrTheSquadIsDragged) {
  for (const bool dragSquadEntity : {false, true}) {
    SCOPED_TRACE(dragSquadEntity ? "the squad entity" : "a member");
    SelectionMatch m;
    if (!m.Begin()) return;
    const auto from = m.FindTile(true);
    const SquadOfTwo squad = MakeSquad(m, from.Centre);
    // Only member 0 has a taunt, while the member case drags member 1, so the sound has to be
    // found by looking through the squad and not at the dragged unit.
    m.Of<Unit>(squad.Members[0]).HasTaunt = true;
    const auto to = m.FindTile(true, from.Index);
    m.Drag(dragSquadEntity ? squad.Squad : squad.Members[1], to.Centre, to.Index);
    EXPECT_EQ(m.Of<Squad>(squad.Squad).IdlePosition, to.Centre);
    // The squad entity is put at the drop at once, whereas its members only receive new posts and
    // walk there: member 0 to the drop itself, member 1 to a point 0.5 to its right.
    EXPECT_EQ(m.Of<VeyTransform>(squad.Squad).Position, At3(to.Centre));
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(m.Of<Block>(squad.Members[i]).IdlePosition, to.Centre + At(i, 0));
      EXPECT_EQ(m.Of<Block>(squad.Members[i]).State, BlockState::MovingToIdleByUser);
    }
    // The taunt of the member that has one plays at the rally point.
    int sounds = 0;
    m.F().Entities().ForEach<SfxInfo>([&](EntityHandle, SfxInfo& sfx) { sounds += sfx.Entity == squad.Squad ? 1 : 0; });
    // One sound for the whole squad, tied to the squad entity, whichever entity was dragged.
    EXPECT_EQ(sounds, 1);
  }
}

// ---------------------------------------------------------------- the drag reactions

// A unit whose only behaviour is the given drag reaction, with its lists filled by the test.
class ReactionMatch : public SelectionMatch {
 public:
  // `tag` selects the reaction the unit is built with. It becomes the only entry in the behaviour
  // list, so the helpers below can address it as index 0.
  explicit ReactionMatch(const char* tag) {
    auto& settings = AddAsset<UnitSettings>(ReactorId);
    settings.Prefab = lockstep::EntityPrototypeRef{Id::UnitPrefab};
    settings.UnitType = EUnitType::Unit;
    // Flying units may be dropped off the paths, so the small offsets the tests add to a tile
    // centre cannot lead to a refusal.
    settings.Movement.MovementSpace = EMovementSpace::Flying;
    settings.Health.BaseHealth = FixedPoint::FromInt(100);
    UnitBehavior_Prototype reaction;
    reaction.Tag = tag;
    settings.UnitBehaviors = {reaction};
  }
  static constexpr std::uint64_t ReactorId = 0x7E57000000006010ull;

  EntityHandle Reactor(FixedVector2 at) {
    const EntityHandle unit = Spawn(0, ReactorId, at);
    Step();  // out of Spawning
    return unit;
  }
  // Returns a copy. Changes to it reach the unit only through SetBehaviour, and a copy taken
  // before a tick or a drag does not show what that changed.
  UnitBehavior Behaviour(EntityHandle unit) { return F().Heap().ResolveList(Of<Unit>(unit).Behaviors)[0]; }
  void SetBehaviour(EntityHandle unit, const UnitBehavior& behaviour) {
    F().Heap().ResolveList(Of<Unit>(unit).Behaviors).Set(0, behaviour);
  }
  // Event actions that each leave a sound entity behind, with the unit as its source.
  lockstep::ListPtr<UnitAbilities> SoundActions() {
    auto list = F().Heap().AllocateList<UnitAbilities>(1);
    UnitAbilities action{};
    // The record is cleared before its kind is chosen. PlaySFX() is then called for its effect on
    // the action alone, so its result is dropped.
    std::memset(static_cast<void*>(&action), 0, sizeof action);
    static_cast<void>(action.PlaySFX());
    F().Heap().ResolveList(list).Add(action);
    return list;
  }
  // Counts the sound entities that exist at this moment, so a test that expects one more has to
  // take the number before its action.
  int SoundsOf(EntityHandle unit) {
    int count = 0;
    F().Entities().ForEach<SfxInfo>([&](EntityHandle, SfxInfo& sfx) { count += sfx.Entity == unit ? 1 : 0; });
    return count;
  }
  [[nodiscard]] FixedPoint Dt() { return F().DeltaTime(); }
};

TEST(DragReactions, TargetEffectOnDragActsFromItsDelayOnEveryTickUntilTheDragEnds) {
  ReactionMatch m("TARGETEFFECTONDRAG");
  if (!m.Begin()) return;
  const auto tile = m.FindTile(true);
  const EntityHandle unit = m.Reactor(tile.Centre);
  // Half of the 100 base health, which leaves room for each heal to show.
  m.Of<Health>(unit).CurrentHealth = FixedPoint::FromInt(50);
  UnitBehavior behaviour = m.Behaviour(unit);
  auto& reaction = *behaviour.TargetEffectOnDrag();
  reaction.DelayTime = m.Dt() * 3;
  reaction.ThresholdDistance = FixedPoint::FromInt(1);
  reaction.EventOnStart = m.SoundActions();
  // Made now but attached only later, once the drag is running, so that the end sound can be
  // counted by itself.
  const auto onEnd = m.SoundActions();
  reaction.TargetEffects = m.F().Heap().AllocateList<TargetEffect>(1);
  TargetEffect heal{};
  std::memset(static_cast<void*>(&heal), 0, sizeof heal);
  // Equal minimum and maximum fix each heal at exactly 1, which allows exact health values to be
  // expected below.
  heal.Heal()->MinHeal = FixedPoint::FromInt(1);
  heal.Heal()->MaxHeal = FixedPoint::FromInt(1);
  m.F().Heap().ResolveList(reaction.TargetEffects).Add(heal);
  m.SetBehaviour(unit, behaviour);

  // A unit arriving somewhere without a drag ends nothing.
  lifecycle::OnDestinationReached(m.F(), m.Of<Unit>(unit), unit);
  EXPECT_EQ(m.SoundsOf(unit), 0);

  // A drop closer than the threshold starts nothing.
  m.Drag(unit, tile.Centre + At(1, 0), tile.Index);
  EXPECT_FALSE(m.Behaviour(unit).TryTargetEffectOnDrag()->Dragged);
  const FixedVector2 far = tile.Centre + At(3, 0);
  m.Drag(unit, far, tile.Index);
  EXPECT_TRUE(m.Behaviour(unit).TryTargetEffectOnDrag()->Dragged);
  EXPECT_EQ(m.Behaviour(unit).TryTargetEffectOnDrag()->DestinationPos, At3(far));
  EXPECT_EQ(m.SoundsOf(unit), 1);  // EventOnStart

  std::vector<std::int64_t> health;
  for (int tick = 0; tick < 5; ++tick) {
    m.Step();
    // Divides the raw value by 65536 to get whole health points, with the fraction dropped.
    health.push_back(m.Of<Health>(unit).CurrentHealth.Raw / 65536);
  }
  // dt, 2 dt: counting; 3 dt reaches the delay; then every tick.
  EXPECT_EQ(health, (std::vector<std::int64_t>{50, 50, 51, 52, 53}));

  // A later short drop ends the running drag.
  UnitBehavior ending = m.Behaviour(unit);
  ending.TargetEffectOnDrag()->EventOnEnd = onEnd;
  m.SetBehaviour(unit, ending);
  const int sounds = m.SoundsOf(unit);
  // Drops the unit on its present position, a distance of 0. The position is read now because five
  // ticks have passed since the drag began.
  m.Drag(unit, At(0, 0) + FixedVector2{m.Of<VeyTransform>(unit).Position.X, m.Of<VeyTransform>(unit).Position.Y}, tile.Index);
  EXPECT_FALSE(m.Behaviour(unit).TryTargetEffectOnDrag()->Dragged);
  EXPECT_EQ(m.SoundsOf(unit), sounds + 1);  // EventOnEnd
  m.Step();
  // One more tick and health is still 53: the effects stopped together with the drag.
  EXPECT_EQ(m.Of<Health>(unit).CurrentHealth.Raw / 65536, 53);
}

TEST(DragReactions, TeleportOnDragVanishesThenReappearsAtTheDrop) {
  ReactionMatch m("TELEPORTONDRAG");
  if (!m.Begin()) return;
  const auto tile = m.FindTile(true);
  const EntityHandle unit = m.Reactor(tile.Centre);
  // The reaction's switching of IsDisabled can only be observed on a unit that has a Selectable.
  m.F().Entities().AddOrGet<Selectable>(unit);
  UnitBehavior behaviour = m.Behaviour(unit);
  // Two ticks of delay give the test one tick in which the unit has vanished but has not yet
  // arrived.
  behaviour.TeleportOnDrag()->DelayTime = m.Dt() * 2;
  m.SetBehaviour(unit, behaviour);
  const FixedVector2 drop = tile.Centre + At(2, 0);

  // A stunned unit only keeps the drop point.
  lifecycle::SetStunned(m.F(), m.Of<Unit>(unit), unit, true);
  m.Drag(unit, drop, tile.Index);
  EXPECT_FALSE(m.Behaviour(unit).TryTeleportOnDrag()->Dragged);
  EXPECT_EQ(m.Behaviour(unit).TryTeleportOnDrag()->DestinationPos, At3(drop));
  lifecycle::SetStunned(m.F(), m.Of<Unit>(unit), unit, false);

  m.Drag(unit, drop, tile.Index);
  EXPECT_TRUE(m.Behaviour(unit).TryTeleportOnDrag()->Dragged);
  m.Step();
  // After the first of the two ticks the unit is gone and cannot be selected, yet its transform is
  // still at the start.
  EXPECT_TRUE(m.Behaviour(unit).TryTeleportOnDrag()->Disappeared);
  EXPECT_TRUE(m.Of<Selectable>(unit).IsDisabled);
  EXPECT_EQ(m.Of<VeyTransform>(unit).Position, At3(tile.Centre));
  m.Step();
  // The second tick reaches the delay. All traces of vanishing must be undone together: the drag
  // is over, the unit can be selected and is not stunned, and its post is the drop point, in line
  // with its new position.
  EXPECT_FALSE(m.Behaviour(unit).TryTeleportOnDrag()->Dragged);
  EXPECT_EQ(m.Of<VeyTransform>(unit).Position, At3(drop));
  EXPECT_FALSE(m.Of<Selectable>(unit).IsDisabled);
  EXPECT_FALSE(Unit::IsStunned(m.F(), unit));
  EXPECT_EQ(m.Of<Block>(unit).IdlePosition, drop);
}

// ---------------------------------------------------------------- drag commands

TEST(DragCommands, RefusedDragsChangeNothing) {
  SelectionMatch m;
  if (!m.Begin()) return;
  const auto tile = m.FindTile(true);
  const EntityHandle mine = m.Spawn(0, Id::Walker, tile.Centre);
  const EntityHandle theirs = m.Spawn(1, Id::Walker, FixedVector2{tile.Centre.X, -tile.Centre.Y});
  const EntityHandle gone = m.Spawn(0, Id::Walker, tile.Centre);
  m.F().Entities().DestroyInstantly(gone);
  // The board's indices run from 0 to count - 1, so `count` is the smallest index that must be
  // refused.
  const std::int32_t count = m.TileCount();
  struct Case {
    const char* Name;
    EntityHandle Entity;
    // As wide as the command's own field, which lets the table hold values that no 16-bit tile
    // index could: -1, and 70000, which cut to 16 bits would be 70000 - 65536 = 4464.
    std::int32_t Tile;
    std::string Message;
  };
  const Case cases[] = {
      {"no entity", EntityHandle::None, tile.Index, "Dragged entity is invalid."},
      {"an entity destroyed earlier", gone, tile.Index, "Dragged entity is invalid."},
      {"the other player's unit", theirs, tile.Index, "Dragged entity that the player does not own."},
      {"a negative tile", mine, -1, "Dragged to a tile outside the board. Tile: -1"},
      {"the tile past the last", mine, count, "Dragged to a tile outside the board. Tile: " + std::to_string(count)},
      // Its low 16 bits would name another tile: the whole value is checked.
      {"a tile past 16 bits", mine, 70000, "Dragged to a tile outside the board. Tile: 70000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DragDraggableCommand command;
    command.Entity = c.Entity;
    command.WorldPosition = tile.Centre;
    command.Tile = c.Tile;
    ExpectRefused(m, [&] { return SelectableSystem::ProcessCommand(m.F(), P0, command); }, c.Message);
  }
  // The handler checks the tile too, for the drags the bot and the tutorial raise.
  ExpectRefused(m, [&] {
    m.Drag(mine, tile.Centre, static_cast<std::uint16_t>(count));
    // The signal gives no result, so the false here only satisfies the helper; that the drag was
    // refused is shown by the unchanged checksum and the logged line.
    return false;
  }, "Dragged to a tile outside the board. Tile: " + std::to_string(count));
}

TEST(DragCommands, ADragCommandMovesTheUnitInItsTickAndARefusedOneLeavesTheTickAsWithout) {
  // Two matches run side by side, the second without any command, so a difference in checksum can
  // be traced to the command alone.
  SelectionMatch with;
  SelectionMatch without;
  if (!with.Begin() || !without.Begin()) return;
  const auto tile = with.FindTile(true);
  const EntityHandle a = with.Spawn(0, Id::Walker, tile.Centre + At(1, 0));
  const EntityHandle b = without.Spawn(0, Id::Walker, tile.Centre + At(1, 0));
  // The comparison means something only if both frames are equal to begin with, hence an ASSERT.
  ASSERT_EQ(with.F().Checksum(), without.F().Checksum());
  lockstep::LogCapture log;  // the innermost capture: both matches' lines from here on

  DragDraggableCommand refused;
  refused.Entity = a;
  refused.WorldPosition = tile.Centre;
  // This command is wrong twice, with a tile outside the board and a sender who does not own the
  // unit. The single line logged names the owner, so that check comes before the one of the tile.
  refused.Tile = with.TileCount();
  with.SendCommand(1, refused);  // player 1 does not own it either
  with.Step();
  without.Step();
  // Both matches have run the same number of ticks, so equal checksums mean that the refused
  // command left no mark on the tick that consumed it.
  EXPECT_EQ(with.F().Checksum(), without.F().Checksum());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].Text, "INVALID COMMAND - Dragged entity that the player does not own.");

  DragDraggableCommand accepted = refused;
  // Keeps the entity and position of the refused command; with the tile corrected and the owner as
  // the sender, it is accepted.
  accepted.Tile = tile.Index;
  with.SendCommand(0, accepted);
  with.Step();
  without.Step();
  EXPECT_EQ(with.Of<Unit>(a).currentTile, tile.Index);
  EXPECT_EQ(with.Of<Block>(a).IdlePosition, tile.Centre);
  EXPECT_NE(with.F().Checksum(), without.F().Checksum());
  // Spawned only to keep the second match equal to the first; its handle is not needed.
  static_cast<void>(b);
}

}  // namespace
}  // namespace sim::rulestest
