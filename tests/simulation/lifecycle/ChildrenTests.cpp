/*
 * Checks the link between a parent and its children from both ends: how it is made, what it does
 * on an update and how it comes apart. The parent's list and the child's Parent component must
 * agree, whichever of the two entities or components is removed first. Log captures watch for the
 * messages that a broken link produces.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "simulation/combat/UnitDeath.h"
#include "tests/simulation/lifecycle/ChildrenFixture.h"

namespace sim::testing::children {
namespace {

// One Attach has to write two places: the parent's list, in order of attachment, and the child's
// own Parent component with the options it was given.
TEST_F(ChildrenTest, InitializeLinksBothEnds) {
  const EntityHandle a = Attach();
  const EntityHandle b = Attach({.isDynamic = true});
  EXPECT_EQ(Listed(), (std::vector<EntityHandle>{a, b}));
  const Parent& link = frame_.Entities().Get<Parent>(b);
  EXPECT_EQ(link.ParentEntity, parent_);
  EXPECT_EQ(link.AttachPoint, EAttachPoint::Head);
  EXPECT_TRUE(link.IsDynamic);
}

TEST_F(ChildrenTest, ChildrenFollowTheParentUnlessTheyPreventMovement) {
  const EntityHandle follower = Attach();
  const EntityHandle anchored = Attach({.preventMovement = true});
  ParentSystem().Update(frame_);
  EXPECT_EQ(PositionOf(follower), PositionOf(parent_));
  EXPECT_EQ(PositionOf(anchored).X, FixedPoint::FromInt(9));
  // The parent handle now names an entity that no longer exists. X is set to 4, which differs from
  // both the old parent's 1 and the gone entity's 5, so a move to either would show.
  const EntityHandle gone = Placed(5, 5);
  frame_.Entities().DestroyInstantly(gone);
  frame_.Entities().Get<Parent>(follower).ParentEntity = gone;
  frame_.Entities().Get<VeyTransform>(follower).Position.X = FixedPoint::FromInt(4);
  ParentSystem().Update(frame_);
  EXPECT_EQ(PositionOf(follower).X, FixedPoint::FromInt(4)) << "a child of a gone parent stops following";
}

// The expected values come from the same AttachPoints component that the system reads, so the test
// holds for whatever offset and sorting rule the Head point has.
TEST_F(ChildrenTest, AChildSitsOnItsAttachPointAndTakesItsSortingOrder) {
  const EntityHandle child = Attach();
  frame_.Entities().Add<Particle>(child);
  frame_.Entities().AddOrGet<AttachPoints>(parent_).Head = {FixedPoint::FromInt(1), FixedPoint::FromInt(2),
                                                            FixedPoint::FromInt(3)};
  ParentSystem().Update(frame_);
  const FixedVector3 offset = frame_.Entities().Get<AttachPoints>(parent_).GetOffset(EAttachPoint::Head);
  EXPECT_EQ(PositionOf(child), PositionOf(parent_) + offset);
  EXPECT_EQ(frame_.Entities().Get<Particle>(child).SortingOrder,
            frame_.Entities().Get<AttachPoints>(parent_).GetSortingOrder(EAttachPoint::Head));
}

TEST_F(ChildrenTest, DestroyingTheParentDestroysEveryChild) {
  const EntityHandle a = Attach();
  const EntityHandle b = Attach({.isDynamic = true});
  const auto list = frame_.Entities().Get<Children>(parent_).List;
  // Parent::Deinitialize logs when it finds one end of the link missing. An empty capture shows
  // that the children are taken down while their links can still be resolved.
  lockstep::LogCapture capture;
  frame_.Entities().DestroyInstantly(parent_);
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_FALSE(frame_.Entities().Exists(a));
  EXPECT_FALSE(frame_.Entities().Exists(b));
  lockstep::FrameList<EntityHandle> view;
  EXPECT_FALSE(frame_.Heap().TryResolve(list, view)) << "the list is freed";
}

TEST_F(ChildrenTest, DestroyChildrenNonDynamicKeepsDynamicOnes) {
  const EntityHandle a = Attach();
  // The dynamic child sits between two that must go. Removing entries while walking the list could
  // skip a neighbour, and this order would show it.
  const EntityHandle dynamic = Attach({.isDynamic = true});
  const EntityHandle c = Attach();
  frame_.Entities().Get<Children>(parent_).DestroyChildrenNonDynamic(frame_);
  EXPECT_FALSE(frame_.Entities().Exists(a));
  EXPECT_FALSE(frame_.Entities().Exists(c));
  EXPECT_TRUE(frame_.Entities().Exists(dynamic));
  EXPECT_EQ(Listed(), std::vector<EntityHandle>{dynamic});
}

TEST_F(ChildrenTest, RemovingALinkTakesTheChildOutOfTheList) {
  const EntityHandle a = Attach();
  const EntityHandle b = Attach();
  frame_.Entities().Remove<Parent>(a);
  EXPECT_EQ(Listed(), std::vector<EntityHandle>{b});
  EXPECT_TRUE(frame_.Entities().Exists(a)) << "only the link goes";
}

// Covers both ways to destroy: a goes through the pending queue and b at once. Each must leave the
// list without a stale-link message.
TEST_F(ChildrenTest, DestroyingAChildTakesItOutOfItsParentsList) {
  const EntityHandle a = Attach();
  const EntityHandle b = Attach();
  lockstep::LogCapture capture;
  frame_.Entities().Destroy(a);
  frame_.Entities().DestroyPending();
  frame_.Entities().DestroyInstantly(b);
  EXPECT_TRUE(Listed().empty());
  EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(ChildrenTest, StaleLinksAreLogged) {
  const EntityHandle child = Attach();
  // This is a copy of the component, so clearing its ParentEntity leaves the stored link alone.
  // The child is therefore still listed at the end.
  Parent link = frame_.Entities().Get<Parent>(child);
  lockstep::LogCapture capture;
  // The first call has a valid parent but no child, the second a valid child but no parent, so
  // each reaches a different message.
  link.Deinitialize(frame_, EntityHandle::None);
  link.ParentEntity = EntityHandle::None;
  link.Deinitialize(frame_, child);
  ASSERT_EQ(capture.Lines().size(), 2u);
  EXPECT_EQ(capture.Lines()[0].Text,
            "Parent component Deinitialize: childEntity not valid or not existant. Possible Memory leak");
  EXPECT_EQ(capture.Lines()[1].Text,
            "Parent component Deinitialize: ParentEntity not valid or not existant. Possible Memory leak");
  EXPECT_EQ(Listed(), std::vector<EntityHandle>{child});
}

TEST_F(ChildrenTest, AParentUnitTakesTheFirstListedChildsRange) {
  auto& store = frame_.Entities();
  store.Add<Unit>(parent_);
  const EntityHandle first = Attach();
  const EntityHandle second = Attach();
  store.Add<Unit>(first);
  store.Add<Unit>(second);
  // With ranges 3 and 5 the expected 3 can only be the first child's: the last or the largest
  // would give 5 and the sum 8.
  store.Get<Unit>(first).MainRange = FixedPoint::FromInt(3);
  store.Get<Unit>(second).MainRange = FixedPoint::FromInt(5);
  ChildrenSystem().Update(frame_);
  EXPECT_EQ(store.Get<Unit>(parent_).MainRange, FixedPoint::FromInt(3));
  // A barrack's own range: ChildrenMatchTests.
}

TEST_F(ChildrenTest, ChildUnitsDieWithTheirParent) {
  auto& store = frame_.Entities();
  const EntityHandle soldier = Attach();
  // This child has no Unit component, so the parent's death passes it over even though it is in
  // the same list.
  const EntityHandle effect = Attach();
  store.Add<Unit>(soldier);
  combat::OnParentDeath(frame_, store.Get<Children>(parent_));
  EXPECT_TRUE(store.IsDestroyPending(soldier)) << "no death animation to play: destroyed";
  EXPECT_FALSE(store.IsDestroyPending(effect));
  EXPECT_TRUE(store.Exists(effect));
}

}  // namespace
}  // namespace sim::testing::children
