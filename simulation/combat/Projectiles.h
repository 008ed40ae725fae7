#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/combat/GeneratedRecords.h"
#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"

namespace sim {

class Frame;

// Projectiles: the one way an attack fires one, their flight each tick and their hit.
namespace ProjectileUtils {

// Creates the projectile entity from the settings' view, freezes the shooter's damage and range
// stats into it, aims where a moving target will be, and starts the flight. The target effects
// and targeting are duplicated: the caller keeps its own. A source that is gone or has no
// transform gives no projectile (EntityHandle::None).
lockstep::EntityHandle SpawnProjectile(Frame& frame, ProjectileSettings settings, lockstep::PlayerIndex owner,
                                       const TargetPosition& sourcePosition, const TargetPosition& target,
                                       lockstep::EntityHandle sourceEntity, std::uint8_t level,
                                       std::uint8_t upgradeLevel, lockstep::ListPtr<TargetEffect> targetEffects,
                                       const TargetingSettings& targeting, std::uint8_t variantIndex);

// Where the target will be after `time`: a position, an invalid target or one that stands still
// gives its last known position.
[[nodiscard]] lockstep::FixedVector3 GetEstimatedTargetPosition(Frame& frame, const TargetPosition& target,
                                                                lockstep::FixedPoint time);

// One tick of a projectile (ProjectileSystem only).
void Update(Frame& frame, lockstep::EntityHandle entity);
// True for a floor target, else for an existing entity without Health or with Health alive.
[[nodiscard]] bool IsTargetValid(Frame& frame, const Projectile& projectile, lockstep::EntityHandle target);
void SetTarget(Frame& frame, Projectile& projectile, const TargetPosition& target, const TargetingSettings& targeting);
// Frees what the component owns.
void Deinitialize(Frame& frame, Projectile& projectile);

// The settings' own set-up and clean-up, called by their owner.
void InitializeSettings(Frame& frame, ProjectileSettings& settings, lockstep::EntityHandle entity);
void DeinitializeSettings(Frame& frame, ProjectileSettings& settings);

// Settings a behaviour keeps out of its union, held as the one element of a list of their own.
// The element, or zero settings without the list (an ability without a projectile); valid until
// the heap next changes.
[[nodiscard]] const ProjectileSettings& HeldSettings(Frame& frame, lockstep::ListPtr<ProjectileSettings> held);
// A new list holding `settings`.
[[nodiscard]] lockstep::ListPtr<ProjectileSettings> HoldSettings(Frame& frame, const ProjectileSettings& settings);
// Writes the element; nothing without the list.
void SetHeldSettings(Frame& frame, lockstep::ListPtr<ProjectileSettings> held, const ProjectileSettings& settings);
// InitializeSettings on the element, a list of zero settings made first where there is none (a
// record made in code, whose settings were zero in place).
void InitializeHeldSettings(Frame& frame, lockstep::ListPtr<ProjectileSettings>& held, lockstep::EntityHandle entity);
// DeinitializeSettings on the element, then the list freed and the handle zeroed.
void DeinitializeHeldSettings(Frame& frame, lockstep::ListPtr<ProjectileSettings>& held);
// Frees the list when its element is zero settings, which HeldSettings reads without it.
void DropZeroHeldSettings(Frame& frame, lockstep::ListPtr<ProjectileSettings>& held);

}  // namespace ProjectileUtils

class ProjectileSystem : public ListedSystem, public ISignalOnComponentRemoved<Projectile> {
 public:
  ProjectileSystem() : ListedSystem("ProjectileSystem", lockstep::SystemKind::PerTick) {}
  void Update(Frame& frame) override;
  void OnRemoved(Frame& frame, EntityHandle entity, Projectile* component) override;
};

}  // namespace sim
