/*
 * Checks the math helpers against numbers worked out by hand: easing curves, degenerate inputs,
 * damping, nearest points, a convex hull and canvas conversions, followed by an accumulator and a
 * frequency limiter. The easing curves share one table of function pointers, and the other helpers
 * are called directly. The canvas and limiter tests build an engine on a manual clock, so time
 * moves there only when a test advances it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "client/shell/Accumulator.h"
#include "client/shell/Mathfx.h"
#include "platform/engine/ui/Elements.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::Mathfx;
using engine::Vector3;
using lockstep::FixedPoint;

// Each curve takes start, end and factor in that order, so one loop can call them all through the
// pointer.
struct EaseCase {
  const char* why;
  float (*ease)(float, float, float);
  float value;
  float expected;
};

TEST(MathfxTests, EasingCurvesAtTheirEdgesAndMiddles) {
  const EaseCase cases[] = {
      {"hermite start", Mathfx::Hermite, 0, 0},
      {"hermite end", Mathfx::Hermite, 1, 1},
      {"hermite middle", Mathfx::Hermite, 0.5f, 0.5f},
      {"hermite clamps its factor, not its input: past 1.5 the cubic is 0", Mathfx::Hermite, 1.5f, 0},
      {"sinerp middle", Mathfx::Sinerp, 0.5f, 0.70710677f},
      {"sinerp clamps below", Mathfx::Sinerp, -1, 0},
      {"coserp middle", Mathfx::Coserp, 0.5f, 0.29289323f},
      {"coserp end", Mathfx::Coserp, 1, 1},
      {"coserp clamps above", Mathfx::Coserp, 3, 1},
      {"berp start", Mathfx::Berp, 0, 0},
      {"berp end", Mathfx::Berp, 1, 1},
      {"berp past the end settles on the end", Mathfx::Berp, 2, 1},
      {"smoothsin starts at the end", Mathfx::SmoothSin, 0, 1},
      {"smoothsin quarter", Mathfx::SmoothSin, 0.25f, 0},
      {"clerp plain", Mathfx::Clerp, 0.5f, 45},
  };
  for (const auto& c : cases) {
    const float start = c.ease == Mathfx::Clerp ? 0.0f : 0.0f;
    // Clerp interpolates angles, so its row runs from 0 to 90 degrees and expects 45 at the
    // middle. The other curves run from 0 to 1.
    const float end = c.ease == Mathfx::Clerp ? 90.0f : 1.0f;
    EXPECT_NEAR(c.ease(start, end, c.value), c.expected, 1e-5f) << c.why;
  }
  // Berp swings around its end before settling: it is about 0.08 above at 0.6 and 0.03 below at
  // 0.8. Callers must not assume that the result stays between start and end.
  EXPECT_NEAR(Mathfx::Berp(0.0f, 1.0f, 0.6f), 1.08f, 0.01f);
  EXPECT_NEAR(Mathfx::Berp(0.0f, 1.0f, 0.8f), 0.97f, 0.01f);
  // The short way from 350 to 10 is 20 degrees through zero, so half of it gives 350 + 10 = 360,
  // which is not wrapped back to 0. The opposite direction gives 10 - 10 = 0.
  EXPECT_FLOAT_EQ(Mathfx::Clerp(350, 10, 0.5f), 360);
  EXPECT_FLOAT_EQ(Mathfx::Clerp(10, 350, 0.5f), 0);
}

TEST(MathfxTests, DegenerateInputsGiveTheStartNotNotANumber) {
  // Equal bounds leave a range of zero width, which cannot be divided by, and the answer is 0.
  EXPECT_FLOAT_EQ(Mathfx::SmoothStep(3, 2, 2), 0);
  EXPECT_FLOAT_EQ(Mathfx::SmoothStep(0.5f, 0, 1), 0.5f);
  const Vector3 p{1, 2, 3};
  // Two equal ends give no direction to project onto, so both helpers return the shared point.
  EXPECT_EQ(Mathfx::NearestPointLine(p, p, {5, 5, 5}), p);
  EXPECT_EQ(Mathfx::NearestPointSegment(p, p, {5, 5, 5}), p);
  EXPECT_THROW(Mathfx::GetAxisVector(static_cast<Mathfx::Axis>(3)), std::out_of_range);
  EXPECT_EQ(Mathfx::GetAxisVector(Mathfx::Axis::Y), (Vector3{0, 1, 0}));
  // Z is a valid axis, but a two-component vector has nothing to return for it, so this throws
  // just as an axis outside the enum does.
  EXPECT_THROW(client::VectorExtensions::Component(engine::Vector2{1, 2}, Mathfx::Axis::Z), std::out_of_range);
  EXPECT_THROW(client::VectorExtensions::Component(Vector3{1, 2, 3}, static_cast<Mathfx::Axis>(-1)), std::out_of_range);
  EXPECT_FLOAT_EQ(client::VectorExtensions::Component(Vector3{1, 2, 3}, Mathfx::Axis::Z), 3);
}

TEST(MathfxTests, DampingDecibelsAndSigns) {
  EXPECT_FLOAT_EQ(Mathfx::Damp(0, 10, 0.5f, 1, 0.001f), 5);
  // Half of the remaining way would give 9.995. The gap lies within the last argument, 0.01, so
  // the result snaps to the target and the approach comes to an end.
  EXPECT_FLOAT_EQ(Mathfx::Damp(9.99f, 10, 0.5f, 1, 0.01f), 10);
  EXPECT_EQ(Mathfx::Damp(Vector3{}, Vector3{2, 4, 6}, 0.5f, 1), (Vector3{1, 2, 3}));
  // The logarithm of 0 is minus infinity, so silence is given the finite floor of -144 instead.
  EXPECT_FLOAT_EQ(Mathfx::LinearToDecibel(0), -144);
  EXPECT_FLOAT_EQ(Mathfx::LinearToDecibel(1), 0);
  EXPECT_NEAR(Mathfx::DecibelToLinear(-20), 0.1f, 1e-6f);
  // Unlike an ordinary ceiling, which would turn -0.1 into 0, this one rounds away from zero for
  // negative input.
  EXPECT_EQ(Mathfx::CeilNormal(-0.1f), -1);
  EXPECT_EQ(Mathfx::CeilNormal(0), 0);
  EXPECT_TRUE(Mathfx::Approx({0, 0, 0}, {0.5f, 0, 0}, 0.6f));
  // The comparison is strict: a distance equal to the tolerance does not count as near.
  EXPECT_FALSE(Mathfx::Approx({0, 0, 0}, {0.6f, 0, 0}, 0.6f));
  const auto bounds = Mathfx::NegativeBounds();
  // The bounds start inside out, so taking the minimum and maximum with a first finite point
  // yields exactly that point.
  EXPECT_TRUE(std::isinf(bounds.min.x) && bounds.min.x > 0);
  EXPECT_TRUE(std::isinf(bounds.max.z) && bounds.max.z < 0);
}

TEST(MathfxTests, NearestPointsClampToSegmentsAndPathsPreferTheEarlierSegment) {
  EXPECT_EQ(Mathfx::NearestPointSegment({0, 0, 0}, {10, 0, 0}, {-5, 3, 0}), (Vector3{0, 0, 0}));
  EXPECT_EQ(Mathfx::NearestPointSegment({0, 0, 0}, {10, 0, 0}, {15, 3, 0}), (Vector3{10, 0, 0}));
  // The line has no ends, so x stays at 15 where the segment above stops at 10.
  EXPECT_EQ(Mathfx::NearestPointLine({0, 0, 0}, {10, 0, 0}, {15, 3, 0}), (Vector3{15, 0, 0}));
  Vector3 nearest;
  // One point makes no segment. The index is still 0, and the nearest point is the query itself,
  // not the path's point.
  EXPECT_EQ(Mathfx::NearestPointPath({{1, 1, 1}}, {5, 5, 5}, nearest), 0);
  EXPECT_EQ(nearest, (Vector3{5, 5, 5}));
  // The point is equally near both segments at their shared corner: the earlier wins.
  EXPECT_EQ(Mathfx::NearestPointPath({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {12, -2, 0}, nearest), 0);
  // The second segment is 2 away, while the first is nearest at its corner, about 5.4 away.
  EXPECT_EQ(Mathfx::NearestPointPath({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {12, 5, 0}, nearest), 1);
  EXPECT_EQ(nearest, (Vector3{10, 5, 0}));
}

TEST(MathfxTests, TheConvexHullOfASquareAndItsCentreIsTheFourCorners) {
  std::vector<Vector3> hull;
  Mathfx::ConvexHull({{2, 0, 2}, {0, 0, 2}, {1, 0, 1}, {0, 0, 0}, {2, 0, 0}}, hull, 10);
  ASSERT_EQ(hull.size(), 4u);
  EXPECT_EQ(hull[0], (Vector3{0, 0, 0}));
  for (const Vector3& corner : {Vector3{2, 0, 2}, Vector3{0, 0, 2}, Vector3{2, 0, 0}}) {
    EXPECT_NE(std::find(hull.begin(), hull.end(), corner), hull.end());
  }
  Mathfx::ConvexHull({{0, 0, 0}, {1, 0, 1}}, hull, 10);
  // The vector still held the four corners from the call before, so two points must also clear the
  // old output.
  EXPECT_TRUE(hull.empty());
  EXPECT_EQ(Mathfx::ConvexTurn({0, 0, 0}, {1, 0, 0}, {0, 0, 1}), 1);
}

TEST(MathfxTests, CanvasConversionsAndCornersUseTheRectangle) {
  engine::ManualClock clock;
  engine::Engine e(clock);
  engine::SceneObject* canvas = e.CreateObject("Canvas");
  // Anchors at opposite corners with no size delta stretch the canvas over the full 540 by 960.
  // Canvas positions count from the centre, so viewport (0.5, 1) becomes (0, 480), and z passes
  // through.
  canvas->rect.anchorMin = {0, 0};
  canvas->rect.anchorMax = {1, 1};
  canvas->rect.sizeDelta = {0, 0};
  EXPECT_EQ(Mathfx::ViewportToCanvasPosition(*canvas, {0.5f, 1, 3}), (Vector3{0, 480, 3}));
  const auto& corners = Mathfx::GetRectCorners(*canvas);
  EXPECT_EQ(corners[1], (Vector3{0, 960, 0}));
  EXPECT_EQ(Mathfx::GetRectWorldSize(*canvas), (Vector3{540, 960, 0}));
  auto* camera = e.CreateObject("Camera")->AddComponent<engine::Camera>();
  camera->Owner()->localPosition = {0, 0, -10};
  // Behind the camera: mirrored and pinned to the bottom edge.
  const Vector3 behind = Mathfx::WorldToCanvasPosition(*canvas, *camera, {-1, 2, -20}, false);
  EXPECT_FLOAT_EQ(behind.y, -480);
  const Vector3 back = Mathfx::CanvasToWorldPosition(*canvas, *camera, Mathfx::WorldToCanvasPosition(*canvas, *camera, {1, 2, 0}, true));
  EXPECT_NEAR(back.x, 1, 1e-4f);
  EXPECT_NEAR(back.y, 2, 1e-4f);
}

TEST(AccumulatorTests, FillsCarriesTheRemnantAndReportsPercentages) {
  Utils::Accumulator a;
  a.total = FixedPoint::OneValue();
  // 0.7 + 0.7 = 1.4: current stops at the total of 1 and the other 0.4 goes into remnant. Raw
  // holds 16 fractional bits, hence the division by 65536 below.
  a.Increase(FixedPoint::FromRatio(7, 10));
  a.Increase(FixedPoint::FromRatio(7, 10));
  EXPECT_TRUE(a.IsFull());
  EXPECT_EQ(a.current, FixedPoint::OneValue());
  EXPECT_NEAR(static_cast<double>(a.remnant.Raw) / 65536.0, 0.4, 1e-4);
  a.Reset();
  EXPECT_EQ(a.current, a.remnant);
  a.current = FixedPoint::FromRatio(1, 3);
  EXPECT_EQ(a.GetPercentage(), 33);
  // Taking away more than is held stops at 0 and leaves no remnant either.
  a.Decrease(FixedPoint::OneValue());
  EXPECT_EQ(a.current.Raw, 0);
  EXPECT_EQ(a.remnant.Raw, 0);
  a.SetAlpha(FixedPoint::Half());
  EXPECT_EQ(a.current, FixedPoint::Half());
  Utils::Accumulator empty;
  // With a total of 0 the share would be 0 / 0, so an empty accumulator counts as full.
  EXPECT_EQ(empty.GetAlpha(), FixedPoint::OneValue());
  EXPECT_EQ(empty.GetPercentage(), 100);
  empty.Increase(FixedPoint::OneValue());  // full already: total 0
  EXPECT_EQ(empty.current.Raw, 0);
}

TEST(TimeFrequencyTests, TwoUpdatesWithinThePeriodAnswerOnceAfterThePeriod) {
  engine::ManualClock clock;
  engine::Engine e(clock);
  clock.Advance(1);
  client::TimeFrequency limiter;
  clock.Advance(0.05);
  EXPECT_FALSE(limiter.Update());
  clock.Advance(0.1);
  EXPECT_TRUE(limiter.Update());
  // No time has passed since the call above, so answering true must have begun a new period.
  EXPECT_FALSE(limiter.Update());
}

}  // namespace
