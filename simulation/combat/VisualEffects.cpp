/*
 * Turns a list of effect descriptions into entities and later ends or refreshes them. Spawning
 * works out one base point, then for each description filters by target and chance, creates the
 * entity, places it, attaches it, turns it and gives it a lifetime, a sound and a delay. How an
 * effect ends depends on what it was given at spawn: a TimeToLive, a disabled Despawn that
 * DestroyVisualEffect enables, or an animation that destroys the entity when it completes. Random
 * draws come from the frame, so their order and the conditions that guard them are part of the
 * simulation's result.
 */
#include "simulation/combat/VisualEffects.h"

#include <algorithm>

#include "platform/lockstep/FixedMath.h"
#include "platform/lockstep/Log.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/GeneratedComponentKinds.h"
#include "simulation/combat/GeneratedRecords.h"
#include "simulation/core/MathUtils.h"
#include "simulation/combat/GeneratedAssets.h"
#include "simulation/definitions/FrameOperations.h"
#include "simulation/units/BoardGeometry.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/units/UnitFactories.h"

namespace sim::VisualEffectUtils {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;
using lockstep::ListPtr;

namespace {

// SpawnCondition is a bit mask, so one description can combine several conditions.
bool Has(const VisualEffectSettings& description, ESpawnVfxCondition bit) {
  return (static_cast<std::int32_t>(description.SpawnCondition) & static_cast<std::int32_t>(bit)) != 0;
}

// An exactly zero vector stands for "not given", both for a last known position and for a
// direction.
bool IsZero(FixedVector3 v) { return v.X == FixedPoint::Zero() && v.Y == FixedPoint::Zero() && v.Z == FixedPoint::Zero(); }

// "exactly when": a set bit needs the state, a clear bit needs its absence.
bool Matches(bool bitSet, bool state) { return bitSet == state; }

// Compares the upgrade level of the source unit, or of the unit that fired when the source is a
// projectile. With neither there is no level to compare and the group passes. With only Level2
// set, level 2 passes, while level 1 fails because its own bit is clear.
bool LevelGroupPasses(Frame& frame, const VisualEffectSettings& description, EntityHandle source) {
  auto& store = frame.Entities();
  const Unit* reference = store.TryGet<Unit>(source);
  if (reference == nullptr) {
    if (const Projectile* projectile = store.TryGet<Projectile>(source)) reference = store.TryGet<Unit>(projectile->SourceEntity);
  }
  if (reference == nullptr) return true;
  const std::uint8_t level = reference->UpgradeLevel;
  return Matches(Has(description, ESpawnVfxCondition::Level1), level == 1) &&
         Matches(Has(description, ESpawnVfxCondition::Level2), level == 2) &&
         Matches(Has(description, ESpawnVfxCondition::Level3), level == 3);
}

// Plays START1 (or the looped idle) on a looped effect, the idle once on a one-shot.
void StartAnimation(Frame& frame, EntityHandle entity, bool looped, std::uint8_t variation) {
  Animator* animator = frame.Entities().TryGet<Animator>(entity);
  if (animator == nullptr) return;
  if (!looped) {
    // A one-shot needs no timer of its own here: the end of the idle destroys the entity.
    animator->PlayIdle(frame, AnimatorPlayFlags::Restart | AnimatorPlayFlags::DestroyOnCompleted, variation);
  } else if (animator->HasAnimation(frame, ANIMATION_NAME_ENUM::START1)) {
    animator->PlayAnimation(frame, ANIMATION_NAME_ENUM::START1,
                            AnimatorPlayFlags::Restart | AnimatorPlayFlags::PlayIdleOnCompleted, variation);
  } else {
    animator->PlayIdleLooped(frame, variation);
  }
}

// Decides how the entity will end and starts its animation. Looped effects get a timer or wait to
// be ended from outside; one-shots end with their animation, and some get a timer as well.
void GiveLifetime(Frame& frame, EntityHandle entity, EntityHandle source, const VisualEffectSettings& description,
                  FixedPoint duration, std::uint8_t variation) {
  auto& store = frame.Entities();
  const VisualEffect_Looped& loop = description.LoopSettings;
  if (description.IsLooped) {
    // The caller's duration wins over the authored one: with 2 passed and 3 authored the lifetime
    // is 2, with 0 passed it is 3. The source animator's next event time, when asked for and
    // found, replaces either.
    FixedPoint lifetime = duration != FixedPoint::Zero() ? duration : loop.Duration;
    if (loop.GetAnimationSettings) {
      if (const Animator* sourceAnimator = store.TryGet<Animator>(source)) {
        FixedPoint next{};
        if (sourceAnimator->TryGetNextEventTime(frame, next)) lifetime = next;
      }
    }
    if (lifetime > FixedPoint::Zero()) {
      store.AddOrGet<TimeToLive>(entity).Initialize(lifetime, loop.FadeOut, true);
    } else if (loop.FadeOut > FixedPoint::Zero()) {
      // No lifetime but a fade-out: the Despawn is prepared and left disabled, so the effect stays
      // until DestroyVisualEffect enables it and the fade can run.
      Despawn& despawn = store.AddOrGet<Despawn>(entity);
      despawn.Initialize(loop.FadeOut, FixedPoint::Zero());
      despawn.Disable();
    }
    if (loop.FadeIn > FixedPoint::Zero()) store.AddOrGet<FadeIn>(entity).Initialize(frame, entity, loop.FadeIn, FixedPoint::Zero());
    StartAnimation(frame, entity, true, variation);
    return;
  }
  if (const auto* settings = frame.Assets().Get<AnimationSettings>(description.View.Animations.Id)) {
    // Type is a mask too; with the Prototype bit the one-shot also gets a timer of FxDuration.
    if ((static_cast<std::int32_t>(settings->Type) & static_cast<std::int32_t>(AnimationSettingsType::Prototype)) != 0) {
      store.AddOrGet<TimeToLive>(entity).Initialize(settings->FxDuration, loop.FadeOut, true);
    }
  }
  StartAnimation(frame, entity, false, variation);
}

}  // namespace

ListPtr<EntityHandle> SpawnVisualEffects(Frame& frame, ListPtr<VisualEffectSettings> descriptions,
                                         const VisualEffectSpawn& spawn) {
  auto& store = frame.Entities();
  const EntityHandle source = spawn.source;
  const EntityHandle target = spawn.target;
  const TargetPosition& targetPosition = spawn.targetPosition;
  const FixedVector3 direction = spawn.direction;
  FixedVector3 spawnPoint{};
  // An explicit point is taken as it is, without the attach point's offset. Otherwise the source's
  // position is used, and a source without a transform leaves the origin.
  if (spawn.at.has_value()) {
    spawnPoint = *spawn.at;
  } else {
    if (const VeyTransform* transform = store.TryGet<VeyTransform>(source)) spawnPoint = transform->Position;
    if (spawn.attachPoint != EAttachPoint::Floor) {
      if (const AttachPoints* points = store.TryGet<AttachPoints>(source)) {
        spawnPoint = spawnPoint + points->GetOffset(spawn.attachPoint);
      }
    }
  }
  ListPtr<EntityHandle> result{};
  lockstep::FrameList<VisualEffectSettings> list;
  // The result stays a none pointer here, and also whenever keepList is false, so callers must be
  // ready for one.
  if (descriptions.IsNone() || !frame.Heap().TryResolve(descriptions, list)) return result;
  const bool hasTarget = target.IsValid() && store.Exists(target);
  if (spawn.keepList) result = frame.Heap().AllocateList<EntityHandle>(list.Count());
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    const VisualEffectSettings description = list.Get(i);
    // Without a living target the target conditions aren't checked at all; only the chance and the
    // exclusions below still apply.
    if (hasTarget && !CheckIsValid(frame, description, target, source)) continue;
    // The number is drawn only when the Probability bit is set, and after the target check, so a
    // description rejected earlier uses up no draw.
    if (Has(description, ESpawnVfxCondition::Probability) && MathUtils::GetRandomNumber01(frame) > description.Chance) continue;
    if (description.IsUnitTargeted && hasTarget && spawn.excludeTargetUnits) continue;
    if (!description.IsUnitTargeted && spawn.excludeNonTargetUnits) continue;
    // A description without animations ends the whole call, not just this entry; entities already
    // spawned stay and are in the returned list if it is kept.
    if (description.View.Animations.Id.Value == 0) {
      lockstep::Log::Error("Animations not found check this");
      return result;
    }
    // Earlier entities of this list may have been destroyed by now; the target is looked at again.
    const bool targetAlive = hasTarget && store.Exists(target);
    const EntityHandle entity = CreateEntity(frame, description.View, spawnPoint, target, definitions::GenericVisualEffect(frame));
    VisualEffect& effect = store.AddOrGet<VisualEffect>(entity);
    effect.settings = description;
    effect.IsLooped = description.IsLooped;
    if (Particle* particle = store.TryGet<Particle>(entity)) particle->Owner = source;

    const EAttachPoint targetPoint = description.TargetSettings.AttachPoint;
    TargetPosition position{};
    if (description.IsUnitTargeted && targetAlive) {
      const AttachPoints* points = store.TryGet<AttachPoints>(target);
      // Without a given position the target's own is used with the attach point. A given one, say
      // (4, 2, 0), is moved by the target's offset, say (0, 1, 0), to (4, 3, 0).
      if (IsZero(targetPosition.LastKnownPosition)) {
        position = CreateTargetPosition(frame, target, targetPoint, FixedVector3{});
      } else {
        position = targetPosition;
        position.AttachPoint = targetPoint;
        if (points != nullptr) position.LastKnownPosition = position.LastKnownPosition + points->GetOffset(targetPoint);
      }
      if (points != nullptr) {
        // Added to the order the animator already has, so the effect sorts relative to the attach
        // point on the target.
        if (Animator* animator = store.TryGet<Animator>(entity)) animator->SortingOrder += points->GetSortingOrder(targetPoint);
      }
      if (description.TargetSettings.UseTargetDirection) {
        EntityExtensions::SetDirection(entity, frame, EntityExtensions::Direction(target, frame));
      }
    } else {
      // Also reached by a unit-targeted description whose target is missing or was destroyed
      // during this loop.
      position = IsZero(targetPosition.LastKnownPosition) ? CreateTargetPosition(spawnPoint) : targetPosition;
    }
    store.Get<VisualEffect>(entity).Position = position;

    FixedVector3 placed = position.LastKnownPosition;
    // Only the transform gets the random point; VisualEffect.Position, stored above, keeps the
    // centre.
    if (description.RandomizeAroundPosition) {
      placed = MathUtils::RandomUniformInsideCircumference(frame, description.CircleOffset.Ellipse,
                                                           FixedVector2{placed.X, placed.Y}, placed.Z);
    }
    store.AddOrGet<VeyTransform>(entity).Position = placed;

    if (description.IsUnitTargeted && targetAlive && description.TargetSettings.FollowTarget) {
      store.Get<VisualEffect>(entity).FollowTarget = true;
      AddChild(frame, target, entity, targetPoint, {.isDynamic = true});
    }
    if (description.View.DieWithParent && source.IsValid() && store.Exists(source)) {
      AddChild(frame, source, entity, targetPoint, {.isDynamic = true, .preventMovement = true});
    }

    const bool hasDirection = !IsZero(direction);
    // With no direction the effect faces along positive X, and that is also the base the random
    // rotation below turns.
    FixedVector3 facing = hasDirection ? direction : FixedVector3{FixedPoint::OneValue(), FixedPoint::Zero(), FixedPoint::Zero()};
    if (Animator* animator = store.TryGet<Animator>(entity)) {
      animator->RotateToDirection = hasDirection;
      // The angle is drawn only when there is an animator to turn. The facing is rotated in the XY
      // plane and loses its Z: 90 degrees turns (1, 0, 0) into (0, 1, 0).
      if (description.HasRotation) {
        animator->RotateToDirection = true;
        const FixedPoint degrees =
            MathUtils::GetRandomNumber(frame, description.RotationSettings.Min, description.RotationSettings.Max);
        const FixedPoint angle = degrees * FixedPoint::Deg2Rad();
        const FixedPoint sin = lockstep::Sin(angle);
        const FixedPoint cos = lockstep::Cos(angle);
        facing = FixedVector3{facing.X * cos - facing.Y * sin, facing.X * sin + facing.Y * cos, FixedPoint::Zero()};
      }
    }
    EntityExtensions::SetDirection(entity, frame, facing);

    // The caller's variant counts only for descriptions that ask for it; the others play variation
    // 0.
    const std::uint8_t variation = Has(description, ESpawnVfxCondition::HasVariant) ? spawn.variant : 0;
    GiveLifetime(frame, entity, source, description, spawn.duration, variation);

    // With FollowTarget the sound sits on the effect entity itself; otherwise it gets its own
    // entity. Either way it starts from the base spawn point, not from the randomized place.
    if (description.HasSfx) {
      const EntityHandle sound =
          description.TargetSettings.FollowTarget
              ? entity
              : definitions::CreateGenericSound(frame, PathsUtils::GetPathPlayer(FixedVector2{spawnPoint.X, spawnPoint.Y}), spawnPoint);
      store.AddOrGet<SfxInfo>(sound).Initialize(description.Sfx, sound, spawnPoint.X, spawnPoint.Y);
    }
    if (spawn.delay != FixedPoint::Zero()) {
      // Drops the low 16 bits of the raw value: 163840 gives 2, and 32768 still adds the
      // component, with a delay of 0.
      store.AddOrGet<SpawnDelay>(entity).Delay = static_cast<std::uint16_t>(spawn.delay.Raw >> 16);
    }
    // Skipped descriptions leave no gap, so an index in the result needn't match the index of its
    // description.
    if (spawn.keepList) frame.Heap().ResolveList(result).Add(entity);
  }
  return result;
}

