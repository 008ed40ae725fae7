/*
 * Controllers that open, set up and close the menu's views on top of AsyncViewController. Their
 * hooks run at its stages: once a view is instantiated they find its concrete type and prepare it,
 * and on deinitialising they let go of what they hold. A missing view or one of another type is
 * mostly skipped by a null check. The trophy road also loads a second view and can wait for its
 * own view before playing the arena unlock.
 */
#include "client/metagame/ViewControllers.h"

#include "client/metagame/CardInfoView.h"
#include "client/metagame/CardView.h"
#include "client/metagame/DeckBuilderView.h"
#include "client/metagame/MainMenuPopUp.h"
#include "client/metagame/TrophyRoadInfoViews.h"
#include "client/metagame/TrophyRoadView.h"
#include "client/metagame/XpRoadView.h"
#include "client/ui/UiHelpers.h"

namespace client::metagame {

void CardInfoController::OpenCardView(engine::Component* cardView, bool disableButtonsInteraction) {
  // The card and the flag are stored before OpenView, because OpenViewInternal takes no arguments
  // and reads them from here.
  _cardView = cardView;
  _disableButtonsInteraction = disableButtonsInteraction;
  OpenView();
}

void CardInfoController::OnViewInstantiated() {
  engine::SceneObject* instance = ViewObject();
  CardInfoView* view = instance != nullptr ? instance->GetComponentInChildren<CardInfoView>(true) : nullptr;
  // Stored even when null: opening and closing then fall back to the base class.
  cardInfoView_ = view;
  if (view == nullptr) return;
  // The order matters: the view receives its image, canvas and camera before it makes the render
  // texture and initialises.
  view->Configure(levelUpViewParent.Get(), renderTextureImage.Get(), renderTextureCanvasGroup.Get(), menuCanvas.Get(), auxiliaryCamera.Get());
  view->GenerateRenderTexture();
  view->Initialize();
  if (client::ScreenUtils::IsIPad()) view->SetFinalScale(TabletScale, TabletScale, TabletScale);
}

void CardInfoController::OpenViewInternal() {
  // The card view opens itself; a view without one goes through the frontend.
  CardInfoView* view = cardInfoView_.Get();
  if (view == nullptr) {
    AsyncViewController::OpenViewInternal();
    return;
  }
  // If the component is gone or is not a CardView, nothing is opened.
  if (auto* card = dynamic_cast<metagame::CardView*>(_cardView.Get())) view->OpenCardView(card, _disableButtonsInteraction);
}

void CardInfoController::CloseViewInternal() {
  CardInfoView* view = cardInfoView_.Get();
  if (view == nullptr) {
    AsyncViewController::CloseViewInternal();
    return;
  }
  // Only an open view reports being closed.
  if (view->GetState() == CardInfoView::State::Open) view->CloseCardView();
}

void CardInfoController::RefreshLevelUpScreen(const std::vector<metagame::CardView*>& allCards) {
  // Before the view exists, or when it has no level-up screen, the refresh is dropped.
  CardInfoView* view = cardInfoView_.Get();
  CardsLevelUpScreenView* screen = view != nullptr ? view->GetLevelUpScreen() : nullptr;
  if (screen != nullptr) screen->RefreshAllCardsAvailableList(allCards);
}

void CardInfoController::OnDeinitialize() {
  // The view is shut down while the reference still reaches it, and the reference is cleared
  // afterwards.
  if (CardInfoView* view = cardInfoView_.Get()) view->Deinitialize();
  cardInfoView_ = nullptr;
}

void DeckBuilderController::Initialize(Scene& scene) {
  AsyncViewController::Initialize(scene);
  if (TabUIView* tab = tabUIView.Get()) {
    // Initialising twice keeps one subscription.
    tab->EventOnOpen.Disconnect(Signal<>::Bind(this, &DeckBuilderController::OnTabOpen));
    tab->EventOnClosed.Disconnect(Signal<>::Bind(this, &DeckBuilderController::OnTabClosed));
    tab->EventOnOpen.Connect(Signal<>::Bind(this, &DeckBuilderController::OnTabOpen));
    tab->EventOnClosed.Connect(Signal<>::Bind(this, &DeckBuilderController::OnTabClosed));
    // Remembers which tab was joined, so OnDeinitialize leaves that same tab even if tabUIView
    // points elsewhere by then.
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
  // Runs before the base class tears down, while GetView can still reach the view. A view that
  // never finished Init is left alone.
  if (DeckBuilderView* view = GetDeckBuilderView(); view != nullptr && view->IsInitialized()) view->Deinitialize();
  AsyncViewController::Deinitialize();
}

void DeckBuilderController::OnDeinitialize() {
  // The Ref gives null for a tab that is already destroyed, and then there is nothing to leave.
  if (TabUIView* tab = subscribedTab_.Get()) {
    tab->EventOnOpen.Disconnect(Signal<>::Bind(this, &DeckBuilderController::OnTabOpen));
    tab->EventOnClosed.Disconnect(Signal<>::Bind(this, &DeckBuilderController::OnTabClosed));
  }
  subscribedTab_ = nullptr;
}

void LanguageSelectorController::OpenViewInternal() {
  // The base opens the view first, then the pop-up's own Show runs on it.
  AsyncViewController::OpenViewInternal();
  if (auto* popUp = dynamic_cast<MainMenuPopUp*>(GetView())) popUp->Show();
}

void TrophyRoadController::OnStartInstantiateView() {
  if (infoViewRef.empty()) return;
  // Loads the information view next to the main one. The handle and the instance are both kept
  // because OnDeinitialize passes them to ReleaseContent.
  infoHandle_ = InstantiateChild(infoViewRef, [this](engine::SceneObject* instance) {
    if (instance == nullptr) return;
    // Not registered with the frontend: it opens itself on the hub's arena-information event.
    _infoView = instance;
    if (auto* info = instance->GetComponentInChildren<TrophyRoadInfoView>(true)) info->Initialize();
  });
}

void TrophyRoadController::OnViewInstantiated() {
  if (auto* road = dynamic_cast<TrophyRoadView*>(GetView())) road->OnSceneActivated();
}

void TrophyRoadController::PlayUnlockArena() {
  if (auto* road = dynamic_cast<TrophyRoadView*>(GetView())) road->ShowUnlockArenaAnimation();
}

void TrophyRoadController::OnDeinitialize() {
  ReleaseContent(infoHandle_, _infoView);
  // The routine may still be waiting for a view, so it is stopped here. Clearing the handle lets
  // ShowUnlockArenaAnimation start a new one later.
  engine::RoutineScheduler::Stop(unlockArenaRoutine_);
  unlockArenaRoutine_ = {};
}

engine::RoutineHandle TrophyRoadController::ShowUnlockArenaAnimation() {
  // While the handle is set, a further call returns it instead of starting a second animation, so
  // several callers can wait on the same run.
  if (!unlockArenaRoutine_) unlockArenaRoutine_ = engine::Engine::Get().Routines().Start(this, UnlockArenaRoutine());
  return unlockArenaRoutine_;
}

engine::Routine TrophyRoadController::UnlockArenaRoutine() {
  // With no view yet, it asks for one and checks again each frame until the object exists. A view
  // that is already there is used as it is, without another OpenView.
  if (ViewObject() == nullptr) {
    OpenView();
    while (ViewObject() == nullptr) co_await engine::NextFrame{};
  }
  PlayUnlockArena();
}

bool TrophyRoadController::IsTrophyRoadOpen() const {
  // An instantiated view is not enough: one that is closed or still changing state gives false.
  return GetView() != nullptr && GetView()->State() == UIView::EState::Open;
}

void XpRoadViewController::OnViewInstantiated() {
  if (auto* road = dynamic_cast<RoadView*>(GetView())) road->OnSceneActivated();
}

}  // namespace client::metagame
