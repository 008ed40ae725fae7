/*
 * Drives the rotation system by hand and reads back the Z angle it builds up. The fixture
 * registers that system as the sole root and calls its Update directly, so the frame is not
 * stepped and one call is one update. Test entities turn by 5 per spin, which makes the angle a
 * count of spins and its sign the direction.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "simulation/core/Frame.h"
#include "simulation/units/RotationSystem.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;

class RotationTest : public ::testing::Test {
 protected:
  RotationTest() {
    std::vector<SystemPtr> roots;
    roots.push_back(std::make_unique<RotationSystem>());
    context_ = std::make_unique<SimulationContext>(RuntimeConfig{}, std::move(roots), 60);
    frame_ = std::make_unique<Frame>(*context_);
  }

  // A null facing leaves the entity without a VeyTransform, which is a different case from a
  // transform whose Direction is zero.
  EntityHandle Spinner(bool matchDirection, const FixedVector3* facing) {
    const EntityHandle entity = frame_->Entities().Create();
    auto& rotation = frame_->Entities().AddOrGet<Rotation>(entity);
    rotation.AnglePerTick = FixedPoint::FromInt(5);
    rotation.MatchDirection = matchDirection;
    if (facing != nullptr) frame_->Entities().AddOrGet<VeyTransform>(entity).Direction = *facing;
    return entity;
  }

  void Tick() { context_->Systems().Roots().front()->Update(*frame_); }
  FixedPoint Z(EntityHandle entity) { return frame_->Entities().Get<Rotation>(entity).CurrentRotation.Z; }

  // frame_ is built from *context_ and stays declared after it, so that it is destroyed first.
  std::unique_ptr<SimulationContext> context_;
  std::unique_ptr<Frame> frame_;
};

TEST_F(RotationTest, TheCheckComesBeforeTheCountdownSoTheFirstUpdateDoesNotSpin) {
  const EntityHandle entity = Spinner(false, nullptr);
  for (const std::int64_t expected : {0, 5, 10, 15}) {
    Tick();
    EXPECT_EQ(Z(entity), FixedPoint::FromInt(expected));
  }
  const auto& rotation = frame_->Entities().Get<Rotation>(entity);
  EXPECT_EQ(rotation.CurrentRotation.X, FixedPoint::Zero());
  EXPECT_EQ(rotation.CurrentRotation.W, FixedPoint::Zero());
  // The fourth update has just spun, yet the timer already stands one DeltaTime below the full
  // tick time: the update that refills it also counts it down.
  EXPECT_EQ(rotation.TimeToTick, Rotation::GetTickTime() - frame_->DeltaTime());
}

struct SpinCase {
  const char* why;
  bool matchDirection;
  bool hasTransform;
  FixedVector3 facing;
  std::int64_t step;
};

TEST_F(RotationTest, MatchDirectionReversesTheSpinUnlessTheEntityFacesLeft) {
  const FixedPoint one = FixedPoint::OneValue();
  const SpinCase cases[] = {
      {"facing left spins forwards", true, true, {-one, {}, {}}, 5},
      {"facing right spins backwards", true, true, {one, {}, {}}, -5},
      {"facing up counts as not left", true, true, {{}, one, {}}, -5},
      {"without a transform the spin is forwards", true, false, {}, 5},
      {"without MatchDirection the facing is not read", false, true, {one, {}, {}}, 5},
  };
  for (const auto& c : cases) {
    const EntityHandle entity = Spinner(c.matchDirection, c.hasTransform ? &c.facing : nullptr);
    // Two updates give a single spin, because the first does not turn. Z therefore ends at the
    // step itself, 5 or -5.
    Tick();
    Tick();
    EXPECT_EQ(Z(entity), FixedPoint::FromInt(c.step)) << c.why;
    // Without this the entities of earlier cases would go on spinning in the later ones.
    frame_->Entities().DestroyInstantly(entity);
  }
}

}  // namespace
}  // namespace sim