// The target must be a Unit; then each group of bits is checked only if the description uses it,
// and the first failure rejects. Probability isn't tested here, since SpawnVisualEffects draws for
// it after this check.
bool CheckIsValid(Frame& frame, const VisualEffectSettings& description, EntityHandle target, EntityHandle source) {
  auto& store = frame.Entities();
  const Unit* unit = store.TryGet<Unit>(target);
  if (unit == nullptr) return false;
  if (description.SpawnCondition == ESpawnVfxCondition{}) return true;
  if ((Has(description, ESpawnVfxCondition::Level1) || Has(description, ESpawnVfxCondition::Level2) ||
       Has(description, ESpawnVfxCondition::Level3)) &&
      !LevelGroupPasses(frame, description, source)) {
    return false;
  }
  const bool flying = Has(description, ESpawnVfxCondition::FlyingDamage);
  const bool ground = Has(description, ESpawnVfxCondition::GroundDamage);
  // Once either bit is set both are compared: FlyingDamage alone needs a flying target and rejects
  // a ground one.
  if ((flying || ground) && !(Matches(flying, unit->MovementSpace == EMovementSpace::Flying) &&
                              Matches(ground, unit->MovementSpace == EMovementSpace::Ground))) {
    return false;
  }
  const bool big = Has(description, ESpawnVfxCondition::TargetSizeBig);
  const bool small = Has(description, ESpawnVfxCondition::TargetSizeSmall);
  const auto size = static_cast<std::int32_t>(unit->Size);
  // Sizes 3 to 5 count as big, 1 and 2 as small. With only the big bit, size 4 passes and size 2
  // fails.
  if ((big || small) && !(Matches(big, size >= 3 && size <= 5) && Matches(small, size == 1 || size == 2))) return false;
  if (Has(description, ESpawnVfxCondition::Tower) && !store.HasComponent(ComponentIds::Tower, target)) return false;
  if (Has(description, ESpawnVfxCondition::NonTower) && store.HasComponent(ComponentIds::Tower, target)) return false;
  // The armour conditions need a value above zero, but a target without Resistances passes them.
  if (const Resistances* resistances = store.TryGet<Resistances>(target)) {
    if (Has(description, ESpawnVfxCondition::MagicArmor) && resistances->MagicResistance <= FixedPoint::Zero()) return false;
    if (Has(description, ESpawnVfxCondition::PhysicalArmor) && resistances->PhysicalArmor <= FixedPoint::Zero()) return false;
  }
  return true;
}

