/*
 * Pins the positions, delays, directions and averages that unit spawn patterns produce, and checks
 * who owns the lists a pattern refers to. The fixture's runner lets a pattern fill a temporary
 * heap list, copies the entries out and frees the list. The frame's random session advances with
 * each draw and is shared by the runs of a test, so tests that pin drawn values or the number of
 * draws reseed it or compare it with a copy. Further tests duplicate and free patterns and unit
 * effects to see that the copies stand alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/lockstep/FrameRandom.h"
#include "simulation/combat/SpawnPatterns.h"
#include "simulation/combat/UnitEffect.h"
#include "simulation/core/Constants.h"
#include "simulation/core/Frame.h"
#include "simulation/core/SystemMakers.h"
#include "tests/support/LayerSystems.h"

namespace sim {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;
using lockstep::FrameList;
namespace Patterns = UnitSpawnPositionPatterns;

FixedPoint Fx(std::int64_t value) { return FixedPoint::FromInt(value); }
FixedVector3 V(std::int64_t x, std::int64_t y, std::int64_t z = 0) { return {Fx(x), Fx(y), Fx(z)}; }

class SpawnPatternsTest : public ::testing::Test {
 protected:
  // frame_ is built from context_, so context_ must stay declared before it. The fixed seed gives
  // each test the same first draws.
  SpawnPatternsTest() : context_(RuntimeConfig{}, testing::LayerSystems()), frame_(context_) {
    frame_.Globals().RngSession = lockstep::FrameRandom::FromSeed(7);
  }

  struct Result {
    std::vector<Pattern_Unit> Entries;
    FixedVector3 Average;
  };

  // The list is allocated for at least one entry and may outgrow its capacity: an animated pattern
  // can add 5 units for a count of 1.
  Result Run(const UnitSpawnPositionPattern& pattern, std::int32_t count, bool ignoreOutsidePath = false,
             FixedPoint subUnitOffset = FixedPoint::Zero(), int player = 0, FixedVector3 center = V(3, -2)) {
    FrameList<Pattern_Unit> list = frame_.Heap().ResolveList(frame_.Heap().AllocateList<Pattern_Unit>(count > 1 ? count : 1));
    Result result;
    // A value no pattern here produces, so an average left unwritten would show.
    result.Average = V(99, 99);
    Patterns::GetPositions(frame_, pattern, list, center, count, ignoreOutsidePath, result.Average, subUnitOffset,
                           player);
    for (std::int32_t i = 0; i < list.Count(); ++i) result.Entries.push_back(list.Get(i));
    frame_.Heap().Free(list.Ptr());
    return result;
  }

  // Flattens the positions to raw X, Y, Z, 65536 to the unit, so (3, -2, 0) reads 196608, -131072,
  // 0. Delay and Direction are left out.
  static std::vector<std::int64_t> Raw(const Result& result) {
    std::vector<std::int64_t> raw;
    for (const Pattern_Unit& e : result.Entries) {
      raw.push_back(e.Position.X.Raw);
      raw.push_back(e.Position.Y.Raw);
      raw.push_back(e.Position.Z.Raw);
    }
    return raw;
  }

  // Makes one circle per count, in order; a count of 0 makes an empty circle. The list lives on
  // the frame heap, and a pattern holds only its handle, so copying such a pattern by value shares
  // the list.
  lockstep::ListPtr<DecalCircleData> Circles(const std::vector<std::int32_t>& counts) {
    const auto ptr = frame_.Heap().AllocateList<DecalCircleData>(static_cast<std::int32_t>(counts.size()));
    FrameList<DecalCircleData> list = frame_.Heap().ResolveList(ptr);
    for (std::int32_t count : counts) {
      DecalCircleData circle{};
      circle.count = count;
      circle.Delay = FixedPoint::Half();
      list.Add(circle);
    }
    return ptr;
  }

  SimulationContext context_;
  Frame frame_;
};

UnitSpawnPositionPattern Circumference() {
  UnitSpawnPositionPattern p{};
  auto* k = p.outside_Circumference();
  k->Radius = Fx(2);
  return p;
}
UnitSpawnPositionPattern Ellipse() {
  UnitSpawnPositionPattern p{};
  p.ellipse()->EllipseRadius = Fx(2);
  return p;
}
UnitSpawnPositionPattern InsideCircle() {
  UnitSpawnPositionPattern p{};
  p.inside_Circle()->EllipseRadius = Fx(2);
  return p;
}
// differentPosForPlayer1 stays false, so player 1 gets WorldPos as well until a test sets it.
UnitSpawnPositionPattern WorldPosition() {
  UnitSpawnPositionPattern p{};
  auto* k = p.world_position();
  k->WorldPos = V(5, 6, 1);
  k->Player0Direction = V(1, 0);
  k->WorldPosPlayer1 = V(-5, -6, 1);
  k->Player1Direction = V(-1, 0);
  return p;
}

// Every kind's positions for a fixed seed, so a change in the order or number of draws shows.
TEST_F(SpawnPatternsTest, PositionsArePinnedForASeed) {
  struct Case {
    std::string Name;
    UnitSpawnPositionPattern Pattern;
    std::int32_t Count;
    std::vector<std::int64_t> Expected;
  };
  UnitSpawnPositionPattern animated{};
  // Two circles with radii 1 and 2 around (3, -2). The first unit stands at x = 3 + 1 = 4, or
  // 262144 raw. The second is at 120 degrees: x = 3 - 1/2 = 2.5, or 163840, and its Y offset is
  // 42567 raw, three quarters of the 56756 a true circle would give.
  animated.animated_From_Center()->CircleData = Circles({3, 2});
  animated.animated_From_Center()->CircleCenterOffset = Fx(1);
  animated.animated_From_Center()->DistanceBetweenCircles = Fx(1);
  // A count of 0 still gives one unit at the centre for the ellipse and inside kinds. The
  // circumference draws each point on its own, so longer runs begin with the points of shorter
  // ones; the ellipse divides the turn by the count, so between counts 2 and 5 only its first
  // point recurs.
  const std::vector<Case> cases = {
      {"circumference", Circumference(), 0, {}},
      {"circumference", Circumference(), 1, {82012, -83357, 0}},
      {"circumference", Circumference(), 2, {82012, -83357, 0, 275510, -209569, 0}},
      {"circumference", Circumference(), 5, {82012, -83357, 0, 275510, -209569, 0, 102688, -199643, 0, 258766, -217619, 0, 327632, -128396, 0}},
      {"ellipse", Ellipse(), 0, {196608, -131072, 0}},
      {"ellipse", Ellipse(), 1, {196608, -131072, 0}},
      {"ellipse", Ellipse(), 2, {199787, -126778, 0, 193415, -135361, 0}},
      {"ellipse", Ellipse(), 5, {199787, -126778, 0, 192148, -127475, 0, 190664, -133137, 0, 197383, -135950, 0, 203032, -132031, 0}},
      {"inside", InsideCircle(), 0, {196608, -131072, 0}},
      {"inside", InsideCircle(), 1, {196608, -131072, 0}},
      {"inside", InsideCircle(), 2, {247701, -198847, 0, 245665, -222143, 0}},
      {"inside", InsideCircle(), 5, {247701, -198847, 0, 245665, -222143, 0, 191345, -137910, 0, 308737, -159208, 0, 172634, -185847, 0}},
      {"animated", animated, 0, {262144, -131072, 0, 163840, -88505, 0, 163840, -173639, 0, 327680, -131072, 0, 65536, -131072, 0}},
      {"animated", animated, 1, {262144, -131072, 0, 163840, -88505, 0, 163840, -173639, 0, 327680, -131072, 0, 65536, -131072, 0}},
      {"animated", animated, 2, {262144, -131072, 0, 163840, -88505, 0, 163840, -173639, 0, 327680, -131072, 0, 65536, -131072, 0}},
      {"animated", animated, 5, {262144, -131072, 0, 163840, -88505, 0, 163840, -173639, 0, 327680, -131072, 0, 65536, -131072, 0}},
      {"world", WorldPosition(), 0, {}},
      {"world", WorldPosition(), 1, {327680, 393216, 65536}},
      {"world", WorldPosition(), 2, {327680, 393216, 65536, 327680, 393216, 65536}},
      {"world", WorldPosition(), 5, {327680, 393216, 65536, 327680, 393216, 65536, 327680, 393216, 65536, 327680, 393216, 65536, 327680, 393216, 65536}},
      {"default", UnitSpawnPositionPattern{}, 0, {}},
      {"default", UnitSpawnPositionPattern{}, 1, {196608, -131072, 0}},
      {"default", UnitSpawnPositionPattern{}, 2, {196608, -131072, 0, 196608, -131072, 0}},
      {"default", UnitSpawnPositionPattern{}, 5, {196608, -131072, 0, 196608, -131072, 0, 196608, -131072, 0, 196608, -131072, 0, 196608, -131072, 0}},
  };
  for (const Case& c : cases) {
    // Without the reseed each case would go on from the draws of the one before it, and the pinned
    // values would depend on the order of the table.
    frame_.Globals().RngSession = lockstep::FrameRandom::FromSeed(7);
    const std::vector<std::int64_t> raw = Raw(Run(c.Pattern, c.Count));
    EXPECT_EQ(raw, c.Expected) << c.Name << " count " << c.Count;
  }
}


TEST_F(SpawnPatternsTest, SingleUnitsStandAtTheCentreWithTheDrawsEachKindTakes) {
  const FixedVector3 center = V(3, -2);
  // The session is copied by value, so drawing from the copy does not advance the frame's. Drawing
  // the start angle by hand must bring the copy to the same state, which shows that the run took
  // that one draw.
  auto before = frame_.Globals().RngSession;
  Result ellipse = Run(Ellipse(), 1);
  ASSERT_EQ(ellipse.Entries.size(), 1u);
  EXPECT_EQ(ellipse.Entries[0].Position, center);
  EXPECT_EQ(ellipse.Average, center);
  static_cast<void>(before.NextInclusive(0, 360));
  EXPECT_EQ(frame_.Globals().RngSession.State0, before.State0) << "the ellipse draws its start angle anyway";

  // Taken again because the ellipse run has advanced the session; an unchanged state now means no
  // draw.
  before = frame_.Globals().RngSession;
  Result inside = Run(InsideCircle(), 1);
  ASSERT_EQ(inside.Entries.size(), 1u);
  EXPECT_EQ(inside.Entries[0].Position, center);
  EXPECT_EQ(frame_.Globals().RngSession.State0, before.State0) << "inside the circle: no draw";
}

TEST_F(SpawnPatternsTest, CircumferenceRadiusAndAverage) {
  // subUnitOffset overrides Radius for every unit: each point lies on the squashed ring of radius 2.
  const Result overridden = Run(Circumference(), 4, false, Fx(2));
  ASSERT_EQ(overridden.Entries.size(), 4u);
  std::int64_t sumX = 0;
  std::int64_t sumY = 0;
  for (const Pattern_Unit& e : overridden.Entries) {
    // Offsets from the centre (3, -2), with the vertical squash divided out again, so that on a
    // ring of radius 2 the squares add up to 4, give or take rounding.
    const FixedPoint dx = e.Position.X - Fx(3);
    const FixedPoint dy = (e.Position.Y + Fx(2)) / Constants::RangeMultiplier;
    EXPECT_NEAR(static_cast<double>((dx * dx + dy * dy).Raw) / 65536.0, 4.0, 0.01);
    sumX += e.Position.X.Raw;
    sumY += e.Position.Y.Raw;
  }
  // The average is the mean of the raw values, rounded toward zero as integer division does, which
  // matters for the negative Y sum.
  EXPECT_EQ(overridden.Average.X.Raw, sumX / 4);
  EXPECT_EQ(overridden.Average.Y.Raw, sumY / 4);

  // Radius 0 and no override: every point is the centre.
  UnitSpawnPositionPattern zero = Circumference();
  zero.outside_Circumference()->Radius = FixedPoint::Zero();
  const Result centred = Run(zero, 3);
  ASSERT_EQ(centred.Entries.size(), 3u);
  EXPECT_EQ(centred.Average, V(3, -2));

  EXPECT_EQ(Run(Circumference(), 0).Average, FixedVector3{}) << "no points: zero";
}

TEST_F(SpawnPatternsTest, EllipseStepsByWholeDegreesFromTheDrawnStart) {
  // Count 4: the step is 90 degrees, so opposite points mirror about the centre (up to the
  // rounding of the degree conversion).
  const Result four = Run(Ellipse(), 4, false, FixedPoint::Zero(), 0, V(0, 0));
  ASSERT_EQ(four.Entries.size(), 4u);
  // With the centre at (0, 0) mirroring is negation: unit 0 pairs with unit 2, and unit 1 with
  // unit 3. The tolerance of 20 raw is about 0.0003 units.
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(four.Entries[i].Position.X.Raw, -four.Entries[i + 2].Position.X.Raw, 20);
    EXPECT_NEAR(four.Entries[i].Position.Y.Raw, -four.Entries[i + 2].Position.Y.Raw, 20);
  }
  // The ellipse reports its first point as the average; the mean of the four mirrored points would
  // lie close to the centre.
  EXPECT_EQ(four.Average, four.Entries[0].Position);
}

TEST_F(SpawnPatternsTest, AnimatedCirclesSkipEmptyOnesButKeepTheirRadius) {
  UnitSpawnPositionPattern animated{};
  auto* kind = animated.animated_From_Center();
  kind->CircleData = Circles({3, 0, 2});
  kind->CircleCenterOffset = Fx(1);
  kind->DistanceBetweenCircles = Fx(2);
  kind->PositionOffset = FixedVector2{Fx(1), Fx(0)};
  const auto before = frame_.Globals().RngSession;
  const Result result = Run(animated, 1, false, FixedPoint::Zero(), 0, V(0, 0));
  ASSERT_EQ(result.Entries.size(), 5u) << "count is not read";
  EXPECT_EQ(frame_.Globals().RngSession.State0, before.State0) << "no offsets: no draws";
  // The first unit of each circle is at angle 0: radius 1, then 1 + 2 x 2 for the third circle.
  EXPECT_EQ(result.Entries[0].Position, V(2, 0));
  // Entry 3 is the first unit of the third circle, since the empty one adds no entry: 5 from the
  // radius plus 1 from PositionOffset gives x = 6.
  EXPECT_EQ(result.Entries[3].Position, V(6, 0));
  for (const Pattern_Unit& e : result.Entries) EXPECT_EQ(e.Delay, FixedPoint::Half());
  // This is the first unit's position, not the mean: both rings are centred on the offset, so the
  // mean would be (1, 0).
  EXPECT_EQ(result.Average, V(2, 0));

  UnitSpawnPositionPattern empty{};
  // Calling the accessor selects the animated kind and leaves its circle list null, which gives no
  // units even for a count of 3.
  empty.animated_From_Center();
  EXPECT_TRUE(Run(empty, 3).Entries.empty());
}

// A unit effect holds its pattern and sound out of line: without them it reads the default
// pattern and no sound; a duplicate's lists, the pattern's circles included, are its own, and
// freeing them leaves the heap and the original as they were.
TEST_F(SpawnPatternsTest, AUnitEffectsPatternAndSoundAreItsOwnOnceDuplicated) {
  TargetEffect_Unit bare{};
  // Null lists read as defaults, and duplicating them must give a null handle rather than an
  // allocated empty list.
  EXPECT_EQ(UnitEffects::PatternOf(frame_, bare).Field(), 0);
  EXPECT_EQ(UnitEffects::SfxOf(frame_, bare).DelayFrame, 0);
  EXPECT_TRUE(UnitEffects::Duplicate(frame_, bare).PositionPattern.IsNone());

  TargetEffect_Unit effect{};
  UnitSpawnPositionPattern animated{};
  animated.animated_From_Center()->CircleData = Circles({3, 2});
  effect.PositionPattern = frame_.Heap().AllocateList<UnitSpawnPositionPattern>(1);
  frame_.Heap().ResolveList(effect.PositionPattern).Add(animated);
  SfxInfo sound{};
  sound.DelayFrame = 4;
  effect.Sfx = frame_.Heap().AllocateList<SfxInfo>(1);
  frame_.Heap().ResolveList(effect.Sfx).Add(sound);

  // Measured with the original's lists in place. Returning to this figure once the copy is freed
  // means that nothing of the copy remains and nothing of the original went with it.
  const std::size_t live = frame_.Heap().Measure().LiveBlockBytes;
  TargetEffect_Unit copy = UnitEffects::Duplicate(frame_, effect);
  EXPECT_NE(copy.PositionPattern.Handle, effect.PositionPattern.Handle);
  EXPECT_NE(copy.Sfx.Handle, effect.Sfx.Handle);
  const lockstep::ListPtr<DecalCircleData> own = UnitEffects::PatternOf(frame_, copy).Tryanimated_From_Center()->CircleData;
  const lockstep::ListPtr<DecalCircleData> original = animated.Tryanimated_From_Center()->CircleData;
  EXPECT_NE(own.Handle, original.Handle);
  EXPECT_EQ(frame_.Heap().ResolveList(own).Count(), 2);
  EXPECT_EQ(UnitEffects::SfxOf(frame_, copy).DelayFrame, 4);

  UnitEffects::Deinitialize(frame_, copy);
  EXPECT_TRUE(copy.PositionPattern.IsNone());
  EXPECT_EQ(frame_.Heap().Measure().LiveBlockBytes, live) << "the copy's lists are left behind";
  EXPECT_EQ(Run(UnitEffects::PatternOf(frame_, effect), 1, false, FixedPoint::Zero(), 0, V(0, 0)).Entries.size(), 5u);
}

TEST_F(SpawnPatternsTest, WorldPositionPerPlayer) {
  struct Case {
    int Player;
    bool Different;
    FixedVector3 Position;
    FixedVector3 Direction;
  };
  // The flag affects player 1 only: player 0 keeps WorldPos and its direction even when it is set.
  const std::vector<Case> cases = {
      {0, true, V(5, 6, 1), V(1, 0)},
      {1, false, V(5, 6, 1), V(1, 0)},
      {1, true, V(-5, -6, 1), V(-1, 0)},
  };
  for (const Case& c : cases) {
    UnitSpawnPositionPattern pattern = WorldPosition();
    pattern.world_position()->differentPosForPlayer1 = c.Different;
    // Path filtering is on here and must not matter. Both units stand at the same fixed point, so
    // the average is that point too.
    const Result result = Run(pattern, 2, true, FixedPoint::Zero(), c.Player);
    ASSERT_EQ(result.Entries.size(), 2u) << "no path filter for fixed positions";
    EXPECT_EQ(result.Entries[1].Position, c.Position);
    EXPECT_EQ(result.Entries[1].Direction, c.Direction);
    EXPECT_EQ(result.Average, c.Position);
  }
}

// Without a board grid no point is on a path, so filtering drops every filtered point.
TEST_F(SpawnPatternsTest, PointsOffThePathAreDroppedWithoutReplacement) {
  UnitSpawnPositionPattern redrawn = Circumference();
  redrawn.outside_Circumference()->ReRunWhenOutOfPath = true;
  UnitSpawnPositionPattern animated{};
  animated.animated_From_Center()->CircleData = Circles({2});
  for (const UnitSpawnPositionPattern& pattern : {Circumference(), redrawn, Ellipse(), InsideCircle(), animated}) {
    const Result result = Run(pattern, 3, true);
    EXPECT_TRUE(result.Entries.empty()) << "kind " << pattern.Field();
    // Zero rather than the (99, 99) it started with: the average is written even when no unit
    // remains.
    EXPECT_EQ(result.Average, FixedVector3{});
  }
  // A circumference point that never lands on a path is drawn 20 more times, then kept.
  const auto before = frame_.Globals().RngSession;
  EXPECT_EQ(Run(redrawn, 1).Entries.size(), 1u);
  auto expected = before;
  // One first draw plus 20 repeats makes 21 for a single unit. The filter is off in that run, so
  // the last point is kept though it is on no path.
  for (int i = 0; i < 21; ++i) static_cast<void>(expected.Next(FixedPoint::Zero(), FixedPoint::OneValue()));
  EXPECT_EQ(frame_.Globals().RngSession.State0, expected.State0);
  // A single ellipse or inside-circle unit stands at the centre unfiltered.
  EXPECT_EQ(Run(Ellipse(), 1, true).Entries.size(), 1u);
  EXPECT_EQ(Run(InsideCircle(), 1, true).Entries.size(), 1u);
}

TEST_F(SpawnPatternsTest, ACopyOwnsItsCircles) {
  UnitSpawnPositionPattern animated{};
  animated.animated_From_Center()->CircleData = Circles({3, 2});
  UnitSpawnPositionPattern copy = Patterns::Duplicate(frame_, animated);
  const auto original = animated.Tryanimated_From_Center()->CircleData;
  const auto copied = copy.Tryanimated_From_Center()->CircleData;
  ASSERT_NE(copied.Handle, original.Handle);
  // The original is freed first, so a copy that shared its list would be left with a dead handle.
  // Freeing also clears the handle in the pattern, which is why it was saved above.
  Patterns::Deinitialize(frame_, animated);
  EXPECT_TRUE(animated.Tryanimated_From_Center()->CircleData.IsNone());
  FrameList<DecalCircleData> list;
  // The saved handle no longer resolves, which tells a real release from a mere clearing of the
  // field.
  EXPECT_FALSE(frame_.Heap().TryResolve(original, list));
  ASSERT_TRUE(frame_.Heap().TryResolve(copied, list));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Get(0).count, 3);
}

}  // namespace
}  // namespace sim
