#pragma once

#include <functional>

#include "client/shell/Scene.h"
#include "platform/engine/ui/Elements.h"
#include "platform/engine/ui/EventSystem.h"

namespace client {

class UIFrontend;

// A screen or pop-up under a UIFrontend. Without a main canvas group, hiding deactivates the
// view's object; with one, the view stays active and hides itself in OnHidden.
class UIView : public engine::Component {
 public:
  enum class EState : int { None = 0, Ready = 1, Open = 2, Deinitialized = 3 };

  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::Button> backgroundButton;
  engine::Ref<engine::CanvasGroup> mainCanvasGroup;
  bool isTabView = false;
  // Run once when the view closes from Open, then cleared.
  std::function<void()> closedCallback;

  void Close();
  [[nodiscard]] bool IsOpen() const { return state_ == EState::Open; }
  [[nodiscard]] EState State() const { return state_; }
  [[nodiscard]] UIFrontend* Frontend() const { return frontend_; }
  [[nodiscard]] engine::Button* GetCloseButton() const { return closeButton.Get(); }
  [[nodiscard]] engine::Button* GetBackgroundCloseButton() const { return backgroundButton.Get(); }
  [[nodiscard]] bool GetIsTabView() const { return isTabView; }

  // Steps the frontend runs; each acts only from the states the view framework allows.
  void Initialize_Internal(UIFrontend& frontend);
  void Open_Internal();
  void OpenTab_Internal(int previousTabIndex);
  void TabClose_Internal(int nextTabIndex);
  void HideAndClose_Internal();
  void Deinitialize_Internal();

  virtual void OnClosePressed() { Close(); }
  virtual void OnUpdate(SceneContext& /*context*/) {}
  virtual void OnLateUpdate(SceneContext& /*context*/) {}
  // Closes the view when its close button is active, enabled and interactable, and marks the
  // event used; otherwise leaves it for the next view down.
  virtual void OnCancel(engine::BaseEventData& eventData);

 protected:
  virtual void OnInitialize() {}
  virtual void OnDeinitialize() {}
  virtual void OnOpen() {}
  virtual void OnOpen(int /*previousTabIndex*/) {}
  virtual void OnClosed() {}
  virtual void OnClosed(int /*nextTabIndex*/) {}
  virtual void OnVisible() {}
  virtual void OnHidden() {}

  void OnEnable() override { OnVisible(); }
  void OnDisable() override { OnHidden(); }

 private:
  void RunClosedCallback();
  UIFrontend* frontend_ = nullptr;
  EState state_ = EState::None;
  int closeListener_ = 0;
  int backgroundListener_ = 0;
};

// A main-menu tab: a view with the tab flag set and its index in the footer's tab bar.
class TabUIView : public UIView {
 public:
  TabUIView() { isTabView = true; }
  std::int32_t buttonIndex = 0;
};

}  // namespace client
