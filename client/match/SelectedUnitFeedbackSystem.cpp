/*
 * Reacts to selection events by showing pooled rings. SelectUnit takes a ring from the pool,
 * configures it for the entity and records it in activeFeedbacks_; UnselectUnit and
 * ClearSelectedUnits disable rings and put them back. The pool is made in Awake, and until it
 * exists SelectUnit does nothing.
 */
#include "client/match/SelectedUnitFeedbackSystem.h"

#include "client/match/ClientEvents.h"
#include "client/match/SelectableFeedback.h"
#include "client/shell/SceneObjectPool.h"
#include "simulation/match/GeneratedRecords.h"

namespace client {

SelectedUnitFeedbackSystem::SelectedUnitFeedbackSystem() {
  activeFeedbacks_.reserve(4);
  scratch_.reserve(4);
}

SelectedUnitFeedbackSystem::~SelectedUnitFeedbackSystem() = default;

void SelectedUnitFeedbackSystem::Awake() {
  if (const engine::SceneObject* ring = selectorTemplate.Get()) {
    pool_ = std::make_unique<SceneObjectPool>(ring, 4, SceneObjectPool::IgnoreTemplatePoolable | SceneObjectPool::AddPoolableBehaviour);
  }
}

void SelectedUnitFeedbackSystem::OnEnable() {
  ClientEvents* events = ClientEvents::Instance();
  events->EventSelectOnEnd.Connect(Signal<lockstep::EntityHandle>::Bind(this, &SelectedUnitFeedbackSystem::SelectUnit));
  events->EventUnselect.Connect(Signal<lockstep::EntityHandle>::Bind(this, &SelectedUnitFeedbackSystem::UnselectUnit));
  events->EventUnselectAll.Connect(Signal<>::Bind(this, &SelectedUnitFeedbackSystem::ClearSelectedUnits));
  // Kept so that OnDisable disconnects from the same hub it connected to, and skips that step when
  // the reference yields null.
  events_ = events;
}

void SelectedUnitFeedbackSystem::OnDisable() {
  if (ClientEvents* events = events_.Get()) {
    events->EventSelectOnEnd.Disconnect(Signal<lockstep::EntityHandle>::Bind(this, &SelectedUnitFeedbackSystem::SelectUnit));
    events->EventUnselect.Disconnect(Signal<lockstep::EntityHandle>::Bind(this, &SelectedUnitFeedbackSystem::UnselectUnit));
    events->EventUnselectAll.Disconnect(Signal<>::Bind(this, &SelectedUnitFeedbackSystem::ClearSelectedUnits));
  }
  events_ = nullptr;
}

void SelectedUnitFeedbackSystem::OnDestroy() {
  if (pool_) pool_->Destroy();
  // With pool_ null, later calls to SelectUnit and Return leave the pool alone. The raw ring
  // pointers are dropped along with it.
  pool_.reset();
  activeFeedbacks_.clear();
}

void SelectedUnitFeedbackSystem::SelectUnit(lockstep::EntityHandle entity) {
  const sim::Frame* frame = Frame();
  if (frame == nullptr || !pool_) return;
  const auto& entities = frame->Entities();
  // The filter applies only to entities with a Unit record; others get a ring straight away. A
  // tower passes whatever its health, while a non-tower must be of type Unit and have a Health
  // that is alive.
  if (const sim::Unit* unit = entities.TryGet<sim::Unit>(entity)) {
    const sim::Health* health = entities.TryGet<sim::Health>(entity);
    const bool livingUnit = unit->UnitType == sim::EUnitType::Unit && health != nullptr && health->IsAlive();
    if (!entities.Has<sim::Tower>(entity) && !livingUnit) return;
  }
  engine::SceneObject* ring = pool_->Get();
  auto* feedback = ring->GetComponent<SelectableFeedback>();
  if (feedback == nullptr) {
    // Only rings with the component are tracked in activeFeedbacks_, so this one must go back now
    // or nothing would return it.
    pool_->Put(ring);
    return;
  }
  feedback->Configure(entity);
  activeFeedbacks_.push_back(feedback);
}

void SelectedUnitFeedbackSystem::Return(SelectableFeedback& feedback) {
  // Disabled before it is pooled, so a ring waiting in the pool follows no entity.
  feedback.Disable();
  if (pool_) pool_->Put(feedback.Owner());
}

void SelectedUnitFeedbackSystem::UnselectUnit(lockstep::EntityHandle entity) {
  // The rings to keep are gathered in scratch_ and swapped in, which avoids erasing during the
  // loop and keeps their order. Rings on A, B, A with A unselected leave just B.
  scratch_.clear();
  for (SelectableFeedback* feedback : activeFeedbacks_) {
    if (feedback->FollowedEntity() == entity) {
      Return(*feedback);
    } else {
      scratch_.push_back(feedback);
    }
  }
  activeFeedbacks_.swap(scratch_);
}

void SelectedUnitFeedbackSystem::ClearSelectedUnits() {
  for (SelectableFeedback* feedback : activeFeedbacks_) Return(*feedback);
  activeFeedbacks_.clear();
}

}  // namespace client
