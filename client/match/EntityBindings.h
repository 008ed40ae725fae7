#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "client/match/Animators.h"
#include "client/match/Entity.h"
#include "client/shell/Scene.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Particles.h"
#include "platform/lockstep/AssetId.h"
#include "platform/lockstep/EntityHandle.h"
#include "simulation/authoring/engine/GeneratedEntityComponents.h"
#include "simulation/core/Frame.h"
#include "simulation/match/GeneratedRecords.h"

namespace client {

// What the bindings of an entity view share: the view that bound them, its entity, the frame to
// read. A binding reads its simulation component and moves, turns, scales, animates or switches
// the view; it never writes into a frame. Each is also the authoring wrapper of its simulation
// component (Wrapper), which creates the component's prototype when an entity prototype is built.
template <typename Wrapper>
class EntityBinding : public Wrapper {
 public:
  // The bound view; none before initialisation.
  [[nodiscard]] Entity* View() const { return Entity::Of(*this); }
  [[nodiscard]] lockstep::EntityHandle Handle() const { return View() != nullptr ? View()->BoundHandle() : lockstep::EntityHandle::None; }

  // The default session's predicted frame; none without a running session.
  [[nodiscard]] static const sim::Frame* PredictedFrame() {
    const lockstep::RunningSession* session = lockstep::RunningSession::Default();
    return session != nullptr ? session->PredictedFrame<sim::Frame>() : nullptr;
  }
  // The frame handed in by the scene context of an update.
  [[nodiscard]] static const sim::Frame* FrameOf(engine::EntityUpdateContext& context) {
    return context.As<SceneContext>().PredictedFrame<sim::Frame>();
  }
};

// Places the view where the simulation's transform is: the root on the board, the body lifted by
// the height.
class EntityComponentVeyTransform : public EntityBinding<sim::authoring::EntityComponentVeyTransform> {
 public:
  // The view's root; the object itself when not set.
  engine::Ref<engine::SceneObject> myTransform;
  // The part lifted by the height; none is lifted when it is the root (or not set).
  engine::Ref<engine::SceneObject> bodyTransform;
  // Replaces the simulation's position until the entity is destroyed (projectiles, effects).
  std::optional<engine::Vector3> forceViewPosition;

  void UpdatePosition(const sim::Frame& frame);

 protected:
  void OnInitialize() override;
  void OnDeinitialize() override;
  void OnLateUpdate(engine::EntityUpdateContext& context) override;

 private:
  std::int32_t instantiated_ = 0;
  std::int32_t destroyed_ = 0;
};

// Turns the body by the simulation's accumulated angles; not mirrored for player 1.
class EntityComponentRotation : public EntityBinding<sim::authoring::EntityComponentRotation> {
 public:
  engine::Ref<engine::SceneObject> bodyTransform;

  void UpdatePosition(const sim::Frame& frame);

 protected:
  void OnInitialize() override;
  void OnDeinitialize() override;
  void OnLateUpdate(engine::EntityUpdateContext& context) override;

 private:
  std::int32_t instantiated_ = 0;
};

// Shows the simulation's animator: the animation and its moment, alpha, scale, facing, sorting,
// and the shader effects it lists. For player 1 a changed animation is shown in the variant of
// its mirrored direction.
class EntityComponentAnimator : public EntityBinding<sim::authoring::EntityComponentAnimator> {
 public:
  // Carries the BaseAnimator; flipped, turned and scaled here. The object itself when not set.
  engine::Ref<engine::SceneObject> animatorTransform;
  // Replace Animator::Scale and Animator::Direction until the entity is destroyed (projectiles).
  std::optional<engine::Vector2> forceViewScale;
  std::optional<engine::Vector3> forceViewDirection;

  void UpdateAnimator(const sim::Frame& frame, bool firstTime);
  void SetShader(const sim::Frame& frame, lockstep::EntityHandle entity, lockstep::AssetId shaderEffects, bool includeChildren);
  void RemoveShader(const sim::Frame& frame, lockstep::EntityHandle entity, lockstep::AssetId shaderEffects, bool includeChildren);
  // The shown replacement animation's attach points; none while no replacement is shown.
  [[nodiscard]] const sim::AttachPoints* CurrentClientAttachPoints() const {
    return _currentClientAnimation != nullptr ? &_currentClientAttachPoints : nullptr;
  }

  [[nodiscard]] BaseAnimator* Animator() const { return _animator; }
  [[nodiscard]] std::int32_t CurrentAnimationId() const { return _currentAnimationId; }
  [[nodiscard]] lockstep::AssetId CurrentAnimationsId() const { return _currentAnimationsID; }
  // The Euler angles (degrees) last given to the animator's object.
  [[nodiscard]] engine::Vector3 AnimatorAngles() const { return angles_; }

 protected:
  void OnInitialize() override;
  void OnDeinitialize() override;
  void OnLateUpdate(engine::EntityUpdateContext& context) override;

 private:
  void Configure(const sim::Frame& frame, lockstep::AssetId settings, bool firstTime);
  void ApplyShaders(const sim::Frame& frame);
  template <typename Change>
  void ChangeShader(const sim::Frame& frame, lockstep::EntityHandle entity, lockstep::AssetId shaderEffects, bool includeChildren,
                    Change change);
  void SetAngles(engine::Vector3 angles);
  [[nodiscard]] engine::SceneObject& AnimatorObject();

