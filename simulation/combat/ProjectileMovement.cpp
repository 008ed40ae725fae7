/*
 * Moves projectiles along the path their MovementBehavior union selects, one step per call.
 * Initialize runs first and turns the record's settings into running state such as timers, origin,
 * current speed or remaining ticks; Move then advances that state and the projectile's transform,
 * returning true while the flight goes on and false once it has ended or cannot continue. All
 * state sits in the union and the entity's components, so these functions hold nothing between
 * calls. Initialize scales or extends some settings in place, so running it twice on one record
 * would apply those changes twice.
 */
#include "simulation/combat/ProjectileMovement.h"

#include <algorithm>

#include "platform/lockstep/FixedMath.h"
#include "platform/lockstep/Log.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/GeneratedComponentKinds.h"
#include "simulation/combat/GeneratedRecords.h"
#include "simulation/core/MathUtils.h"
#include "simulation/combat/GeneratedAssets.h"
#include "simulation/units/AnimationSettingsExtensions.h"
#include "simulation/units/EntityExtensions.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;

namespace {

// Deeper nesting of custom curve items than this is taken for a cycle in the data.
constexpr std::int32_t MaxCustomItemDepth = 16;

VeyTransform* TransformOf(Frame& frame, EntityHandle entity) { return frame.Entities().TryGet<VeyTransform>(entity); }

void Face(Frame& frame, EntityHandle projectile, FixedVector3 direction) {
  EntityExtensions::SetDirection(projectile, frame, direction);
}

// The checks run from cheapest to strictest. Requiring a transform here is what lets AimPoint and
// Move call Get<VeyTransform> on the entity without a null check.
bool IsLive(Frame& frame, EntityHandle entity) {
  return entity.IsValid() && frame.Entities().Exists(entity) && frame.Entities().Has<VeyTransform>(entity);
}

// A live entity's aim point: its position plus its Target attach point.
FixedVector3 AimPoint(Frame& frame, EntityHandle entity) {
  // Callers must have passed the entity through IsLive first. Attach points are optional: without
  // them the aim point is the bare position.
  FixedVector3 point = frame.Entities().Get<VeyTransform>(entity).Position;
  if (const AttachPoints* points = frame.Entities().TryGet<AttachPoints>(entity)) {
    point = point + points->GetOffset(EAttachPoint::Target);
  }
  return point;
}

// One step toward point at speed; true while the point is not reached.
bool StepToward(Frame& frame, EntityHandle projectile, FixedVector3 point, FixedPoint speed) {
  VeyTransform* transform = TransformOf(frame, projectile);
  // With no transform there is nothing to move, and false makes the caller see the flight as
  // finished.
  if (transform == nullptr) return false;
  const FixedVector3 d = point - transform->Position;
  const FixedVector3 n = lockstep::Normalized(d);
  const FixedPoint dt = frame.DeltaTime();
  const FixedVector3 s{n.X * speed * dt, n.Y * speed * dt, n.Z * speed * dt};
  // Squared lengths are compared to spare two square roots. A step of 1 with 5 left keeps
  // travelling; a step of 1 with exactly 1 left does not, so the projectile is put on the point
  // itself and cannot overshoot it.
  const bool travelling = lockstep::SqrMagnitude(s) < lockstep::SqrMagnitude(d);
  transform->Position = travelling ? transform->Position + s : point;
  Face(frame, projectile, d);
  return travelling;
}

// Jumps to a position already worked out by the caller and faces along the displacement, so on a
// curve the projectile turns with its path. The old position has to be saved before it is
// overwritten.
void MoveTo(Frame& frame, EntityHandle projectile, FixedVector3 position) {
  VeyTransform* transform = TransformOf(frame, projectile);
  if (transform == nullptr) return;
  const FixedVector3 old = transform->Position;
  transform->Position = position;
  Face(frame, projectile, position - old);
}

template <typename Member>
void InitializeAnimationOnTarget(Frame& frame, Member& m, EntityHandle projectile, const TargetPosition& source,
                                 const TargetPosition& target, bool playIdleOnCompleted) {
  // Both ends are stored because the looped kind reads them again in Move, where it refreshes the
  // target's position and turns the projectile from the origin towards it.
  m.OriginPosition = source;
  m.TargetPosition = target;
  if (m.RotateToDirection) Face(frame, projectile, target.LastKnownPosition - source.LastKnownPosition);
  Animator* animator = frame.Entities().TryGet<Animator>(projectile);
  if (animator == nullptr) return;
  const ANIMATION_NAME_ENUM name = AnimationSettingsExtensions::GetAbilityEnum(m.Animation);
  const std::int32_t flags = AnimatorPlayFlags::Restart | (playIdleOnCompleted ? AnimatorPlayFlags::PlayIdleOnCompleted : 0);
  animator->PlayAnimation(frame, name, flags, 0);
  // The animator is looked up again after PlayAnimation instead of trusting the earlier pointer
  // across a call that is handed the whole frame.
  animator = frame.Entities().TryGet<Animator>(projectile);
  if (animator == nullptr) return;
  const FixedPoint duration = animator->CurrentDuration;
  m.TimeToLiveAfterProjectileArrives = duration;
  FixedPoint eventTime{};
  // The animation's next event marks the moment of arrival, and the rest of the clip plays
  // afterwards. A clip of 1.2 s with its event at 0.4 s arrives after 0.4 s and lives another 0.8
  // s. Without an event, RemainingTimeToArrive keeps the value it already had and the full
  // duration counts as time to live.
  if (animator->TryGetNextEventTime(frame, eventTime)) {
    m.RemainingTimeToArrive = eventTime;
    m.TimeToLiveAfterProjectileArrives = duration - eventTime;
  }
}

// Scales the settings, records the launch point and picks the side on which the missile will loop.
// The flight then runs through the states in MoveSeekMissile: first position, loop, target,
// reached.
void InitializeSeekMissile(Frame& frame, MovementBehavior_SeekMissile& m, EntityHandle projectile,
                           const TargetPosition& target) {
  m.Source = projectile;
  // The speeds take the full multiplier, while the loop's turn and step per tick take half of it
  // each. With a multiplier of 2, speeds double and AngleIncrement and Radius stay as they were.
  const FixedPoint multiplier = m._globalSpeedMultiplier;
  const FixedPoint halfMultiplier = multiplier / 2;
  m.LinearSpeed = m.LinearSpeed * multiplier;
  m.ShotLinearSpeed = m.ShotLinearSpeed * multiplier;
  m.StartSpeedToTarget = m.StartSpeedToTarget * multiplier;
  m.AngleIncrement = m.AngleIncrement * halfMultiplier;
  m.Radius = m.Radius * halfMultiplier;
  m.Timer = FixedPoint::Zero();
  const VeyTransform* transform = TransformOf(frame, projectile);
  m.Origin = transform != nullptr ? transform->Position : FixedVector3{};
  m.TargetPosition = target.LastKnownPosition;
  m.isNearTarget = false;
  m.SourceIsTower = frame.Entities().HasComponent(ComponentIds::Tower, projectile);
  m.State = SeekState::MovingTowardsFirstPosition;
  // Has to follow the scaling above, so that the first leg starts at the scaled shot speed.
  m.LinearSpeed = m.ShotLinearSpeed;
  // The sign in the data is dropped here because the branch below sets the turning direction:
  // positive for a launch towards negative X, negative otherwise.
  if (m.AngleIncrement < FixedPoint::Zero()) m.AngleIncrement = -m.AngleIncrement;
  m.Timer = FixedPoint::Zero();
  const FixedVector3 toTarget = lockstep::Normalized(m.TargetPosition - m.Origin);
  const bool facesBack = transform != nullptr && transform->Direction.X < FixedPoint::Zero();
  // A target at lower X mirrors the first leg by flipping its X offset. Facing negative X does the
  // same even if the target lies at higher X, unless SourceIsTower is set.
  if (toTarget.X < FixedPoint::Zero() || (!m.SourceIsTower && facesBack)) {
    m.InitialAngle = FixedPoint::FromRaw(131072);
    m.FirstPositionOffset.X = -m.FirstPositionOffset.X;
  } else {
    m.AngleIncrement = -m.AngleIncrement;
    m.InitialAngle = FixedPoint::FromRaw(55705);
  }
}

// The linear leg of a seeking missile; advances the state when the point is reached.
void SeekLinear(Frame& frame, MovementBehavior_SeekMissile& m, EntityHandle projectile, FixedVector3 point,
                FixedPoint acceleration, FixedPoint maxSpeed) {
  VeyTransform* transform = TransformOf(frame, projectile);
  if (transform == nullptr) return;
  // Acceleration is added once per call and is not multiplied by the tick length, so its effect
  // per second depends on the update rate. The displacement below does use the tick length.
  m.LinearSpeed = m.LinearSpeed < maxSpeed ? m.LinearSpeed + acceleration : maxSpeed;
  const FixedVector3 d = point - transform->Position;
  Face(frame, projectile, d);
  const FixedVector3 n = lockstep::Normalized(d);
  const FixedPoint dt = frame.DeltaTime();
  const FixedVector3 s{n.X * m.LinearSpeed * dt, n.Y * m.LinearSpeed * dt, n.Z * m.LinearSpeed * dt};
  // Fetched again after Face, so the writes below do not depend on a pointer taken before that
  // call.
  transform = TransformOf(frame, projectile);
  // The step would reach or pass the point, so the missile is set exactly on it and the state
  // moves on. Angle is reset here because the loop that may follow starts turning from
  // InitialAngle.
  if (lockstep::SqrMagnitude(s) >= lockstep::SqrMagnitude(d)) {
    m.Angle = m.InitialAngle;
    transform->Position = point;
    if (m.State == SeekState::MovingTowardsTarget) {
      m.State = SeekState::ReachedTarget;
    } else if (m.State == SeekState::MovingTowardsFirstPosition) {
      m.State = SeekState::Looping;
      m.Timer = FixedPoint::Zero();
    }
    return;
  }
  transform->Position = transform->Position + s;
  // Once set, isNearTarget stays set for the rest of the flight, and OnReseekTarget then no longer
  // sends the missile back into its loop.
  if (m.State == SeekState::MovingTowardsTarget &&
      lockstep::Distance(transform->Position, point) <= m.minDistanceToReTarget) {
    m.isNearTarget = true;
  }
}

bool MoveSeekMissile(Frame& frame, MovementBehavior_SeekMissile& m, EntityHandle projectile, EntityHandle targetEntity) {
  // A seeking missile has no fallback position: when its target is gone, the flight ends in
  // whatever state it is.
  if (!IsLive(frame, targetEntity)) return false;
  const FixedVector3 aim = AimPoint(frame, targetEntity);
  switch (m.State) {
    case SeekState::MovingTowardsFirstPosition:
      SeekLinear(frame, m, projectile, m.Origin + m.FirstPositionOffset, m.exitAcceleration, m.ShotSpeedMax);
      return true;
    case SeekState::Looping: {
      VeyTransform* transform = TransformOf(frame, projectile);
      if (transform == nullptr) return false;
      m.Timer = m.Timer + frame.DeltaTime();
      const FixedVector3 old = transform->Position;
      // Radius is the length of one tick's step, not the radius of the circle. The circle comes
      // from turning that step by AngleIncrement each tick: a step of 0.5 and a turn of 0.1
      // radians give a loop about 5 units in radius. The loop lies in the X-Z plane and leaves Y
      // alone.
      transform->Position =
          old + FixedVector3{m.Radius * lockstep::Cos(m.Angle), FixedPoint::Zero(), m.Radius * lockstep::Sin(m.Angle)};
      m.Angle = m.Angle + m.AngleIncrement;
      const FixedVector3 position = transform->Position;
      Face(frame, projectile, position - old);
      if (m.Timer >= m.MinTimeInLoop) {
        // The loop runs in X and Z but the aim is compared in X and Y, so Z is folded into Y
        // before the comparison. For the player with index 1 the sign of Z is flipped in both the
        // facing and the position.
        const bool second = EntityExtensions::Owner(projectile, frame) == lockstep::PlayerIndex::FromIndex(1);
        const VeyTransform& facing = frame.Entities().Get<VeyTransform>(projectile);
        const FixedPoint fz = second ? -facing.Direction.Z : facing.Direction.Z;
        const FixedPoint shiftedY = second ? position.Y - position.Z : position.Y + position.Z;
        const lockstep::FixedVector2 f = lockstep::Normalized(lockstep::FixedVector2{facing.Direction.X, fz});
        const lockstep::FixedVector2 v = lockstep::Normalized(lockstep::FixedVector2{aim.X - position.X, aim.Y - shiftedY});
        const FixedPoint dot = lockstep::Dot(f, v);
        // The missile leaves the loop when it points closely enough at the target. With
        // MinDotLimit 0.9, a facing of (1, 0) and a target direction of (0.8, 0.6) give 0.8, so it
        // keeps looping. MaxTimeInLoop forces the exit whatever the angle, but is looked at only
        // after MinTimeInLoop has passed.
        const bool inDirection = dot >= m.MinDotLimit && dot <= FixedPoint::OneValue();
        if (inDirection || m.Timer >= m.MaxTimeInLoop) {
          m.State = SeekState::MovingTowardsTarget;
          m.LinearSpeed = m.StartSpeedToTarget;
        }
      }
      return true;
    }
    case SeekState::MovingTowardsTarget:
      // The aim point is taken afresh each tick, so this leg follows a moving target. The tick
      // that lands on it still returns true; the next call finds ReachedTarget and returns false
      // through the default case.
      SeekLinear(frame, m, projectile, aim, m.AccelerationToTarget, m.MaxSpeedToTarget);
      return true;
    default: return false;
  }
}

// Rounds up, so a short positive duration still gets a tick: 0.35 s at 30 updates per second is
// 10.5 and becomes 11.
std::int32_t TicksOf(Frame& frame, FixedPoint seconds) {
  return static_cast<std::int32_t>((seconds * FixedPoint::FromInt(frame.UpdateRate())).CeilToInt());
}

bool MoveCustom(Frame& frame, MovementBehavior_Custom& m, EntityHandle projectile, EntityHandle targetEntity,
                FixedVector3 targetPosition) {
  // Covers both a finished flight and one whose settings were not found at Initialize, which
  // leaves zero ticks. It also keeps the division by RemainingTicks below from dividing by zero.
  if (m.RemainingTicks == 0) return false;
  const MovementCustomSettings* settings = frame.Assets().Get<MovementCustomSettings>(m.Settings);
  if (settings == nullptr) return false;
  const FixedVector3 aim = IsLive(frame, targetEntity) ? AimPoint(frame, targetEntity) : targetPosition;
  const FixedVector3 d = aim - m.LinearPosition;
  const FixedVector3 n = lockstep::Normalized(d);
  // LinearPosition is the straight path without the curve offsets; it is kept apart from the
  // transform so that offsets do not add up from tick to tick. Dividing the distance left by the
  // ticks left lands on the aim even if it moves: 12 units in 4 ticks is a step of 3, and if the
  // target then retreats by 3, the next step is 12 / 3 = 4.
  m.LinearPosition = m.LinearPosition + n * (lockstep::Magnitude(d) / m.RemainingTicks);
  const std::int32_t total = TicksOf(frame, settings->Duration);
  // Counts up from 0 while RemainingTicks counts down. A flight of 10 ticks evaluates its curves
  // at 0 to 9, so the final value, at 10, is not sampled.
  const std::int32_t current = total - m.RemainingTicks;
  const auto eval = [&](AssetRefBaseMovementCustomItem item) {
    return ProjectileMovement::EvaluateCustomItem(frame, item, current, total, m.VariantIndex, m.RandomSample);
  };
  const FixedPoint a = eval(settings->XY);
  const FixedPoint b = eval(settings->XY_Perpendicular);
  const FixedPoint c = eval(settings->Z);
  // The direction turned a quarter in the X-Y plane: flying along +Y, a positive XY_Perpendicular
  // value shifts the projectile towards +X.
  const FixedVector3 p{n.Y, -n.X, FixedPoint::Zero()};
  const FixedVector3 position = m.LinearPosition + n * a + p * b + FixedVector3{FixedPoint::Zero(), FixedPoint::Zero(), c};
  if (VeyTransform* transform = TransformOf(frame, projectile)) transform->Position = position;
  // Faces along the straight line to the aim, not along the offset path, so the curves do not turn
  // the projectile.
  Face(frame, projectile, d);
  --m.RemainingTicks;
  return true;
}

// Works out one curve item by its concrete asset type, recursing into items that contain others.
// Nested items get the same tick, variant and sample as their parent. Missing assets, unknown
// types and nesting that is too deep yield 0, which also zeroes a product they are part of.
FixedPoint Evaluate(Frame& frame, AssetRefBaseMovementCustomItem ref, std::int32_t current, std::int32_t total,
                    std::uint8_t variant, FixedPoint sample, std::int32_t depth) {
  if (depth > MaxCustomItemDepth) return FixedPoint::Zero();
  const lockstep::Asset* asset = frame.Assets().Find(ref.Id);
  if (asset == nullptr) return FixedPoint::Zero();
  const FixedPoint t = total == 0 ? FixedPoint::Zero() : FixedPoint::FromRatio(current, total);
  if (const auto* curve = dynamic_cast<const MovementCustomAnimationCurve*>(asset)) {
    const auto& samples = curve->Curve.Samples;
    // A curve shorter than the flight holds its last sample rather than reading past its end.
    if (samples.empty()) return FixedPoint::Zero();
    // A negative tick is raised to 0 before the cast, as it would otherwise become a huge index.
    // Samples are taken one per tick, not stretched over the flight.
    const std::size_t index = std::min<std::size_t>(static_cast<std::size_t>(std::max(current, 0)), samples.size() - 1);
    return samples[index] * curve->Multiplier;
  }
  if (const auto* lerp = dynamic_cast<const MovementCustomLERP*>(asset)) {
    // RangeStart and RangeEnd are fractions of the flight. With 40 ticks and a range of 0.25 to
    // 0.75, s is 10 and e is 30, so tick 20 lies halfway between YStart and YEnd. Outside the
    // range the nearer end value holds.
    const FixedPoint s = FixedPoint::FromInt(total) * lerp->RangeStart;
    const FixedPoint e = FixedPoint::FromInt(total) * lerp->RangeEnd;
    const FixedPoint tick = FixedPoint::FromInt(current);
    if (tick < s) return lerp->YStart;
    if (tick > e) return lerp->YEnd;
    const FixedPoint fraction = e == s ? FixedPoint::Zero() : (tick - s) / (e - s);
    return lockstep::Lerp(lerp->YStart, lerp->YEnd, fraction);
  }
  if (const auto* parable = dynamic_cast<const MovementCustomParable*>(asset)) {
    // Equals Speed * t * (1 - t): zero at both ends and highest at half time with a quarter of
    // Speed, so a Speed of 8 peaks at 2.
    const FixedPoint st = parable->Speed * t;
    return st - st * t;
  }
  if (const auto* repeating = dynamic_cast<const MovementCustomRepeatingFunction*>(asset)) {
    if (repeating->Function != MovementCustomRepeatingFunctionType::Sine) return FixedPoint::Zero();
    // A zero period has no cycle to repeat: it stands at 0 instead of dividing by zero.
    const FixedPoint ticksPerPeriod = repeating->Period * FixedPoint::FromInt(frame.UpdateRate());
    if (ticksPerPeriod.Raw == 0) return FixedPoint::Zero();
    const FixedPoint angle = FixedPoint::PiTimes2() * FixedPoint::FromInt(current) / ticksPerPeriod;
    return repeating->Multiplier * lockstep::Sin(angle);
  }
  if (const auto* multiply = dynamic_cast<const MovementCustomMultiply*>(asset)) {
    // Starting from one makes an empty list yield 1, which leaves an enclosing product unchanged.
    FixedPoint product = FixedPoint::OneValue();
    for (const auto& item : multiply->Items) product = product * Evaluate(frame, item, current, total, variant, sample, depth + 1);
    return product;
  }
  if (const auto* roundRobin = dynamic_cast<const MovementCustomRoundRobin*>(asset)) {
    if (roundRobin->Items.empty()) return FixedPoint::Zero();
    // The variant wraps around the list: variant 5 with 3 items picks index 2.
    return Evaluate(frame, roundRobin->Items[variant % roundRobin->Items.size()], current, total, variant, sample,
                    depth + 1);
  }
  if (const auto* uniform = dynamic_cast<const MovementCustomSampleUniform*>(asset)) {
    // The sample is drawn once in Initialize, so the value stays constant during the flight, and
    // all uniform items of one projectile share it. Start 2, End 6 and sample 0.25 give 3.
    return uniform->Start + (uniform->End - uniform->Start) * sample;
  }
  return FixedPoint::Zero();
}

}  // namespace

