/*
 * Executes single steps of a running ability and scales their effects by level. Run switches on
 * the kind of step and hands its payload to one helper, together with the source entity, the
 * running ability and its target list where the helper needs them. Steps that change other
 * abilities find them by name and go through one routine that edits a copy and writes it back.
 * Steps that act on targets walk a heap list, which they resolve again on each pass because the
 * work in between may change the heap.
 */
#include "platform/lockstep/Log.h"
#include "simulation/combat/Abilities.h"
#include "simulation/combat/AttackCycles.h"
#include "simulation/combat/ModifierSteps.h"
#include "simulation/combat/TargetEffects.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/combat/GeneratedRecords.h"
#include "simulation/definitions/FrameOperations.h"
#include "simulation/targeting/TargetMethods.h"
#include "simulation/units/AnimationSettingsExtensions.h"
#include "simulation/units/BoardGeometry.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;

namespace {

using AttackCycles::Resolve;
using AttackCycles::ViewOf;

bool Exists(Frame& frame, EntityHandle entity) { return entity.IsValid() && frame.Entities().Exists(entity); }

// Applies f to the named ability of the unit, written back; nothing when the unit has none.
template <typename F>
void WithAbility(Frame& frame, EntityHandle unitEntity, const Utf8String16& name, F&& f) {
  // A missing unit or an unknown ability name is skipped silently, so a step may list abilities
  // that this unit does not have.
  Unit* unit = frame.Entities().TryGet<Unit>(unitEntity);
  if (unit == nullptr) return;
  const std::int32_t index = unit->GetAbilityByName(frame, name);
  if (index < 0) return;
  // This is a copy of the list entry, so what f changes reaches the unit only through the Set
  // below. The index must belong to an entry that holds an ability, since the result of Ability()
  // is dereferenced unchecked.
  UnitBehavior behavior = frame.Heap().ResolveList(unit->Behaviors)[index];
  f(*behavior.Ability());
  lockstep::FrameList<UnitBehavior> list;
  // Unit and list are looked up again after f instead of reusing the earlier pointer. If the unit
  // is gone or the list has become too short, the change is dropped.
  if (Exists(frame, unitEntity) && frame.Heap().TryResolve(frame.Entities().Get<Unit>(unitEntity).Behaviors, list) &&
      index < list.Count()) {
    list.Set(index, behavior);
  }
}

void ResetAbilities(Frame& frame, EntityHandle source, const AbilityBehavior_ResetAbilities& step,
                    const UnitBehavior_Ability& running) {
  const lockstep::FrameList<Utf8String16> names = Resolve(frame, step.Abilities);
  for (std::int32_t i = 0; i < names.Count(); ++i) {
    WithAbility(frame, source, names[i], [&](UnitBehavior_Ability& ability) {
      // Reset means a full wait: an ability with a cooldown of 5 and 1 remaining goes back to 5,
      // not to 0. The animator index is taken over from the running ability, so both continue from
      // the same animator.
      ability.RemainingCooldown = ability.Cooldown;
      ability.CurrentAnimatorIndex = running.CurrentAnimatorIndex;
    });
  }
}

void DisableAbilities(Frame& frame, EntityHandle source, const AbilityBehavior_DisableAbilities& step) {
  const lockstep::FrameList<Utf8String16> names = Resolve(frame, step.Abilities);
  for (std::int32_t i = 0; i < names.Count(); ++i) {
    // Without Invert the named abilities are disabled; with Invert the same step enables them
    // again.
    WithAbility(frame, source, names[i], [&](UnitBehavior_Ability& ability) { ability.IsDisabled = !step.Invert; });
  }
}

void PlayAnimation(Frame& frame, EntityHandle source, const AbilityBehavior_PlayAnimation& step,
                   const UnitBehavior_Ability& running, lockstep::ListPtr<TargetPosition> targets) {
  const ANIMATION_NAME_ENUM name = AnimationSettingsExtensions::GetAbilityEnum(step.Animation);
  const auto play = [&](EntityHandle entity) {
    // Targets may have been destroyed since they were chosen, and an entity may have no Animator;
    // both cases are passed over without stopping the rest.
    if (!Exists(frame, entity)) return;
    if (Animator* animator = frame.Entities().TryGet<Animator>(entity)) {
      animator->PlayAnimation(frame, name, AnimatorPlayFlags::Restart | AnimatorPlayFlags::PlayIdleOnCompleted, 0);
    }
  };
  if (step.Position == EPlayAnimationPositionType::Source) {
    // The source itself plays only when no animator list was allocated. A list that exists but is
    // empty plays nothing.
    if (running.CurrentAnimators.IsNone()) {
      play(source);
      return;
    }
    // Count is read again on each pass and the entry is fetched afresh, so no view of the list is
    // held across the call that starts an animation.
    for (std::int32_t i = 0; i < Resolve(frame, running.CurrentAnimators).Count(); ++i) {
      play(ViewOf(frame, running.CurrentAnimators)[i]);
    }
  } else if (step.Position == EPlayAnimationPositionType::Target) {
    for (std::int32_t i = 0; i < Resolve(frame, targets).Count(); ++i) play(ViewOf(frame, targets)[i].Target);
  }
}

// The caster is the entity's unit, or the unit that fired it when it is a projectile.
EntityHandle CasterOf(Frame& frame, EntityHandle entity) {
  auto& store = frame.Entities();
  if (!Exists(frame, entity)) return EntityHandle::None;
  if (store.Has<Unit>(entity)) return entity;
  if (const Projectile* projectile = store.TryGet<Projectile>(entity)) {
    // A projectile can outlive the unit that fired it, so the shooter is checked before it is
    // returned; otherwise there is no caster and the request is dropped.
    if (Exists(frame, projectile->SourceEntity) && store.Has<Unit>(projectile->SourceEntity)) return projectile->SourceEntity;
  }
  return EntityHandle::None;
}

void CastOn(Frame& frame, EntityHandle entity, const Utf8String16& name) {
  const EntityHandle caster = CasterOf(frame, entity);
  if (!caster.IsValid()) return;
  // Only a request flag is set here; the named ability does not run inside this call.
  WithAbility(frame, caster, name, [](UnitBehavior_Ability& ability) { ability.CastRequested = true; });
  // The children come from the entity passed in, not from the caster. For a projectile these are
  // its own children and not those of the unit that fired it.
  const Children* children = frame.Entities().TryGet<Children>(entity);
  if (children == nullptr) return;
  // The list pointer is copied out first, so the component pointer is no longer needed once
  // abilities are being written back.
  const lockstep::ListPtr<EntityHandle> list = children->List;
  for (std::int32_t i = 0; i < Resolve(frame, list).Count(); ++i) {
    const EntityHandle child = ViewOf(frame, list)[i];
    if (!Exists(frame, child) || !frame.Entities().Has<Unit>(child)) return;
    WithAbility(frame, child, name, [](UnitBehavior_Ability& ability) { ability.CastRequested = true; });
  }
}

void RunAbility(Frame& frame, EntityHandle source, const AbilityBehavior_RunAbility& step,
                lockstep::ListPtr<TargetPosition> targets) {
  // Any position other than Target falls back to the source, whereas PlayAnimation does nothing
  // for a value it does not know.
  if (step.Position != EPlayAnimationPositionType::Target) {
    CastOn(frame, source, step.Name);
    return;
  }
  for (std::int32_t i = 0; i < Resolve(frame, targets).Count(); ++i) CastOn(frame, ViewOf(frame, targets)[i].Target, step.Name);
}

void PlaySfx(Frame& frame, EntityHandle source, const AbilityBehavior_PlaySfx& step) {
  const VeyTransform* transform = frame.Entities().TryGet<VeyTransform>(source);
  if (transform == nullptr) return;
  // The position is copied before the sound entity is created, so the component pointer is not
  // used after the entity store has changed.
  const FixedVector3 p = transform->Position;
  const EntityHandle sound = definitions::CreateGenericSound(frame, PathsUtils::GetPathPlayer(lockstep::FixedVector2{p.X, p.Y}), p);
  frame.Entities().AddOrGet<SfxInfo>(sound).Initialize(step.Sfx, source, p.X, p.Y);
}

void ApplyTargetEffects(Frame& frame, EntityHandle source, const AbilityBehavior_TargetEffects& step,
                        const UnitBehavior_Ability& running, lockstep::ListPtr<TargetPosition> targets) {
  // The range type follows the target type of the running ability, not the step: Melee stays Melee
  // and every other type counts as Range.
  const EDamageRangeType rangeType =
      running.TargetType == EAbilityTargetType::Melee ? EDamageRangeType::Melee : EDamageRangeType::Range;
  const lockstep::PlayerIndex owner = EntityExtensions::Owner(source, frame);
  if (step.Position == ETargetEffectPositionType::Source) {
    // The source becomes its own target, at floor level without an offset. Update runs on this
    // fresh target before the effects read it.
    TargetPosition self = CreateTargetPosition(frame, source, EAttachPoint::Floor, FixedVector3{});
    Update(self, frame);
    TargetEffectUtils::ApplyEffects(frame, step.TargetEffects, owner, source, self, rangeType, FixedPoint::Zero(),
                                    ERangeType::FiniteRange);
    return;
  }
  for (std::int32_t i = 0; i < Resolve(frame, targets).Count(); ++i) {
    // The target is copied out of the list because applying effects may change the heap behind the
    // view.
    const TargetPosition target = ViewOf(frame, targets)[i];
    TargetEffectUtils::ApplyEffects(frame, step.TargetEffects, owner, source, target, rangeType, FixedPoint::Zero(),
                                    ERangeType::FiniteRange);
  }
}

void RemoveDamages(Frame& frame, EntityHandle source) {
  const Health* health = frame.Entities().TryGet<Health>(source);
  lockstep::FrameList<HealthData> queue;
  // Drops damage that is queued but not yet applied. The list stays allocated for later hits, and
  // the health component is otherwise untouched.
  if (health != nullptr && frame.Heap().TryResolve(health->PendingDamages, queue)) queue.Clear();
}

}  // namespace

