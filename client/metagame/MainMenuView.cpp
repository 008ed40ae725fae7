#include "client/metagame/MainMenuView.h"

#include "client/backend/AnalyticsDataCollector.h"
#include "client/metagame/FooterMenu.h"
#include "client/metagame/MainMenuPopUp.h"
#include "client/metagame/NotificationIconView.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/MetagameUI.h"
#include "client/shell/UIFrontend.h"

namespace client::metagame {

namespace {
HomeMatchServices*& Installed() {
  static HomeMatchServices* services = nullptr;
  return services;
}

void SetButton(engine::Button* button, bool shown, bool interactable) {
  if (button == nullptr) return;
  button->Owner()->SetActive(shown);
  button->interactable = interactable;
}
}  // namespace

HomeMatchServices* HomeMatchServices::Current() { return Installed(); }
void HomeMatchServices::Set(HomeMatchServices* services) { Installed() = services; }

void MainMenuView::Requests::StartTutorial(std::function<void()> onStarted) {
  if (HomeMatchServices* s = HomeMatchServices::Current()) s->StartTutorial(std::move(onStarted));
}
void MainMenuView::Requests::StartVersusBot(std::function<void()> onStarted) {
  if (HomeMatchServices* s = HomeMatchServices::Current()) s->StartVersusBot(std::move(onStarted));
}
void MainMenuView::Requests::StartOnline(std::function<void()> onStarted, std::function<void()> onTimeout) {
  if (HomeMatchServices* s = HomeMatchServices::Current()) s->StartOnline(std::move(onStarted), std::move(onTimeout));
}
void MainMenuView::Requests::Cancel() {
  if (HomeMatchServices* s = HomeMatchServices::Current()) s->Cancel();
}

void MainMenuView::Requests::StartEvent(GameMatchSetting& setting, std::function<void()> onStarted,
                                        std::function<void()> onTimeout, std::function<void()> onCancel) {
  if (HomeMatchServices* s = HomeMatchServices::Current()) {
    s->StartEvent(setting, std::move(onStarted), std::move(onTimeout), std::move(onCancel));
  }
}

void MainMenuView::OnInitialize() {
  TabUIView::OnInitialize();
  if (!battle_) battle_ = std::make_unique<HomeBattle>(requests_, *this);
  if (!bound_) {
    if (engine::Button* b = buttonBattleStart.Get()) battleClick_ = b->onClick.AddListener([this] { OnBattleStart(); });
    if (engine::Button* b = buttonBattleCancel.Get()) cancelClick_ = b->onClick.AddListener([this] { OnBattleCancel(); });
    bound_ = true;
  }
  ShowBattleButton(true);
  ShowPlayer();
  if (FooterMenu* footer = _footerMenu.Get()) footer->Init();
  InitShopView();
  if (FooterNotificationView* badge = _footerNotificationView.Get()) badge->Initialize();
  battle_->ResetToIdle();
  // The action queue's shop pop-up may show again in this menu.
  if (AnalyticsDataCollector* collector = AnalyticsDataCollector::Find()) collector->SetHasShowShopPopUp(false);
}

void MainMenuView::Unbind() {
  if (!bound_) return;
  if (engine::Button* b = buttonBattleStart.Get()) b->onClick.RemoveListener(battleClick_);
  if (engine::Button* b = buttonBattleCancel.Get()) b->onClick.RemoveListener(cancelClick_);
  bound_ = false;
}

void MainMenuView::OnDeinitialize() {
  TabUIView::OnDeinitialize();
  Unbind();
  if (FooterNotificationView* badge = _footerNotificationView.Get()) badge->Deinitialize();
  if (StandInShopOffers* offers = uiShopOffers.Get()) offers->OnDeinitialize();
}

void MainMenuView::OnDestroy() {
  Unbind();
  TabUIView::OnDestroy();
}

void MainMenuView::OnOpen() {
  TabUIView::OnOpen();
  if (engine::CanvasGroup* group = canvasGroup.Get()) group->alpha = 1;
  if (battle_) battle_->ResetToIdle();
  ShowPlayer();
  RaiseGuarded(MetagameEvents::Instance()->EventMainMenuOpened);
}

void MainMenuView::ShowPlayer() {
  HomeMatchServices* services = HomeMatchServices::Current();
  if (services == nullptr) return;
  if (DropShadowText* text = playerNameInput.Get()) {
    if (const std::string name = services->UserName(); !name.empty()) text->SetText(name);
  }
  if (DropShadowText* text = trophiesAmount.Get()) {
    if (const std::int32_t trophies = services->Trophies(); trophies >= 0) text->SetText(std::to_string(trophies));
  }
  ShowArenaName(services->CurrentArenaName());
}

void MainMenuView::OnBattleStart() {
  HomeMatchServices* services = HomeMatchServices::Current();
  if (services == nullptr || !battle_) return;
  const DeckCheck deck = services->LoadSelectedDeck();
  playerDeck_ = deck;
  battle_->OnBattleStart(deck, services->Autofill(), services->TutorialCompleted(), services->VersusBotArena());
}

void MainMenuView::OnBattleCancel() {
  if (battle_) battle_->OnBattleCancel();
}

void MainMenuView::OnApplicationPause(bool paused) {
  if (battle_) battle_->OnApplicationPause(paused);
}

void MainMenuView::EnterSearching() {
  if (engine::CanvasGroup* panel = topPanel.Get()) {
    panel->interactable = false;
    panel->alpha = 0;
  }
  if (engine::SceneObject* panel = searchingPanel.Get()) panel->SetActive(true);
  if (DropShadowText* name = arenaName.Get()) name->Owner()->SetActive(false);
  if (engine::Button* b = buttonBattleStart.Get()) b->interactable = false;
  if (engine::Button* b = buttonBattleCancel.Get()) b->interactable = false;
  if (MetagameUI* menu = MetagameUI::Instance()) menu->HideHudMenues();
  if (MainMenuPopUp* popUp = _matchmakingView.Get()) popUp->Show();
  if (MainMenuPopUp* popUp = _searchPopUp.Get()) popUp->Show();
  if (StandInShopOffers* offers = uiShopOffers.Get()) offers->Hide();
}

void MainMenuView::LeaveSearching() {
  if (engine::CanvasGroup* panel = topPanel.Get()) {
    panel->interactable = true;
    panel->alpha = 1;
  }
  if (engine::SceneObject* panel = searchingPanel.Get()) panel->SetActive(false);
  if (DropShadowText* name = arenaName.Get()) name->Owner()->SetActive(true);
  if (engine::Button* b = buttonBattleStart.Get()) b->interactable = true;
  if (engine::Button* b = buttonBattleCancel.Get()) b->interactable = true;
  if (MetagameUI* menu = MetagameUI::Instance()) menu->ShowFooterMenu();
  if (MainMenuPopUp* popUp = _matchmakingView.Get()) popUp->Hide(true);
  if (MainMenuPopUp* popUp = _searchPopUp.Get()) popUp->Hide(true);
  if (StandInShopOffers* offers = uiShopOffers.Get()) offers->Show();
}

void MainMenuView::ShowBattleButton(bool battle) {
  SetButton(buttonBattleStart.Get(), battle, true);
  SetButton(buttonBattleCancel.Get(), !battle, true);
}

void MainMenuView::SetCancelInteractable(bool value) {
  if (engine::Button* b = buttonBattleCancel.Get()) b->interactable = value;
}

void MainMenuView::ShowDeckIncomplete() {
  if (HomeMatchServices* services = HomeMatchServices::Current()) services->ShowToast(DeckIncompleteKey);
}

void MainMenuView::SelectBattleTab() {
  FooterMenu* footer = _footerMenu.Get();
  if (footer != nullptr) footer->SelectTab(footer->GetBattleTab());
}

// Event match and shop.

StandInShopView* MainMenuView::GetShopView() {
  if (!_shopView) {
    if (UIFrontend* frontend = Frontend()) _shopView = frontend->FindView<StandInShopView>();
  }
  return _shopView.Get();
}

void MainMenuView::InitShopView() {
  if (StandInShopView* shop = GetShopView()) shop->Init();
}

void MainMenuView::SetAlpha(float alpha) {
  if (engine::CanvasGroup* group = canvasGroup.Get()) group->alpha = alpha;
}

bool MainMenuView::ValidateMatch(GameMatchSetting& setting) {
  HomeMatchServices* services = HomeMatchServices::Current();
  const EventDeckCheck check = services != nullptr ? services->LoadEventDeck(setting) : EventDeckCheck{};
  playerDeck_ = check.deck;
  if (check.isValidDebug) return true;
  ShowDeckIncomplete();
  return false;
}

bool MainMenuView::StartMatchEvent(GameMatchSetting& setting) {
  if (!battle_) return false;
  return battle_->StartMatchEvent(playerDeck_, setting);
}

void MainMenuView::OnCancelMatchEvent() {
  if (battle_) battle_->OnCancelMatchEvent();
}

void MainMenuView::SelectCollectionTab() {
  FooterMenu* footer = _footerMenu.Get();
  if (footer != nullptr) footer->SelectTab(footer->GetCollectionTab());
}

void MainMenuView::ShowArenaName(const std::string& name) {
  DropShadowText* text = arenaName.Get();
  if (text != nullptr && !name.empty()) text->SetText(name);
}

void MainMenuView::ShowEventArena(const GameMatchSetting& setting) {
  if (HomeMatchServices* services = HomeMatchServices::Current()) ShowArenaName(services->EventArenaName(setting));
}

void MainMenuView::OnEventCancelled() {
  if (HomeMatchServices* services = HomeMatchServices::Current()) ShowArenaName(services->CurrentArenaName());
  FooterMenu* footer = _footerMenu.Get();
  if (footer != nullptr) footer->SelectTab(footer->GetEventsTab());
}

}  // namespace client::metagame