FixedVector3 ProjectileMovement::ParabolaPosition(FixedVector3 origin, FixedVector3 target, FixedPoint duration,
                                                  FixedPoint gravity, FixedPoint remaining) {
  // A flight of no duration has arrived: without this the alpha and the vertical speed divide by 0.
  if (duration.Raw <= 0) return target;
  // `remaining` counts down, so elapsed time is what is missing from the duration. A remaining
  // time above the duration is held at the origin.
  const FixedPoint elapsed = std::max(duration - remaining, FixedPoint::Zero());
  const FixedPoint alpha = elapsed / duration;
  const FixedPoint two = FixedPoint::FromInt(2);
  // The launch speed in Z is solved so that the arc meets target.Z exactly when the duration ends.
  // From height 0 to height 0 in 2 s with gravity 10 it is 10: the height is 10 - 5 = 5 after 1 s
  // and 20 - 20 = 0 after 2 s.
  const FixedPoint speedZ = (target.Z + duration * (duration * gravity) / two - origin.Z) / duration;
  return FixedVector3{origin.X + (target.X - origin.X) * alpha, origin.Y + (target.Y - origin.Y) * alpha,
                      origin.Z + speedZ * elapsed - elapsed * (elapsed * gravity) / two};
}

FixedPoint ProjectileMovement::EvaluateCustomItem(Frame& frame, AssetRefBaseMovementCustomItem item,
                                                  std::int32_t currentTick, std::int32_t totalTicks,
                                                  std::uint8_t variantIndex, FixedPoint randomSample) {
  return Evaluate(frame, item, currentTick, totalTicks, variantIndex, randomSample, 0);
}

