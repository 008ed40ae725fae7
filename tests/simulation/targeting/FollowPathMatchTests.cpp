// A creep turned about on its path, whose modifiers are combat's: the unit's life removes them.
#include <gtest/gtest.h>

#include "simulation/combat/Modifiers.h"
#include "simulation/lifecycle/UnitSystemSignalsOnly.h"
#include "tests/support/UnitLifeRequests.h"
#include "simulation/match/GeneratedRecords.h"
#include "tests/simulation/targeting/FollowPathFixture.h"

namespace sim::testing::follow_path {
namespace {

class TurningPathFixture : public PathFixture {
 protected:
  TurningPathFixture() : PathFixture(UnitLife()) {}
  static std::vector<SystemPtr> UnitLife() {
    std::vector<SystemPtr> systems;
    systems.push_back(std::make_unique<UnitSystemSignalsOnly>());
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

class TurningRequestsFixture : public PathFixture {
 protected:
  TurningRequestsFixture() : PathFixture(WithRecorder({}, recorder_)) { requests_ = recorder_; }
  static inline UnitLifeRequests* recorder_ = nullptr;
  UnitLifeRequests* requests_ = nullptr;
};

// The path asks the unit's life to undo the opponent's modifiers once the creep has turned about,
// and only a creep that carries modifiers.
TEST_F(TurningRequestsFixture, TurningAboutAsksForTheOpponentsModifiersToGo) {
  for (const bool modified : {true, false}) {
    SCOPED_TRACE(modified ? "with modifiers" : "without");
    requests_->Raised.clear();
    const EntityHandle path = MakePath({V(0, -1), V(0, -3), V(0, -5)});
    const EntityHandle creep = MakeCreep(Player0, path, F(1));
    if (modified) ModifierUtils::Initialize(*frame_, Entities().AddOrGet<Modifiers>(creep));
    Entities().Get<FollowPath>(creep).SetFollowPathDirection(*frame_, creep, true);
    requests_->AtRequest = [&](Frame& f, const std::string&) {
      EXPECT_FALSE(f.Entities().Get<FollowPath>(creep).FollowPathBackwards) << "turned about first";
    };
    Entities().Get<FollowPath>(creep).OnDestinationReached(*frame_, creep);
    requests_->AtRequest = nullptr;
    const std::vector<std::string> expected =
        modified ? std::vector<std::string>{"RemoveModifiersByPlayer " + UnitLifeRequests::Name(creep) + " p1"}
                 : std::vector<std::string>{};
    EXPECT_EQ(requests_->Raised, expected);
  }
}

}  // namespace
}  // namespace sim::testing::follow_path
