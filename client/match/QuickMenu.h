#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/match/HudBoundsManager.h"
#include "client/match/QuickMenuActionState.h"
#include "client/shell/Signal.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Elements.h"

namespace client {

class QuickMenu;

// Raises the end of the menu's show and hide animations: their animation events call
// OnShowCompleted and OnHideCompleted.
class QuickMenuAnimatorEventsDelegate : public engine::Component, public engine::IAnimationEventReceiver {
 public:
  Signal<> EventShowCompleted;
  Signal<> EventHideCompleted;

  void OnShowCompleted() { EventShowCompleted.Emit(); }
  void OnHideCompleted() { EventHideCompleted.Emit(); }
  void OnAnimationEvent(const std::string& function) override;

 protected:
  void OnDestroy() override;
};

// A rectangle of the room the open menu takes; its own object's when not set.
class QuickMenuBoundsProvider : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> bounds;

  // Centred on the rectangle's position in the container's space, sized as the rectangle; an empty
  // box at the origin while its object is inactive.
  [[nodiscard]] engine::MinMaxBounds GetBounds(const engine::SceneObject* container) const;
};

// One button of the menu, serving one kind of offer. The first tap on a button with a confirmation
// icon selects it; the next confirms.
class QuickMenuAction : public engine::Component {
 public:
  QuickMenuActionType actionType = QuickMenuActionType::None;
  engine::Ref<engine::Button> button;
  engine::Ref<engine::Image> icon;
  engine::Ref<engine::SceneObject> lockIcon;
  engine::Ref<engine::SceneObject> costPanel;
  engine::Ref<engine::Text> costText;
  engine::Ref<engine::Image> costBg;
  engine::Ref<engine::Image> boughtImage;
  engine::Ref<engine::Image> confirmationIcon;
  engine::Color costColorDefault{1, 1, 1, 1};
  engine::Color costColorDisabled{0.6f, 0.6f, 0.6f, 1};
  // The disabled look: the images are drawn in this colour.
  engine::Color disabledTint{0.5f, 0.5f, 0.5f, 1};

  Signal<QuickMenuAction*> EventOnClick;
  Signal<QuickMenuAction*> EventOnConfirm;

  void Configure(const QuickMenuActionState* state);
  void RefreshState();
  void Select();
  void Unselect();
  [[nodiscard]] bool NeedsConfirmation() const { return confirmationIcon.Get() != nullptr; }
  [[nodiscard]] bool WaitingConfirmation() const { return waitingConfirmation_; }
  [[nodiscard]] const QuickMenuActionState* ActionData() const { return actionData_; }
  [[nodiscard]] bool Disabled() const { return disabled_; }

  void OnButtonClick() { EventOnClick.Emit(this); }
  void OnConfirm() { EventOnConfirm.Emit(this); }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void UpdateDisable();
  void Tint(engine::Image* image, bool disabled);

  const QuickMenuActionState* actionData_ = nullptr;
  std::int32_t currentCost_ = -1;
  bool disabled_ = false;
  bool waitingConfirmation_ = false;
  int clickListener_ = 0;
  std::vector<std::pair<engine::Ref<engine::Image>, engine::Color>> authoredColors_;
};

// The radial menu over a holder or tower: one button per offer, animated open and closed. While
// shown, its buttons are HUD rectangles, so a tap on one is left to the menu and does not also tap
// the board behind it. Main thread only.
class QuickMenu : public engine::Component, public IHudElementBounds {
 public:
  static constexpr const char* ShowState = "ShowDefault";
  static constexpr const char* HideState = "Hide";
  static constexpr engine::Vector2 HiddenPosition{1000, 1000};

  engine::Ref<engine::SceneObject> container;
  engine::Ref<engine::Animator> animator;
  engine::Ref<QuickMenuAnimatorEventsDelegate> animatorEventsDelegate;
  engine::Ref<engine::Canvas> canvas;
  engine::RenderMode screenSpace = engine::RenderMode::WorldSpace;
  // The sound of the opening, asked of the interface sound player.
  std::string customSfxOnPress = "UI_Button_Common";

  Signal<const QuickMenuActionState*> EventOnAction;
  Signal<> EventOnShowCompleted;
  Signal<> EventOnHideCompleted;

  void Configure(Signal<const QuickMenuActionState*>::Handler onAction, Signal<>::Handler onShowCompleted,
                 Signal<>::Handler onHideCompleted);
  void Show(engine::Vector2 position, const std::vector<QuickMenuActionState*>& offers);
  void Hide();
  void HideInstantly();
  [[nodiscard]] bool IsVisible() const { return visible_; }
  void SetPosition(engine::Vector2 position);
  [[nodiscard]] engine::Vector2 GetPosition() const { return worldPosition_; }
  void RefreshState();
  // The index-th button (from 0, in child order) serving that type; none when there are fewer.
  [[nodiscard]] QuickMenuAction* GetAction(QuickMenuActionType type, std::int32_t index) const;
  // World units, relative to the menu's position.
  [[nodiscard]] engine::MinMaxBounds GetBounds() const;
  void ChangeRenderMode(engine::RenderMode mode);
  [[nodiscard]] engine::RenderMode RenderMode() const;
  [[nodiscard]] static engine::Camera* WorldCamera();
  [[nodiscard]] const std::vector<QuickMenuAction*>& Actions() const { return actions_; }
  [[nodiscard]] const std::vector<QuickMenuAction*>& ActiveActions() const { return activeActions_; }

  // The shown buttons' rectangles.
  [[nodiscard]] bool IsBlocked(engine::Vector2 screenPoint) const override;
  void GetBounds(std::vector<engine::Rect>& rects) const override;
  [[nodiscard]] bool IgnoreAdjustPosition() const override { return true; }


 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Init();
  void OnActionClick(QuickMenuAction* action);
  void OnShowCompleted();
  void OnHideCompleted();
  void SetHudBounds(bool shown);
  [[nodiscard]] engine::Vector2 GetScreenToWorldSizeScale() const;

  std::vector<QuickMenuAction*> actions_;
  std::vector<QuickMenuAction*> activeActions_;
  std::vector<QuickMenuBoundsProvider*> boundsProviders_;
  bool init_ = false;
  bool visible_ = false;
  engine::Vector2 worldPosition_;
  engine::Ref<HudBoundsManager> hudBounds_;
};

}  // namespace client