void ProjectileMovement::Initialize(Frame& frame, MovementBehavior& movement, EntityHandle projectile,
                                    const TargetPosition& source, const TargetPosition& target,
                                    std::uint8_t variantIndex) {
  switch (movement.Field()) {
    case MovementBehavior::DEFAULT: return;
    case MovementBehavior::BOLT: {
      auto& m = *movement.Bolt();
      m.CurrentSpeed = m.Speed;
      if (const VeyTransform* transform = TransformOf(frame, projectile)) {
        Face(frame, projectile, target.LastKnownPosition - transform->Position);
      }
      return;
    }
    case MovementBehavior::PARABOLA: {
      auto& m = *movement.Parabola();
      // The random extra time has to be added before Timer copies the duration; both must start
      // equal, or the flight would not begin at its origin.
      m.FlightDuration = m.FlightDuration + MathUtils::GetRandomNumber(frame, FixedPoint::Zero(), m.RandomDurationVariant);
      m.Timer = m.FlightDuration;
      m.OriginPosition = source;
      m.TargetPosition = target;
      m.TargetPositionVector = target.LastKnownPosition;
      // The landing point is fixed here for the whole flight. With IgnoreLastKnownPosition it is
      // the target's present position if that has a transform; otherwise the last known one stays.
      if (m.IgnoreLastKnownPosition && target.Target.IsValid()) {
        if (const VeyTransform* transform = TransformOf(frame, target.Target)) m.TargetPositionVector = transform->Position;
      }
      // At launch there is no displacement to face along, so a point slightly later on the arc
      // supplies the starting direction.
      const FixedVector3 early = ParabolaPosition(source.LastKnownPosition, m.TargetPositionVector, m.FlightDuration,
                                                  m.Gravity, m.FlightDuration - FixedPoint::FromRaw(2184));
      Face(frame, projectile, early - source.LastKnownPosition);
      return;
    }
    case MovementBehavior::ANIMATIONONTARGET:
      InitializeAnimationOnTarget(frame, *movement.AnimationOnTarget(), projectile, source, target, false);
      return;
    case MovementBehavior::ANIMATIONONTARGETLOOPED:
      InitializeAnimationOnTarget(frame, *movement.AnimationOnTargetLooped(), projectile, source, target, true);
      return;
    case MovementBehavior::SEEKMISSILE: InitializeSeekMissile(frame, *movement.SeekMissile(), projectile, target); return;
    case MovementBehavior::TIMEDLINEAR: {
      auto& m = *movement.TimedLinear();
      m.Timer = m.Duration;
      const VeyTransform* transform = TransformOf(frame, projectile);
      m.Origin = transform != nullptr ? transform->Position : FixedVector3{};
      return;
    }
    case MovementBehavior::CUSTOM: {
      auto& m = *movement.Custom();
      const MovementCustomSettings* settings = frame.Assets().Get<MovementCustomSettings>(m.Settings);
      const std::int32_t ticks = settings != nullptr ? TicksOf(frame, settings->Duration) : 0;
      // RemainingTicks is 16 bits wide. Without the clamp a count of 65536 would wrap to 0 and end
      // the flight at once.
      m.RemainingTicks = static_cast<std::uint16_t>(std::clamp(ticks, 0, 65535));
      const VeyTransform* transform = TransformOf(frame, projectile);
      m.LinearPosition = transform != nullptr ? transform->Position : FixedVector3{};
      m.VariantIndex = variantIndex;
      m.RandomSample = MathUtils::GetRandomNumber01(frame);
      return;
    }
    default: lockstep::Log::Error("Method not implemented."); return;
  }
}

