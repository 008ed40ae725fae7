#pragma once

#include <span>
#include <vector>

#include "client/shell/Singleton.h"
#include "platform/engine/Object.h"
#include "platform/lockstep/EntityHandle.h"

namespace client {

class ClientEvents;

// The one list of selected entities of the match, announced on the client event hub. Purely a
// client matter: nothing here reaches the simulation. Found in the scene, never created.
class SelectionManager : public SingletonSimulationBehaviour<SelectionManager> {
 public:
  // Clears the selection (EventUnselectAll), then appends each entity that exists in the predicted
  // frame, raising EventSelect for it.
  void Select(std::span<const lockstep::EntityHandle> entities);
  // A selection for information: appends without clearing, raising EventSelectOnEnd. An entity
  // selected so twice is listed twice.
  void SelectOnEnd(std::span<const lockstep::EntityHandle> entities);
  // Removes the first occurrence of each listed entity, raising EventUnselect; others are ignored.
  void Unselect(std::span<const lockstep::EntityHandle> entities);
  // Empties the list and raises EventUnselectAll once, also when it was empty.
  void UnselectAll();

  [[nodiscard]] const std::vector<lockstep::EntityHandle>& CurrentSelection() const { return currentSelection_; }

 protected:
  // While enabled: a selected entity's death unselects it, and hiding the HUD clears the
  // selection. The selection survives disabling.
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnDeath(lockstep::EntityHandle entity);
  void OnHideHud();

  std::vector<lockstep::EntityHandle> currentSelection_;
  engine::Ref<ClientEvents> events_;
};

}  // namespace client
