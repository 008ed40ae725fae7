#pragma once

#include <memory>

#include "client/match/VeyBehaviour.h"
#include "client/shell/Signal.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace client {

class ClientVFX;
class DragLineFeedback;
class SceneObjectPool;

// The dotted line of a unit drag and the short-lived valid-position, invalid-position and
// rally-point markers. Positions are client-space.
class SelectionFeedbackSystem : public VeyBehaviour {
 public:
  // Carries a DragLineFeedback; instantiated once under this object.
  engine::Ref<engine::SceneObject> dragLineTemplate;
  // Each carries a ClientVFX (on it or below); an unset template shows no marker of its kind.
  engine::Ref<engine::SceneObject> validPositionTemplate;
  engine::Ref<engine::SceneObject> rallyPointTemplate;
  engine::Ref<engine::SceneObject> invalidPositionTemplate;

  SelectionFeedbackSystem();
  ~SelectionFeedbackSystem() override;

  // Remembers the line start; the line stays hidden. Nothing without a drag line.
  void StartDragging(engine::Vector2 position);
  void SetDraggingStartPosition(engine::Vector2 position) { dragStartPosition_ = position; }
  // Remembers the start and moves the drawn line's start.
  void RefreshLineStartPosition(engine::Vector2 position);
  // Remembers the end and draws the line from the remembered start (turning it on).
  void SetDraggingEndPosition(engine::Vector2 position);
  void StopDragging();
  // A marker of the kind from its pool, played once and pooled again when its animation ends.
  void ShowValidPosition(engine::Vector2 position);
  void ShowInvalidPosition(engine::Vector2 position);
  void ShowRallyPoint(engine::Vector2 position);

  [[nodiscard]] DragLineFeedback* DragLine() const { return dragLineFeedback_.Get(); }
  [[nodiscard]] engine::Vector2 DragStartPosition() const { return dragStartPosition_; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  enum class Marker { Valid, Invalid, Rally };
  [[nodiscard]] std::unique_ptr<SceneObjectPool>& PoolOf(Marker marker);
  [[nodiscard]] Signal<ClientVFX*>::Handler CompletionOf(Marker marker);
  void Show(Marker marker, engine::Vector2 position);
  void Pool(Marker marker, ClientVFX* vfx);
  void OnValidCompleted(ClientVFX* vfx) { Pool(Marker::Valid, vfx); }
  void OnInvalidCompleted(ClientVFX* vfx) { Pool(Marker::Invalid, vfx); }
  void OnRallyCompleted(ClientVFX* vfx) { Pool(Marker::Rally, vfx); }

  engine::Ref<DragLineFeedback> dragLineFeedback_;
  std::unique_ptr<SceneObjectPool> validPool_;
  std::unique_ptr<SceneObjectPool> invalidPool_;
  std::unique_ptr<SceneObjectPool> rallyPool_;
  engine::Vector2 dragStartPosition_;
  engine::Vector2 dragEndPosition_;
};

}  // namespace client
