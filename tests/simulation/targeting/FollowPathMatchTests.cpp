// A creep turned about on its path, whose modifiers are combat's: the unit's life removes them.
#include <gtest/gtest.h>

#include "simulation/combat/Modifiers.h"
#include "simulation/lifecycle/UnitSystemSignalOnly.h"
#include "simulation/match/GeneratedRecords.h"
#include "tests/simulation/targeting/FollowPathFixture.h"

namespace sim::testing::follow_path {
namespace {

class TurningPathFixture : public PathFixture {
 protected:
  TurningPathFixture() : PathFixture(UnitLife()) {}
  static std::vector<SystemPtr> UnitLife() {
    std::vector<SystemPtr> systems;
    systems.push_back(std::make_unique<UnitSystemSignalOnly>());
    return systems;
  }
};

// Turned about at its owner's entry, a creep loses what the opponent put on it and keeps its
// owner's modifiers.
TEST_F(TurningPathFixture, TurningAboutUndoesTheOpponentsModifiers) {
  const EntityHandle path = MakePath({V(0, -1), V(0, -3), V(0, -5)});
  const EntityHandle creep = MakeCreep(Player0, path, F(1));
  ModifierUtils::Initialize(*frame_, Entities().AddOrGet<Modifiers>(creep));
  auto stuns = frame_->Heap().AllocateList<BuffBehavior>(1);
  BuffBehavior stun{};
  (void)stun.Stun();
  frame_->Heap().ResolveList(stuns).Add(stun);
  for (const PlayerIndex player : {Player0, PlayerRefExtensions::Opponent(Player0)}) {
    ASSERT_TRUE(ModifierUtils::AddModifier(*frame_, EntityHandle::None, creep, Utf8String24{}, stuns, {}, {}, {}, {}, player,
                                           ModifierFlags{}));
  }
  ASSERT_EQ(Entities().Get<Unit>(creep).StunCount, 2);
  FollowPath& followPath = Entities().Get<FollowPath>(creep);
  followPath.SetFollowPathDirection(*frame_, creep, true);
  followPath.OnDestinationReached(*frame_, creep);
  EXPECT_EQ(Entities().Get<Unit>(creep).StunCount, 1) << "the opponent's stun is undone, the owner's stays";
}

}  // namespace
}  // namespace sim::testing::follow_path
