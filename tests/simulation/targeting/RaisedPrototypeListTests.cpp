// The targeting conditions and sorters authored in the units' targeting settings: a units prototype
// holds them in a raised list, since their kinds belong to targeting.
#include <gtest/gtest.h>

#include <vector>

#include "simulation/core/Frame.h"
#include "simulation/targeting/GeneratedPrototypes.h"

namespace sim {
namespace {

using lockstep::FixedPoint;

// Sets the tag and the one threshold and leaves the other members at their defaults, so two calls
// with the same number give equal conditions. The comparisons below rely on that.
TargetCondition_Prototype BelowHealth(std::int64_t threshold) {
  TargetCondition_Prototype condition;
  condition.Tag = "BELOWHEALTH";
  condition.BelowHealth.HealthThreshold = FixedPoint::FromInt(threshold);
  return condition;
}

TEST(RaisedPrototypeListTest, CopiesAreValuesAndCompareByContent) {
  TargetingSettings_Prototype settings;
  EXPECT_TRUE(settings.ExtraConditions.empty());
  settings.ExtraConditions = {BelowHealth(10)};
  TargetingSettings_Prototype copy = settings;
  EXPECT_EQ(copy, settings);

  // The vector is changed in place through Mutable(). The copy was taken before this, so it would
  // grow as well if both settings shared one vector.
  settings.ExtraConditions.Mutable().push_back(BelowHealth(20));
  EXPECT_EQ(copy.ExtraConditions.size(), 1u) << "a change to the original leaves the copy alone";
  EXPECT_EQ(settings.ExtraConditions.size(), 2u);
  EXPECT_FALSE(copy == settings);

  // Both lists now hold 10 and 20 but were built separately, so equality has to look at the
  // elements and not at where they are stored.
  copy.ExtraConditions.Mutable().push_back(BelowHealth(20));
  EXPECT_EQ(copy, settings) << "two lists written apart, equal element by element";
  // Changes a field deep inside one element while both sizes stay 2. Equality has to notice 30
  // against 20, and the original must still read 20.
  copy.ExtraConditions.Mutable()[1].BelowHealth.HealthThreshold = FixedPoint::FromInt(30);
  EXPECT_FALSE(copy == settings);
  EXPECT_EQ(settings.ExtraConditions.Values()[1].BelowHealth.HealthThreshold, FixedPoint::FromInt(20));

  TargetingSettings_Prototype never;
  TargetingSettings_Prototype emptied;
  emptied.ExtraConditions = std::vector<TargetCondition_Prototype>{};
  EXPECT_EQ(never, emptied) << "an empty list read from content equals one never written";
}

TEST(RaisedPrototypeListTest, MaterialisesItsElementsIntoOneFrameListOrLeavesNone) {
  SimulationContext context(RuntimeConfig{}, std::vector<SystemPtr>{}, 60, nullptr);
  Frame frame(context);
  MaterializationContext materialization;

  TargetingSettings_Prototype prototype;
  prototype.Range = FixedPoint::FromInt(4);
  // Two different thresholds let the checks on index 1 show that the second element arrived with
  // its own value, 25, and in its authored place.
  prototype.ExtraConditions = {BelowHealth(10), BelowHealth(25)};
  TargetingSettings settings{};
  prototype.Materialize(frame, settings, materialization);
  EXPECT_EQ(settings.Range, FixedPoint::FromInt(4));
  lockstep::FrameList<TargetCondition> list;
  ASSERT_TRUE(frame.Heap().TryResolve(settings.ExtraConditions, list));
  ASSERT_EQ(list.Count(), 2);
  ASSERT_NE(list.Get(1).TryBelowHealth(), nullptr);
  EXPECT_EQ(list.Get(1).TryBelowHealth()->HealthThreshold, FixedPoint::FromInt(25));
  EXPECT_EQ(settings.Sorting.Handle, 0u) << "no sorter authored, no list";

  TargetingSettings none{};
  // With nothing authored in either list, materialising leaves the handle at 0, which stands for
  // an absent list.
  TargetingSettings_Prototype{}.Materialize(frame, none, materialization);
  EXPECT_EQ(none.ExtraConditions.Handle, 0u);
}

}  // namespace
}  // namespace sim
