#include <algorithm>
#include <cstdint>
#include <span>

#include "platform/lockstep/FixedMath.h"
#include "simulation/core/Constants.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "simulation/targeting/LookingDirection.h"
#include "simulation/targeting/MovementStep.h"
#include "simulation/targeting/GeneratedAssets.h"
#include "simulation/units/BoardGeometry.h"
#include "simulation/units/ConfigurationValue.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/units/UnitStatValues.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;

namespace {

// 0.0001: closer than this counts as standing on the target.
constexpr FixedPoint ArrivalEpsilon = FixedPoint::FromRaw(6);
// About 0.01: a shorter path segment ends a prediction at its start.
constexpr FixedPoint ShortestPredictedSegment = FixedPoint::FromRaw(654);

// distance / speed as FixedPoint divides it. A step's numbers are small: while the shifted
// numerator fits in 64 bits the quotient is the same, without the 128-bit division.
FixedPoint TimeToCover(FixedPoint distance, FixedPoint speed) {
  constexpr std::int64_t Fits = std::int64_t{1} << 46;
  if (speed.Raw == 0 || distance.Raw <= -Fits || distance.Raw >= Fits) return distance / speed;
  return FixedPoint::FromRaw(distance.Raw * FixedPoint::One / speed.Raw);
}

}  // namespace

namespace {

// DirectionOf along an axis: there, below 2^31 raw, Normalized's root is exact and its quotient is
// one, so the direction is a unit axis vector. False (direction unset) off the axes.
[[gnu::always_inline]] inline bool AxisDirectionOf(FixedVector2 v, FixedVector2& direction) {
  constexpr std::int64_t ExactBelow = std::int64_t{1} << 31;
  const FixedPoint one = FixedPoint::OneValue();
  if (v.X.Raw == 0 && v.Y.Raw != 0 && v.Y.Raw < ExactBelow && v.Y.Raw > -ExactBelow) {
    direction = {FixedPoint::Zero(), v.Y.Raw > 0 ? one : -one};
    return true;
  }
  if (v.Y.Raw == 0 && v.X.Raw != 0 && v.X.Raw < ExactBelow && v.X.Raw > -ExactBelow) {
    direction = {v.X.Raw > 0 ? one : -one, FixedPoint::Zero()};
    return true;
  }
  return false;
}

}  // namespace

FixedVector2 MovementUtils::DirectionOf(FixedVector2 v) {
  // Lanes are mostly straight, so most steps skip the root.
  FixedVector2 direction;
  return AxisDirectionOf(v, direction) ? direction : lockstep::Normalized(v);
}

FixedPoint MovementUtils::ConvertToWorldSpeed(FixedPoint speed) { return FixedPoint::FromRaw(speed.Raw * 3 / 10); }

namespace {

// GetFinalSpeed, inline for the walking step.
[[gnu::always_inline]] inline FixedPoint FinalSpeedOf(Frame& frame, EntityHandle entity, FixedPoint baseSpeed) {
  const auto& store = frame.Entities();
  const UnitStats* stats = store.TryGet<UnitStats>(entity);
  if (stats == nullptr) return baseSpeed;
  const FixedPoint stat = std::clamp(FinalValueOf<EStatType::MovementSpeed>(*stats), Constants::MinMovementSpeed, Constants::MaxMovementSpeed);
  return baseSpeed * stat;
}

}  // namespace

FixedPoint MovementUtils::GetFinalSpeed(Frame& frame, EntityHandle entity, FixedPoint baseSpeed) {
  return FinalSpeedOf(frame, entity, baseSpeed);
}

FixedVector3 MovementUtils::PredictPosition(Frame& frame, EntityHandle entity, FixedPoint time) {
  FixedPoint remainingDistanceFromExit;
  return PredictPosition(frame, entity, time, FixedPoint::Zero(), remainingDistanceFromExit);
}

