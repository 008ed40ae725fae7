/*
 * Checks the prototype kinds at three levels: the small wrappers that hold an enumeration value,
 * the visitor that tells component kinds apart, and the container that stores prototypes by kind.
 * The wrapper checks run largely at compile time, so a broken conversion or width stops the build
 * instead of failing a test. Dispatch on a prototype leads to the Visit overload for its concrete
 * kind, even through a base reference. The container groups what it is given by kind, and Collect
 * hands back base pointers in kind order.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "simulation/match/GeneratedPrototypeVisitor.h"
#include "simulation/match/GeneratedPrototypes.h"

namespace sim {
namespace {

// Assigns the raw number straight to the wrapper and compares the converted result. Being
// constexpr, it works inside static_assert only while the wrapper's construction and conversion
// are constexpr too. The parameter takes its type from Value, so raw has the wrapper's own width.
template <typename W>
constexpr bool ConvertsUnchecked(typename W::Target expected, decltype(W::Value) raw) {
  W wrapper;
  wrapper.Value = raw;
  return static_cast<typename W::Target>(wrapper) == expected;
}

// A wrapper as large as its enumeration has no room for a further field or padding, so comparing
// sizeof with the expected width covers both.
TEST(ValueWrappers, HoldOneValueAtTheirEnumerationsWidth) {
  struct Case {
    const char* name;
    std::size_t size;
    std::size_t width;
  };
// Pastes _Prototype onto the name to measure the type and turns the bare name into text for the
// failure message.
#define WRAPPER(Name, bytes) Case{#Name, sizeof(Name##_Prototype), bytes}
  const Case cases[] = {
      WRAPPER(AITileDirection, 4), WRAPPER(AbilityUnlockableType, 4), WRAPPER(AnimationType, 1), WRAPPER(ConditionFlag, 4),
      WRAPPER(EAbilityAnimator, 4), WRAPPER(EAbilityFlags, 4), WRAPPER(EAbilityTargetType, 4), WRAPPER(EAbilityType, 4),
      WRAPPER(EActionsOnTap, 4), WRAPPER(EAttachPoint, 1), WRAPPER(EBuff, 4), WRAPPER(EClusterSpawnType, 4),
      WRAPPER(EDamageRangeType, 4), WRAPPER(EDamageType, 4), WRAPPER(EDirection, 1), WRAPPER(EHealthAction, 1),
      WRAPPER(EInstakillTargetEffectFlags, 4), WRAPPER(EModifierID, 4), WRAPPER(EModifyHolderType, 4), WRAPPER(EMovementSpace, 1),
      WRAPPER(EPlayAnimationPositionType, 4), WRAPPER(EPolymorphFlags, 4), WRAPPER(EPositionTag, 4), WRAPPER(EPowerType, 4),
      WRAPPER(EProjectileFlags, 4), WRAPPER(ERangeType, 4), WRAPPER(EReferencePositionEntity, 4), WRAPPER(ESpawnVfxCondition, 4),
      WRAPPER(ESpawnerType, 4), WRAPPER(EStatType, 1), WRAPPER(ETargetAlliance, 4), WRAPPER(ETargetEffectPositionType, 4),
      WRAPPER(ETargetMovementSpace, 1), WRAPPER(ETargetingFlags, 4), WRAPPER(ETeleportDirection, 4), WRAPPER(EUnitFlags, 4),
      WRAPPER(EUnitSize, 1), WRAPPER(EUnitTags, 4), WRAPPER(EUnitTargetEffectFlags, 4), WRAPPER(EUnitType, 1),
      WRAPPER(ModifierFlags, 4), WRAPPER(PopType, 4), WRAPPER(Ricochet_Flags, 4), WRAPPER(SpawnEntityOnEnemyPortal_Flags, 4),
      WRAPPER(TargetPositionType, 4), WRAPPER(TargetSpell, 4), WRAPPER(TilePath, 4), WRAPPER(TileType, 4),
      WRAPPER(TowerType, 4), WRAPPER(UnitTypeTarget, 4), WRAPPER(WaveCreepType, 4), WRAPPER(WaveSubpathType, 1),
  };
#undef WRAPPER
  // Guards against a row being lost or added unnoticed; the number has to change together with the
  // table.
  static_assert(std::size(cases) == 52);
  for (const auto& c : cases) EXPECT_EQ(c.size, c.width) << c.name;
  // The sizes above cannot show signedness, so one narrow and one wide wrapper have their exact
  // underlying type pinned.
  static_assert(std::is_same_v<decltype(EStatType_Prototype::Value), std::uint8_t>);
  static_assert(std::is_same_v<decltype(EUnitTags_Prototype::Value), std::int32_t>);
}

// Values that name no member, zeros and combined flags must pass through as they are, with no
// range check or replacement by a default.
TEST(ValueWrappers, ConvertTheirValueUnchanged) {
  static_assert(ConvertsUnchecked<EAbilityAnimator_Prototype>(static_cast<EAbilityAnimator>(3), 3), "no member 3");
  static_assert(ConvertsUnchecked<EStatType_Prototype>(static_cast<EStatType>(0), 0), "no member 0");
  static_assert(ConvertsUnchecked<ConditionFlag_Prototype>(static_cast<ConditionFlag>(0), 0), "0 stays 0, None is 1");
  static_assert(ConvertsUnchecked<TilePath_Prototype>(static_cast<TilePath>(5), 5), "Path1 | Path3");
  static_assert(ConvertsUnchecked<EModifierID_Prototype>(static_cast<EModifierID>(100), 100), "count");
  // Only the board's two wrappers convert back.
  static_assert(std::is_convertible_v<TileType, TileType_Prototype> && std::is_convertible_v<TilePath, TilePath_Prototype>);
  // Stands for the wrappers that convert in one direction only: an enumeration value must not turn
  // into such a wrapper implicitly.
  static_assert(!std::is_convertible_v<EUnitTags, EUnitTags_Prototype>);
  EXPECT_EQ(static_cast<TileType>(TileType_Prototype(TileType::Path)), TileType::Path);
  // Runs through each combination of the low eight bits, 0 to 255, so a round trip that dropped or
  // remapped a flag would show the mask at fault.
  for (std::int32_t mask = 0; mask < 256; ++mask) {
    const auto paths = static_cast<TilePath>(mask);
    EXPECT_EQ(static_cast<TilePath>(TilePath_Prototype(paths)), paths) << mask;
  }
}

// Records which kinds it was shown; everything else goes to the fallback.
class TowerAndUnitVisitor : public ComponentPrototypeVisitor {
 public:
  using ComponentPrototypeVisitor::Visit;
  // The using-declaration above keeps the base's other Visit overloads visible; without it, these
  // two would hide them by name.
  void Visit(const Tower_Prototype&) override { seen.push_back("Tower"); }
  void Visit(const Unit_Prototype&) override { seen.push_back("Unit"); }
  std::vector<std::string> seen;
};

TEST(ComponentPrototypeVisitor, DispatchCallsTheVisitOfThePrototypesOwnKindAndTheFallbackNamesTheRest) {
  TowerAndUnitVisitor visitor;
  Tower_Prototype tower;
  Unit_Prototype unit;
  // Reaching the unit through its base shows that the kind is found at run time and not from the
  // static type of the variable.
  const ComponentPrototypeBase& asBase = unit;
  tower.Dispatch(visitor);
  asBase.Dispatch(visitor);
  EXPECT_EQ(visitor.seen, (std::vector<std::string>{"Tower", "Unit"}));

  struct Case {
    std::unique_ptr<ComponentPrototypeBase> prototype;
    const char* name;
  };
  // Kinds for which the visitor has no override, so each must end in the throwing fallback.
  Case cases[3] = {{std::make_unique<Health_Prototype>(), "Health_Prototype"},
                   {std::make_unique<HFSMAgent_Prototype>(), "HFSMAgent_Prototype"},
                   {std::make_unique<WaveModifierManager_Prototype>(), "WaveModifierManager_Prototype"}};
  for (const auto& c : cases) {
    try {
      c.prototype->Dispatch(visitor);
      // Reached only if Dispatch returned without throwing. The failure is not fatal, so the
      // remaining kinds are still tried.
      ADD_FAILURE() << c.name << " reached no fallback";
    } catch (const NotImplementedError& error) {
      EXPECT_NE(std::string(error.what()).find(c.name), std::string::npos) << error.what();
    }
  }
}

// Stored as Unit, Tower 1, Health, Tower 2 and collected as Health, Tower 1, Tower 2, Unit. The
// order between kinds is the container's own, while within a kind the order of storing is kept.
TEST(FlatEntityPrototypeContainer, StoresByKindAndCollectsKindByKindInStoredOrder) {
  FlatEntityPrototypeContainer container;
  Tower_Prototype first;
  first.CurrentCost = 1;
  Tower_Prototype second;
  second.CurrentCost = 2;
  Health_Prototype health;
  Unit_Prototype unit;
  container.Store(unit);
  container.Store(first);
  // Checked before the second tower is stored, since that one makes the list grow beyond its first
  // capacity.
  EXPECT_EQ(container.Tower.capacity(), 1u) << "a kind's list starts with room for one";
  container.Store(health);
  container.Store(second);
  EXPECT_TRUE(container.Squad.empty());

  // Plain pointers that own nothing, so they are used only while the container is alive and
  // nothing more is stored in it.
  std::vector<const ComponentPrototypeBase*> collected;
  container.Collect(collected);
  // Fatal, because positions 1 and 2 are read below.
  ASSERT_EQ(collected.size(), 4u);
  std::vector<std::string> kinds;
  for (const auto* prototype : collected) kinds.emplace_back(prototype->ComponentName());
  EXPECT_EQ(kinds, (std::vector<std::string>{"Health", "Tower", "Tower", "Unit"}));
  // The cast down to Tower_Prototype relies on positions 1 and 2 holding towers, as the list of
  // kinds above expects.
  EXPECT_EQ(static_cast<const Tower_Prototype*>(collected[1])->CurrentCost, 1);
  EXPECT_EQ(static_cast<const Tower_Prototype*>(collected[2])->CurrentCost, 2);
  EXPECT_NE(collected[1], &first) << "the container keeps copies";
}

}  // namespace
}  // namespace sim
