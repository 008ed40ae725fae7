#pragma once

#include "client/match/VeyBehaviour.h"
#include "platform/engine/Object.h"
#include "platform/lockstep/AssetDatabase.h"
#include "platform/lockstep/EntityHandle.h"

namespace client {

class ClientEvents;
class QuickMenu;
class QuickMenuAction;
struct QuickMenuOffer;

// A half-transparent picture of the tower a Tower offer would build, standing on its holder.
// Made and destroyed each time; never pooled.
class TowerPreviewSystem : public VeyBehaviour {
 public:
  // Carries a SwfAnimator (on it or below).
  engine::Ref<engine::SceneObject> previewTemplate;
  float previewAlpha = 0.6f;

  void OnQuickMenuActionSelect(QuickMenu* menu, QuickMenuAction* button);
  // A selecting tap on an offer of the menu open on that holder: Tower offers only.
  void OnQuickMenuOffer(const QuickMenuOffer& offer);
  void HideTowerPreview();
  void OnUnselectEvent(lockstep::EntityHandle entity);

  [[nodiscard]] engine::SceneObject* CurrentTowerPreview() const { return currentTowerPreview_.Get(); }
  [[nodiscard]] lockstep::EntityHandle CurrentEntity() const { return currentEntity_; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override { HideTowerPreview(); }

 private:
  void ShowTowerPreview(lockstep::EntityHandle holder, engine::Vector3 position, lockstep::AssetId towerAssetId);
  void LoadTowerAnimation(engine::SceneObject& preview, lockstep::AssetId towerAssetId) const;

  engine::Ref<engine::SceneObject> currentTowerPreview_;
  lockstep::EntityHandle currentEntity_ = lockstep::EntityHandle::None;
  engine::Ref<ClientEvents> events_;
};

}  // namespace client
