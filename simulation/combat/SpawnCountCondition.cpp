/*
 * Decides whether an ability may run by comparing the spawn counts held in SpawnCount components
 * with per-group maxima. Initialize has to come before Configure, which fills the counts of a
 * component that is already there and does nothing for them otherwise. Check then copies the
 * condition's groups out of the frame heap and tests them against the unit first and its owner's
 * UnitCountManager entities second. Nothing here raises a count.
 */
#include "simulation/combat/SpawnCountCondition.h"

#include <vector>

#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/units/ConfigurationValue.h"
#include "simulation/units/SpawnCount.h"

namespace sim {

using lockstep::EntityHandle;

namespace {

// An absent or unresolvable list comes back empty, which the callers read as no limits.
std::vector<SpawnGroupCountItem> Items(Frame& frame, lockstep::ListPtr<SpawnGroupCountItem> list) {
  std::vector<SpawnGroupCountItem> items;
  lockstep::FrameList<SpawnGroupCountItem> view;
  if (list.IsNone() || !frame.Heap().TryResolve(list, view)) return items;
  for (std::int32_t i = 0; i < view.Count(); ++i) items.push_back(view.Get(i));
  return items;
}

// The comparison is strict: with a maximum of 3, a count of 2 passes and a count of 3 refuses. A
// holder without the component, or without an entry for the group, refuses too.
bool Below(Frame& frame, EntityHandle holder, AssetRefSpawnGroupSettings group, std::uint8_t maximum) {
  const SpawnCount* count = frame.Entities().TryGet<SpawnCount>(holder);
  std::uint16_t value = 0;
  return count != nullptr && SpawnCounts::TryGetCount(frame, *count, group, value) && value < maximum;
}

bool Limited(Frame& frame, EntityHandle entity, const std::vector<SpawnGroupCountItem>& groups) {
  // A unit without a SpawnCount skips its own limits; the managers' limits still apply.
  if (frame.Entities().Has<SpawnCount>(entity)) {
    for (const SpawnGroupCountItem& item : groups) {
      if (!Below(frame, entity, item.Group, item.MaximumCount)) return false;
    }
  }
  // The player-wide limits of the groups this condition names; a manager without counts refuses.
  const lockstep::PlayerIndex owner = EntityExtensions::Owner(entity, frame);
  std::vector<std::pair<EntityHandle, std::vector<SpawnGroupCountItem>>> managers;
  frame.Entities().ForEach<UnitCountManager>([&](EntityHandle manager, UnitCountManager& component) {
    if (component.PlayerRef == owner) managers.emplace_back(manager, Items(frame, component.Groups));
  });
  for (const auto& [manager, limits] : managers) {
    for (const SpawnGroupCountItem& limit : limits) {
      bool named = false;
      // A manager's limit on a group the condition doesn't name is ignored, even when that group
      // is full.
      for (const SpawnGroupCountItem& item : groups) named = named || item.Group == limit.Group;
      if (named && !Below(frame, manager, limit.Group, limit.MaximumCount)) return false;
    }
  }
  return true;
}

}  // namespace

namespace SpawnCountCondition {

void Initialize(Frame& frame, EntityHandle entity) { frame.Entities().AddOrGet<SpawnCount>(entity); }

void Configure(Frame& frame, EntityHandle entity, AbilityCondition_SpawnCount& condition,
               const IConfiguration& configuration, std::int32_t level) {
  std::int16_t maximum = 0;
  // Without the key the limits already in the records stand.
  if (configuration.TryGetValue("maxSpawnCount", level, maximum)) {
    lockstep::FrameList<SpawnGroupCountItem> items;
    if (!condition.Groups.IsNone() && frame.Heap().TryResolve(condition.Groups, items)) {
      for (std::int32_t i = 0; i < items.Count(); ++i) {
        SpawnGroupCountItem item = items.Get(i);
        item.MaximumCount = static_cast<std::uint8_t>(maximum);
        items.Set(i, item);
      }
    }
  }
  // Runs after the limits are written, because it reads the same group list.
  if (SpawnCount* count = frame.Entities().TryGet<SpawnCount>(entity)) {
    SpawnCounts::Initialize(frame, *count, condition.Groups, EntityExtensions::Owner(entity, frame));
  }
}

bool Check(Frame& frame, EntityHandle entity, const AbilityCondition_SpawnCount& condition, UnitBehavior_Ability& ability) {
  const bool holds = Limited(frame, entity, Items(frame, condition.Groups));
  // At the limit the ability waits a whole cooldown before it asks again.
  if (!holds) ability.RemainingCooldown = ability.Cooldown;
  return holds;
}

}  // namespace SpawnCountCondition

}  // namespace sim
