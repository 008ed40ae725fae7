/*
 * Brings a loading view up and down as its scene is activated and deactivated, and hands input
 * between event systems. Activation and deactivation start a routine that waits for the view's
 * animation and only then sets the scene's state. The shown view is shared through one static
 * pointer, set when the view is fully visible and cleared as soon as hiding begins.
 */
#include "client/ui/LoadingScene.h"

#include "client/localization/Localization.h"
#include "client/shell/UIFrontend.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/EventSystem.h"

namespace client {

namespace {
// Returns a reference so that callers can also assign the pointer; it does not own the view.
client::LoadingView*& Shown() {
  static client::LoadingView* view = nullptr;
  return view;
}
}  // namespace

client::LoadingView* LoadingScene::LoadingView() { return Shown(); }

void LoadingScene::Publish(client::LoadingView* view) { Shown() = view; }

void LoadingScene::EnableEventSystem() {
  std::vector<engine::EventSystem*> found;
  engine::Engine::Get().FindObjectsOfType(found, false);
  disabled_.clear();
  for (engine::EventSystem* system : found) {
    if (system == eventSystem.Get()) continue;
    system->Owner()->SetActive(false);
    disabled_.emplace_back(system);
  }
  if (eventSystem) eventSystem->Owner()->SetActive(true);
}

void LoadingScene::DisableEventSystem() {
  for (const auto& system : disabled_) {
    // The references are checked because a system may have been destroyed with its scene during
    // the swap.
    if (system && system.Get() != eventSystem.Get()) system->Owner()->SetActive(true);
  }
  disabled_.clear();
  if (eventSystem) eventSystem->Owner()->SetActive(false);
}

void LoadingScene::OnInitialize() {
  engine::Engine::Get().DontDestroyOnLoad(Owner());
  DisableEventSystem();
}

void LoadingScene::OnDeinitialize() {
  // Gives input back to the systems switched off earlier before this scene's own goes away.
  DisableEventSystem();
  engine::Engine::Get().Destroy(Owner());
}

void LoadingScene::OnActivate() { engine::Engine::Get().Routines().Start(this, ShowRoutine()); }

void LoadingScene::OnDeactivate() { engine::Engine::Get().Routines().Start(this, HideRoutine()); }

engine::Routine LoadingScene::ShowRoutine() {
  client::LoadingView* view = Frontend() != nullptr ? Frontend()->OpenView<client::LoadingView>() : nullptr;
  if (view != nullptr) {
    view->Show();
    // Must follow Show, which hides the text.
    view->ShowText(Localization::GetLocalizedString("LOADING"));
    engine::Ref<client::LoadingView> ref(view);
    while (ref && !ref->FullyVisible()) co_await engine::NextFrame{};
    if (ref) Shown() = view;
  }
  // Reached without a view too, so a missing frontend does not hold up the scene change.
  SetState(EState::Active);
}

engine::Routine LoadingScene::HideRoutine() {
  // Withdrawn first, so that no progress is sent to a view on its way out.
  Shown() = nullptr;
  client::LoadingView* view = Frontend() != nullptr ? Frontend()->FindView<client::LoadingView>() : nullptr;
  if (view != nullptr) {
    view->Hide();
    engine::Ref<client::LoadingView> ref(view);
    while (ref && !ref->FullyHidden()) co_await engine::NextFrame{};
  }
  SetState(EState::Finished);
}

}  // namespace client
