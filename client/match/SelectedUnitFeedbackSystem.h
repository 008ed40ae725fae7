#pragma once

#include <memory>
#include <vector>

#include "client/match/VeyBehaviour.h"
#include "platform/engine/Object.h"
#include "platform/lockstep/EntityHandle.h"

namespace client {

class ClientEvents;
class SceneObjectPool;
class SelectableFeedback;

// A selection ring under each entity selected for information: towers, living units and
// selectable entities without a unit get one, tower holders do not. An entity selected twice
// has two rings.
class SelectedUnitFeedbackSystem : public VeyBehaviour {
 public:
  // Carries a SelectableFeedback on its root; none makes no rings.
  engine::Ref<engine::SceneObject> selectorTemplate;

  SelectedUnitFeedbackSystem();
  ~SelectedUnitFeedbackSystem() override;

  void SelectUnit(lockstep::EntityHandle entity);
  // Every ring on the entity goes back to the pool.
  void UnselectUnit(lockstep::EntityHandle entity);
  void ClearSelectedUnits();

  [[nodiscard]] const std::vector<SelectableFeedback*>& ActiveFeedbacks() const { return activeFeedbacks_; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Return(SelectableFeedback& feedback);

  std::unique_ptr<SceneObjectPool> pool_;
  std::vector<SelectableFeedback*> activeFeedbacks_;
  std::vector<SelectableFeedback*> scratch_;
  engine::Ref<ClientEvents> events_;
};

}  // namespace client
