#include "simulation/combat/TargetEffects.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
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
    const Unit* unit = store.TryGet<Unit>(runner);
    lockstep::FrameList<UnitBehavior> list;
    if (unit == nullptr || !frame.Heap().TryResolve(unit->Behaviors, list) || i >= list.Count()) return;
    if (!list[i].Name().Equals(effect.Name)) continue;
    // The unit's life runs it at once on a copy, its cast request set, and writes it back.
    frame.Signals().RunBehaviourNow(runner, i, sourcePlayer);
  }
}

}  // namespace sim
