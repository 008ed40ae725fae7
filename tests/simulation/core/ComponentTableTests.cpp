/*
 * Checks how component kinds get from a ComponentTable into the lockstep registry. Layers register
 * their kinds in a table under type ids, BuildComponentRegistry turns a table into the registry an
 * EntityStore works from, and InstallComponents sets the shared table that InstalledComponents
 * returns. The first and last tests read that shared table, while the two between them work on
 * tables of their own.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/lockstep/EntityStore.h"
#include "simulation/core/ComponentTable.h"
#include "simulation/core/GeneratedComponents.h"
#include "simulation/match/GeneratedRecords.h"
#include "simulation/match/GeneratedComponents.h"

namespace sim {
namespace {

TEST(ComponentTable, EveryLayerRegistersItsKindsAtTheSchemasTypeIds) {
  const ComponentTable& installed = InstalledComponents();
  EXPECT_EQ(installed.RegisteredCount(), ComponentTable::Capacity) << "a layer left its components unregistered";
  ForEachComponentType([&](auto* tag) {
    using T = std::remove_pointer_t<decltype(tag)>;
    // ASSERT_NE returns from the lambda only, so a kind without an entry is reported, its null
    // entry is not dereferenced below, and the walk goes on with the next type.
    const ComponentRegistration* entry = installed.Find(TypeIdOf<T>());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Kind.Size, static_cast<std::int32_t>(sizeof(T)));
    EXPECT_EQ(entry->Kind.IsSingleton(), T::IsSingleton);
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments. A missing handle visitor fails here, and so does one on a type that
    // visits no handles.
    EXPECT_EQ(entry->Handles != nullptr, (VisitsHandles<T, HandleCheck>));
  });
}

TEST(ComponentTable, AKindWhoseLayerIsNotInstalledKeepsItsPlaceAndRefusesToBeStored) {
  ComponentTable coreOnly;
  RegisterCoreComponents(coreOnly);
  ASSERT_GT(coreOnly.RegisteredCount(), 0);
  ASSERT_EQ(coreOnly.Find(TypeIdOf<Health>()), nullptr);
  const lockstep::ComponentRegistry registry = BuildComponentRegistry(coreOnly);
  // The count stays at Capacity although Health has no entry, so a type id still finds its own
  // kind in the registry.
  ASSERT_EQ(registry.Count(), ComponentTable::Capacity);
  EXPECT_EQ(registry.Kind(TypeIdOf<VeyTransform>()).Serializer, coreOnly.Find(TypeIdOf<VeyTransform>())->Kind.Serializer);
  const auto& health = registry.Kind(TypeIdOf<Health>());
  EXPECT_STREQ(health.Name, "Health");
  EXPECT_EQ(health.Size, static_cast<std::int32_t>(sizeof(Health)));

  lockstep::EntityStore store(registry);
  const auto entity = store.Create();
  try {
    store.Add<Health>(entity);
    FAIL() << "a component of a kind no layer registered was stored";
  } catch (const std::logic_error& error) {
    // The error text has to name the refused component, which is possible because the unregistered
    // kind keeps its name in the registry.
    EXPECT_NE(std::string(error.what()).find("Health"), std::string::npos) << error.what();
  }
}

TEST(ComponentTable, RefusesAKindTwiceALayoutOtherThanTheSchemasAndIdsOutsideTheTable) {
  ComponentTable table;
  table.Add<Health>();
  EXPECT_THROW(table.Add<Health>(), std::logic_error);

  // A copy is altered row by row, so the table's own Health entry stays as it was registered.
  ComponentRegistration wrong = *table.Find(TypeIdOf<Health>());
  struct Case {
    const char* What;
    std::int32_t TypeId;
    std::int32_t Size;
    lockstep::ComponentFlags Flags;
  };
  const Case cases[] = {
      {"another size", TypeIdOf<Unit>(), 1, lockstep::ComponentFlags::None},
      {"a singleton flag the schema does not give", TypeIdOf<Unit>(), static_cast<std::int32_t>(sizeof(Unit)),
       lockstep::ComponentFlags::Singleton},
      {"a negative id", -1, static_cast<std::int32_t>(sizeof(Unit)), lockstep::ComponentFlags::None},
      {"an id past the table", ComponentTable::Capacity, static_cast<std::int32_t>(sizeof(Unit)), lockstep::ComponentFlags::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    wrong.Kind.Size = c.Size;
    // Size, alignment and flags are overwritten in each round, so nothing carries over from the
    // row before, and with Unit's alignment in place that field is not what differs.
    wrong.Kind.Alignment = static_cast<std::int32_t>(alignof(Unit));
    wrong.Kind.Flags = c.Flags;
    EXPECT_THROW(table.Add(c.TypeId, wrong), std::logic_error);
  }
  // A refused Add must leave no partial entry: Unit's place is still empty although two rows used
  // its id.
  EXPECT_EQ(table.Find(TypeIdOf<Unit>()), nullptr);
}

// A second, separately filled table with the same kinds is accepted, so sameness goes by content
// and not by address. The core-only table has no Health, for example, and is refused; the last
// check shows that the refused install did not replace the full table.
TEST(ComponentTable, OnceFramesExistOnlyTheSameTableMayBeInstalledAgain) {
  (void)GameComponents();
  ComponentTable whole;
  RegisterMatchComponents(whole);
  EXPECT_NO_THROW(InstallComponents(whole));
  ComponentTable coreOnly;
  RegisterCoreComponents(coreOnly);
  EXPECT_THROW(InstallComponents(coreOnly), std::logic_error);
  EXPECT_EQ(InstalledComponents().RegisteredCount(), ComponentTable::Capacity);
}

}  // namespace
}  // namespace sim
