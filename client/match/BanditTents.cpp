/*
 * Answers a wave creep's spawn event by animating the tent it leaves and placing a smoke effect
 * there. Awake gathers the scene's tents, and the event handler walks that list by path and side
 * of the field. The feedback it takes is mapped to the creep's entity, the key by which
 * HideFeedback later removes it.
 */
#include "client/match/BanditTents.h"

#include "client/match/Entities.h"
#include "platform/engine/Engine.h"
#include "platform/lockstep/EventDispatcher.h"
#include "simulation/authoring/engine/EngineAssets.h"
#include "simulation/core/Extensions.h"

namespace client {

using lockstep::EntityHandle;

void BanditTent::PlayAnimation(const std::string& name) {
  if (engine::VectorAnimationPlayer* clip = swfAnimator.Get()) clip->Play(name);
}

BanditTentsController::~BanditTentsController() = default;

void BanditTentsController::Awake() {
  std::vector<BanditTent*> found;
  engine::Engine::Get().FindObjectsOfType(found);
  _banditTents.clear();
  for (BanditTent* tent : found) _banditTents.emplace_back(tent);
  UnitFeedbackSystem::Awake();
}

void BanditTentsController::SubscribeEvents() {
  lockstep::EventDispatcher::Default().Subscribe<sim::EventOnWaveCreepSpawned>(
      this, [this](const sim::EventOnWaveCreepSpawned& event) { TryShowingFeedback(event.entity, event.PathType); });
}

void BanditTentsController::TryShowingFeedback(EntityHandle entity, sim::WavePathType pathType) {
  const sim::Frame* frame = Frame();
  // Smoke without its animation would never end: the tents stay as they are.
  if (!CanShow(frame, entity) || smokeAnimation_ == nullptr) return;
  const lockstep::PlayerIndex owner = sim::EntityExtensions::Owner(entity, *frame);
  // With no local player (a negative index) the creep counts as another player's.
  const bool local = Entities::LocalPlayer >= 0 && owner == lockstep::PlayerIndex::FromIndex(Entities::LocalPlayer);
  for (const engine::Ref<BanditTent>& ref : _banditTents) {
    BanditTent* tent = ref.Get();
    if (tent == nullptr || tent->path != pathType) continue;
    // This client draws its own creeps leaving from the upper half.
    const float y = tent->Owner()->Position().y;
    // A tent at y 2 serves the local player's creeps, one at y -2 the other's; a tent at y 0
    // passes for both.
    if (local ? y < 0 : y > 0) continue;
    tent->PlayAnimation(SpawnAnimation);
    VisualFeedback* feedback = TakeFeedback();
    // The tent is animated even when there is no feedback to take; the walk then goes on to the
    // next match.
    if (feedback == nullptr) continue;
    const engine::SceneObject* at = tent->smokeParticlePosition.Get();
    feedback->Owner()->SetPosition(at != nullptr ? at->Position() : tent->Owner()->Position());
    feedback->Show(*frame, *smokeAnimation_);
    Map(entity, feedback);
    return;
  }
}

}  // namespace client
