/*
 * Ties simulation components to what a view shows: particle systems, tower holders and visual
 * effects. Events and instantiation callbacks prepare state; the updates then read the frame's
 * components for the view's entity and apply them. In the particle part, _isDisabled remembers
 * that the systems are held stopped, so kill, disable and resume act once per change, and two
 * frame marks carry event requests into a later update. RegisterViewComponents makes the classes
 * known by name and installs the attach point look-up for targets.
 */
#include <cmath>

#include "client/match/AttachPointExtensions.h"
#include "client/match/BindingSupport.h"
#include "client/match/EntityUtils.h"
#include "client/match/Decorations.h"
#include "client/match/Entities.h"
#include "client/match/EntityBindings.h"
#include "client/match/ViewLooks.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Engine.h"
#include "platform/lockstep/EventDispatcher.h"
#include "simulation/rules/TowerMethods.h"

namespace client {

namespace {

using lockstep::EntityHandle;

using BindingSupport::OnInstantiated;
using BindingSupport::Unsubscribe;

// The predicted frame's number; -1 without a running session.
std::int32_t PredictedNumber() {
  const lockstep::RunningSession* session = lockstep::RunningSession::Default();
  const sim::Frame* frame = session != nullptr ? session->PredictedFrame<sim::Frame>() : nullptr;
  return frame != nullptr ? frame->Number() : -1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Particles

template <typename Each>
void EntityComponentParticle::ForEachSystem(const std::vector<engine::Ref<engine::ParticleSystem>>& systems, Each each) {
  // References that resolve to null are skipped, so the callbacks can take a plain reference.
  for (const auto& system : systems) {
    if (engine::ParticleSystem* s = system.Get()) each(*s);
  }
}

void EntityComponentParticle::StopParticles() {
  ForEachSystem(_particleSystems, [](engine::ParticleSystem& s) { s.Stop(); });
}
void EntityComponentParticle::PauseParticles() {
  ForEachSystem(_particleSystems, [](engine::ParticleSystem& s) { s.Pause(); });
}
void EntityComponentParticle::ResumeParticles() {
  ForEachSystem(_particleSystems, [](engine::ParticleSystem& s) { s.Play(); });
}

void EntityComponentParticle::OnInitialize() {
  // Systems set on the component win; only an empty list is filled from the object and its
  // children, inactive ones included.
  if (_particleSystems.empty()) {
    std::vector<engine::ParticleSystem*> found;
    Owner()->GetComponentsInChildren(found, true);
    for (engine::ParticleSystem* system : found) {
      // The exit system stays out of the list, or the group calls would stop and resume it too. It
      // is played by the kill branch of UpdateParticles.
      if (system != exitParticleSystem.Get()) _particleSystems.emplace_back(system);
    }
  }
  // With no systems at all there is nothing to drive, so no events are subscribed and subscribed_
  // is not raised.
  if (_particleSystems.empty()) return;
  // The owner of the first system is the object whose local z later takes the particle's sorting
  // order.
  _particleSystemsParent = _particleSystems.front().Get() != nullptr ? _particleSystems.front()->Owner() : nullptr;
  _stopParticlesAtFrameNumber = -1;
  _resumeParticlesAtFrameNumber = -1;
  _isDisabled = false;
  auto& events = lockstep::EventDispatcher::Default();
  events.Subscribe<sim::EventGameplayStateChanged>(this, [this](const sim::EventGameplayStateChanged& event) {
    // The resume waits for the next frame: with frame 120 predicted, 121 is stored, and
    // UpdateParticles resumes when it is given frame 121. The pause for the modifier selection
    // below takes effect at once.
    if (event.State == sim::EGameplayState::WaveCountdown) _resumeParticlesAtFrameNumber = PredictedNumber() + 1;
    if (event.State == sim::EGameplayState::WaveModifierSelection) PauseParticles();
  });
  events.Subscribe<sim::EventOnProjectileReachedDestination>(this, [this](const sim::EventOnProjectileReachedDestination& event) {
    // The event reaches every particle view, so each one compares the projectile with its own
    // entity before it marks a stop.
    if (event.projectileEntity == Handle()) _stopParticlesAtFrameNumber = PredictedNumber() + 1;
  });
  subscribed_ = true;
  // The delay is drawn once here. OnActivate restarts the clock but keeps this value, so later
  // activations wait equally long.
  if (playParticlesAfterRandomDelay) _activationTime = engine::Engine::Get().GetRandom().Range(0.0f, maxRandomActivationTime);
  _elapsedTime = 0;
  reachedActivation = false;
}

void EntityComponentParticle::OnDeinitialize() {
  // The handlers capture this object, so they must be gone from the dispatcher before the object
  // is.
  if (subscribed_) lockstep::EventDispatcher::Default().Unsubscribe(this);
  subscribed_ = false;
}

void EntityComponentParticle::OnActivate() {
  // Particles and playback time from an earlier use are wiped, so a reused view starts from an
  // empty effect.
  ForEachSystem(_particleSystems, [](engine::ParticleSystem& s) {
    s.Clear();
    s.SetTime(0);
  });
  // With offset emitters the view starts out as disabled. The first update then places the
  // emitters before its resume branch starts the systems, so nothing is emitted from the old
  // position.
  _isDisabled = !_offsettedParticleSystems.empty();
  _elapsedTime = 0;
  reachedActivation = false;
}

void EntityComponentParticle::OnUpdate(engine::EntityUpdateContext& context) {
  if (const sim::Frame* frame = FrameOf(context)) UpdateParticles(*frame);
}

void EntityComponentParticle::PlaceOffsetEmitters(const sim::Frame& frame, const sim::Particle& particle) {
  const auto& store = frame.Entities();
  const sim::VeyTransform* owner = store.TryGet<sim::VeyTransform>(particle.Owner);
  const sim::VeyTransform* own = store.TryGet<sim::VeyTransform>(Handle());
  // Both transforms are needed for a relative position; without either one the emitters keep the
  // shape position they had.
  if (owner == nullptr || own == nullptr) return;
  engine::Vector3 ownerPoint = EntityUtils::ToClientPosition(EntityUtils::ToVector3(owner->Position));
  if (const sim::AttachPoints* points = store.TryGet<sim::AttachPoints>(particle.Owner)) {
    const engine::Vector3 attack = EntityUtils::ToVector3(points->GetOffset(sim::EAttachPoint::Attack));
    // The attack offset's z is added to the client y, since the height of the attach point shows
    // as y on screen.
    ownerPoint.x += attack.x;
    ownerPoint.y += attack.z;
  }
  const engine::Vector3 ownPoint = EntityUtils::ToClientPosition(EntityUtils::ToVector3(own->Position));
  // The shape position is relative to this view. With the owner at client point (5, 3), an attack
  // offset of x 1 and z 2, and this view at (4, 1), the owner point becomes (6, 5) and the shape
  // position (2, 4, 0).
  const engine::Vector3 shape{ownerPoint.x - ownPoint.x, ownerPoint.y - ownPoint.y, 0};
  ForEachSystem(_offsettedParticleSystems, [shape](engine::ParticleSystem& s) { s.shapePosition = shape; });
}

void EntityComponentParticle::UpdateParticles(const sim::Frame& frame) {
  const auto& store = frame.Entities();
  const EntityHandle entity = Handle();
  if (!store.Exists(entity)) return;
  const sim::Particle* particle = store.TryGet<sim::Particle>(entity);
  if (particle == nullptr) return;
  // This comes before the state checks below, so the emitters are already in place when the same
  // update resumes them.
  if (particle->OffsetParticlesToOwner && store.Exists(particle->Owner)) PlaceOffsetEmitters(frame, *particle);

  _elapsedTime += engine::Engine::Get().GetTime().DeltaTime();
  // reachedActivation lets the delayed start happen once per activation; without it the systems
  // would be started again on each later update.
  if (playParticlesAfterRandomDelay && !reachedActivation && _elapsedTime >= _activationTime) {
    ResumeParticles();
    reachedActivation = true;
  }
  // The exit effect plays only on the change to killed. Once _isDisabled is set, later updates of
  // a killed particle end in the next branch, and a particle that was already disabled gets no
  // exit effect.
  if (particle->MarkedToKill && !_isDisabled) {
    StopParticles();
    if (engine::ParticleSystem* exit = exitParticleSystem.Get()) exit->Play(true);
    _isDisabled = true;
    return;
  }
  // Returning here also keeps the frame marks and the parent check below from acting on a disabled
  // particle.
  if (particle->IsDisabled || particle->MarkedToKill) {
    if (!_isDisabled) StopParticles();
    _isDisabled = true;
    return;
  }
  // Reached only when the particle is neither disabled nor marked to kill, so this undoes an
  // earlier stop or the initial hold from OnActivate.
  if (_isDisabled) {
    ResumeParticles();
    _isDisabled = false;
  }
  if (_particleSystemsParent != nullptr) _particleSystemsParent->localPosition.z = particle->SortingOrder.ToFloat();
  if (frame.Number() == _resumeParticlesAtFrameNumber) ResumeParticles();
  // The stop is tested after the resume, so it wins when both marks name the same frame.
  if (frame.Number() == _stopParticlesAtFrameNumber) StopParticles();

  const sim::Parent* parent = store.TryGet<sim::Parent>(entity);
  if (parent == nullptr) return;
  const sim::Health* health = store.TryGet<sim::Health>(parent->ParentEntity);
  if (health == nullptr) return;
  // A living parent that is not stunned keeps the emitters that follow it.
  if (health->CurrentHealth.Raw > 0 && !BindingSupport::IsStunned(frame, parent->ParentEntity)) return;
  // Here the parent is dead or stunned. Only the offset emitters stop, and only if the parent has
  // a Children component; the other systems run on.
  if (store.Has<sim::Children>(parent->ParentEntity)) {
    ForEachSystem(_offsettedParticleSystems, [](engine::ParticleSystem& s) { s.Stop(); });
  }
}

// ---------------------------------------------------------------------------------------------
// Tower holder

void EntityComponentTowerHolder::OnInitialize() {
  // Loading the clips needs a frame, so it waits for the instantiation callback. The stored value
  // is what OnDeinitialize hands back to unsubscribe.
  instantiated_ = OnInstantiated(*this, [this](const sim::Frame& frame) { LoadClips(frame); });
}

void EntityComponentTowerHolder::OnDeinitialize() { Unsubscribe(*this, instantiated_); }

void EntityComponentTowerHolder::LoadClips(const sim::Frame& frame) {
  const sim::TowerHolder* holder = frame.Entities().TryGet<sim::TowerHolder>(Handle());
  if (holder == nullptr) return;
  const auto& wrappers = ViewAssets::For(frame.Assets());
  // Goes from an asset id to the simulation asset and on to its engine-side wrapper. A null result
  // leaves the matching animator with the clip it has.
  const auto clipOf = [&](lockstep::AssetId id) -> const sim::authoring::AnimationSettingsAsset* {
    return sim::authoring::AnimationSettingsAssetExts::GetEngineAsset(frame.Assets().Find(id), wrappers);
  };
  if (const auto* flag = clipOf(holder->FlagAnimations.Id); flag != nullptr && flagSwfAnimator) flagSwfAnimator->ConfigureSwfClip(flag->swfAsset);
  if (const auto* body = clipOf(holder->HolderAnimations.Id); body != nullptr && holderSwfAnimator) holderSwfAnimator->ConfigureSwfClip(body->swfAsset);
}

void EntityComponentTowerHolder::OnUpdate(engine::EntityUpdateContext& context) {
  const sim::Frame* frame = FrameOf(context);
  engine::SceneObject* body = bodyTransform.Get();
  if (frame == nullptr || body == nullptr) return;
  const sim::TowerHolder* holder = frame->Entities().TryGet<sim::TowerHolder>(Handle());
  if (holder == nullptr) return;
  const bool occupied = holder->IsOccupied(*frame);
  // The body shows only while the holder is free. Active and occupied being equal means it is in
  // the wrong state: a visible body (true) on an occupied holder (true) is hidden. SetActive is
  // thus called on changes only.
  if (body->ActiveSelf() == occupied) body->SetActive(!occupied);
}

// ---------------------------------------------------------------------------------------------
// Visual effect

void EntityComponentVisualEffect::OnInitialize() {
  instantiated_ = OnInstantiated(*this, [this](const sim::Frame& frame) { UpdatePosition(frame); });
}

void EntityComponentVisualEffect::OnDeinitialize() { Unsubscribe(*this, instantiated_); }

void EntityComponentVisualEffect::UpdatePosition(const sim::Frame& frame) {
  // found_ records that the search was made, not that it succeeded, so an object without the
  // transform component is not searched again.
  if (!found_) {
    found_ = true;
    _veyTransform = Owner()->GetComponent<EntityComponentVeyTransform>();
  }
  // Only a flipped view needs a forced position; otherwise the transform component is left alone.
  if (!EntityUtils::HasToFlip() || _veyTransform == nullptr) return;
  const sim::VisualEffect* effect = frame.Entities().TryGet<sim::VisualEffect>(Handle());
  // An effect that follows its target gets no fixed position, as one would pin it in place.
  if (effect == nullptr || effect->FollowTarget) return;
  const EntityHandle target = effect->Position.Target;
  if (!target.IsValid() || !frame.Entities().Exists(target)) return;
  bool changed = false;
  // The position is worked out again with the client's attach points, and the result overrides
  // where the transform component shows the view. The changed flag is required by the call and not
  // used here.
  _veyTransform->forceViewPosition = EntityUtils::ToVector3(Utils::TargetPositionExtensions::ToClientAttachPoints(effect->Position, frame, changed).LastKnownPosition);
}

// ---------------------------------------------------------------------------------------------
// Registration

void RegisterViewComponents() {
  auto& registry = engine::ComponentRegistry::Global();
  // The first name registered stands for the whole set, so a repeated call returns before it adds
  // anything or installs the look-up again.
  if (registry.Find("EntityComponentVeyTransform") != nullptr) return;
  registry.Register<EntityComponentVeyTransform>("EntityComponentVeyTransform")
      .Field("myTransform", &EntityComponentVeyTransform::myTransform)
      .Field("bodyTransform", &EntityComponentVeyTransform::bodyTransform);
  registry.Register<EntityComponentRotation>("EntityComponentRotation").Field("bodyTransform", &EntityComponentRotation::bodyTransform);
  registry.Register<EntityComponentAnimator>("EntityComponentAnimator").Field("animatorTransform", &EntityComponentAnimator::animatorTransform);
  registry.Register<EntityComponentProjectile>("EntityComponentProjectile");
  registry.Register<EntityComponentParticle>("EntityComponentParticle")
      .Field("_particleSystems", &EntityComponentParticle::_particleSystems)
      .Field("exitParticleSystem", &EntityComponentParticle::exitParticleSystem)
      .Field("_offsettedParticleSystems", &EntityComponentParticle::_offsettedParticleSystems)
      .Field("playParticlesAfterRandomDelay", &EntityComponentParticle::playParticlesAfterRandomDelay)
      .Field("maxRandomActivationTime", &EntityComponentParticle::maxRandomActivationTime);
  registry.Register<EntityComponentTowerHolder>("EntityComponentTowerHolder")
      .Field("rallyPointTransform", &EntityComponentTowerHolder::rallyPointTransform)
      .Field("bodyTransform", &EntityComponentTowerHolder::bodyTransform)
      .Field("holderSwfAnimator", &EntityComponentTowerHolder::holderSwfAnimator)
      .Field("flagSwfAnimator", &EntityComponentTowerHolder::flagSwfAnimator);
  registry.Register<EntityComponentVisualEffect>("EntityComponentVisualEffect");
  registry.Register<BaseAnimator>("BaseAnimator");
  registry.Register<SwfAnimator>("SwfAnimator");
  registry.Register<ParticlesAnimator>("ParticlesAnimator");
  RegisterDecorations();
  // Targets that follow an entity aim at the attach points its view shows.
  EntityAttachPointViews::Install([](EntityHandle entity) -> const sim::AttachPoints* {
    Entities* views = Entities::Instance();
    auto* view = views != nullptr ? static_cast<Entity*>(views->FindView(entity)) : nullptr;
    if (view == nullptr) return nullptr;
    for (engine::EntityComponent* part : view->Components()) {
      // The first animator part decides, even when it returns null.
      if (auto* animator = dynamic_cast<EntityComponentAnimator*>(part)) return animator->CurrentClientAttachPoints();
    }
    return nullptr;
  });
}

}  // namespace client