FixedVector3 MovementUtils::PredictPosition(Frame& frame, EntityHandle entity, FixedPoint time,
                                            FixedPoint distanceOffset, FixedPoint& remainingDistanceFromExit) {
  const auto& entities = frame.Entities();
  const VeyTransform& transform = entities.Get<VeyTransform>(entity);
  const FixedVector3 position = transform.Position;
  remainingDistanceFromExit = FixedPoint::Zero();
  FixedPoint speed = FixedPoint::Zero();
  if (time.Raw >= 1) {
    const Movement* movement = entities.TryGet<Movement>(entity);
    if (movement != nullptr && Movement::IsMoving(frame, entity)) {
      speed = std::max(FixedPoint::Zero(), GetFinalSpeed(frame, entity, movement->Speed));
    }
    if (Unit::IsStunned(frame, entity)) speed = FixedPoint::Zero();
  }
  FixedPoint distance = distanceOffset + time * speed;
  if (distance <= FixedPoint::Zero()) return position;

  const FollowPath* followPath = entities.TryGet<FollowPath>(entity);
  const PathInstance* path = followPath != nullptr ? entities.TryGet<PathInstance>(followPath->PathInstance) : nullptr;
  lockstep::FrameList<EntityHandle> nodes;
  if (path == nullptr || !frame.Heap().TryResolve(path->PathNodes, nodes)) {
    return position + transform.Direction * distance;
  }
  if (!followPath->IsEnabled()) {
    if (distanceOffset <= FixedPoint::Zero()) return position;
    distance = distanceOffset;
  }

  const std::int32_t count = nodes.Count();
  const bool backwards = followPath->SourceNode > followPath->TargetNode;
  const std::int32_t step = backwards ? -1 : 1;
  auto nodeAt = [&](std::int32_t index) {
    const FixedVector2 p = PathsUtils::GetNodePosition(frame, followPath->PathPlayer, path->PathNodes, index, {});
    return FixedVector3{p.X, p.Y, FixedPoint::Zero()};
  };
  FixedPoint walked = FixedPoint::Zero();
  FixedVector3 from = position;
  for (std::int32_t index = followPath->TargetNode; index >= 0 && index < count; index += step) {
    const FixedVector3 to = nodeAt(index);
    const FixedPoint length = lockstep::Distance(FixedVector2{from.X, from.Y}, FixedVector2{to.X, to.Y});
    if (length <= ShortestPredictedSegment) return from;
    if (walked + length >= distance) {
      const FixedVector2 point =
          lockstep::Lerp(FixedVector2{from.X, from.Y}, FixedVector2{to.X, to.Y}, (distance - walked) / length);
      return {point.X, point.Y, FixedPoint::Zero()};
    }
    walked += length;
    from = to;
  }
  remainingDistanceFromExit = distance - walked;
  if (count == 0) return position;
  return nodeAt(backwards ? 0 : count - 1);
}

void RecordMethods<Movement>::Initialize(Frame&, EntityHandle entity, const UnitSettings& settings) {
  Movement& self = Self();
  self.Speed = MovementUtils::ConvertToWorldSpeed(settings.Movement.MovementSpeed);
  self.entity = entity;
  self.ShouldPlayStartWalkAnimation = false;
  self.HasSineMovement = settings.Movement.hasSineMovement;
  self.SineMultiplier = settings.Movement.MoveSineSettings.sineMultiplier;
  self.PeriodFactor = settings.Movement.MoveSineSettings.sinePeriodFactor;
  self.Enabled = true;
  self.CurrentTime = FixedPoint::Zero();
}

void RecordMethods<Movement>::Configure(Frame&, EntityHandle, const IConfiguration& configuration, std::int32_t level) {
  FixedPoint speed;
  if (configuration.TryGetValue("speed", level, speed)) Self().Speed = MovementUtils::ConvertToWorldSpeed(speed);
}

void RecordMethods<Movement>::SetMovementEnabled(bool value) {
  Self().Enabled = value;
  Self().CurrentTime = FixedPoint::Zero();
}

void RecordMethods<Movement>::Enable() { SetMovementEnabled(true); }