// Call once per tick after Initialize. `targetPosition` is where Bolt and Custom head when
// `targetEntity` is no longer live; Default and TimedLinear use it throughout, while Parabola and
// the animation kinds rely on what they stored.
bool ProjectileMovement::Move(Frame& frame, MovementBehavior& movement, EntityHandle projectile,
                              EntityHandle targetEntity, FixedVector3 targetPosition) {
  const FixedPoint dt = frame.DeltaTime();
  switch (movement.Field()) {
    case MovementBehavior::DEFAULT: return StepToward(frame, projectile, targetPosition, movement.Default()->Speed);
    case MovementBehavior::BOLT: {
      auto& m = *movement.Bolt();
      const FixedVector3 aim = IsLive(frame, targetEntity) ? AimPoint(frame, targetEntity) : targetPosition;
      // Growth is proportional to the current speed and so compounds: speed 10 with acceleration 2
      // and a tick of 0.05 s becomes 11, then 12.1. A speed of 0 stays 0. A MaxSpeed of 0 or less
      // means no cap.
      if (m.Acceleration > FixedPoint::Zero()) m.CurrentSpeed = m.CurrentSpeed + m.Acceleration * m.CurrentSpeed * dt;
      if (m.MaxSpeed > FixedPoint::Zero() && m.CurrentSpeed > m.MaxSpeed) m.CurrentSpeed = m.MaxSpeed;
      return StepToward(frame, projectile, aim, m.CurrentSpeed);
    }
    case MovementBehavior::PARABOLA: {
      auto& m = *movement.Parabola();
      m.Timer = m.Timer - dt;
      // The last tick only reports the end and leaves the projectile at its previous point on the
      // arc; it is not moved onto the target.
      if (m.Timer <= FixedPoint::Zero()) {
        m.Timer = FixedPoint::Zero();
        return false;
      }
      MoveTo(frame, projectile,
             ParabolaPosition(m.OriginPosition.LastKnownPosition, m.TargetPositionVector, m.FlightDuration, m.Gravity, m.Timer));
      return true;
    }
    case MovementBehavior::ANIMATIONONTARGET: {
      auto& m = *movement.AnimationOnTarget();
      // This kind only counts down to its arrival time; the transform is not touched.
      m.RemainingTimeToArrive = m.RemainingTimeToArrive - dt;
      return m.RemainingTimeToArrive > FixedPoint::Zero();
    }
    case MovementBehavior::ANIMATIONONTARGETLOOPED: {
      auto& m = *movement.AnimationOnTargetLooped();
      const EntityHandle target = m.TargetPosition.Target;
      // The looped animation has no timer and goes on until its target is gone.
      if (!IsLive(frame, target)) return false;
      m.TargetPosition.LastKnownPosition = frame.Entities().Get<VeyTransform>(target).Position;
      if (m.RotateToDirection) {
        Face(frame, projectile, m.TargetPosition.LastKnownPosition - m.OriginPosition.LastKnownPosition);
      }
      return true;
    }
    case MovementBehavior::SEEKMISSILE: return MoveSeekMissile(frame, *movement.SeekMissile(), projectile, targetEntity);
    case MovementBehavior::TIMEDLINEAR: {
      auto& m = *movement.TimedLinear();
      m.Timer = m.Timer - dt;
      // Returning before the division also covers a Duration of 0, whose timer is already used up
      // on the first call.
      if (m.Timer <= FixedPoint::Zero()) return false;
      const FixedPoint alpha = std::max(m.Duration - m.Timer, FixedPoint::Zero()) / m.Duration;
      // Interpolates from the fixed origin to the position passed in this tick, so a moved target
      // bends the path without changing the arrival time. With Duration 2 and 0.5 left, the
      // projectile is at 0.75 of the way.
      MoveTo(frame, projectile, m.Origin + (targetPosition - m.Origin) * alpha);
      return true;
    }
    case MovementBehavior::CUSTOM: return MoveCustom(frame, *movement.Custom(), projectile, targetEntity, targetPosition);
    default: lockstep::Log::Error("Method not implemented."); return false;
  }
}

