/*
 * Drives the main menu's frame: it holds back input while the menu loads, slides the footer and
 * player name in and out, and passes shop and events navigation on to the footer and shop view.
 * Awake registers this object as the menu host and blocks input; Initialize subscribes it to the
 * hub, whose activation event leads through OnMainMenuActivated to FinishActivation, which
 * refreshes the cards and releases input. Pop-up and summon-rift events end in HideHudMenues or
 * ShowFooterMenu. Those two share the footer's IsVisible flag, _mainMenuReady and the rearrange_
 * handle, so at most one slide is tracked at a time.
 */
#include "client/metagame/MetagameUI.h"

#include "client/backend/SettingsDataManager.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "client/metagame/HeaderMenuView.h"
#include "client/metagame/MainMenuPopUp.h"
#include "client/metagame/NotificationIconView.h"
#include "client/metagame/MenuRoutines.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/NotEnoughCurrencyPopUp.h"
#include "client/shell/Mathfx.h"
#include "client/ui/Swipe.h"

namespace client::metagame {

void MetagameUI::Awake() {
  MainMenuHost::Set(this);
  BlockInteractions();
  // The actions stay disabled until OnMainMenuActivated enables them again.
  if (StandInActionsController* actions = actionsController.Get()) actions->Disable();
}

void MetagameUI::Start() {
  // Marks the footer as shown without a slide, so a first HideHudMenues takes effect and a first
  // ShowFooterMenu returns early.
  if (FooterMenu* menu = footer.Get()) menu->IsVisible = true;
  _mainMenuReady = true;
}

void MetagameUI::OnDestroy() {
  // Both routines resume on this object's members, so they are stopped before the rest is torn
  // down.
  StopRunning(rearrange_);
  StopRunning(activation_);
  Deinitialize();
  // Clears the host only while it is still this object; another menu that has registered since
  // keeps its place.
  if (&MainMenuHost::Current() == this) MainMenuHost::Set(nullptr);
  SingletonBehaviour2<MetagameUI>::OnDestroy();
}

// Can run again without doubling a handler, because Resubscribe disconnects the same identity
// before it connects.
void MetagameUI::Initialize() {
  MetagameEvents* hub = MetagameEvents::Instance();
  Resubscribe(hub->EventMainMenuActivated, Listen(this, &MetagameUI::OnMainMenuActivated));
  Resubscribe(hub->EventMainMenuPopupOpen, Listen(this, &MetagameUI::OnMainMenuPopupOpen));
  Resubscribe(hub->EventMainMenuPopupClose, Listen(this, &MetagameUI::OnMainMenuPopupClose));
  Resubscribe(hub->EventSummonRiftPopUpOpening, Listen(this, &MetagameUI::HideHudMenues));
  Resubscribe(hub->EventSummonRiftPopUpClosing, Listen(this, &MetagameUI::ShowFooterMenu));
  // The card catalogue sits below the hub: its refresh follows a level-up, and each card it
  // adds to the player is raised on the hub.
  MetagameCardsDataProvider* cards = MetagameCardsDataProvider::Instance();
  // This links the hub straight to the card provider, not to this object, so Deinitialize needs
  // the provider itself to undo it; cards_ keeps the reference for that.
  Resubscribe(hub->EventCardLeveledUp, Listen(cards, &MetagameCardsDataProvider::RefreshCards));
  Resubscribe(cards->EventMetagameElementAddedToUser, Listen(this, &MetagameUI::OnMetagameElementAddedToUser));
  cards_ = cards;
  subscribed_ = true;
}

void MetagameUI::OnMetagameElementAddedToUser() { MetagameEvents::Instance()->EventMetagameElementAddedToUser.Emit(); }

void MetagameUI::Deinitialize() {
  // The flag makes a second call do nothing, and spares a menu that never subscribed from calling
  // Instance(), which can create a hub during teardown.
  if (!subscribed_) return;
  subscribed_ = false;
  MetagameEvents* hub = MetagameEvents::Instance();
  // Listen keeps the identity that Bind gives, so a plain Bind of the same object and method finds
  // the handler made in Initialize.
  hub->EventMainMenuActivated.Disconnect(Signal<>::Bind(this, &MetagameUI::OnMainMenuActivated));
  hub->EventMainMenuPopupOpen.Disconnect(Signal<MainMenuPopUp*>::Bind(this, &MetagameUI::OnMainMenuPopupOpen));
  hub->EventMainMenuPopupClose.Disconnect(Signal<MainMenuPopUp*>::Bind(this, &MetagameUI::OnMainMenuPopupClose));
  hub->EventSummonRiftPopUpOpening.Disconnect(Signal<>::Bind(this, &MetagameUI::HideHudMenues));
  hub->EventSummonRiftPopUpClosing.Disconnect(Signal<>::Bind(this, &MetagameUI::ShowFooterMenu));
  // The provider may have been destroyed first; then both of its links are skipped.
  if (MetagameCardsDataProvider* cards = cards_.Get()) {
    hub->EventCardLeveledUp.Disconnect(Signal<>::Bind(cards, &MetagameCardsDataProvider::RefreshCards));
    cards->EventMetagameElementAddedToUser.Disconnect(Signal<>::Bind(this, &MetagameUI::OnMetagameElementAddedToUser));
  }
  cards_ = nullptr;
}

// Gives null when the footer, its tabs view or the swipe is missing, so callers test the result.
Swipe* MetagameUI::GetSwipe() {
  FooterMenu* menu = footer.Get();
  TabsView* tabs = menu != nullptr ? menu->GetTabsView() : nullptr;
  return tabs != nullptr ? tabs->GetSwipe() : nullptr;
}

int MetagameUI::MaxLevelCard() { return backend::SettingsDataManager::Instance()->MaxCardLevel(); }

void MetagameUI::BlockInteractions() {
  // Despite its name, blockerGroup is switched off to block and on to release, while the swipe's
  // block flag takes the opposite value. EnableInteractions must mirror any change made here.
  if (engine::CanvasGroup* group = blockerGroup.Get()) {
    group->blocksRaycasts = false;
    group->interactable = false;
  }
  if (Swipe* swipe = GetSwipe()) swipe->SetBlockActive(true);
}

void MetagameUI::EnableInteractions() {
  if (engine::CanvasGroup* group = blockerGroup.Get()) {
    group->blocksRaycasts = true;
    group->interactable = true;
  }
  if (Swipe* swipe = GetSwipe()) swipe->SetBlockActive(false);
}

void MetagameUI::DisableSwipe() {
  if (Swipe* swipe = GetSwipe()) swipe->DisableSwipe(false);
}

void MetagameUI::EnableSwipe() {
  if (Swipe* swipe = GetSwipe()) swipe->EnableSwipe(false);
}

void MetagameUI::HideHudMenues() {
  FooterMenu* menu = footer.Get();
  // A repeated hide stops here, so it neither restarts the slide nor disables the swipe again.
  if (menu == nullptr || !menu->IsVisible) return;
  menu->IsVisible = false;
  // The menu stops being ready as soon as the hide begins, whereas on showing it becomes ready
  // only when the slide ends.
  _mainMenuReady = false;
  if (engine::CanvasGroup* group = menu->GetCanvasGroup()) group->interactable = false;
  StartRearrange(false);
  DisableSwipe();
}

void MetagameUI::ShowFooterMenu() {
  FooterMenu* menu = footer.Get();
  if (menu == nullptr || menu->IsVisible) return;
  menu->IsVisible = true;
  // A finished hide leaves the footer at alpha 0, so it must be made opaque before it slides in.
  menu->SetAlpha(1);
  if (engine::CanvasGroup* group = menu->GetCanvasGroup()) group->interactable = true;
  StartRearrange(true);
  EnableSwipe();
}

// Jumps to the end state with no slide. The header, player name and swipe are left as they are,
// and EventMainMenuShow is not raised.
void MetagameUI::ShowFooterInstantly(bool visible) {
  // A slide still running would move the footer away again on its next frame.
  StopRunning(rearrange_);
  if (FooterMenu* menu = footer.Get()) {
    menu->IsVisible = visible;
    menu->SetAlpha(visible ? 1.0f : 0.0f);
    if (engine::CanvasGroup* group = menu->GetCanvasGroup()) {
      group->interactable = visible;
      group->blocksRaycasts = visible;
    }
  }
  SetFooterContent(visible ? footerVisiblePosition : footerHiddenPosition);
  _mainMenuReady = visible;
}

void MetagameUI::OpenShopFromMainMenu() {
  if (FooterMenu* menu = footer.Get()) menu->SelectRightTab();
}

void MetagameUI::OpenShopTab() {
  if (FooterMenu* menu = footer.Get()) menu->SelectTab(menu->GetShopTab());
}

void MetagameUI::OpenEventsFromMainMenu() {
  if (FooterMenu* menu = footer.Get()) menu->SelectTab(menu->GetEventsTab());
}

void MetagameUI::SetBackgroundAlpha(float alpha) {
  if (engine::CanvasGroup* group = mainMenuViewBackgroundCanvasGroup.Get()) group->alpha = alpha;
}

void MetagameUI::HideMainBackground() { SetBackgroundAlpha(0); }
void MetagameUI::ShowMainBackground() { SetBackgroundAlpha(1); }

void MetagameUI::OnMainMenuPopupOpen(MainMenuPopUp* popUp) {
  if (popUp == nullptr) return;
  // Handled apart from hideFooter, since HideHudMenues returns before its own swipe call when the
  // footer is already hidden.
  if (popUp->modifiesSwipe) DisableSwipe();
  if (popUp->hideFooter) HideHudMenues();
}

void MetagameUI::OnMainMenuPopupClose(MainMenuPopUp* popUp) {
  if (popUp == nullptr) return;
  if (popUp->modifiesSwipe) EnableSwipe();
  if (popUp->hideFooter) ShowFooterMenu();
}

void MetagameUI::OnMainMenuActivated() {
  if (MainMenuView* home = mainMenuView.Get()) home->SetAlpha(1);
  if (FooterMenu* menu = footer.Get()) menu->SetAlpha(1);
  if (HeaderMenuView* top = header.Get()) top->SetAlpha(1);
  StandInActionsController* actions = actionsController.Get();
  if (actions != nullptr) {
    actions->Enable();
    actions->CheckActions();
  }
  // Drops a wait left from an earlier activation, so that it cannot finish a second time.
  StopRunning(activation_);
  // The menu opens once the queued actions are done; a menu that cannot run routines
  // (inactive) does not wait.
  if (actions != nullptr && actions->IsRunning() && IsActiveAndEnabled()) {
    activation_ = StartOn(*this, Activate());
  } else {
    FinishActivation();
  }
}

engine::Routine MetagameUI::Activate() {
  for (;;) {
    // Looked up again on each pass, as the controller can disappear between frames; that ends the
    // wait too.
    StandInActionsController* actions = actionsController.Get();
    if (actions == nullptr || !actions->IsRunning()) break;
    co_await engine::NextFrame{};
  }
  activation_ = {};
  FinishActivation();
}

void MetagameUI::FinishActivation() {
  RefreshCardViews();
  EnableInteractions();
}

void MetagameUI::RefreshCardViews() {
  MetagameCardsDataProvider* cards = MetagameCardsDataProvider::Instance();
  if (cards == nullptr) return;
  // The provider is brought up to date before the footer badge refreshes.
  cards->OnCardsLoaded();
  cards->RefreshCards();
  MainMenuView* home = mainMenuView.Get();
  if (FooterNotificationView* badge = home != nullptr ? home->GetFooterNotificationView() : nullptr) badge->Refresh();
}

UIChestManager* MetagameUI::GetUIChestManager() const {
  MainMenuView* home = mainMenuView.Get();
  return home != nullptr ? home->GetUIChestManager() : nullptr;
}

StandInShopView* MetagameUI::GetShopView() const {
  MainMenuView* home = mainMenuView.Get();
  return home != nullptr ? home->GetShopView() : nullptr;
}

void MetagameUI::GoToShopCurrency(int prizeType) {
  StandInShopView* shop = GetShopView();
  if (shop == nullptr) return;
  // The shop holds no special offer, so each currency goes to its own section.
  switch (prizeType) {
    case NotEnoughCurrencyPopUp::PrizeSoftCoin: shop->SetCoinsPosition(false); break;
    case NotEnoughCurrencyPopUp::PrizeHardCoin: shop->SetGemsPosition(false); break;
    case NotEnoughCurrencyPopUp::PrizeSummonScrolls: shop->SetSummonScrollPosition(false); break;
    // Any other prize type leaves the shop where it is.
    default: break;
  }
}

void MetagameUI::SetShopCoinsPosition(bool animated) {
  if (StandInShopView* shop = GetShopView()) shop->SetCoinsPosition(animated);
}

void MetagameUI::SetShopGemsPosition(bool animated) {
  if (StandInShopView* shop = GetShopView()) shop->SetGemsPosition(animated);
}

void MetagameUI::SetFooterContent(engine::Vector3 position) {
  FooterMenu* menu = footer.Get();
  engine::SceneObject* content = menu != nullptr ? menu->content.Get() : nullptr;
  if (content != nullptr) content->localPosition = position;
}

void MetagameUI::SetPlayerName(engine::Vector3 position) {
  if (engine::SceneObject* block = playerName.Get()) block->localPosition = position;
}

void MetagameUI::StartRearrange(bool visible) {
  // Two slides running together would fight over the same positions, so the newer one replaces the
  // older.
  StopRunning(rearrange_);
  if (HeaderMenuView* top = header.Get()) top->EnterHeader(visible);
  // A menu that cannot run routines (inactive) rearranges at once.
  if (IsActiveAndEnabled()) {
    rearrange_ = StartOn(*this, Rearrange(visible));
  } else {
    FinishRearrange(visible);
  }
}

engine::Routine MetagameUI::Rearrange(bool visible) {
  float elapsed = 0;
  // The test uses the previous step's t, so the last step may pass 1. If StepTime gives 0.6 and
  // then 1.1, both are drawn, each followed by a frame's wait; then the loop ends and
  // FinishRearrange sets the exact end positions.
  for (float t = 0; t <= 1;) {
    elapsed += engine::Engine::Get().GetTime().DeltaTime();
    t = StepTime(elapsed, timeToShow);
    // With no duration, the slide ends here without drawing a step or waiting a frame.
    if (t > 1 && timeToShow <= 0) break;
    if (visible) {
      SetFooterContent(Mathfx::Berp(footerHiddenPosition, footerVisiblePosition, t));
      SetPlayerName(Mathfx::Berp(playerNameHiddenPos, playerNameVisiblePos, t));
    } else {
      SetFooterContent(Mathfx::Sinerp(footerVisiblePosition, footerHiddenPosition, t));
      SetPlayerName(Mathfx::Sinerp(playerNameVisiblePos, playerNameHiddenPos, t));
    }
    co_await engine::NextFrame{};
  }
  // Cleared before finishing because EventMainMenuShow handlers may start a new slide; clearing
  // afterwards would lose its handle.
  rearrange_ = {};
  FinishRearrange(visible);
}

void MetagameUI::FinishRearrange(bool visible) {
  SetFooterContent(visible ? footerVisiblePosition : footerHiddenPosition);
  SetPlayerName(visible ? playerNameVisiblePos : playerNameHiddenPos);
  if (visible) {
    // Set before the event is raised, so its handlers already find the menu ready.
    _mainMenuReady = true;
    MetagameEvents::Instance()->EventMainMenuShow.Emit();
  } else {
    // The footer turns transparent only after the slide, so it stays in view on its way out.
    if (FooterMenu* menu = footer.Get()) menu->SetAlpha(0);
    _mainMenuReady = false;
  }
}

}  // namespace client::metagame
