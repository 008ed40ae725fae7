#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
struct Children;
struct UpgradeUnitSettings;

// The parent's end of parent/child links. Children are destroyed directly: no death sequence and no
// ISignalOnBeforeEntityDestroyed.
template <>
struct RecordMethods<Children> : RecordSelf<Children> {
  static constexpr std::int32_t ListCapacity = 8;

  // Allocates the list when it has none yet.
  void Initialize(Frame& frame);
  // The parent takes the main range of its unit children (the first listed one last); a moving
  // parent gives its facing to every child but a unit running a behaviour.
  void Update(Frame& frame, lockstep::EntityHandle parent);
  // An upgrade that lists children replaces the unit's non-dynamic children with them.
  static void OnUnitUpgrade(Frame& frame, lockstep::EntityHandle entity, const UpgradeUnitSettings& upgradeSettings);
  // A tower skill bought (not merely asked for) adds the skill's children; the others stay.
  static void OnTowerSkillPurchased(Frame& frame, lockstep::EntityHandle tower, std::int32_t skillIndex);
  void SetAlpha(Frame& frame, lockstep::FixedPoint alpha);
  // Child units play their death animation (or are destroyed); looped visual effects end.
  void OnParentDeath(Frame& frame);
  static void EndLoopedEffect(Frame& frame, lockstep::EntityHandle child, lockstep::FixedPoint fadeOut);
  // From the end of the list: every child whose Parent is not dynamic leaves the list (the last
  // element takes its place) and is destroyed.
  void DestroyChildrenNonDynamic(Frame& frame);
  // Destroys every listed child, last first, then clears the list.
  void DestroyAll(Frame& frame);
  // DestroyAll, then frees the list.
  void Deinitalize(Frame& frame);
};

}  // namespace sim
