/*
 * Shows drag feedback: one line object made in Awake and moved by the dragging calls, and short
 * marker effects drawn from three pools. Show places a marker, connects a completion handler and
 * plays it; when the effect reports its end, the handler calls Pool, which disconnects it and
 * returns the object. The marker kind picks both the pool and the handler, so an object goes back
 * to the pool it came from.
 */
#include "client/match/SelectionFeedbackSystem.h"

#include "client/match/ClientVFX.h"
#include "client/match/DragLineFeedback.h"
#include "client/shell/SceneObjectPool.h"
#include "platform/engine/Engine.h"

namespace client {

namespace {

std::unique_ptr<SceneObjectPool> MakePool(const engine::Ref<engine::SceneObject>& markerTemplate, int count) {
  const engine::SceneObject* marker = markerTemplate.Get();
  // Null stands for an unset template; Show tests for it before taking a marker.
  if (marker == nullptr) return nullptr;
  return std::make_unique<SceneObjectPool>(marker, count, SceneObjectPool::IgnoreTemplatePoolable | SceneObjectPool::AddPoolableBehaviour);
}

}  // namespace

SelectionFeedbackSystem::SelectionFeedbackSystem() = default;
SelectionFeedbackSystem::~SelectionFeedbackSystem() = default;

void SelectionFeedbackSystem::Awake() {
  if (const engine::SceneObject* line = dragLineTemplate.Get()) {
    engine::SceneObject* instance = engine::Engine::Get().Instantiate(*line, Owner());
    // The component may sit below the instance's root. If it is not found, the dragging calls draw
    // nothing.
    dragLineFeedback_ = instance->GetComponentInChildren<DragLineFeedback>(true);
  }
  validPool_ = MakePool(validPositionTemplate, 4);
  invalidPool_ = MakePool(invalidPositionTemplate, 2);
  rallyPool_ = MakePool(rallyPointTemplate, 2);
}

void SelectionFeedbackSystem::OnDestroy() {
  // The list holds the addresses of the members, so reset empties the members themselves and a
  // later Show finds no pool.
  for (auto* pool : {&validPool_, &invalidPool_, &rallyPool_}) {
    if (*pool) (*pool)->Destroy();
    pool->reset();
  }
}

void SelectionFeedbackSystem::StartDragging(engine::Vector2 position) {
  if (DragLine() == nullptr) return;
  dragStartPosition_ = position;
}

void SelectionFeedbackSystem::RefreshLineStartPosition(engine::Vector2 position) {
  // Stored even without a line, because SetDraggingEndPosition draws from this remembered start.
  dragStartPosition_ = position;
  if (DragLineFeedback* line = DragLine()) line->SetStartPosition(position);
}

void SelectionFeedbackSystem::SetDraggingEndPosition(engine::Vector2 position) {
  dragEndPosition_ = position;
  if (DragLineFeedback* line = DragLine()) line->DrawLine(dragStartPosition_, dragEndPosition_);
}

void SelectionFeedbackSystem::StopDragging() {
  // Only the line is hidden; the remembered start and end positions stay as they were.
  if (DragLineFeedback* line = DragLine()) line->HideLine();
}

void SelectionFeedbackSystem::ShowValidPosition(engine::Vector2 position) { Show(Marker::Valid, position); }
void SelectionFeedbackSystem::ShowInvalidPosition(engine::Vector2 position) { Show(Marker::Invalid, position); }
void SelectionFeedbackSystem::ShowRallyPoint(engine::Vector2 position) { Show(Marker::Rally, position); }

std::unique_ptr<SceneObjectPool>& SelectionFeedbackSystem::PoolOf(Marker marker) {
  switch (marker) {
    case Marker::Valid: return validPool_;
    case Marker::Invalid: return invalidPool_;
    // Rally leaves the switch and shares the final return, so every path returns a pool.
    case Marker::Rally: break;
  }
  return rallyPool_;
}

// Called once to connect and again to disconnect. Both calls must yield a handler for the same
// object and method, or Disconnect would not match the one connected.
Signal<ClientVFX*>::Handler SelectionFeedbackSystem::CompletionOf(Marker marker) {
  switch (marker) {
    case Marker::Valid: return Signal<ClientVFX*>::Bind(this, &SelectionFeedbackSystem::OnValidCompleted);
    case Marker::Invalid: return Signal<ClientVFX*>::Bind(this, &SelectionFeedbackSystem::OnInvalidCompleted);
    case Marker::Rally: break;
  }
  return Signal<ClientVFX*>::Bind(this, &SelectionFeedbackSystem::OnRallyCompleted);
}

void SelectionFeedbackSystem::Show(Marker marker, engine::Vector2 position) {
  SceneObjectPool* pool = PoolOf(marker).get();
  if (pool == nullptr) return;
  engine::SceneObject* instance = pool->Get();
  // The marker takes the given x and y but keeps its own z.
  instance->SetPosition({position.x, position.y, instance->Position().z});
  auto* vfx = instance->GetComponentInChildren<ClientVFX>(true);
  if (vfx == nullptr) {
    // Nothing would ever end it.
    pool->Put(instance);
    return;
  }
  // Connected before playback starts, so a completion raised during PlayOnce itself would still
  // return the marker.
  vfx->OnAnimationCompleted.Connect(CompletionOf(marker));
  vfx->PlayOnce();
}

void SelectionFeedbackSystem::Pool(Marker marker, ClientVFX* vfx) {
  // The instance is reused, so its handler must come off here; otherwise the next Show would add a
  // second one and the marker would be pooled twice.
  vfx->OnAnimationCompleted.Disconnect(CompletionOf(marker));
  SceneObjectPool* pool = PoolOf(marker).get();
  // The effect may sit below the object the pool handed out, so the search climbs to the
  // PoolableBehaviour and returns that object.
  auto* pooled = vfx->Owner()->GetComponentInParent<PoolableBehaviour>(true);
  if (pool != nullptr && pooled != nullptr) pool->Put(pooled->Owner());
}

}  // namespace client