namespace {

// The components of the walking entity (the movement's own) that a step moves and turns.
struct Walker {
  VeyTransform* Transform;
  Animator* FacingAnimator;
};

// Movement::Move with the walker's components found; animator, which plays the walk, may be null.
[[gnu::always_inline]] inline bool Step(Frame& frame, const Movement& self, FixedVector2 targetPosition, FixedPoint& deltaTime,
                                        FixedVector2 transformDirection, const Walker& walker, Animator* animator,
                                        bool playWalkAnim) {
  VeyTransform* transform = walker.Transform;
  if (transform == nullptr) return false;
  const FixedVector2 position{transform->Position.X, transform->Position.Y};
  const FixedVector2 toTarget = targetPosition - position;
  const FixedPoint distanceSquared = lockstep::SqrMagnitude(toTarget);
  const FixedVector3 onTarget{targetPosition.X, targetPosition.Y, FixedPoint::Zero()};
  if (distanceSquared <= ArrivalEpsilon) {
    transform->Position = onTarget;
    deltaTime = FixedPoint::Zero();
    return true;
  }
  const FixedPoint speed = FinalSpeedOf(frame, self.entity, self.Speed);
  // A unit that cannot walk uses up its time where it stands; it has not arrived, so its path
  // does not advance.
  if (speed == FixedPoint::Zero()) {
    deltaTime = FixedPoint::Zero();
    return false;
  }
  const FixedPoint step = deltaTime * speed;
  const FixedPoint stepSquared = step * step;
  if (stepSquared >= distanceSquared) {
    transform->Position = onTarget;
    deltaTime -= TimeToCover(lockstep::Sqrt(distanceSquared), speed);
    return true;
  }
  // Along an axis the products are exact: the movement is the step itself on the axis, and its
  // square is the step's, already found short of the target.
  FixedVector2 direction;
  FixedVector2 movement;
  FixedPoint movedSquared;
  if (AxisDirectionOf(toTarget, direction)) {
    movement = direction.X.Raw != 0 ? FixedVector2{direction.X.Raw > 0 ? step : -step, FixedPoint::Zero()}
                                    : FixedVector2{FixedPoint::Zero(), direction.Y.Raw > 0 ? step : -step};
    movedSquared = stepSquared;
  } else {
    direction = lockstep::Normalized(toTarget);
    movement = direction * step;
    movedSquared = lockstep::SqrMagnitude(movement);
  }
  if (movedSquared >= distanceSquared) {
    transform->Position = onTarget;
    deltaTime -= TimeToCover(lockstep::Sqrt(distanceSquared), speed);
    return true;
  }
  const FixedVector2 sine = self.GetSineMovement(direction);
  transform->Position.X += movement.X + sine.X;
  transform->Position.Y += movement.Y + sine.Y;
  const FixedVector2 facing = transformDirection == FixedVector2{} ? toTarget : transformDirection;
  // EntityExtensions::SetDirection with the transform at hand: nothing above changed the store.
  const FixedVector3 facing3{facing.X, facing.Y, FixedPoint::Zero()};
  transform->Direction = facing3;
  if (walker.FacingAnimator != nullptr) walker.FacingAnimator->SetDirection(frame, self.entity, facing3);
  if (playWalkAnim && animator != nullptr && animator->GetHasWalkAnimation(frame)) {
    animator->PlayAnimation(frame, animator->GetCurrentWalkAnimation(), AnimatorPlayFlags::Looped);
  }
  deltaTime -= TimeToCover(lockstep::Sqrt(movedSquared), speed);
  return false;
}

// MovementStep::Update, inline for the path walk; `existing` tells that the entity is known to exist.
[[gnu::always_inline]] inline bool StepOnce(Frame& frame, Movement& self, EntityHandle entity, FixedVector2 targetPosition,
                                            FixedPoint& deltaTime, FixedVector2 transformDirection, VeyTransform* transform,
                                            bool existing) {
  auto& store = frame.Entities();
  if (deltaTime <= FixedPoint::Zero() || (!existing && !store.Exists(entity))) return false;
  self.CurrentTime += deltaTime;
  Animator* animator = store.TryGet<Animator>(entity);
  // The step moves and turns the movement's own entity. Nothing up to its end adds or removes
  // components, so what is found now is what a later look-up would find.
  const bool own = self.entity == entity;
  const Walker walker{own && transform != nullptr ? transform : store.TryGet<VeyTransform>(self.entity),
                      own ? animator : store.TryGet<Animator>(self.entity)};
  // The start-walk animation plays first; until it has completed the step plays no walk.
  const bool startingToWalk = self.ShouldPlayStartWalkAnimation;
  if (startingToWalk) {
    bool anticipating = false;
    if (animator != nullptr && animator->GetHasWalkAnticipation(frame)) {
      const Animation* current = animator->GetCurrentAnimation(frame);
      if (current == nullptr || !Animator::IsStartWalkAnimation(current->animationName)) animator->PlayStartWalk(frame);
      anticipating = !animator->IsAnimationCompleted();
    }
    if (!anticipating) self.ShouldPlayStartWalkAnimation = false;
  }
  return Step(frame, self, targetPosition, deltaTime, transformDirection, walker, animator, !startingToWalk);
}

// IsHoldingForRangedAttack given the Unit and the VeyTransform, inline for the path walk.
[[gnu::always_inline]] inline bool HoldsForRangedAttack(Frame& frame, EntityHandle entity, const Unit& unit,
                                                        const VeyTransform* transform) {
  if (transform == nullptr || unit.Behaviors.IsNone()) return false;
  // The last ranged basic attack, as TryGetRangedBasicAttack finds it, read where it is stored.
  const std::span<UnitBehavior> behaviours = frame.Heap().ResolveElements(unit.Behaviors);
  const auto count = static_cast<std::int32_t>(behaviours.size());
  if (count == 0) return false;
  const UnitBehavior* stored = behaviours.data();
  const UnitBehavior_Ability* ability = nullptr;
  for (std::int32_t i = count; i-- > 0 && ability == nullptr;) {
    const UnitBehavior_Ability* candidate = stored[i].TryAbility();
    if (candidate != nullptr && candidate->Type == EAbilityType::BasicAttack &&
        candidate->TargetType == EAbilityTargetType::Ranged) {
      ability = candidate;
    }
  }
  lockstep::FrameListView<TargetPosition> targets;
  if (ability == nullptr || !frame.Heap().TryView(ability->Targets, targets) || targets.Empty()) return false;
  const StandingUnitGridManager* grid = StandingUnitGridManager::Instance(frame);
  EntityHandle occupant = EntityHandle::None;
  return grid != nullptr &&
         grid->IsPositionOccupied(frame, FixedVector2{transform->Position.X, transform->Position.Y}, occupant) &&
         occupant == entity;
}

}  // namespace

