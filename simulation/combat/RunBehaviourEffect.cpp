#include "simulation/combat/TargetEffects.h"
#include "simulation/core/Frame.h"
#include "simulation/combat/GeneratedRecords.h"

namespace sim {

void TargetEffects::ApplyRunBehavior(Frame& frame, const TargetEffect_RunBehavior& effect, lockstep::PlayerIndex sourcePlayer,
                                     lockstep::EntityHandle source) {
  auto& store = frame.Entities();
  if (!source.IsValid() || !store.Exists(source)) return;
  // A projectile runs the behaviours of the unit that fired it.
  lockstep::EntityHandle runner = source;
  if (!store.Has<Unit>(source)) {
    const Projectile* projectile = store.TryGet<Projectile>(source);
    if (projectile == nullptr || !projectile->SourceEntity.IsValid() || !store.Exists(projectile->SourceEntity) ||
        !store.Has<Unit>(projectile->SourceEntity)) {
      return;
    }
    runner = projectile->SourceEntity;
  }
  for (std::int32_t i = 0;; ++i) {
    Unit* unit = store.TryGet<Unit>(runner);
    lockstep::FrameList<UnitBehavior> list;
    if (unit == nullptr || !frame.Heap().TryResolve(unit->Behaviors, list) || i >= list.Count()) return;
    UnitBehavior behavior = list[i];
    if (!behavior.Name().Equals(effect.Name)) continue;
    if (behavior.Field() == UnitBehavior::ABILITY) behavior.Ability()->CastRequested = true;
    const std::uint8_t level = unit->Level;
    const std::uint8_t upgradeLevel = unit->UpgradeLevel;
    const lockstep::ListPtr<UnitBehavior> ptr = unit->Behaviors;
    static_cast<void>(behavior.TryRunNow(frame, sourcePlayer, runner, level, upgradeLevel));
    // The run may have replaced the list (an upgrade); only the same list takes the entry back.
    unit = store.TryGet<Unit>(runner);
    if (unit != nullptr && unit->Behaviors == ptr && frame.Heap().TryResolve(ptr, list) && i < list.Count()) {
      list.Set(i, behavior);
    }
  }
}

}  // namespace sim
