#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "client/match/QuickMenuActionState.h"
#include "client/match/UserInputLock.h"
#include "client/shell/Signal.h"
#include "client/shell/Singleton.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/GeneratedRecords.h"

namespace client {

class ClientEvents;
class QuickMenu;
class QuickMenuAction;

// Decides the offers of the quick menu over a tapped holder, locked holder or tower, keeps their
// enabled state current every frame and turns a confirmed offer into a player command. Reads the
// predicted frame; costs come from the simulation's own read-only look-ups. Holds the input lock
// while the menu is open. One per match scene, found, never created. Main thread only.
class QuickMenuSystem : public SingletonSimulationBehaviour<QuickMenuSystem>, public IUserInputLockHandler {
 public:
  static constexpr float AdjustCameraToShowQuickmenuTime = 0.4f;

  // The menu's template (scene editor).
  engine::Ref<engine::SceneObject> quickMenuTemplate;
  std::string buyHolderIcon;
  Signal<QuickMenu*> EventOnShowQuickMenu;

  QuickMenuSystem();

  // `frame` is the predicted frame; `position` the entity's client position. False when nothing
  // opened.
  bool TryShowQuickMenu(const sim::Frame& frame, lockstep::EntityHandle entity, const sim::Unit& unit, lockstep::PlayerIndex owner,
                        engine::Vector2 position);
  void HideQuickMenu(bool unSelect);
  [[nodiscard]] bool IsQuickMenuVisible() const;
  void SetActionDisable(QuickMenuActionType type, std::int32_t index, bool disabled);
  [[nodiscard]] bool IsActionDisabled(const QuickMenuActionState& state) const;
  [[nodiscard]] QuickMenuAction* GetQuickMenuAction(QuickMenuActionType type, std::int32_t index) const;
  // Replaces the template; a menu that exists is rebuilt from it at once, hidden.
  void SetQuickMenuTemplate(engine::SceneObject* menuTemplate);
  [[nodiscard]] lockstep::EntityHandle CurrentEntity() const { return currentEntity_; }
  [[nodiscard]] QuickMenu* Menu() const { return quickMenu_.Get(); }
  [[nodiscard]] const std::vector<QuickMenuActionState*>& CurrentActions() const { return currentActions_; }

  void OnUserInputLockRevoked() override;
  // The view's confirming tap.
  void OnQuickMenuActionConfirm(const QuickMenuActionState* state);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void CreateQuickMenu();
  QuickMenuActionState* AddOffer(QuickMenuActionType type, std::int32_t index);
  void ConfigureHolderQuickmenu(const sim::Frame& frame);
  void ConfigureUnblockableHolderQuickmenu(const sim::Frame& frame, lockstep::EntityHandle entity);
  void ConfigureTowerQuickmenu(const sim::Frame& frame, lockstep::EntityHandle entity, const sim::Unit& unit);
  [[nodiscard]] static bool IsBarrackSpawnAbilityEnabled(const sim::Frame& frame, lockstep::EntityHandle entity,
                                                         const sim::TowerSettings& settings);
  void RestrictPositionToCamera();
  void RevertCameraPosition();
  void OnQuickMenuHideCompleted();
  void OnChangeTower(lockstep::EntityHandle oldTower);
  void OnUnselectAll();
  void SelectUnit(lockstep::EntityHandle entity);

  bool TryBuyingTower(lockstep::EntityHandle holder, lockstep::PlayerIndex player, lockstep::AssetId tower, std::int32_t cost);
  bool TryUpgradeTower(lockstep::EntityHandle tower, lockstep::PlayerIndex player, std::int32_t cost);
  bool TryUnlockingTowerSkill(lockstep::EntityHandle tower, lockstep::PlayerIndex player, std::int32_t index);
  bool SellTower(lockstep::EntityHandle tower, lockstep::PlayerIndex player);
  bool TryBuyingHolder(lockstep::EntityHandle holder, lockstep::PlayerIndex player, std::int32_t cost);

  engine::Ref<QuickMenu> quickMenu_;
  engine::Ref<engine::SceneObject> rootMenu_;
  QuickMenuStatesPool statesPool_;
  std::vector<QuickMenuActionState*> currentActions_;
  lockstep::EntityHandle currentEntity_ = lockstep::EntityHandle::None;
  lockstep::PlayerIndex commandPlayerRef_{};
  engine::Vector2 currentEntityPosition_;
  bool resetCameraPositionOnHideQuickmenu_ = false;
  std::map<std::pair<QuickMenuActionType, std::int32_t>, bool> actionDisabled_;
  engine::Ref<ClientEvents> events_;
};

}  // namespace client
