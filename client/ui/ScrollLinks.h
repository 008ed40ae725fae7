#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "client/ui/DropShadowText.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"

namespace client {

class ScrollLinkView;

// What a scroll-links view tells the deck builder when one of its quick-access links is
// pressed; the deck builder implements it.
class IQuickAccessListener {
 public:
  virtual ~IQuickAccessListener() = default;
  virtual void OnQuickAccessPressed() = 0;
};

// Wraps a vertical scroll view: eased scrolls to a position or an item, keeping an item in
// view, and a row of quick-access links to sections that light up while their section shows.
// Positions are world points; results are anchored positions of the content.
class ScrollLinksView : public engine::Component {
 public:
  std::vector<engine::Ref<ScrollLinkView>> views;
  engine::Ref<engine::ScrollRect> scrollRect;
  engine::Ref<engine::SceneObject> contentPanel;
  // Seconds of one eased scroll; 0 or less sets the target at once.
  float _timeToLerp = 0.5f;

  void Initialize(IQuickAccessListener& deckBuilderView);
  void Initialize();
  void OnLinkClick(ScrollLinkView* link);
  void RefreshIcons();
  void ScrollToItemOnTop(const engine::SceneObject& item, bool enableQuickAccess, float extraOffset);
  void ScrollToShowObject(const engine::SceneObject& item, float extraOffsetTop, float extraOffsetBot, bool clampTopToZero = false);
  void SetScrollPosition(engine::Vector2 position);
  engine::RoutineHandle LerpScrollTo(engine::Vector2 position, bool enableQuickAccess, bool needsCorrection, bool clampTopToZero);
  // Without links there is no first header: nothing starts and the handle is empty.
  engine::RoutineHandle BerpScrollToStart(std::function<void()> lerpFinishedAction, bool needsCorrection, bool clampTopToZero);
  [[nodiscard]] engine::Vector2 ConvertToScrollPosition(engine::Vector2 position, bool needsCorrection) const;
  [[nodiscard]] static bool ScrollIsAbovePosition(const engine::SceneObject& center, const engine::SceneObject& targetPos, float yOffset);
  [[nodiscard]] static bool ScrollIsAbovePosition(engine::Vector3 center, engine::Vector3 targetPos);
  void SetVerticalScrollNormalizedValue(float v);
  [[nodiscard]] float GetVerticalNormalizedPosition() const;
  void RestPosition() { SetVerticalScrollNormalizedValue(1); }
  // The engine's scroll view keeps no inertia; nothing to stop.
  void StopMovement() {}
  void SetScrollEnabled(bool on);
  [[nodiscard]] engine::SceneObject* GetContent() const { return contentPanel.Get(); }
  [[nodiscard]] const std::vector<engine::Ref<ScrollLinkView>>& GetArray() const { return views; }
  void StopRoutine();

 protected:
  void Awake() override { Initialize(); }
  void OnDestroy() override { StopRoutine(); }

 private:
  engine::Routine LerpToPositionRoutine(engine::Vector2 target, bool enableQuickAccess, std::function<void()> lerpFinishedAction, bool clampTopToZero);
  engine::RoutineHandle StartScroll(engine::Vector2 target, bool enableQuickAccess, std::function<void()> finished, bool clampTopToZero);
  [[nodiscard]] engine::Vector2 Anchored() const;
  IQuickAccessListener* _deckBuilder = nullptr;
  engine::RoutineHandle _scrollRoutine;
};

class ScrollLinkView : public engine::Component {
 public:
  engine::Ref<engine::Button> _button;
  engine::Ref<engine::SceneObject> _header;
  engine::Ref<engine::SceneObject> _upperPositionCheck;
  engine::Ref<engine::SceneObject> _bottomPositionCheck;
  engine::Ref<engine::Image> _bg;
  std::string _selectedSprite;
  std::string _unSelectedSprite;
  engine::Ref<DropShadowText> buttonNameTextUnselected;
  engine::Ref<DropShadowText> buttonNameTextSelected;
  bool debug = false;

  void SetSelected();
  void SetUnselected();
  void SetEnabled() { _isEnabled = true; }
  void SetDisabled() { _isEnabled = false; }
  // The link's origin lies at or below the upper marker and more than 0.5 units above the lower.
  [[nodiscard]] bool IsInsideSelectPosition() const;
  void Configure(std::function<void(ScrollLinkView*)> onClick) { _onClick = std::move(onClick); }
  void SetImageScale(float scale);
  void SetTextAlpha(float alpha);
  [[nodiscard]] bool GetIsSelected() const { return _isSelected; }
  [[nodiscard]] bool GetIsEnabled() const { return _isEnabled; }
  [[nodiscard]] engine::SceneObject* GetHeader() const { return _header.Get(); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  std::function<void(ScrollLinkView*)> _onClick;
  engine::SceneObject* _iconRect = nullptr;
  bool _isEnabled = true;
  bool _isSelected = false;
  engine::Button* listenedButton_ = nullptr;
  int listener_ = 0;
};

}  // namespace client
