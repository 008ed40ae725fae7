#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/shell/ListPool.h"
#include "client/shell/Singleton.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/lockstep/AssetId.h"
#include "platform/lockstep/EntityHandle.h"

namespace sim {
class Frame;
}

namespace client {

class Entity;
class EntityComponentAnimator;
class SceneObjectPool;
class SwfAnimator;

// The pooled animated marker next to a holder or tower the local player can afford to use. Its
// clip's tint alpha is its visibility.
class BuyOrUpgradeFeedback : public engine::Component, public Poolable {
 public:
  engine::Ref<SwfAnimator> _Animator;
  engine::Ref<engine::VectorAnimationPlayer> image;
  // The marked entity's animator view, or none.
  EntityComponentAnimator* entityComponentAnimator = nullptr;

  void Show();
  // Transparent; the object stays active.
  void Hide();
  [[nodiscard]] bool IsVisible() const;
  void SetPosition(float x, float y, float z) { Owner()->SetPosition({x, y, z}); }
  [[nodiscard]] SwfAnimator* GetSWFanimator() const { return _Animator.Get(); }

  void OnPooled() override { entityComponentAnimator = nullptr; }
  [[nodiscard]] const std::string& PoolingKey() const override { return poolingKey_; }
  void SetPoolingKey(std::string key) override { poolingKey_ = std::move(key); }

 protected:
  void OnDestroy() override { entityComponentAnimator = nullptr; }

 private:
  std::string poolingKey_;
};

// Marks every holder of the local player on which a tower of its deck is affordable, and every
// tower of its that an upgrade or a skill is affordable for, and lights the marked entity.
// Reads the predicted frame; sends nothing.
class BuyOrUpgradeFeedbackSystem : public SingletonSimulationBehaviour<BuyOrUpgradeFeedbackSystem> {
 public:
  engine::Ref<engine::SceneObject> feedbackTemplate;
  int feedbackPoolSize = 10;
  // The ShaderEffectsSettings asset put on a marked entity, by its asset name; none when empty.
  std::string shaderFeedback;

  BuyOrUpgradeFeedbackSystem();
  ~BuyOrUpgradeFeedbackSystem() override;

  // Forced off: every marker goes until Enable.
  void Disable() { SetDisabled(true); }
  void Enable() { SetDisabled(false); }
  void SetDisabled(bool disabled);
  void OnEntityDestroyed(Entity* view);

  // The entity's marker, shown or hidden; none when it has none.
  [[nodiscard]] BuyOrUpgradeFeedback* FeedbackOf(lockstep::EntityHandle entity) const;
  using FeedbackEntry = std::pair<lockstep::EntityHandle, BuyOrUpgradeFeedback*>;
  // In the order the markers were placed.
  [[nodiscard]] const std::vector<FeedbackEntry>& Feedbacks() const { return _feedbackDic; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  void RefreshFeedback(const sim::Frame& frame, lockstep::EntityHandle entity);
  [[nodiscard]] bool TowerWantsMarker(const sim::Frame& frame, lockstep::EntityHandle entity, std::uint16_t gold, bool& known);
  [[nodiscard]] bool HolderWantsMarker(const sim::Frame& frame, lockstep::EntityHandle entity, std::uint16_t gold);
  void ShowUpgradeFeedback(lockstep::EntityHandle entity, engine::Vector3 position);
  void HideFeedback(const sim::Frame* frame, lockstep::EntityHandle entity, BuyOrUpgradeFeedback& feedback);
  void SyncAnimations();
  void DestroyAll();
  void ReturnAll();
  [[nodiscard]] lockstep::AssetId ShaderId() const;

  std::unique_ptr<SceneObjectPool> _feedbackPool;
  // A hidden marker stays; the walk that keeps the animations in step takes this order.
  std::vector<FeedbackEntry> _feedbackDic;
  std::vector<std::uint32_t> _basicTowerCosts;
  engine::Vector3 _offset{};
  bool _forceDisabled = false;
  std::int32_t _localPlayer = -1;
};

}  // namespace client