// Zero means that the kind has no duration known in advance, not that it arrives at once. For a
// parabola the random extra time is included only after Initialize.
FixedPoint ProjectileMovement::GetEstimatedDuration(const MovementBehavior& movement) {
  if (const auto* linear = movement.TryTimedLinear()) return linear->Duration;
  if (const auto* parabola = movement.TryParabola()) return parabola->FlightDuration;
  return FixedPoint::Zero();
}

// This is the time left, counting down to zero, not the time flown.
FixedPoint ProjectileMovement::GetCurrentTime(const MovementBehavior& movement) {
  if (const auto* linear = movement.TryTimedLinear()) return linear->Timer;
  if (const auto* parabola = movement.TryParabola()) return parabola->Timer;
  return FixedPoint::Zero();
}

// Leaves the timer alone, and progress is duration minus timer. Raising a TimedLinear duration
// from 2 to 4 with 1 left moves progress from 0.5 to 0.75, so use SetCurrentTime as well when the
// projectile must not jump. Other kinds ignore the call.
void ProjectileMovement::SetDuration(MovementBehavior& movement, FixedPoint value) {
  if (movement.Field() == MovementBehavior::TIMEDLINEAR) movement.TimedLinear()->Duration = value;
  if (movement.Field() == MovementBehavior::PARABOLA) movement.Parabola()->FlightDuration = value;
}

