/*
 * Checks how a unit is stepped toward a point in fixed-point arithmetic: the speed it gets, the
 * step it takes, the time it has left and the sideways wobble on its course. The fixture builds
 * one frame holding one unit at speed 1, and the tests call the component directly, as the context
 * has no systems to run it. The time argument is both input and output, so a test sets it before
 * the call and reads the remainder afterwards. Results are compared down to the raw value; only
 * the wobble's size gets a tolerance.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "simulation/core/Constants.h"
#include "simulation/core/Frame.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/targeting/GeneratedRecords.h"

namespace sim {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;

FixedPoint F(std::int64_t value) { return FixedPoint::FromInt(value); }

class MovementFixture : public ::testing::Test {
 protected:
  // Members are built in declaration order, so context_ has to stay declared ahead of frame_;
  // swapped, the frame would receive a context that is not yet constructed.
  MovementFixture() : context_(RuntimeConfig{}, std::vector<SystemPtr>{}, 60, nullptr), frame_(context_) {
    unit_ = frame_.Entities().Create();
    // The start height of 1 tells two outcomes apart: reaching the target sets Z to 0, while a
    // partial step leaves it at 1.
    frame_.Entities().AddOrGet<VeyTransform>(unit_).Position = {F(0), F(0), F(1)};
    Movement& movement = frame_.Entities().AddOrGet<Movement>(unit_);
    movement.entity = unit_;
    movement.Enabled = true;
    movement.Speed = F(1);
  }
  Movement& Move() { return frame_.Entities().Get<Movement>(unit_); }
  FixedVector3 Position() { return frame_.Entities().Get<VeyTransform>(unit_).Position; }

  SimulationContext context_;
  Frame frame_;
  EntityHandle unit_;
};

TEST(MovementUtilsTest, AuthoredSpeedIsScaledToWorldSpeedTruncated) {
  // 131072 * 3 / 10 is 39321.6, cut to 39321. A factor of 0.3 already rounded to raw units would
  // miss it: 19660 gives 39320 and 19661 gives 39322.
  EXPECT_EQ(MovementUtils::ConvertToWorldSpeed(F(2)).Raw, 39321);  // 0.6
  // -7 * 0.3 is -2.1, so -2 shows truncation toward zero; rounding down would give -3.
  EXPECT_EQ(MovementUtils::ConvertToWorldSpeed(FixedPoint::FromRaw(-7)).Raw, -2);
}

// The axis shortcut must give Normalized's result bit for bit, at its bounds and past them.
TEST(MovementUtilsTest, DirectionOfEqualsNormalizedBitForBit) {
  constexpr std::int64_t Edge = std::int64_t{1} << 31;
  const std::int64_t magnitudes[] = {1, 2, 3, 6, 655, 65536, 98304, 12345678, Edge - 1, Edge, Edge + 1, Edge * 3 / 2,
                                     std::int64_t{1} << 40, lockstep::FixedPoint::MaxValue().Raw};
  std::vector<FixedVector2> vectors{{}, {FixedPoint::FromRaw(1), FixedPoint::FromRaw(1)},
                                    {FixedPoint::MinValue(), FixedPoint::Zero()},
                                    {FixedPoint::Zero(), FixedPoint::MinValue()},
                                    {FixedPoint::FromRaw(3), FixedPoint::FromRaw(-Edge)}};
  for (const std::int64_t m : magnitudes) {
    for (const std::int64_t raw : {m, -m}) {
      vectors.push_back({FixedPoint::FromRaw(raw), FixedPoint::Zero()});
      vectors.push_back({FixedPoint::Zero(), FixedPoint::FromRaw(raw)});
      // These two lie a single raw unit off an axis, so they catch a shortcut that takes nearly
      // axial vectors for axial ones.
      vectors.push_back({FixedPoint::FromRaw(raw), FixedPoint::FromRaw(1)});
      vectors.push_back({FixedPoint::FromRaw(-1), FixedPoint::FromRaw(raw)});
    }
  }
  for (const FixedVector2 v : vectors) {
    const FixedVector2 expected = lockstep::Normalized(v);
    const FixedVector2 actual = MovementUtils::DirectionOf(v);
    EXPECT_EQ(actual.X.Raw, expected.X.Raw) << v.X.Raw << ", " << v.Y.Raw;
    EXPECT_EQ(actual.Y.Raw, expected.Y.Raw) << v.X.Raw << ", " << v.Y.Raw;
  }
}

TEST_F(MovementFixture, FinalSpeedClampsTheMovementSpeedStat) {
  // This has to run before UnitStats is added: without that component the given speed comes back
  // unchanged.
  EXPECT_EQ(MovementUtils::GetFinalSpeed(frame_, unit_, F(3)), F(3));
  struct Case {
    FixedPoint stat;
    FixedPoint expected;
  };
  const FixedPoint base = MovementUtils::ConvertToWorldSpeed(F(2));
  UnitStats& stats = frame_.Entities().AddOrGet<UnitStats>(unit_);
  // The stat multiplies the base speed after being held between the minimum and 10: 25 is cut to
  // 10, 1/20 is raised to the minimum, and 2 passes as it is.
  for (const Case& c : {Case{F(25), base * F(10)}, Case{FixedPoint::FromRatio(1, 20), base * Constants::MinMovementSpeed},
                        Case{F(2), base * F(2)}}) {
    stats.MovementSpeed.FinalValue = c.stat;
    EXPECT_EQ(MovementUtils::GetFinalSpeed(frame_, unit_, base), c.expected) << c.stat.Raw;
  }
  stats.MovementSpeed.FinalValue = F(25);
  // The truncation in the base speed is carried along: 39321 * 10 is 393210, where an exact 6
  // would be 393216.
  EXPECT_EQ(MovementUtils::GetFinalSpeed(frame_, unit_, base).Raw, 393210);  // about 6 per second
}

TEST_F(MovementFixture, StepSnapsOntoTheTargetWhenItReachesOrStandsOnIt) {
  struct Case {
    FixedVector2 target;
    FixedPoint dt;
    FixedPoint dtLeft;
  };
  // Standing on it (within raw 6 squared) uses up the whole time; reaching it exactly keeps nothing;
  // overshooting keeps the rest.
  for (const Case& c : {Case{{FixedPoint::FromRaw(2), FixedPoint::Zero()}, F(1), FixedPoint::Zero()},
                        Case{{F(1), F(0)}, F(1), FixedPoint::Zero()},
                        Case{{F(0), F(-1)}, F(3), F(2)}}) {
    // The previous case left the unit on its target at height 0, so the start is restored, Z
    // included.
    frame_.Entities().Get<VeyTransform>(unit_).Position = {F(0), F(0), F(1)};
    FixedPoint dt = c.dt;
    EXPECT_TRUE(Move().Move(frame_, c.target, dt, {}, nullptr, false));
    EXPECT_EQ(Position(), (FixedVector3{c.target.X, c.target.Y, FixedPoint::Zero()}));
    // At speed 1 a target one unit away costs 1 of time, so a dt of 3 leaves 2.
    EXPECT_EQ(dt, c.dtLeft);
  }
}

TEST_F(MovementFixture, PartialStepMovesKeepsZAndFacesTheTarget) {
  FixedPoint dt = FixedPoint::Half();
  EXPECT_FALSE(Move().Move(frame_, {F(0), F(-4)}, dt, {}, nullptr, true));
  EXPECT_EQ(Position(), (FixedVector3{F(0), -FixedPoint::Half(), F(1)}));
  EXPECT_EQ(dt, FixedPoint::Zero());
  // Direction holds the offset to the target as it was before the step, and not normalised: -4,
  // neither -1 nor -3.5.
  EXPECT_EQ(frame_.Entities().Get<VeyTransform>(unit_).Direction, (FixedVector3{F(0), F(-4), F(0)}));
}

// A step along an axis moves by the step itself, toward the target's side; off the axes it moves
// along the normalised direction. All four axes use up the same time for the same step.
TEST_F(MovementFixture, PartialStepsMoveTowardTheTargetAlongEachAxisAndOffThem) {
  const FixedPoint dt0 = FixedPoint::FromRaw(12345);
  // At speed 1 the step is raw 12345, about 0.19, far short of targets 4 or 5 units away, so no
  // case can snap.
  const FixedPoint step = dt0 * Move().Speed;
  const FixedVector2 diagonal{F(3), F(-4)};
  const FixedVector2 alongDiagonal = lockstep::Normalized(diagonal) * step;
  struct Case {
    FixedVector2 target;
    FixedVector2 moved;
  };
  std::vector<FixedPoint> left;
  for (const Case& c : {Case{{F(4), F(0)}, {step, F(0)}}, Case{{F(-4), F(0)}, {-step, F(0)}},
                        Case{{F(0), F(4)}, {F(0), step}}, Case{{F(0), F(-4)}, {F(0), -step}},
                        Case{diagonal, alongDiagonal}}) {
    frame_.Entities().Get<VeyTransform>(unit_).Position = {F(0), F(0), F(1)};
    FixedPoint dt = dt0;
    EXPECT_FALSE(Move().Move(frame_, c.target, dt, {}, nullptr, false));
    EXPECT_EQ(Position(), (FixedVector3{c.moved.X, c.moved.Y, F(1)})) << c.target.X.Raw << ", " << c.target.Y.Raw;
    EXPECT_GE(dt, FixedPoint::Zero());
    EXPECT_LT(dt, dt0);
    left.push_back(dt);
  }
  // Only the four axis cases are compared. The diagonal goes through a truncated unit vector, so
  // its remaining time is held just to the range checked above.
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(left[i], left[0]) << i;
}

TEST_F(MovementFixture, UpdateRefusesNonPositiveTimeAndMissingEntities) {
  FixedPoint dt = FixedPoint::Zero();
  EXPECT_FALSE(Move().Update(frame_, unit_, {F(1), F(0)}, dt, {}));
  // The refusal has to come before the clock is advanced.
  EXPECT_EQ(Move().CurrentTime, FixedPoint::Zero());
  dt = F(1);
  EXPECT_FALSE(Move().Update(frame_, EntityHandle::None, {F(1), F(0)}, dt, {}));
  // The Movement component stays on the unit and can still be called; the lost transform is what
  // makes the step fail.
  frame_.Entities().Remove<VeyTransform>(unit_);
  EXPECT_FALSE(Move().Move(frame_, {F(1), F(0)}, dt, {}, nullptr, false));
}

TEST_F(MovementFixture, SineWobblePushesSidewaysAndIgnoresAZeroPeriod) {
  Movement& movement = Move();
  movement.HasSineMovement = true;
  movement.SineMultiplier = FixedPoint::FromRatio(1, 10);
  movement.PeriodFactor = F(1);
  const FixedVector2 alongX{F(1), F(0)};
  movement.CurrentTime = FixedPoint::FromRatio(1, 4);
  const FixedVector2 quarter = movement.GetSineMovement(alongX);
  EXPECT_EQ(quarter.X, FixedPoint::Zero());
  // A quarter of the way through the cycle the sine peaks at 1, so the push is the whole
  // multiplier: 0.1 * 65536, or 6553 truncated. At three quarters it is the same size toward -y.
  EXPECT_LE(std::abs(quarter.Y.Raw - 6553), 2);
  movement.CurrentTime = FixedPoint::FromRatio(3, 4);
  EXPECT_LE(std::abs(movement.GetSineMovement(alongX).Y.Raw + 6553), 2);

  movement.PeriodFactor = FixedPoint::Zero();
  EXPECT_EQ(movement.GetSineMovement(alongX), FixedVector2{});
  movement.HasSineMovement = false;
  // A usable period is put back so that the cleared flag alone accounts for the zero result.
  movement.PeriodFactor = F(1);
  EXPECT_EQ(movement.GetSineMovement(alongX), FixedVector2{});
}

TEST_F(MovementFixture, EnablingResetsTheMovementClock) {
  Movement& movement = Move();
  movement.CurrentTime = F(3);
  movement.SetMovementEnabled(false);
  EXPECT_FALSE(movement.Enabled);
  EXPECT_EQ(movement.CurrentTime, FixedPoint::Zero());
  // Disabling has just cleared the clock, so it is set again; otherwise the check after Enable
  // would pass on the old zero.
  movement.CurrentTime = F(3);
  movement.Enable();
  EXPECT_TRUE(movement.Enabled);
  EXPECT_EQ(movement.CurrentTime, FixedPoint::Zero());
}

}  // namespace
}  // namespace sim