bool MovementStep::Update(Frame& frame, Movement& self, EntityHandle entity, FixedVector2 targetPosition,
                          FixedPoint& deltaTime, FixedVector2 transformDirection, VeyTransform* transform) {
  return StepOnce(frame, self, entity, targetPosition, deltaTime, transformDirection, transform, false);
}

void MovementStep::WalkPath(Frame& frame, EntityHandle entity, Movement& movement, const Unit& unit, VeyTransform* transform) {
  // A ranged attacker with targets that stands as its tile's registered occupant keeps its place.
  if (!unit.HasBehavioursDisabled() && HoldsForRangedAttack(frame, entity, unit, transform)) return;
  auto& store = frame.Entities();
  FollowPath* followPath = store.TryGet<FollowPath>(entity);
  if (followPath == nullptr || !followPath->IsEnabled()) return;
  FixedPoint dt = frame.DeltaTime();
  const FixedVector2 facing = looking::Direction(frame, *followPath, transform);
  // While no component has been added or removed since the start, the transform found then is the
  // entity's, and the entity (which the walk reached) still exists: only a removal of its
  // components can end it before the tick's end.
  const std::uint64_t layout = store.LayoutStamp();
  while (followPath->ShouldMove()) {
    const FixedVector2 direction = followPath->FollowPathBackwards ? FixedVector2{} : facing;
    const bool unchanged = store.LayoutStamp() == layout;
    VeyTransform* known = unchanged ? transform : nullptr;
    if (!StepOnce(frame, movement, entity, followPath->TargetPosition, dt, direction, known, unchanged)) break;
    followPath->OnDestinationReached(frame, entity);
    followPath = store.TryGet<FollowPath>(entity);
    if (followPath == nullptr) break;
  }
}