// Takes the time left. Zero or less makes the next Move report the end of the flight.
void ProjectileMovement::SetCurrentTime(MovementBehavior& movement, FixedPoint value) {
  if (movement.Field() == MovementBehavior::TIMEDLINEAR) movement.TimedLinear()->Timer = value;
  if (movement.Field() == MovementBehavior::PARABOLA) movement.Parabola()->Timer = value;
}

FixedPoint ProjectileMovement::GetAcceleration(const MovementBehavior& movement) {
  if (const auto* bolt = movement.TryBolt()) return bolt->Acceleration;
  return FixedPoint::Zero();
}

// Takes effect on the next Move, where a value of zero or less leaves the bolt's speed unchanged.
void ProjectileMovement::SetAcceleration(MovementBehavior& movement, FixedPoint value) {
  if (movement.Field() == MovementBehavior::BOLT) movement.Bolt()->Acceleration = value;
}

// How long the projectile should remain after Move has reported arrival, as derived from the
// animation in Initialize. Kinds other than AnimationOnTarget give zero, the looped one included.
FixedPoint ProjectileMovement::GetTimeToLiveAfterProjectileArrives(const MovementBehavior& movement) {
  if (const auto* animation = movement.TryAnimationOnTarget()) return animation->TimeToLiveAfterProjectileArrives;
  return FixedPoint::Zero();
}

// Sends a missile on its final leg back into the loop so that it can line up with a new target.
// The timer restarts, so MinTimeInLoop applies again in full. A missile that is already near its
// target, still on an earlier leg or finished is left as it is.
void ProjectileMovement::OnReseekTarget(MovementBehavior& movement) {
  if (movement.Field() != MovementBehavior::SEEKMISSILE) return;
  auto& m = *movement.SeekMissile();
  if (m.State == SeekState::MovingTowardsTarget && !m.isNearTarget) {
    m.State = SeekState::Looping;
    m.Timer = FixedPoint::Zero();
  }
}

}  // namespace sim
