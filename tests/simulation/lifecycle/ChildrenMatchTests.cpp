// A barrack parent, whose TowerBarrack is the rules'.
#include <gtest/gtest.h>

#include "simulation/match/GeneratedRecords.h"
#include "tests/simulation/lifecycle/ChildrenFixture.h"

namespace sim::testing::children {
namespace {

TEST_F(ChildrenTest, ABarrackKeepsItsOwnRangeOverItsChildren) {
  auto& store = frame_.Entities();
  store.Add<Unit>(parent_);
  const EntityHandle child = Attach();
  store.Add<Unit>(child);
  // The child's range of 3 is what a plain parent unit would take over. With the TowerBarrack
  // added, the parent must stay at its initial zero after the update.
  store.Get<Unit>(child).MainRange = FixedPoint::FromInt(3);
  store.Add<TowerBarrack>(parent_);
  ChildrenSystem().Update(frame_);
  EXPECT_EQ(store.Get<Unit>(parent_).MainRange, FixedPoint{}) << "a barrack keeps its own range";
}

}  // namespace
}  // namespace sim::testing::children