// A Despawn, such as the disabled one from GiveLifetime, takes over the removal once enabled;
// without it the entity goes at once.
void DestroyVisualEffect(Frame& frame, EntityHandle entity) {
  if (Despawn* despawn = frame.Entities().TryGet<Despawn>(entity)) {
    despawn->Enable();
    return;
  }
  frame.Entities().DestroyInstantly(entity);
}

// Tries the gentlest ending first: let the timer run out, else play END1 and destroy on
// completion, else kill or destroy. RemoveInstantly skips only the timer step.
void PlayExit(Frame& frame, EntityHandle entity) {
  auto& store = frame.Entities();
  const VisualEffect* effect = store.TryGet<VisualEffect>(entity);
  const bool instantly = effect != nullptr && effect->settings.RemoveInstantly;
  if (TimeToLive* ttl = store.TryGet<TimeToLive>(entity); ttl != nullptr && !instantly) {
    // Moving the target time to the time already elapsed makes the timer due now, so the ending
    // stays with TimeToLive.
    ttl->TargetTime = ttl->ElapsedTime;
    return;
  }
  if (Animator* animator = store.TryGet<Animator>(entity); animator != nullptr && animator->HasAnimation(frame, ANIMATION_NAME_ENUM::END1)) {
    animator->PlayAnimation(frame, ANIMATION_NAME_ENUM::END1, AnimatorPlayFlags::DestroyOnCompleted);
    return;
  }
  EntityExtensions::KillOrDestroy(entity, frame);
}

// Restarts the timer in any case, but touches the animation only if END1 is playing, so an effect
// in its normal loop doesn't jump back to its start.
void RefreshVisualEffect(Frame& frame, EntityHandle entity) {
  auto& store = frame.Entities();
  if (TimeToLive* ttl = store.TryGet<TimeToLive>(entity)) ttl->ResetTime();
  Animator* animator = store.TryGet<Animator>(entity);
  if (animator == nullptr || !animator->HasAnimation(frame, ANIMATION_NAME_ENUM::END1) ||
      !animator->IsPlaying(frame, ANIMATION_NAME_ENUM::END1)) {
    return;
  }
  if (animator->HasAnimation(frame, ANIMATION_NAME_ENUM::START1)) {
    // Takes the place of the END1 that PlayExit started with DestroyOnCompleted, and goes on to
    // the idle as at spawn.
    animator->PlayAnimation(frame, ANIMATION_NAME_ENUM::START1, AnimatorPlayFlags::Restart | AnimatorPlayFlags::PlayIdleOnCompleted);
  } else {
    // Keeps the variation the animator already has, since the spawn parameters are no longer at
    // hand.
    animator->PlayIdleLooped(frame, animator->Variation);
  }
}

}  // namespace sim::VisualEffectUtils
