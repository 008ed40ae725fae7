// The has-modifier key, which reads combat's modifiers through the targeting hooks.
#include <gtest/gtest.h>

#include <utility>

#include "simulation/match/GeneratedRecords.h"
#include "tests/simulation/targeting/TargetSortersFixture.h"

namespace sim::testing::target_sorters {
namespace {

TEST_F(TargetSorterTest, HasModifierPutsTheCarriersFirstOrLastWithInvert) {
  const EntityHandle carrier = MakeUnit(FixedPoint::FromInt(0));
  const EntityHandle other = MakeUnit(FixedPoint::FromInt(1));
  const EntityHandle bare = MakeUnit(FixedPoint::FromInt(2));
  auto& entities = frame_->Entities();
  // Both units get a Modifiers list with one entry, so they differ by the Id of that entry alone;
  // bare has no Modifiers component at all.
  for (const auto& [unit, id] : {std::pair{carrier, "mark"}, std::pair{other, "burn"}}) {
    const EntityHandle modifier = entities.Create();
    entities.AddOrGet<Buff>(modifier).Id = Utf8String24::FromString(id);
    auto list = frame_->Heap().AllocateList<EntityHandle>(1);
    frame_->Heap().ResolveList(list).Add(modifier);
    entities.AddOrGet<Modifiers>(unit).ModifierList = list;
  }
  TargetSorter sorter{};
  sorter.HasModifier()->Name = Utf8String24::FromString("mark");
  // A negative result puts the first argument ahead. The modifier of other has a different Id, so
  // it counts for no more than having none.
  EXPECT_EQ(sorter.Compare(*frame_, {}, carrier, other), -1);
  EXPECT_EQ(sorter.Compare(*frame_, {}, bare, carrier), 1);
  EXPECT_EQ(sorter.Compare(*frame_, {}, other, bare), 0) << "neither carries it";
  // Only Invert is written, so Name must still be "mark" from the earlier call for the two flipped
  // results to hold.
  sorter.HasModifier()->Invert = true;
  EXPECT_EQ(sorter.Compare(*frame_, {}, carrier, other), 1);
  EXPECT_EQ(sorter.Compare(*frame_, {}, bare, carrier), -1);
}

}  // namespace
}  // namespace sim::testing::target_sorters
