/*
 * Heals a unit in small portions once a wait has run out. Initialize and Configure set the rate
 * and the wait; Update gathers dt in TimeForRegeneration and then sends heals through
 * Health::ApplyHealthData.
 */
#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/units/GeneratedAssets.h"
#include "simulation/units/ConfigurationValue.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

void RecordMethods<Regeneration>::Initialize(Frame&, EntityHandle, const UnitSettings& settings,
                                             FixedPoint timeToStart) {
  Regeneration& self = Self();
  self.RegenerationPerSecond = settings.Regeneration.RegenerationPerSecond;
  self.TimeToStartRegeneration = timeToStart;
  self.TimeForRegeneration = FixedPoint::Zero();
}

// The time already waited is kept, so a shorter wait can take effect at the next Update.
void RecordMethods<Regeneration>::Configure(Frame&, EntityHandle, const IConfiguration& configuration,
                                            std::int32_t level) {
  FixedPoint value;
  if (configuration.TryGetValue("regenPerSecond", level, value)) Self().RegenerationPerSecond = value;
  if (configuration.TryGetValue("timeToStartRegen", level, value)) Self().TimeToStartRegeneration = value;
}

bool RecordMethods<Regeneration>::Update(Frame& frame, EntityHandle entity, FixedPoint dt) {
  Regeneration& self = Self();
  Health* health = frame.Entities().TryGet<Health>(entity);
  // Leaving before the addition below freezes the time waited; it does not reset it.
  if (health == nullptr || !health->IsAlive() || health->IsFull() || self.RegenerationPerSecond.Raw <= 0) return false;
  self.TimeForRegeneration += dt;
  // Healing does not clear TimeForRegeneration, so later calls go on healing until it is reset
  // elsewhere. With a wait of 3 s and dt of 0.5 s, the sixth call is the first to heal.
  if (self.TimeForRegeneration < self.TimeToStartRegeneration) return false;
  HealthData heal{};
  heal.Action = EHealthAction::Add;
  heal.RangeType = EDamageRangeType::None;
  heal.IsReturnDamage = false;
  heal.Source = EntityHandle::None;
  heal.Target = EntityHandle::None;
  heal.Value = self.RegenerationPerSecond * dt;
  health->ApplyHealthData(frame, heal);
  return true;
}

}  // namespace sim
