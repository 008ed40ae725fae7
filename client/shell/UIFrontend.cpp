/*
 * Runs the views of a scene from registration to teardown. Initialize collects the views below its
 * object, registers them and opens the defaults; OpenView and CloseView then keep opened_ in
 * opening order and drive the views' own state steps. That order decides who hears a cancel first,
 * while updates go from the oldest opened view to the newest. The lists hold plain pointers and
 * own no view.
 */
#include "client/shell/UIFrontend.h"

#include <algorithm>

#include "client/shell/MainCamera.h"
#include "platform/engine/Engine.h"

namespace client {

bool UIFrontend::IsOpened(const UIView& view) const {
  return std::find(opened_.begin(), opened_.end(), &view) != opened_.end();
}

int UIFrontend::TabIndexOf(const UIView& view) {
  const auto* tab = dynamic_cast<const TabUIView*>(&view);
  return tab != nullptr ? tab->buttonIndex : 0;
}

void UIFrontend::Initialize(client::Scene& scene) {
  scene_ = &scene;
  registered_.reserve(16);
  opened_.reserve(16);
  pass_.reserve(16);
  backEvent_ = std::make_unique<engine::BaseEventData>(engine::EventSystem::Current());
  registered_.clear();
  Owner()->GetComponentsInChildren(registered_, true);
  if (auto* c = canvas.Get(); c != nullptr && MainCamera::Instance() != nullptr) {
    if (engine::Camera* camera = c->worldCamera.Get()) MainCamera::Instance()->AddOverlayCamera(camera, c->sortingOrder);
  }
  // RegisterView gets false because these views are in the list already. Indexing with a fresh
  // size each time keeps the loop valid if a view registers another one while it initializes.
  for (std::size_t i = 0; i < registered_.size(); ++i) RegisterView(*registered_[i], false);
  for (const auto& view : defaultViews) {
    if (UIView* v = view.Get()) OpenView(*v);
  }
}

void UIFrontend::Deinitialize() {
  while (!opened_.empty()) CloseView(*opened_.back(), 0);
  if (auto* c = canvas.Get(); c != nullptr && MainCamera::Instance() != nullptr) {
    if (engine::Camera* camera = c->worldCamera.Get()) MainCamera::Instance()->RemoveOverlayCamera(camera);
  }
  for (UIView* v : registered_) {
    if (engine::IsAlive(v)) v->Deinitialize_Internal();
  }
  opened_.clear();
  registered_.clear();
  scene_ = nullptr;
}

UIView* UIFrontend::OpenView(UIView& view) {
  if (IsOpened(view)) return &view;
  opened_.push_back(&view);
  view.Owner()->SetActive(true);
  if (view.GetIsTabView() && current_ != nullptr) {
    // A current tab supplies its own index; otherwise the last recorded tab does. If tab 3 was
    // recorded and a pop-up is still current_ when tab 1 arrives, tab 1 receives 3.
    const int previous = current_->GetIsTabView() ? TabIndexOf(*current_) : lastOpenedTabIndex_;
    lastOpenedTabIndex_ = TabIndexOf(view);
    view.OpenTab_Internal(previous);
  } else {
    view.Open_Internal();
  }
  current_ = &view;
  return &view;
}

bool UIFrontend::CloseView(UIView& view, int nextTabIndex) {
  auto it = std::find(opened_.begin(), opened_.end(), &view);
  if (it == opened_.end()) return false;
  // Erased before the close steps run, so a close handler that closes the same view again finds
  // nothing and gets false instead of recursing.
  opened_.erase(it);
  // A tab slides out towards the next one and is not hidden; the current view stays as it is.
  if (view.GetIsTabView() && current_ != nullptr) {
    view.TabClose_Internal(nextTabIndex);
  } else {
    view.HideAndClose_Internal();
  }
  return true;
}

void UIFrontend::RegisterView(UIView& view, bool addToRegistered) {
  view.Owner()->SetActive(true);
  view.Initialize_Internal(*this);
  // Without a canvas group visibility is the object's active flag, so the view goes back to
  // inactive until OpenView activates it.
  if (view.mainCanvasGroup.Get() == nullptr) view.Owner()->SetActive(false);
  if (addToRegistered) registered_.push_back(&view);
}

void UIFrontend::OnUpdate(SceneContext& context) {
  if (engine::Engine::Get().GetInput().GetButtonDown("Cancel") && backEvent_) {
    // The test comes before the decrement, so three views are visited as 2, 1, 0 and an empty list
    // is skipped without the unsigned index wrapping.
    for (std::size_t i = opened_.size(); i-- > 0;) {
      if (i >= opened_.size()) continue;  // a cancel handler closed views above
      opened_[i]->OnCancel(*backEvent_);
      if (backEvent_->Used()) break;
    }
    // The same event object serves the next press; a leftover used mark would end that pass after
    // its first view.
    backEvent_->Reset();
  }
  // A snapshot: a view's update may close views; each is visited once and only while open.
  pass_.assign(opened_.begin(), opened_.end());
  for (UIView* v : pass_) {
    if (v->IsOpen() && IsOpened(*v)) v->OnUpdate(context);
  }
}

void UIFrontend::OnLateUpdate(SceneContext& context) {
  pass_.assign(opened_.begin(), opened_.end());
  for (UIView* v : pass_) {
    if (v->IsOpen() && IsOpened(*v)) v->OnLateUpdate(context);
  }
}

}  // namespace client