void AbilitySteps::Run(Frame& frame, EntityHandle source, const AbilityBehavior& step, UnitBehavior_Ability& sourceAbility,
                       lockstep::ListPtr<TargetPosition> targets) {
  // Each case dereferences its payload unchecked, which holds only while the case label and the
  // accessor name the same kind. A new kind needs its own case here, or it just logs the error and
  // has no effect.
  switch (step.Field()) {
    case AbilityBehavior::RESETABILITIES: ResetAbilities(frame, source, *step.TryResetAbilities(), sourceAbility); return;
    case AbilityBehavior::PLAYANIMATION: PlayAnimation(frame, source, *step.TryPlayAnimation(), sourceAbility, targets); return;
    case AbilityBehavior::DISABLEABILITIES: DisableAbilities(frame, source, *step.TryDisableAbilities()); return;
    case AbilityBehavior::RUNABILITY: RunAbility(frame, source, *step.TryRunAbility(), targets); return;
    case AbilityBehavior::PLAYSFX: PlaySfx(frame, source, *step.TryPlaySfx()); return;
    case AbilityBehavior::TARGETEFFECTS: ApplyTargetEffects(frame, source, *step.TryTargetEffects(), sourceAbility, targets); return;
    case AbilityBehavior::REMOVEDAMAGES: RemoveDamages(frame, source); return;
    case AbilityBehavior::SPAWNVFX: ModifierSteps::SpawnVfx(frame, source, *step.TrySpawnVfx(), sourceAbility, targets); return;
    case AbilityBehavior::MARKWITHMODIFIER: ModifierSteps::MarkWithModifier(frame, source, *step.TryMarkWithModifier(), targets); return;
    case AbilityBehavior::REMOVEMODIFIER: ModifierSteps::RemoveModifier(frame, *step.TryRemoveModifier()); return;
    default: lockstep::Log::Error("Method not implemented"); return;
  }
}

void AbilitySteps::Configure(Frame& frame, EntityHandle, AbilityBehavior& step, const IConfiguration& configuration,
                             std::int32_t level) {
  // Only target effects are scaled by configuration and level; other steps keep their authored
  // values. The kind is tested before the payload is read.
  if (step.Field() != AbilityBehavior::TARGETEFFECTS) return;
  TargetEffectUtils::ConfigureList(frame, step.TargetEffects()->TargetEffects, configuration, level);
}

}  // namespace sim
