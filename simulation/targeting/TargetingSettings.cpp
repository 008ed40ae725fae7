/*
 * Configures, releases and copies a settings record whose two lists live on the frame's heap, so a
 * copy needs lists of its own before either record is released.
 */
#include "simulation/core/Frame.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "simulation/core/FrameListExtensions.h"
#include "simulation/units/ConfigurationValue.h"

namespace sim {

void Configure(TargetingSettings& settings, Frame& frame, const IConfiguration& configuration, std::int32_t level,
               lockstep::EntityHandle) {
  lockstep::FrameList<TargetCondition> conditions;
  if (!frame.Heap().TryResolve(settings.ExtraConditions, conditions)) return;
  for (std::int32_t i = 0; i < conditions.Count(); ++i) {
    // The change is made to a local copy, so it is lost unless Set writes it back.
    TargetCondition condition = conditions[i];
    condition.Configure(frame, configuration, level);
    conditions.Set(i, condition);
  }
}

void Deinitialize(TargetingSettings& self, Frame& frame) {
  // The record lets go of both lists before they are released, so it is not left pointing at them.
  const lockstep::ListPtr<TargetSorter> sorting = self.Sorting;
  const lockstep::ListPtr<TargetCondition> conditions = self.ExtraConditions;
  self.Sorting = {};
  self.ExtraConditions = {};
  FrameListExtensions::Deinitialize(sorting, frame);
  FrameListExtensions::Deinitialize(conditions, frame);
}

TargetingSettings Duplicate(const TargetingSettings& settings, Frame& frame) {
  TargetingSettings copy = settings;
  copy.ExtraConditions = FrameListExtensions::Duplicate(copy.ExtraConditions, frame);
  copy.Sorting = FrameListExtensions::Duplicate(copy.Sorting, frame);
  return copy;
}

}  // namespace sim
