/*
 * Shows a simulation entity on its scene object by reading the frame and never writing it. The
 * bindings draw once when the view is instantiated and again on the engine's updates. The
 * projectile binding mostly works through its siblings: it sets forced position, direction and
 * scale on the transform and animator bindings, which use them in place of the simulation's
 * values. Forced positions and directions stay in simulation coordinates and are converted to the
 * local player's side only when applied. Both siblings drop them when the entity is destroyed, so
 * a pooled view does not carry them to its next entity.
 */
#include "client/match/EntityBindings.h"

#include <cmath>

#include "client/match/AttachPointExtensions.h"
#include "client/match/BindingSupport.h"
#include "client/match/EntityUtils.h"
#include "client/match/Entities.h"
#include "client/match/ViewLooks.h"
#include "platform/engine/Engine.h"
#include "simulation/combat/ProjectileMovement.h"
#include "simulation/units/AnimationSettingsExtensions.h"

namespace client {

namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;

using BindingSupport::OnDestroyed;
using BindingSupport::OnInstantiated;
using BindingSupport::Unsubscribe;
using BindingSupport::ToFixed;

constexpr float RadiansToDegrees = 57.29578f;

// Expects a unit axis. A quaternion holds the sine and cosine of half the angle, so 180 degrees
// about y gives roughly {0, 1, 0, 0}.
engine::Quaternion AxisAngle(engine::Vector3 axis, float degrees) {
  const float half = degrees / RadiansToDegrees * 0.5f;
  const float s = std::sin(half);
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

// Euler angles in degrees, applied about z, then x, then y.
engine::Quaternion FromEuler(engine::Vector3 degrees) {
  return AxisAngle({0, 1, 0}, degrees.y) * AxisAngle({1, 0, 0}, degrees.x) * AxisAngle({0, 0, 1}, degrees.z);
}

void SetWorldRotation(engine::SceneObject& object, engine::Quaternion world) {
  engine::Quaternion parent = object.Parent() != nullptr ? object.Parent()->Rotation() : engine::Quaternion{};
  // Negating x, y and z inverts a unit quaternion. The local rotation then cancels the parent's,
  // and parent times local gives the wanted world rotation again.
  parent = {-parent.x, -parent.y, -parent.z, parent.w};
  object.localRotation = parent * world;
}

engine::SceneObject& OrOwn(engine::Ref<engine::SceneObject>& field, engine::Component& self) {
  if (engine::SceneObject* set = field.Get()) return *set;
  return *self.Owner();
}

// The client's projection onto the board plane.
lockstep::FixedVector2 Project(const FixedVector3& v) {
  // Height is folded into y with a sign that depends on the side: {2, 3, 1} becomes {2, 4}
  // normally and {2, 2} when flipped.
  return EntityUtils::HasToFlip() ? lockstep::FixedVector2{v.X, v.Y - v.Z} : lockstep::FixedVector2{v.X, v.Y + v.Z};
}

// Without a flip the position comes back as it is and `changed` is false; only a flipped client
// has its ends moved to client attach points.
sim::TargetPosition Shown(const sim::TargetPosition& position, const sim::Frame& frame, bool& changed) {
  changed = false;
  return EntityUtils::HasToFlip() ? Utils::TargetPositionExtensions::ToClientAttachPoints(position, frame, changed) : position;
}

// The concrete animation settings of a settings id, read without touching the frame: a list
// takes its last item, whose choice among several is a cosmetic draw of the engine's generator.
const sim::AnimationSettings* AnimationSettingsOf(const sim::Frame& frame, lockstep::AssetId id) {
  const lockstep::AssetDatabase& assets = frame.Assets();
  if (const auto* settings = assets.Get<sim::AnimationSettings>(id)) return settings;
  const auto* list = assets.Get<sim::AnimationListSettings>(id);
  if (list == nullptr || list->animations.empty()) return nullptr;
  const auto& item = list->animations.back().animation;
  if (item.empty()) return nullptr;
  // A single entry is taken without a draw, so it does not advance the engine's generator.
  const std::size_t index = item.size() == 1 ? 0 : static_cast<std::size_t>(engine::Engine::Get().GetRandom().Range(0, static_cast<int>(item.size())));
  return assets.Get<sim::AnimationSettings>(item[index]);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Transform

void EntityComponentVeyTransform::OnInitialize() {
  instantiated_ = OnInstantiated(*this, [this](const sim::Frame& frame) { UpdatePosition(frame); });
  // The forced position belongs to one entity's life; left in place it would pin the next entity
  // shown by this pooled view.
  destroyed_ = OnDestroyed(*this, [this](const sim::Frame&) { forceViewPosition.reset(); });
}

void EntityComponentVeyTransform::OnDeinitialize() {
  Unsubscribe(*this, instantiated_);
  Unsubscribe(*this, destroyed_);
}

void EntityComponentVeyTransform::OnLateUpdate(engine::EntityUpdateContext& context) {
  if (const sim::Frame* frame = FrameOf(context)) UpdatePosition(*frame);
}

// When the entity or its VeyTransform is gone, the object stays where it was last put, which lets
// a lingering view remain in place. The body's lift uses the z from before the client conversion:
// p = {2, 3, 1} raises the body by 1 on its local y.
void EntityComponentVeyTransform::UpdatePosition(const sim::Frame& frame) {
  const EntityHandle entity = Handle();
  if (!frame.Entities().Exists(entity)) return;
  const sim::VeyTransform* transform = frame.Entities().TryGet<sim::VeyTransform>(entity);
  if (transform == nullptr) return;
  const engine::Vector3 p = forceViewPosition ? *forceViewPosition : EntityUtils::ToVector3(transform->Position);
  engine::SceneObject& root = OrOwn(myTransform, *this);
  root.SetPosition(EntityUtils::ToClientPosition(p));
  // A body that is the root itself is not lifted: the lift would undo the placing.
  engine::SceneObject& body = OrOwn(bodyTransform, *this);
  if (&body != &root) body.localPosition = {0, p.z, 0};
}

// ---------------------------------------------------------------------------------------------
// Rotation

void EntityComponentRotation::OnInitialize() {
  instantiated_ = OnInstantiated(*this, [this](const sim::Frame& frame) { UpdatePosition(frame); });
}

void EntityComponentRotation::OnDeinitialize() { Unsubscribe(*this, instantiated_); }

void EntityComponentRotation::OnLateUpdate(engine::EntityUpdateContext& context) {
  if (const sim::Frame* frame = FrameOf(context)) UpdatePosition(*frame);
}

void EntityComponentRotation::UpdatePosition(const sim::Frame& frame) {
  const EntityHandle entity = Handle();
  if (!frame.Entities().Exists(entity)) return;
  const sim::Rotation* rotation = frame.Entities().TryGet<sim::Rotation>(entity);
  if (rotation == nullptr) return;
  const auto& angles = rotation->CurrentRotation;
  // Set as a world rotation, so a turned parent does not add to the simulation's angles.
  SetWorldRotation(OrOwn(bodyTransform, *this), FromEuler({angles.X.ToFloat(), angles.Y.ToFloat(), angles.Z.ToFloat()}));
}

// ---------------------------------------------------------------------------------------------
// Animator

engine::SceneObject& EntityComponentAnimator::AnimatorObject() { return OrOwn(animatorTransform, *this); }

// Rotate the animator object through here only: UpdateAnimator changes some axes and takes the
// others from angles_, so a direct write to localRotation would be lost or mixed with old angles.
void EntityComponentAnimator::SetAngles(engine::Vector3 angles) {
  angles_ = angles;
  AnimatorObject().localRotation = FromEuler(angles);
}

void EntityComponentAnimator::OnInitialize() {
  _animator = AnimatorObject().GetComponent<BaseAnimator>();
  if (_animator != nullptr) _animator->Initialize();
  instantiated_ = OnInstantiated(*this, [this](const sim::Frame& frame) {
    // Forgetting the last ids makes the first update look for a mirrored animation afresh, even if
    // the pooled view showed the same id before. Alpha and angles are reset after that update
    // because it sets both itself; the next late update brings the real values back.
    _currentAnimationId = -1;
    _currentClientAnimation = nullptr;
    UpdateAnimator(frame, true);
    // Hidden until the simulation's animator gives the alpha; an entity without one stays drawn.
    if (_animator != nullptr && frame.Entities().Exists(Handle()) && frame.Entities().TryGet<sim::Animator>(Handle()) != nullptr) _animator->SetAlpha(0);
    SetAngles({0, 0, 0});
  });
  destroyed_ = OnDestroyed(*this, [this](const sim::Frame&) {
    if (_animator != nullptr) _animator->Deinitialize();
    forceViewScale.reset();
    forceViewDirection.reset();
  });
}

void EntityComponentAnimator::OnDeinitialize() {
  Unsubscribe(*this, instantiated_);
  Unsubscribe(*this, destroyed_);
}

void EntityComponentAnimator::OnLateUpdate(engine::EntityUpdateContext& context) {
  const sim::Frame* frame = FrameOf(context);
  if (frame == nullptr) return;
  UpdateAnimator(*frame, false);
  ApplyShaders(*frame);
}

// The id is remembered before its settings are looked up. An id without settings is therefore not
// searched again on every update, and a list with several choices draws once per change of id
// instead of switching animation each frame. `firstTime` forces the work for a newly bound entity
// with an unchanged id.
void EntityComponentAnimator::Configure(const sim::Frame& frame, lockstep::AssetId id, bool firstTime) {
  if (!id.IsValid() || (!firstTime && id == _currentAnimationsID)) return;
  _currentAnimationsID = id;
  const sim::AnimationSettings* settings = AnimationSettingsOf(frame, id);
  _flipToDirection = settings != nullptr && (static_cast<std::int64_t>(settings->Flags) & 1) != 0;
  if (settings == nullptr || _animator == nullptr) return;
  const auto* wrapper = sim::authoring::AnimationSettingsAssetExts::GetEngineAsset(settings, ViewAssets::For(frame.Assets()));
  if (wrapper != nullptr) _animator->Configure(frame, Handle(), *wrapper);
}

// Does nothing without an animator, an entity or its Animator component. A disabled animator is
// hidden and the rest is skipped. A pause stops only the playback: alpha, scale, direction and
// sorting order are still applied.
void EntityComponentAnimator::UpdateAnimator(const sim::Frame& frame, bool firstTime) {
  const EntityHandle entity = Handle();
  const auto& store = frame.Entities();
  if (!store.Exists(entity) || _animator == nullptr) return;
  const sim::Animator* animator = store.TryGet<sim::Animator>(entity);
  if (animator == nullptr) return;
  if (animator->IsDisabled) {
    _animator->Hide();
    return;
  }
  Configure(frame, animator->AnimationSettings.Id, firstTime);
  const engine::Vector3 dir = forceViewDirection ? *forceViewDirection : EntityUtils::ToVector3(animator->Direction);
  const engine::Vector3 cdir = EntityUtils::ToClientDirection(dir);
  std::int32_t id = animator->CurrentAnimationId;

  const sim::Gameplay* gameplay = store.TryGetSingleton<sim::Gameplay>();
  if (gameplay != nullptr && gameplay->IsPaused) {
    _animator->Stop();
  } else {
    // The search for a mirrored animation runs only when the simulation's id changes. On a flipped
    // client it looks up the same animation name for the client-side direction. If the simulation
    // plays 7 and the lookup finds 9, then 9 is played but 7 is remembered, so the next update
    // skips the search and keeps 9. Finding 7 itself means no replacement.
    if (_currentAnimationId != id) {
      _currentClientAnimation = nullptr;
      const sim::VeyTransform* transform = store.TryGet<sim::VeyTransform>(entity);
      if (EntityUtils::HasToFlip() && transform != nullptr) {
        const engine::Vector3 d = EntityUtils::ToClientDirection(EntityUtils::ToVector3(transform->Direction));
        if (const sim::Animation* current = animator->GetCurrentAnimation(frame)) {
          const sim::Animation* mirrored = animator->GetAnimation(frame, current->animationName, ToFixed(d), 0);
          if (mirrored != nullptr && mirrored->Id != id) _currentClientAnimation = mirrored;
        }
      }
    }
    if (_currentClientAnimation != nullptr) {
      _currentClientAttachPoints.Set(&_currentClientAnimation->AttachPoints, ToFixed(cdir));
      id = _currentClientAnimation->Id;
    }
    // Time and looping come from the simulation even when a mirrored animation is playing in place
    // of its own.
    _animator->Play(id, animator->CurrentTime.ToFloat(), static_cast<bool>(animator->Looped));
  }
  // The shown id: a replacement keeps being looked for only while the simulation's id differs.
  _currentAnimationId = _currentClientAnimation != nullptr ? animator->CurrentAnimationId : id;
  _animator->SetAlpha(animator->Alpha.ToFloat());

  engine::Vector2 scale = forceViewScale ? *forceViewScale : engine::Vector2{animator->Scale.X.ToFloat(), animator->Scale.Y.ToFloat()};
  // Only a scale with both parts near zero counts as 1, so {0, 0} cannot be used to make a view
  // vanish, while {0, 1} is kept.
  if (scale.SqrMagnitude() < 9.99999944e-11f) scale = {1, 1};
  const bool isProjectile = store.Has<sim::Projectile>(entity);
  bool mirrored = false;
  engine::SceneObject& object = AnimatorObject();
  if (_flipToDirection) {
    const float length = cdir.Magnitude();
    // Within about six degrees of vertical the direction is too steep to choose a side, and a unit
    // keeps its last angles. A client direction of {-3, 4, 0} gives nx = -0.6: a unit turns 180
    // degrees about y, while a projectile gets a negative x scale instead.
    const float nx = length > 9.99999975e-06f ? cdir.x / length : 0.0f;
    if (std::fabs(nx) > 0.1f) {
      if (isProjectile) {
        scale.x *= cdir.x >= 0 ? 1.0f : -1.0f;
      } else {
        mirrored = cdir.x < 0;
        SetAngles({0, mirrored ? 180.0f : 0.0f, angles_.z});
      }
    }
  }
  // Must come before the rotation below, which reads the sign of this x scale.
  object.localScale = {scale.x, scale.y, 1};
  if (animator->RotateToDirection) {
    const float angle = std::atan2(cdir.y + cdir.z, cdir.x) * RadiansToDegrees;
    if (isProjectile) {
      mirrored = object.localScale.x < 0;
      // A negative x scale already makes the art point left, so the angle needs another half turn.
      // For a mirrored projectile flying along {-1, 0} the angle is 180, and 360 leaves it
      // pointing left; without the addition it would point right.
      SetAngles({0, 0, mirrored ? angle + 180.0f : angle});
    } else {
      SetAngles({angles_.x, angles_.y, angle});
    }
  }
  const float order = animator->SortingOrder.ToFloat();
  // A half turn about y also reverses the object's z axis, which a negative x scale does not. An
  // order of 5 becomes -5 for a unit turned this way and stays 5 for a projectile.
  _animator->SetSortingOrder(mirrored && !isProjectile ? -order : order);
}

void EntityComponentAnimator::ApplyShaders(const sim::Frame& frame) {
  const EntityHandle entity = Handle();
  if (!frame.Entities().Exists(entity)) return;
  const sim::Animator* animator = frame.Entities().TryGet<sim::Animator>(entity);
  if (animator == nullptr || animator->IsDisabled) return;
  // Read before the calls: they reach other views, never this frame's storage.
  const lockstep::AssetId add = animator->ShaderLogic.Id;
  const lockstep::AssetId finished = animator->FinishedShaderLogic.Id;
  // Adding comes first, so if both fields name the same effects, the removal has the last word.
  if (add.IsValid()) SetShader(frame, entity, add, false);
  if (finished.IsValid()) RemoveShader(frame, entity, finished, false);
}

// Changes this binding's own animator, then, if asked, descends through the child entities.
// `entity` serves only to find those children, so it must be the one this binding shows. The
// descent goes from view to view: a child without a view, or with a dynamic parent link, is
// skipped together with everything below it.
template <typename Change>
void EntityComponentAnimator::ChangeShader(const sim::Frame& frame, EntityHandle entity, lockstep::AssetId shaderEffects,
                                           bool includeChildren, Change change) {
  if (_animator != nullptr) {
    const lockstep::Asset* asset = frame.Assets().Find(shaderEffects);
    const auto* effects = sim::authoring::ShaderEffectsSettingsAssetExts::GetEngineAsset(asset, ViewAssets::For(frame.Assets()));
    change(*_animator, effects);
    _animator->UpdateShaders();
  }
  if (!includeChildren) return;
  const auto& store = frame.Entities();
  const sim::Children* children = store.TryGet<sim::Children>(entity);
  lockstep::FrameListView<EntityHandle> list;
  if (children == nullptr || !frame.Heap().TryView(children->List, list)) return;
  Entities* views = Entities::Instance();
  if (views == nullptr) return;
  for (const EntityHandle child : list) {
    if (!store.Exists(child)) continue;
    const sim::Parent* parent = store.TryGet<sim::Parent>(child);
    if (parent != nullptr && parent->IsDynamic) continue;
    // The cast is unchecked and relies on the updater's views all being Entity objects.
    auto* view = static_cast<Entity*>(views->FindView(child));
    if (view == nullptr) continue;
    for (engine::EntityComponent* part : view->Components()) {
      if (auto* binding = dynamic_cast<EntityComponentAnimator*>(part)) {
        binding->ChangeShader(frame, child, shaderEffects, true, change);
        // Only the first animator binding of a child's view is changed; it carries the change on
        // to its own children.
        break;
      }
    }
  }
}

void EntityComponentAnimator::SetShader(const sim::Frame& frame, EntityHandle entity, lockstep::AssetId shaderEffects, bool includeChildren) {
  ChangeShader(frame, entity, shaderEffects, includeChildren,
               [](BaseAnimator& animator, const sim::authoring::ShaderEffectsSettingsAsset* asset) { animator.TryAddShader(asset); });
}

void EntityComponentAnimator::RemoveShader(const sim::Frame& frame, EntityHandle entity, lockstep::AssetId shaderEffects,
                                           bool includeChildren) {
  ChangeShader(frame, entity, shaderEffects, includeChildren,
               [](BaseAnimator& animator, const sim::authoring::ShaderEffectsSettingsAsset* asset) { animator.TryRemoveShader(asset); });
}

// ---------------------------------------------------------------------------------------------
// Projectile

void EntityComponentProjectile::FindParts() {
  if (found_) return;
  // Set before the lookups, so they run once even when a part is missing; users of the three
  // pointers must therefore check for null.
  found_ = true;
  _clip = Owner()->GetComponentInChildren<engine::VectorAnimationPlayer>(true);
  _veyTransform = Owner()->GetComponent<EntityComponentVeyTransform>();
  _animator = Owner()->GetComponent<EntityComponentAnimator>();
}

void EntityComponentProjectile::OnInitialize() {
  FindParts();
  instantiated_ = OnInstantiated(*this, [this](const sim::Frame& frame) { UpdateProjectile(frame); });
}

void EntityComponentProjectile::OnDeinitialize() { Unsubscribe(*this, instantiated_); }

void EntityComponentProjectile::OnActivate() {
  FindParts();
  // Lets Anchor and FlipParabola work out their ends again for a reused view. The clip's position
  // is saved here because Anchor may shift it, and OnDeactivate puts it back.
  _initialized = false;
  if (_clip != nullptr) _clipLocalPosition = _clip->Owner()->localPosition;
}

void EntityComponentProjectile::OnDeactivate() {
  if (_clip != nullptr) _clip->Owner()->localPosition = _clipLocalPosition;
}

void EntityComponentProjectile::OnUpdate(engine::EntityUpdateContext& context) {
  if (const sim::Frame* frame = FrameOf(context)) UpdateProjectile(*frame);
}

// Acts on three kinds of movement; with any other, the forced values stay as they are and the
// sibling bindings follow the simulation unless something else set them.
void EntityComponentProjectile::UpdateProjectile(const sim::Frame& frame) {
  FindParts();
  const EntityHandle entity = Handle();
  if (!frame.Entities().Exists(entity)) return;
  const sim::Projectile* projectile = frame.Entities().TryGet<sim::Projectile>(entity);
  if (projectile == nullptr) return;
  const sim::MovementBehavior& movement = projectile->Movement;
  if (const auto* onTarget = movement.TryAnimationOnTarget()) {
    Anchor(frame, *projectile, *onTarget);
  } else if (const auto* parabola = movement.TryParabola()) {
    if (!parabola->IgnoreLastKnownPosition) FlipParabola(frame, *parabola);
    if (parabola->ScaleByHeight && _animator != nullptr) {
      const FixedPoint duration = parabola->FlightDuration;
      // The share of the flight done rises from 0 to 1, and h rises to one half and falls again,
      // so the scale peaks at 1 + MaxScale midway. With duration 2, Timer 0.5 and MaxScale 0.4, a
      // is 0.75, h is 0.25 and the scale is 1.2. A zero duration takes a = 1, which avoids the
      // division and gives scale 1.
      const FixedPoint a = duration.Raw > 0 ? (duration - parabola->Timer) / duration : FixedPoint::FromInt(1);
      const FixedPoint h = a <= FixedPoint::FromRatio(1, 2) ? a : FixedPoint::FromInt(1) - a;
      const float x = (FixedPoint::FromInt(2) * parabola->MaxScale * h).ToFloat();
      _animator->forceViewScale = engine::Vector2{1 + x, 1 + x};
    }
  } else if (const auto* looped = movement.TryAnimationOnTargetLooped()) {
    AnchorLooped(frame, *looped);
  }
}

// Callers must have checked _animator. The x scale is the distance over the art's width: delta {3,
// 4} with width 2 gives 2.5. The direction's z is 0 because projecting has already folded height
// into y, and the animator would add it a second time. A zero width gives {0, 1}.
void EntityComponentProjectile::Stretch(lockstep::FixedVector2 delta, bool rotate, bool scale, FixedPoint width) {
  if (rotate) _animator->forceViewDirection = engine::Vector3{delta.X.ToFloat(), delta.Y.ToFloat(), 0};
  if (scale) {
    const FixedPoint length = lockstep::Magnitude(delta);
    const float s = width.Raw != 0 ? (length / width).ToFloat() : 0.0f;
    _animator->forceViewScale = engine::Vector2{s, 1};
  }
}

void EntityComponentProjectile::Anchor(const sim::Frame& frame, const sim::Projectile& /*projectile*/,
                                       const sim::MovementBehavior_AnimationOnTarget& movement) {
  // Runs once per activation, so the effect stays between the ends it found first, even if the
  // entities move on.
  if (_initialized || _veyTransform == nullptr) return;
  _initialized = true;
  bool moved = false;
  const FixedVector3 o = Shown(movement.OriginPosition, frame, moved).LastKnownPosition;
  const FixedVector3 t = Shown(movement.TargetPosition, frame, moved).LastKnownPosition;
  // The end lower on the local screen is the anchor.
  const bool anchoredAtOrigin = EntityUtils::HasToFlip() ? o.Y > t.Y : o.Y < t.Y;
  const FixedVector3 anchor = anchoredAtOrigin ? o : t;
  const FixedVector3 other = anchoredAtOrigin ? t : o;
  // Still in simulation coordinates; the transform binding does the conversion to the client's
  // side.
  _veyTransform->forceViewPosition = EntityUtils::ToVector3(anchor);
  if (_animator == nullptr) return;
  lockstep::FixedVector2 delta = Project(anchor) - Project(other);
  if (anchoredAtOrigin && _clip != nullptr) {
    // With a clip, the direction runs from origin to target whichever end is the anchor. For
    // origin {0, 0} and target {3, 4}, anchoring at the origin gives {-3, -4}, negated here to {3,
    // 4}; anchoring at the target gives target minus origin directly.
    delta = lockstep::FixedVector2{-delta.X, -delta.Y};
    _clip->Owner()->localPosition.x = movement.AnimationWidth.ToFloat();
  }
  Stretch(delta, movement.RotateToDirection, movement.ScaleToOrigin, movement.AnimationWidth);
}

// Unlike Anchor, this recomputes both ends on each update, so the effect follows moving entities.
// It is placed at the origin, and its direction runs from target to origin, the reverse of
// Anchor's.
void EntityComponentProjectile::AnchorLooped(const sim::Frame& frame, const sim::MovementBehavior_AnimationOnTargetLooped& movement) {
  if (_veyTransform == nullptr) return;
  _initialized = true;
  bool moved = false;
  const FixedVector3 o = Shown(movement.OriginPosition, frame, moved).LastKnownPosition;
  const sim::TargetPosition target = Shown(movement.TargetPosition, frame, moved);
  FixedVector3 t = target.LastKnownPosition;
  // Aims at the target's own attach point when it has one; otherwise the last known position is
  // used alone.
  if (const sim::AttachPoints* points = frame.Entities().TryGet<sim::AttachPoints>(target.Target)) t += points->GetOffset(sim::EAttachPoint::Target);
  _veyTransform->forceViewPosition = EntityUtils::ToVector3(o);
  if (_animator == nullptr) return;
  Stretch(Project(o) - Project(t), movement.RotateToDirection, movement.ScaleToOrigin, movement.AnimationWidth);
}

// Needed only on a flipped client, where moving the ends to client attach points changes the arc;
// elsewhere the simulation's own position is shown.
void EntityComponentProjectile::FlipParabola(const sim::Frame& frame, const sim::MovementBehavior_Parabola& movement) {
  if (!EntityUtils::HasToFlip() || _veyTransform == nullptr) return;
  std::optional<engine::Vector3> previous;
  if (!_initialized) {
    bool originMoved = false;
    bool targetMoved = false;
    _originPosition = Utils::TargetPositionExtensions::ToClientAttachPoints(movement.OriginPosition, frame, originMoved).LastKnownPosition;
    _targetPosition = Utils::TargetPositionExtensions::ToClientAttachPoints(movement.TargetPosition, frame, targetMoved).LastKnownPosition;
    // The ends are frozen once either of them has been moved. Until then they are worked out again
    // on each update, and no direction is forced.
    _initialized = originMoved || targetMoved;
  } else {
    // Copied before the new position overwrites it; the step between the two gives the flight
    // direction, including its climb in z, which the animator adds to y for the angle.
    previous = _veyTransform->forceViewPosition;
  }
  const FixedVector3 at = sim::ProjectileMovement::ParabolaPosition(_originPosition, _targetPosition, movement.FlightDuration,
                                                                    movement.Gravity, movement.Timer);
  _veyTransform->forceViewPosition = EntityUtils::ToVector3(at);
  if (_animator != nullptr && previous) _animator->forceViewDirection = *_veyTransform->forceViewPosition - *previous;
}

}  // namespace client