bool RecordMethods<Movement>::Update(Frame& frame, EntityHandle entity, FixedVector2 targetPosition, FixedPoint& deltaTime,
                                     FixedVector2 transformDirection) {
  return MovementStep::Update(frame, Self(), entity, targetPosition, deltaTime, transformDirection, nullptr);
}

bool RecordMethods<Movement>::Move(Frame& frame, FixedVector2 targetPosition, FixedPoint& deltaTime, FixedVector2 transformDirection,
                                   Animator* animator, bool playWalkAnim) {
  const Movement& self = Self();
  auto& store = frame.Entities();
  const Walker walker{store.TryGet<VeyTransform>(self.entity), store.TryGet<Animator>(self.entity)};
  return Step(frame, self, targetPosition, deltaTime, transformDirection, walker, animator, playWalkAnim);
}

FixedVector2 RecordMethods<Movement>::GetSineMovement(FixedVector2 normalizedDirection) const {
  const Movement& self = Self();
  if (!self.HasSineMovement || self.PeriodFactor == FixedPoint::Zero()) return {};
  const FixedPoint s = self.SineMultiplier * lockstep::Sin(self.CurrentTime * FixedPoint::PiTimes2() / self.PeriodFactor);
  return {normalizedDirection.Y * s, normalizedDirection.X * s};
}

namespace {

// IsMoving over the entity's Unit (null without one); transform() and followPath() give its
// VeyTransform and FollowPath (null without), asked only when the answer needs them.
template <typename TransformOf, typename FollowPathOf>
bool MovingWith(Frame& frame, EntityHandle entity, const Unit* unit, TransformOf&& transform, FollowPathOf&& followPath) {
  if (unit != nullptr && unit->IsRunningBehavior() && !unit->IsRunningBehaviourCancelable) return false;
  const auto& store = frame.Entities();
  if (const Block* block = store.TryGet<Block>(entity)) {
    if (block->ShouldMove()) return true;
    if (block->IsBlocking() || block->IsBlocked()) return false;
  }
  if (unit != nullptr && HoldsForRangedAttack(frame, entity, *unit, transform())) return false;
  const FollowPath* path = followPath();
  return path != nullptr && path->IsEnabled();
}

}  // namespace

bool RecordMethods<Movement>::IsMoving(Frame& frame, EntityHandle entity) {
  const auto& store = frame.Entities();
  return MovingWith(
      frame, entity, store.TryGet<Unit>(entity), [&] { return store.TryGet<VeyTransform>(entity); },
      [&] { return store.TryGet<FollowPath>(entity); });
}

bool MovementStep::IsMoving(Frame& frame, EntityHandle entity, const Unit& unit, const VeyTransform& transform,
                            const FollowPath& followPath) {
  return MovingWith(
      frame, entity, &unit, [&] { return &transform; }, [&] { return &followPath; });
}

bool RecordMethods<Movement>::IsHoldingForRangedAttack(Frame& frame, EntityHandle entity) {
  const auto& store = frame.Entities();
  const Unit* unit = store.TryGet<Unit>(entity);
  return unit != nullptr && IsHoldingForRangedAttack(frame, entity, *unit, store.TryGet<VeyTransform>(entity));
}

bool RecordMethods<Movement>::IsHoldingForRangedAttack(Frame& frame, EntityHandle entity, const Unit& unit,
                                                       const VeyTransform* transform) {
  return HoldsForRangedAttack(frame, entity, unit, transform);
}

void RecordMethods<Movement>::OnExit(Frame& frame, EntityHandle entity) {
  Animator* animator = frame.Entities().TryGet<Animator>(entity);
  if (animator != nullptr && animator->HasWalkEnd(frame) && animator->IsPlayingWalk(frame)) animator->PlayWalkEnd(frame);
}

}  // namespace sim
