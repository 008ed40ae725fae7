/*
 * Routes one tagged unit action to its handler: some go straight to UnitCombat, the rest to the
 * helpers here, which start a sound or change the unit's ability behaviours. The helpers look up
 * what they need from the source on each call and return quietly when the component is missing.
 * Behaviours sit in a list on the frame heap and are edited as copies, so a change counts only
 * once Set has written it back.
 */
#include "simulation/combat/UnitEventActions.h"

#include "platform/lockstep/Log.h"
#include "simulation/core/Frame.h"
#include "simulation/core/GeneratedComponentKinds.h"
#include "simulation/definitions/FrameOperations.h"
#include "simulation/combat/GeneratedRecords.h"
#include "simulation/units/BoardGeometry.h"
#include "simulation/combat/ModifiersSystem.h"
#include "simulation/core/FrameSignals.h"

namespace sim {

namespace {

// The sound is an entity of its own at the unit's position, given to the player whose path that
// position lies on.
void PlaySfx(Frame& frame, lockstep::EntityHandle source, const UnitAbility_PlaySFX& action) {
  const VeyTransform* transform = frame.Entities().TryGet<VeyTransform>(source);
  if (transform == nullptr) return;
  const lockstep::FixedVector3 position = transform->Position;
  const lockstep::PlayerIndex player = PathsUtils::GetPathPlayer(lockstep::FixedVector2{position.X, position.Y});
  const lockstep::EntityHandle sound = definitions::CreateGenericSound(frame, player, position);
  frame.Entities().AddOrGet<SfxInfo>(sound).Initialize(action.Sfx, source, position.X, position.Y);
}

// The request lives only during this call: the ability starts now or not at all (the unit's life
// offers it a start, CastAbility).
void CastAbility(Frame& frame, lockstep::EntityHandle source, const UnitAbility_CastAbility& action) {
  Unit* unit = frame.Entities().TryGet<Unit>(source);
  if (unit == nullptr) return;
  const std::int32_t index = unit->GetBehaviorByName(frame, action.AbilityName);
  if (index < 0) return;
  // Copied out before the signal, so that clearing the request later doesn't go through `unit`,
  // which a signal handler may have invalidated.
  const lockstep::ListPtr<UnitBehavior> ptr = unit->Behaviors;
  // Resolves the list and checks index and kind on each call, since the signal between the two
  // calls can change the behaviours. A behaviour that isn't an ability gives false, and no signal
  // is sent.
  const auto setRequest = [&](bool value) {
    lockstep::FrameList<UnitBehavior> list;
    if (!frame.Heap().TryResolve(ptr, list) || index >= list.Count()) return false;
    UnitBehavior behavior = list[index];
    if (behavior.Field() != UnitBehavior::ABILITY) return false;
    behavior.Ability()->CastRequested = value;
    list.Set(index, behavior);
    return true;
  };
  if (!setRequest(true)) return;
  frame.Signals().CastAbility(source, index);
  setRequest(false);
}

void DisableAbilities(Frame& frame, lockstep::EntityHandle source, const UnitAbility_DisableAbilities& action) {
  Unit* unit = frame.Entities().TryGet<Unit>(source);
  lockstep::FrameList<Utf8String16> names;
  if (unit == nullptr || !frame.Heap().TryResolve(action.Abilities, names)) return;
  for (std::int32_t n = 0; n < names.Count(); ++n) {
    const std::int32_t index = unit->GetAbilityByName(frame, names[n]);
    if (index < 0) continue;
    auto list = frame.Heap().ResolveList(unit->Behaviors);
    UnitBehavior behavior = list[index];
    // Set, not toggled: Invert false disables, Invert true enables, and repeating the action
    // changes nothing more.
    behavior.Ability()->IsDisabled = !action.Invert;
    list.Set(index, behavior);
  }
}

}  // namespace

void UnitEventActions::Run(Frame& frame, lockstep::EntityHandle source, const UnitAbilities& action) {
  switch (action.Field()) {
    case UnitAbilities::REMOVEINFLICTEDMODIFIERS: UnitCombat::RemoveInflictedModifiers(frame, source); return;
    case UnitAbilities::SPAWNVFX: UnitCombat::SpawnUnitVfx(frame, source, *action.TrySpawnVFX()); return;
    case UnitAbilities::PLAYSFX: PlaySfx(frame, source, *action.TryPlaySFX()); return;
    case UnitAbilities::CASTABILITY: CastAbility(frame, source, *action.TryCastAbility()); return;
    case UnitAbilities::DISABLEABILITIES: DisableAbilities(frame, source, *action.TryDisableAbilities()); return;
    default: return;
  }
}

}  // namespace sim
