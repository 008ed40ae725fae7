/*
 * Checks how ToClientAttachPoints rewrites an entity target's last known position, on a hand-built
 * frame with no running session. The fixture installs a lookup that knows just the entity indices
 * a test has put in a map, so one target can be taken through having no view, having one and being
 * destroyed. The `changed` flag is asserted beside the position because the position can move
 * while the flag stays false.
 */
#include <gtest/gtest.h>

#include <map>

#include "client/match/AttachPointExtensions.h"
#include "simulation/core/RecordMethods.h"

namespace {

using client::EntityAttachPointViews;
using client::Utils::TargetPositionExtensions::ToClientAttachPoints;
using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;

// A frame with one placed entity; the views a test gives attach points to stand in for the
// in-match client's entity views.
class AimPointTests : public ::testing::Test {
 protected:
  AimPointTests() : context_(sim::RuntimeConfig{}, {}, 60), frame_(context_) {
    target_ = frame_.Entities().Create();
    frame_.Entities().AddOrGet<sim::VeyTransform>(target_).Position = {FixedPoint::FromInt(3), FixedPoint::FromInt(4), {}};
    shown_.Head = {FixedPoint::FromInt(1), FixedPoint::FromInt(2), {}};
    EntityAttachPointViews::Install([this](EntityHandle e) -> const sim::AttachPoints* {
      return views_.count(e.Index) != 0 ? &shown_ : nullptr;
    });
  }
  // The installed lookup captures `this` and returns a pointer to shown_, so it must be removed
  // before the fixture's members go.
  ~AimPointTests() override { EntityAttachPointViews::Install(nullptr); }
  sim::TargetPosition Aim(sim::EAttachPoint point) {
    sim::TargetPosition p{};
    p.Type = sim::TargetPositionType::Entity;
    p.Target = target_;
    p.AttachPoint = point;
    // The -7 differs from the transform's x of 3, so an untouched position can be told from a
    // moved one.
    p.LastKnownPosition = {FixedPoint::FromInt(-7), {}, {}};
    return p;
  }
  sim::SimulationContext context_;
  sim::Frame frame_;
  EntityHandle target_;
  sim::AttachPoints shown_{};
  std::map<std::int32_t, bool> views_;
};

TEST_F(AimPointTests, TheAimPointMovesToWhereTheViewDrawsItsTarget) {
  // Starts as true so that the first call has to write false rather than leave the flag alone.
  bool changed = true;
  auto unchanged = ToClientAttachPoints(Aim(sim::EAttachPoint::Head), frame_, changed);
  EXPECT_FALSE(changed) << "a target without a view";
  EXPECT_EQ(unchanged.LastKnownPosition.X, FixedPoint::FromInt(-7));

  views_[target_.Index] = true;
  auto floor = ToClientAttachPoints(Aim(sim::EAttachPoint::Floor), frame_, changed);
  EXPECT_FALSE(changed) << "Floor moves to the transform but reports no change";
  EXPECT_EQ(floor.LastKnownPosition, (FixedVector3{FixedPoint::FromInt(3), FixedPoint::FromInt(4), {}}));

  auto head = ToClientAttachPoints(Aim(sim::EAttachPoint::Head), frame_, changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(head.LastKnownPosition, frame_.Entities().Get<sim::VeyTransform>(target_).Position + shown_.GetOffset(sim::EAttachPoint::Head));

  // The map entry for the view stays, so the result below comes from the missing entity and not
  // from a missing view.
  frame_.Entities().DestroyInstantly(target_);
  auto gone = ToClientAttachPoints(Aim(sim::EAttachPoint::Head), frame_, changed);
  EXPECT_FALSE(changed) << "a destroyed target";
  EXPECT_EQ(gone.LastKnownPosition.X, FixedPoint::FromInt(-7));
}

}  // namespace
