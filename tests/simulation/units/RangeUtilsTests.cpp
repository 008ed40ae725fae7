/*
 * Checks two range helpers against tables of raw fixed-point values. The first table calls the
 * position test directly, with no frame behind it; the second builds a frame without systems,
 * gives some entities a Range modifier and compares the scaled range. Distances are written as
 * raws, 65536 to the unit, so cases can sit a single raw apart at a boundary. A failing row prints
 * its own sentence.
 */
#include "simulation/units/RangeUtils.h"

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace sim {
namespace {

using lockstep::FixedPoint;
using lockstep::FixedVector2;

constexpr std::int64_t One = FixedPoint::One;

// Takes raws, not whole units: 49152 is 0.75 and 49807 is just under 0.76.
FixedVector2 At(std::int64_t x, std::int64_t y) { return {FixedPoint::FromRaw(x), FixedPoint::FromRaw(y)}; }

TEST(RangeUtils, IsPositionInRangeIsAnEllipseFlattenedAlongY) {
  struct Case {
    const char* why;
    FixedVector2 center;
    std::int64_t range;
    FixedVector2 position;
    bool inside;
  };
  // The rounding rows can be traced by hand. An x offset of 65537 squares to 4295098369, which
  // shifts right by 16 bits to 65538; its fixed-point root floors to 65536, equal to the range. An
  // offset of 65538 gives a root of 65537 and falls outside. At range 0, 255 squared is 65025 and
  // shifts to 0, while 256 squared shifts to 1, whose root is 256.
  const Case cases[] = {
      {"(1, 0) at range 1 lies on the boundary, which counts as inside", At(0, 0), One, At(One, 0), true},
      {"(0, 0.75) at range 1 is the end of the short half-axis: d = 1", At(0, 0), One, At(0, 49152), true},
      {"(0, 0.76) at range 1 is outside: y reaches less far than x", At(0, 0), One, At(0, 49807), false},
      {"(0.76, 0) at range 1 is inside along x", At(0, 0), One, At(49807, 0), true},
      {"one raw past the long half-axis still counts: the shifted square and the floored root drop it", At(0, 0), One,
       At(One + 1, 0), true},
      {"two raws past the long half-axis is outside", At(0, 0), One, At(One + 2, 0), false},
      {"negative offsets behave like positive ones", At(0, 0), One, At(-One, -49152), false},
      {"(-0.6, -0.6 * 0.75) has d = 0.6 * sqrt 2, inside", At(0, 0), One, At(-39322, -29491), true},
      {"the offset is measured from the centre", At(10 * One, -5 * One), One, At(10 * One, -5 * One + 49152), true},
      {"the same offset from another centre is outside", At(10 * One, -5 * One), One, At(10 * One, -5 * One + 49807), false},
      {"range 0 holds the centre", At(3 * One, 3 * One), 0, At(3 * One, 3 * One), true},
      {"range 0 also holds offsets below 256 raw, whose squares shift to zero", At(3 * One, 3 * One), 0,
       At(3 * One + 255, 3 * One), true},
      {"range 0 excludes an offset of 256 raw", At(3 * One, 3 * One), 0, At(3 * One + 256, 3 * One), false},
      {"a negative range holds nothing", At(0, 0), -One, At(0, 0), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RangeUtils::IsPositionInRange(c.center, FixedPoint::FromRaw(c.range), c.position), c.inside) << c.why;
  }
}

TEST(RangeUtils, GetFinalRangeScalesByTheRangeStatOfALivingEntityWithStats) {
  SimulationContext context(RuntimeConfig{}, std::vector<SystemPtr>{});
  Frame frame(context);
  // With no other modifier, 50 percent reads as a stat of 1.5, while an absolute of -2 takes the
  // stat below zero.
  const auto withStats = [&](std::int64_t percent, std::int64_t absolute) {
    const lockstep::EntityHandle entity = frame.Entities().Create();
    auto& stats = frame.Entities().AddOrGet<UnitStats>(entity);
    stats.Initialize(frame);
    stats.AddModifier(frame, EStatType::Range, lockstep::EntityHandle::None, FixedPoint::FromRaw(absolute),
                      FixedPoint::FromInt(percent));
    return entity;
  };
  const lockstep::EntityHandle plain = frame.Entities().Create();
  // Destroyed before the table creates more entities, so the lookup is made with a stale handle.
  // Its stats scaled by 1.5, so a result of 3 units instead of 2 would show they were still being
  // read.
  const lockstep::EntityHandle destroyed = withStats(50, 0);
  frame.Entities().DestroyInstantly(destroyed);
  struct Case {
    const char* why;
    lockstep::EntityHandle entity;
    std::int64_t base;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"a Range stat of 1.5 turns 2 into 3", withStats(50, 0), 2 * One, 3 * One},
      {"the product truncates toward minus infinity: 1.5 x raw 3", withStats(50, 0), 3, 4},
      {"a Range stat below 0 reads as 0", withStats(0, -2 * One), 2 * One, 0},
      {"no UnitStats: the base range", plain, 2 * One, 2 * One},
      {"a destroyed entity: the base range", destroyed, 2 * One, 2 * One},
      {"no entity: the base range", lockstep::EntityHandle::None, 5 * One, 5 * One},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RangeUtils::GetFinalRange(frame, c.entity, FixedPoint::FromRaw(c.base)).Raw, c.expected) << c.why;
  }
}

}  // namespace
}  // namespace sim
