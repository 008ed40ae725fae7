#include "client/metagame/ViewControllers.h"

#include "client/metagame/DeckBuilderView.h"
#include "client/metagame/MainMenuPopUp.h"

namespace client::metagame {

void CardInfoController::OpenCardView(engine::Component* cardView, bool disableButtonsInteraction) {
  _cardView = cardView;
  _disableButtonsInteraction = disableButtonsInteraction;
  OpenView();
}

void DeckBuilderController::Initialize(Scene& scene) {
  AsyncViewController::Initialize(scene);
  if (TabUIView* tab = tabUIView.Get()) {
    // Initialising twice keeps one subscription.
    tab->EventOnOpen.Disconnect(Signal<>::Bind(this, &DeckBuilderController::OnTabOpen));
    tab->EventOnClosed.Disconnect(Signal<>::Bind(this, &DeckBuilderController::OnTabClosed));
    tab->EventOnOpen.Connect(Signal<>::Bind(this, &DeckBuilderController::OnTabOpen));
    tab->EventOnClosed.Connect(Signal<>::Bind(this, &DeckBuilderController::OnTabClosed));
    subscribedTab_ = tab;
  }
}

DeckBuilderView* DeckBuilderController::GetDeckBuilderView() const { return dynamic_cast<DeckBuilderView*>(GetView()); }

void DeckBuilderController::OnViewInstantiated() {
  DeckBuilderView* view = GetDeckBuilderView();
  if (view == nullptr) return;
  view->Configure(tabUIView.Get(), canvas.Get(), appearLimitPosition.Get(), appearBottomLimitPosition.Get());
  view->Init();
}

void DeckBuilderController::OnSlotSelected() {
  if (DeckBuilderView* view = GetDeckBuilderView()) view->OnSlotSelected();
}

void DeckBuilderController::Deinitialize() {
  if (DeckBuilderView* view = GetDeckBuilderView(); view != nullptr && view->IsInitialized()) view->Deinitialize();
  AsyncViewController::Deinitialize();
}

void DeckBuilderController::OnDeinitialize() {
  if (TabUIView* tab = subscribedTab_.Get()) {
    tab->EventOnOpen.Disconnect(Signal<>::Bind(this, &DeckBuilderController::OnTabOpen));
    tab->EventOnClosed.Disconnect(Signal<>::Bind(this, &DeckBuilderController::OnTabClosed));
  }
  subscribedTab_ = nullptr;
}

void LanguageSelectorController::OpenViewInternal() {
  AsyncViewController::OpenViewInternal();
  if (auto* popUp = dynamic_cast<MainMenuPopUp*>(GetView())) popUp->Show();
}

void TrophyRoadController::OnStartInstantiateView() {
  if (infoViewRef.empty()) return;
  infoHandle_ = InstantiateChild(infoViewRef, [this](engine::SceneObject* instance) {
    if (instance == nullptr) return;
    // Not registered with the frontend: it opens itself on the hub's arena-information event.
    _infoView = instance;
  });
}

void TrophyRoadController::OnDeinitialize() {
  ReleaseContent(infoHandle_, _infoView);
  engine::RoutineScheduler::Stop(unlockArenaRoutine_);
  unlockArenaRoutine_ = {};
}

engine::RoutineHandle TrophyRoadController::ShowUnlockArenaAnimation() {
  if (!unlockArenaRoutine_) unlockArenaRoutine_ = engine::Engine::Get().Routines().Start(this, UnlockArenaRoutine());
  return unlockArenaRoutine_;
}

engine::Routine TrophyRoadController::UnlockArenaRoutine() {
  if (ViewObject() == nullptr) {
    OpenView();
    while (ViewObject() == nullptr) co_await engine::NextFrame{};
  }
  PlayUnlockArena();
}

bool TrophyRoadController::IsTrophyRoadOpen() const {
  return GetView() != nullptr && GetView()->State() == UIView::EState::Open;
}

}  // namespace client::metagame
