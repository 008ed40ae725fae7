#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "client/match/UserInputLock.h"
#include "client/match/RangeFeedback.h"
#include "client/match/VeyBehaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/PointerEvents.h"

namespace engine {
class Animator;
class Image;
class ParticleSystem;
}  // namespace engine
namespace sim::authoring {
class PowerSettingsAsset;
}

namespace client {

class FlashEffect;
class UICard;

// What a card of the hand tells the hand; one record shared by every card holding a power. The
// hand clears the three when it is torn down, so cards holding the record call nothing after.
struct CardCallbacks {
  std::function<void(UICard*)> OnPointerDown;
  std::function<void(UICard*)> OnPointerUp;
  std::function<void(UICard*)> OnStartDragging;
};

// What follows the finger while a card is dragged, with the power's range ring. The ring lives in
// world space while the view is enabled and goes back under the view when it is disabled.
class PowerDragView : public engine::Component {
 public:
  // Colours of the ring: green, blue (a valid position), red (an invalid one).
  static constexpr std::int32_t Green = 0;
  static constexpr std::int32_t Blue = 1;
  static constexpr std::int32_t Red = 2;

  engine::Ref<engine::Image> image;
  // The range ring; may be absent.
  engine::Ref<RangeFeedback> rangeFeedback;

  // The view at the screen point (z 0); the ring at the world point under it (main camera, depth 0).
  void SetPosition(engine::Vector2 screenPosition);
  void ShowRange(float range);
  void HideRange();
  void SetCanPlayFeedback(bool canPlay);
  void SetDisabled(bool disabled);
  void Configure(const std::string& sprite);
  [[nodiscard]] std::int32_t CurrentColor() const { return currentColor_; }
  [[nodiscard]] float Range() const { return range_; }
  [[nodiscard]] bool RangeShown() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  std::int32_t currentColor_ = Green;
  float range_ = 0;
};

// One card of the power hand: icon, cooldown fill, cooldown-speed feedback, lock, selection
// marker and drag view. Pressed it is selected (and takes the input lock); dragged and released
// over the board it is played through the hand's callbacks. Also the base of the mercenary power
// button. Locked and disabled cards ignore presses and drags.
class UICard : public VeyBehaviour,
               public IUserInputLockHandler,
               public engine::IPointerDownHandler,
               public engine::IPointerUpHandler,
               public engine::IBeginDragHandler,
               public engine::IDragHandler,
               public engine::IEndDragHandler {
 public:
  engine::Ref<engine::Image> icon;
  // A flash overlay over the icon, played when the cooldown ends; may be absent.
  engine::Ref<FlashEffect> iconFlash;
  // Fill amount 0 to 1: the part of the cooldown still to run.
  engine::Ref<engine::Image> cooldownFill;
  engine::Ref<engine::Animator> cooldownFillAnimator;
  engine::Ref<engine::ParticleSystem> cooldownParticleFast;
  engine::Ref<engine::ParticleSystem> cooldownParticleSlow;
  // Shown while the card holds a power.
  engine::Ref<engine::SceneObject> frame;
  engine::Ref<engine::SceneObject> selected;
  engine::Color disabledColor{0.6f, 0.6f, 0.6f, 1};
  std::string SfxName = "UI_Button_SelectSkill";
  // A grey copy of the icon with a lock (an Image on it).
  engine::Ref<engine::SceneObject> iconGrayscaleAndLock;
  // Carries a PowerDragView; copied under the card's parent for each drag.
  engine::Ref<engine::SceneObject> dragViewPrefab;

  // None hides the frame and clears the power (the callbacks are kept).
  void SetData(const sim::authoring::PowerSettingsAsset* settings, std::shared_ptr<CardCallbacks> callbacks);
  // The same without callbacks; also sets the grey copy's sprite.
  virtual void SetData(const sim::authoring::PowerSettingsAsset* settings);
  void SetEnergy(float remaining, float total);
  void SetCooldownFeedback(bool active, float multiplier);
  virtual void SetLocked(bool locked);
  void UpdateDoors();

  [[nodiscard]] bool InputDisabled() const { return isLocked_ || isDisabled_; }
  [[nodiscard]] bool IsOnCooldown() const;

  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void OnBeginDrag(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnEndDrag(engine::PointerEventData& e) override;
  void OnClick();
  void Select();
  void Deselect();
  void ForceEndDrag();
  void StartDragView(engine::Vector2 screenPosition);
  void DestroyDragView();
  void RefreshDragView(bool valid);

  void OnUserInputLockRevoked() override { Deselect(); }
  // The flash overlay's extended flash (the tutorial's).
  void FlashCard();
  void EnableIconGrayscale(bool enabled);

  void SetDisabled(bool disabled) { isDisabled_ = disabled; }
  void SetOmitGreyTint(bool omit) { omitGrayTint_ = omit; }
  void SetOmitLock(bool omit) { omitLock_ = omit; }
  [[nodiscard]] bool GetIsSelected() const { return IsSelected; }
  [[nodiscard]] bool GetIsLocked() const { return isLocked_; }
  [[nodiscard]] bool GetIsBeingDragged() const { return isBeingDragged_; }
  [[nodiscard]] bool GetIsDisabled() const { return isDisabled_; }
  void ShowFrame(bool show);
  [[nodiscard]] const sim::authoring::PowerSettingsAsset* Settings() const { return settings_; }
  [[nodiscard]] PowerDragView* DragView() const { return dragView_.Get(); }
  // Locked as shown: locked and the lock not omitted.
  [[nodiscard]] bool ShownLocked() const { return isLocked_ && !omitLock_; }

  bool IsSelected = false;

 protected:
  void OnDestroy() override;
  [[nodiscard]] CardCallbacks* Callbacks() const { return callbacks_.get(); }

  const sim::authoring::PowerSettingsAsset* settings_ = nullptr;
  std::shared_ptr<CardCallbacks> callbacks_;
  engine::Ref<PowerDragView> dragView_;
  bool isBeingDragged_ = false;
  bool isLocked_ = false;
  bool isDisabled_ = false;
  bool omitGrayTint_ = false;
  bool omitLock_ = false;
};

}  // namespace client