  BaseAnimator* _animator = nullptr;
  lockstep::AssetId _currentAnimationsID{};
  std::int32_t _currentAnimationId = -1;
  const sim::Animation* _currentClientAnimation = nullptr;
  sim::AttachPoints _currentClientAttachPoints{};
  bool _flipToDirection = false;
  engine::Vector3 angles_{};
  std::int32_t instantiated_ = 0;
  std::int32_t destroyed_ = 0;
};

// Shapes a projectile's flight as drawn: a parabola scaled by its height and, for player 1,
// recomputed between the shown attach points; animations from an origin to a target anchored,
// turned and stretched. Steers the transform and animator bindings through their forced values.
class EntityComponentProjectile : public EntityBinding<sim::authoring::EntityComponentProjectile> {
 public:
  void UpdateProjectile(const sim::Frame& frame);

 protected:
  void OnInitialize() override;
  void OnDeinitialize() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnUpdate(engine::EntityUpdateContext& context) override;

 private:
  void FindParts();
  void Anchor(const sim::Frame& frame, const sim::Projectile& projectile, const sim::MovementBehavior_AnimationOnTarget& movement);
  void AnchorLooped(const sim::Frame& frame, const sim::MovementBehavior_AnimationOnTargetLooped& movement);
  void FlipParabola(const sim::Frame& frame, const sim::MovementBehavior_Parabola& movement);
  void Stretch(lockstep::FixedVector2 delta, bool rotate, bool scale, lockstep::FixedPoint width);

  engine::VectorAnimationPlayer* _clip = nullptr;
  EntityComponentVeyTransform* _veyTransform = nullptr;
  EntityComponentAnimator* _animator = nullptr;
  bool found_ = false;
  bool _initialized = false;
  lockstep::FixedVector3 _originPosition{};
  lockstep::FixedVector3 _targetPosition{};
  engine::Vector3 _clipLocalPosition{};
  std::int32_t instantiated_ = 0;
};

// Starts, pauses, resumes and stops the particle systems of a simulation particle, follows its
// owner's attack point and plays the exit effect once when the particle is marked to be killed.
class EntityComponentParticle : public EntityBinding<sim::authoring::EntityComponentParticle> {
 public:
  // Every particle system under the object; collected at initialisation when left empty.
  std::vector<engine::Ref<engine::ParticleSystem>> _particleSystems;
  engine::Ref<engine::ParticleSystem> exitParticleSystem;
  // Systems whose emitter follows the owner's attack point.
  std::vector<engine::Ref<engine::ParticleSystem>> _offsettedParticleSystems;
  bool playParticlesAfterRandomDelay = false;
  float maxRandomActivationTime = 0;

  void StopParticles();
  void PauseParticles();
  void ResumeParticles();

  [[nodiscard]] bool IsDisabled() const { return _isDisabled; }
  [[nodiscard]] bool ReachedActivation() const { return reachedActivation; }
  [[nodiscard]] float ActivationTime() const { return _activationTime; }

 protected:
  void OnInitialize() override;
  void OnDeinitialize() override;
  void OnActivate() override;
  void OnUpdate(engine::EntityUpdateContext& context) override;
  // A view destroyed without being let go (its scene ends, or the engine goes) leaves no
  // subscription behind.
  void OnDestroy() override { OnDeinitialize(); }
 public:
  ~EntityComponentParticle() override { OnDeinitialize(); }

 private:
  void UpdateParticles(const sim::Frame& frame);
  void PlaceOffsetEmitters(const sim::Frame& frame, const sim::Particle& particle);
  template <typename Each>
  void ForEachSystem(const std::vector<engine::Ref<engine::ParticleSystem>>& systems, Each each);

  engine::SceneObject* _particleSystemsParent = nullptr;
  std::int32_t _stopParticlesAtFrameNumber = -1;
  std::int32_t _resumeParticlesAtFrameNumber = -1;
  bool _isDisabled = false;
  bool reachedActivation = false;
  bool subscribed_ = false;
  float _activationTime = 0;
  float _elapsedTime = 0;
};

// A building spot: loads its flag and holder clips and hides its empty body while a tower stands
// on it.
class EntityComponentTowerHolder : public EntityBinding<sim::authoring::EntityComponentTowerHolder> {
 public:
  engine::Ref<engine::SceneObject> rallyPointTransform;
  engine::Ref<engine::SceneObject> bodyTransform;
  engine::Ref<SwfAnimator> holderSwfAnimator;
  engine::Ref<SwfAnimator> flagSwfAnimator;

 protected:
  void OnInitialize() override;
  void OnDeinitialize() override;
  void OnUpdate(engine::EntityUpdateContext& context) override;

 private:
  void LoadClips(const sim::Frame& frame);
  std::int32_t instantiated_ = 0;
};

// Places a player-1 effect on the attach point its target is shown with.
class EntityComponentVisualEffect : public EntityBinding<sim::authoring::EntityComponentVisualEffect> {
 public:
  void UpdatePosition(const sim::Frame& frame);

 protected:
  void OnInitialize() override;
  void OnDeinitialize() override;

 private:
  EntityComponentVeyTransform* _veyTransform = nullptr;
  bool found_ = false;
  std::int32_t instantiated_ = 0;
};

// Adds the bindings, animators and decorations to the engine's component registry and lets the
// attach-point look-ups see the shown animations; safe to call again.
void RegisterViewComponents();

}  // namespace client
