/*
 * Implements the state steps of a view: None becomes Ready on initialization, Ready and Open
 * alternate as it opens and closes, and Deinitialized is final. The frontend calls the steps, and
 * they in turn call the overridable hooks. A user's close request goes the other way, through
 * Close to the frontend, so that its list of opened views stays in step with the state.
 */
#include "client/shell/UIView.h"

#include "client/shell/UIFrontend.h"

namespace client {

void UIView::Close() {
  if (frontend_ != nullptr) frontend_->CloseView(*this, 0);
}

void UIView::RunClosedCallback() {
  // Moved out and cleared before the call, so a callback may install a new closedCallback without
  // it being wiped afterwards.
  auto callback = std::move(closedCallback);
  closedCallback = nullptr;
  if (callback) callback();
}

void UIView::Initialize_Internal(UIFrontend& frontend) {
  if (state_ != EState::None) return;
  frontend_ = &frontend;
  if (auto* b = closeButton.Get()) closeListener_ = b->onClick.AddListener([this] { OnClosePressed(); });
  if (auto* b = backgroundButton.Get()) backgroundListener_ = b->onClick.AddListener([this] { OnClosePressed(); });
  OnInitialize();
  state_ = EState::Ready;
}

void UIView::Open_Internal() {
  if (state_ != EState::Ready) return;
  OnOpen();
  // Set after the hook, so IsOpen is still false while OnOpen runs.
  state_ = EState::Open;
}

void UIView::OpenTab_Internal(int previousTabIndex) {
  if (state_ != EState::Ready) return;
  OnOpen(previousTabIndex);
  state_ = EState::Open;
}

void UIView::TabClose_Internal(int nextTabIndex) {
  if (state_ != EState::Open) return;
  OnClosed(nextTabIndex);
  RunClosedCallback();
  state_ = EState::Ready;
}

void UIView::HideAndClose_Internal() {
  // Hidden whatever the state; closed only from Open.
  if (mainCanvasGroup.Get() != nullptr) {
    // The view's object stays active here, so OnDisable will not bring the hook about and it is
    // called directly.
    OnHidden();
  } else {
    Owner()->SetActive(false);
  }
  if (state_ != EState::Open) return;
  OnClosed();
  RunClosedCallback();
  state_ = EState::Ready;
}

void UIView::Deinitialize_Internal() {
  if (state_ != EState::Ready && state_ != EState::Open) return;
  OnDeinitialize();
  // The listeners capture this, so they are taken off the buttons before the view lets go of its
  // frontend.
  if (auto* b = closeButton.Get()) b->onClick.RemoveListener(closeListener_);
  if (auto* b = backgroundButton.Get()) b->onClick.RemoveListener(backgroundListener_);
  closeListener_ = backgroundListener_ = 0;
  frontend_ = nullptr;
  state_ = EState::Deinitialized;
}

void UIView::OnCancel(engine::BaseEventData& eventData) {
  engine::Button* button = closeButton.Get();
  if (button == nullptr || !button->Owner()->ActiveInHierarchy() || !button->Enabled() || !button->IsInteractable()) return;
  Close();
  eventData.Use();
}

}  // namespace client
