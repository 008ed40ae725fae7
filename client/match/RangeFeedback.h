#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/match/VeyBehaviour.h"
#include "client/shell/ListPool.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/lockstep/AssetDatabase.h"
#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"

namespace client {

class ClientEvents;
class QuickMenu;
class QuickMenuAction;
class SceneObjectPool;

enum class RangeColor : std::int32_t { Green = 0, Blue = 1, Red = 2 };

// A range ring on the board, pooled. The base places its object and draws nothing.
class RangeFeedback : public engine::Component, public Poolable {
 public:
  using HideCallback = std::function<void(RangeFeedback*)>;

  // Client-space centre; z 0.
  virtual void UpdatePosition(engine::Vector2 position);
  // Range in world units along x.
  virtual void UpdateRange(float /*range*/, RangeColor /*color*/) {}
  virtual void Show(bool /*animate*/) {}
  // The callback runs once the ring has finished hiding.
  virtual void Hide(HideCallback /*onHidden*/) {}
  void OnPooled() override {}
  virtual void UpdateColor(RangeColor /*color*/) {}
  // Stops a running fade and forgets the hide callback, which will not run.
  virtual void CancelFade() {}

  [[nodiscard]] const std::string& PoolingKey() const override { return poolingKey_; }
  void SetPoolingKey(std::string key) override { poolingKey_ = std::move(key); }

 private:
  std::string poolingKey_;
};

// The ring in use: an ellipse artwork of radius 1.2 world units at scale 1, squashed in y as the
// simulation's range test is, faded in and out through the renderer's alpha.
class RangeFeedbackWithSprites : public RangeFeedback {
 public:
  static constexpr float ShowAnimationTime = 0.075f;
  static constexpr float HideAnimationTime = 0.025f;
  static constexpr float ArtworkRadius = 1.2f;

  engine::Ref<engine::SpriteRenderer> image;
  // The renderer's art for each RangeColor, by its value; a colour past the list keeps the art.
  std::vector<std::string> materialByColor;

  void UpdateRange(float range, RangeColor color) override;
  void UpdateColor(RangeColor color) override;
  void Show(bool animate) override;
  void Hide(HideCallback onHidden) override;
  void OnPooled() override;
  void CancelFade() override;

  [[nodiscard]] bool IsAnimating() const { return tweenId_ != -1; }
  [[nodiscard]] bool Visible() const { return visible_; }
  [[nodiscard]] float RangeScale() const { return rangeScale_; }

 protected:
  void Awake() override { SetAlpha(0); }
  void OnDestroy() override { CancelFade(); }

 private:
  void CreateTween(float from, float to, float time);
  void OnTweenCompleted();
  void SetAlpha(float alpha);

  float rangeScale_ = 0;
  int tweenId_ = -1;
  bool visible_ = false;
  HideCallback onHideCompleted_;
};

// What a selecting tap on a quick-menu offer means to the rings and the preview.
struct QuickMenuOffer {
  enum class Kind : std::int32_t { Other = 0, Tower = 1, Upgrade = 2 };
  // The holder or tower the menu is open on.
  lockstep::EntityHandle Entity = lockstep::EntityHandle::None;
  Kind Type = Kind::Other;
  // The tower a Tower offer builds.
  lockstep::AssetId TowerAssetId{};
};

// Reads the offer of a quick-menu selecting tap; installed by the quick menu. Without it the
// rings and the preview ignore EventQuickMenuActionSelect and are driven by their Show calls.
using QuickMenuOfferReader = std::function<std::optional<QuickMenuOffer>(QuickMenu*, QuickMenuAction*)>;
QuickMenuOfferReader& ReadQuickMenuOffer();

// The rings of the selected tower: its current range, the range after an upgrade, and the range
// of a tower offer over its holder. Read-only over the predicted frame.
class RangeFeedbackSystem : public VeyBehaviour {
 public:
  enum class FeedbackType : std::int32_t { CurrentLevel = 0, upgrade = 1, towerPreview = 2 };

  // Carries a RangeFeedback on it or on a child.
  engine::Ref<engine::SceneObject> rangeTemplate;
  int feedbackPoolSize = 2;

  RangeFeedbackSystem();
  ~RangeFeedbackSystem() override;

  void OnSelectEvent(lockstep::EntityHandle entity);
  void OnUnselectEvent(lockstep::EntityHandle entity);
  void OnQuickMenuActionSelect(QuickMenu* menu, QuickMenuAction* button);
  // A selecting tap on an offer of the menu open on that entity: the preview ring of a Tower
  // offer, the upgrade ring of an Upgrade offer.
  void OnQuickMenuOffer(const QuickMenuOffer& offer);
  void HideRange();
  // `range` is fixed point in world units; `position` client space.
  void ShowRange(FeedbackType type, lockstep::EntityHandle entity, engine::Vector2 position, lockstep::FixedPoint range,
                 RangeColor color);

  // Every "not found" answers 0.
  [[nodiscard]] static lockstep::FixedPoint GetTowerRange(const sim::Frame& frame, lockstep::EntityHandle tower, std::int32_t level);
  [[nodiscard]] static lockstep::FixedPoint GetUpgradeRange(const sim::Frame& frame, lockstep::EntityHandle tower);
  // Without a unit, so without modifiers.
  [[nodiscard]] static lockstep::FixedPoint GetTowerLevel1Range(const sim::Frame& frame, lockstep::AssetId towerSettings);

  [[nodiscard]] RangeFeedback* CurrentLevelRange() const { return currentLevelRange_; }
  [[nodiscard]] RangeFeedback* UpgradeRange() const { return upgradeRange_; }
  [[nodiscard]] RangeFeedback* TowerPreviewRange() const { return towerPreviewRange_; }
  [[nodiscard]] lockstep::EntityHandle CurrentEntity() const { return currentEntity_; }
  [[nodiscard]] const SceneObjectPool* Pool() const { return feedbackPool_.get(); }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  RangeFeedback** SlotOf(FeedbackType type);
  void HideSlot(RangeFeedback*& slot);
  void OnRangeHideCompleted(RangeFeedback* ring);

  std::unique_ptr<SceneObjectPool> feedbackPool_;
  RangeFeedback* currentLevelRange_ = nullptr;
  RangeFeedback* upgradeRange_ = nullptr;
  RangeFeedback* towerPreviewRange_ = nullptr;
  // Rings fading out, not yet back in the pool.
  std::vector<engine::Ref<RangeFeedback>> hiding_;
  lockstep::EntityHandle currentEntity_ = lockstep::EntityHandle::None;
  engine::Ref<ClientEvents> events_;
};

}  // namespace client
