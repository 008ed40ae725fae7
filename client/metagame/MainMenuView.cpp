/*
 * Runs the home tab of the main menu: battle start and search, player details, chests, the free
 * gift and the flights of received currencies. A battle press reads the deck and player facts from
 * the installed HomeMatchServices and gives them to HomeBattle, which calls back into this view as
 * its screen and reaches the services through Requests. OnInitialize binds buttons and hub signals
 * and installs static chest hooks; Unbind and RemoveChestHooks undo these. Hooks and late
 * callbacks hold an engine::Ref to the view and check it before use, because they can run after
 * the view is gone.
 */
#include "client/metagame/MainMenuView.h"

#include "client/backend/AnalyticsDataCollector.h"
#include "client/backend/ChestsDataManager.h"
#include "client/metagame/BraveryChest.h"
#include "client/metagame/ChestFlyIns.h"
#include "client/metagame/ChestInfoPopUp.h"
#include "client/metagame/ChestOpeningView.h"
#include "client/metagame/FooterMenu.h"
#include "client/metagame/HeaderMenuView.h"
#include "client/metagame/MainMenuPopUp.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/MetagameUI.h"
#include "client/metagame/NotificationIconView.h"
#include "client/metagame/UIChestCycle.h"
#include "client/metagame/ViewControllers.h"
#include "client/ui/Swipe.h"
#include "client/shell/UIFrontend.h"

#include <algorithm>

namespace client::metagame {

namespace {
// Returns the slot by reference so that Current reads and Set writes the same pointer; it is null
// until a Set.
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
  // The services are looked up at each call because they can be replaced or cleared while this
  // view lives. With none installed the request is dropped and its callback does not run; the
  // other requests work the same way.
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
  if (UIChestOpeningView* opening = _uiChestOpeningView.Get()) {
    opening->Owner()->SetActive(false);
    chestManager_.Initialize(opening);
  }
  InstallChestHooks();
  // Kept across repeated initialisation, so a HomeBattle whose callbacks are still out is not
  // replaced. It holds references to requests_ and to this view, which must both outlive it.
  if (!battle_) battle_ = std::make_unique<HomeBattle>(requests_, *this);
  // Initialisation can run again without an Unbind in between. Without this flag a second run
  // would add the button listeners twice, and one press would then call its handler twice.
  if (!bound_) {
    if (engine::Button* b = buttonBattleStart.Get()) battleClick_ = b->onClick.AddListener([this] { OnBattleStart(); });
    if (engine::Button* b = buttonBattleCancel.Get()) cancelClick_ = b->onClick.AddListener([this] { OnBattleCancel(); });
    if (CustomMainMenuButton* gift = buttonFreeGift.Get()) gift->AddListener([this] { OnFreeGiftPressed(); });
    if (engine::Button* b = buttonTrophyRoad.Get()) trophyRoadClick_ = b->onClick.AddListener([this] { OnTrophyRoadPressed(); });
    if (engine::Button* b = buttonXpRoad.Get()) xpRoadClick_ = b->onClick.AddListener([this] { OnXpRoadPressed(); });
    MetagameEvents* hub = MetagameEvents::Instance();
    Resubscribe(hub->TrophyTooltipButtonPressed, Listen(this, &MainMenuView::OnTrophyRoadPressed));
    Resubscribe(hub->EventCardLeveledUpClosePressed, Listen(this, &MainMenuView::ShowNewLevel));
    Resubscribe(hub->EventMainMenuActivated, Listen(this, &MainMenuView::OnSceneActivated));
    Resubscribe(hub->EventOnCurrencyReceived, Listen(this, &MainMenuView::ShowCurrenciesAnimation));
    bound_ = true;
  }
  ShowBattleButton(true);
  ShowPlayer();
  if (FooterMenu* footer = _footerMenu.Get()) footer->Init();
  InitShopView();
  if (FooterNotificationView* badge = _footerNotificationView.Get()) badge->Initialize();
  // Brings the battle state in line with the battle button shown above; a state left at Searching
  // would make the next press do nothing.
  battle_->ResetToIdle();
  // The action queue's shop pop-up may show again in this menu.
  if (AnalyticsDataCollector* collector = AnalyticsDataCollector::Find()) collector->SetHasShowShopPopUp(false);
}

void MainMenuView::Unbind() {
  // Both OnDeinitialize and OnDestroy come here, so the second call must find nothing left to
  // remove.
  if (!bound_) return;
  if (engine::Button* b = buttonBattleStart.Get()) b->onClick.RemoveListener(battleClick_);
  if (engine::Button* b = buttonBattleCancel.Get()) b->onClick.RemoveListener(cancelClick_);
  // This clears the gift button's whole listener list, since no id was kept for the one added in
  // OnInitialize. A listener added elsewhere goes with it.
  if (CustomMainMenuButton* gift = buttonFreeGift.Get()) gift->RemoveAllListeners();
  if (engine::Button* b = buttonTrophyRoad.Get()) b->onClick.RemoveListener(trophyRoadClick_);
  if (engine::Button* b = buttonXpRoad.Get()) b->onClick.RemoveListener(xpRoadClick_);
  MetagameEvents* hub = MetagameEvents::Instance();
  hub->TrophyTooltipButtonPressed.Disconnect(Signal<>::Bind(this, &MainMenuView::OnTrophyRoadPressed));
  hub->EventCardLeveledUpClosePressed.Disconnect(Signal<>::Bind(this, &MainMenuView::ShowNewLevel));
  hub->EventMainMenuActivated.Disconnect(Signal<>::Bind(this, &MainMenuView::OnSceneActivated));
  hub->EventOnCurrencyReceived.Disconnect(
      Signal<const std::string&, std::int32_t, engine::SceneObject*>::Bind(this, &MainMenuView::ShowCurrenciesAnimation));
  bound_ = false;
}

void MainMenuView::OnTrophyRoadPressed() {
  // The road stays closed during a search and after a match is found, so that no other view opens
  // over the start of a battle.
  if (State() != HomeState::Idle) return;
  MetagameUI* ui = MetagameUI::Instance();
  // A press that comes while the menu is being swiped belongs to the drag and does not open the
  // road. Without a menu or a swipe controller the check is passed over.
  if (Swipe* swipe = ui != nullptr ? ui->GetSwipe() : nullptr; swipe != nullptr && swipe->GetIsDragging()) return;
  if (TrophyRoadController* controller = TrophyRoadController::Instance()) controller->OpenView();
}

void MainMenuView::OnXpRoadPressed() {
  if (State() != HomeState::Idle) return;
  if (XpRoadViewController* controller = XpRoadViewController::Instance()) controller->OpenView();
}

void MainMenuView::ShowNewLevel() {
  XpLevelUpView* levelUp = _xpLevelUpView.Get();
  // The signal comes when a card level-up is closed, whether or not the player level rose too.
  // Without a new player level neither the view nor the header changes.
  if (levelUp == nullptr || !levelUp->GetHasNewLevel()) return;
  levelUp->Show();
  MetagameUI* ui = MetagameUI::Instance();
  if (HeaderMenuView* header = ui != nullptr ? ui->GetHeaderdView() : nullptr) header->UpdateLevel();
}

void MainMenuView::OnDeinitialize() {
  TabUIView::OnDeinitialize();
  // Only the buttons and signals are released here. The chest hooks stay installed until
  // OnDestroy.
  Unbind();
  if (FooterNotificationView* badge = _footerNotificationView.Get()) badge->Deinitialize();
  if (StandInShopOffers* offers = uiShopOffers.Get()) offers->OnDeinitialize();
}

void MainMenuView::OnDestroy() {
  Unbind();
  RemoveChestHooks();
  TabUIView::OnDestroy();
}

void MainMenuView::OnOpen() {
  TabUIView::OnOpen();
  if (engine::CanvasGroup* group = canvasGroup.Get()) group->alpha = 1;
  // A search or found match from before the reopening no longer counts: OnMatchFound ignores its
  // callback because the state is not Searching.
  if (battle_) battle_->ResetToIdle();
  ShowPlayer();
  RaiseGuarded(MetagameEvents::Instance()->EventMainMenuOpened);
  if (UIChestCycle* cycle = uiChestCycle.Get()) cycle->Show();
}

void MainMenuView::ShowPlayer() {
  HomeMatchServices* services = HomeMatchServices::Current();
  if (services == nullptr) return;
  if (DropShadowText* text = playerNameInput.Get()) {
    // An empty name keeps the text already on screen. The trophies below do the same for a
    // negative count, while 0 is a real value and is shown as 0.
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
  // Shared with the event flow: StartMatchEvent reads this field, and ValidateMatch overwrites it
  // with the event's deck.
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
  // Both buttons are locked first. HomeBattle then calls ShowBattleButton and
  // SetCancelInteractable, which unlock cancel again, so those calls must come after this one.
  if (engine::Button* b = buttonBattleStart.Get()) b->interactable = false;
  if (engine::Button* b = buttonBattleCancel.Get()) b->interactable = false;
  if (MetagameUI* menu = MetagameUI::Instance()) menu->HideHudMenues();
  if (MainMenuPopUp* popUp = _matchmakingView.Get()) popUp->Show();
  if (MainMenuPopUp* popUp = _searchPopUp.Get()) popUp->Show();
  if (StandInShopOffers* offers = uiShopOffers.Get()) offers->Hide();
}

// Undoes EnterSearching step by step, so a change to one of them needs its counterpart in the
// other. The pop-ups are hidden at once, without their closing animation.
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
  // Exactly one of the two buttons is shown, and both are made interactable. A caller that wants
  // cancel locked must call SetCancelInteractable after this.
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
  // The shop is looked up on first need and then kept; as long as it has not been found, each call
  // searches again.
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
  // Without services the default check has all its flags false, so the match is refused.
  const EventDeckCheck check = services != nullptr ? services->LoadEventDeck(setting) : EventDeckCheck{};
  // Stored even when the check fails, because StartMatchEvent takes its deck from here.
  // ValidateMatch therefore has to run first; otherwise the deck of the last battle press would be
  // judged.
  playerDeck_ = check.deck;
  // Only the reduced check decides here. A deck with isValidDebug true but isValid false passes,
  // and HomeBattle::StartMatchEvent then refuses it with the message and the collection tab.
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
  // An empty name leaves the previous arena name standing instead of blanking the label.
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

// Chests.

void MainMenuView::InstallChestHooks() {
  if (chestHooks_) return;
  chestHooks_ = true;
  // The hooks below are mostly static and can be called when this view is gone, so each captures
  // this reference and does nothing, or returns null, once it no longer resolves.
  const engine::Ref<MainMenuView> self(this);
  UIChestManager::Locator() = [self]() -> UIChestManager* {
    MainMenuView* view = self.Get();
    return view != nullptr ? view->GetUIChestManager() : nullptr;
  };
  UIChestToClaim::InformationPopUpOpener() = [self](const backend::ChestRewardData& chest, UIChestToClaim::ClaimCallback claim,
                                                    bool bravery, bool isLocked, bool ignoreStarsAndTime) {
    MainMenuView* view = self.Get();
    UIChestInfo* info = view != nullptr ? view->FindChestInfo() : nullptr;
    // Without an information pop-up the claim callback is dropped and never called.
    if (info == nullptr) return;
    info->Configure(chest, std::move(claim), bravery, isLocked, ignoreStarsAndTime);
    info->Show();
  };
  UIBraveryChest::Hooks().openChest = [self](const std::string& chestType, bool openInstantly, std::function<void()> onCompleted) {
    MainMenuView* view = self.Get();
    if (view == nullptr) return;
    OpenChestParams params;
    params.chestType = chestType;
    params.chestSource = EChestSource::Bravery;
    params.openInstantly = openInstantly;
    params.onCompleted = std::move(onCompleted);
    (void)view->chestManager_.OpenChest(std::move(params));
  };
  UIStarsManager::AnimateAddStarBar() = [self](std::int32_t amount) {
    MainMenuView* view = self.Get();
    if (UIChestCycle* cycle = view != nullptr ? view->uiChestCycle.Get() : nullptr) cycle->AnimateAddStarBar(amount);
  };
  if (UIChestOpeningView* opening = _uiChestOpeningView.Get()) {
    // This hook sits on the opening view and RemoveChestHooks does not clear it; the reference
    // check is what stops it after this view is gone.
    opening->animateNextChestsCycle = [self] {
      if (MainMenuView* view = self.Get()) view->AnimateNextChestsCycle();
    };
  }
}

void MainMenuView::RemoveChestHooks() {
  // A view that never installed the hooks must not clear them, since the static slots may then
  // belong to another one.
  if (!chestHooks_) return;
  chestHooks_ = false;
  UIChestManager::Locator() = nullptr;
  UIChestToClaim::InformationPopUpOpener() = nullptr;
  UIBraveryChest::Hooks().openChest = nullptr;
  UIStarsManager::AnimateAddStarBar() = nullptr;
}

UIChestInfo* MainMenuView::FindChestInfo() {
  UIFrontend* frontend = Frontend();
  return frontend != nullptr ? frontend->FindView<UIChestInfo>() : nullptr;
}

void MainMenuView::OnSceneActivated() {
  ConfigureChests();
  // ConfigureChests has just switched the bravery chest on or off, so this shows it only when the
  // current data contains one.
  if (UIBraveryChest* bravery = uiBraveryChest.Get(); bravery != nullptr && bravery->Owner()->ActiveSelf()) bravery->Show();
}

void MainMenuView::ConfigureChests() {
  const auto cycle = backend::ChestsDataManager::Instance()->GetChestsRewardDataByArena();
  if (UIBraveryChest* bravery = uiBraveryChest.Get()) {
    // Missing cycle data and a cycle without a bravery chest are treated alike: the chest's object
    // is switched off. When there is one, it is filled before it becomes active.
    const bool present = cycle != nullptr && cycle->braveryChest.has_value();
    if (present) bravery->Initialize(*cycle->braveryChest);
    bravery->Owner()->SetActive(present);
  }
  if (UIChestCycle* chests = uiChestCycle.Get(); chests != nullptr && cycle != nullptr) {
    // A cycle without a reward list is passed on as an empty list. With no cycle at all the chest
    // row keeps what it showed before.
    chests->Initialize(cycle->currentChestReward, cycle->chestsRewards.value_or(std::vector<backend::ChestRewardData>{}), cycle->chestIndex);
  }
  RefreshFreeGiftButton();
  // Raised last, so that listeners find the chest views and the gift button already up to date. It
  // is raised even when there was no data.
  RaiseGuarded(MetagameEvents::Instance()->EventChestsInitialized);
}

void MainMenuView::AnimateNextChestsCycle() {
  if (UIChestCycle* cycle = uiChestCycle.Get()) cycle->AnimateNextChests();
}

const backend::ChestData* MainMenuView::GetUserFreeGift() {
  const std::vector<backend::ChestData>* owned = UIChestManager::GetChestsToOpen();
  if (owned == nullptr) return nullptr;
  for (const backend::ChestData& chest : *owned) {
    // The first chest of the special subtype decides. If it is already opened the result is null,
    // and later chests are not looked at; a chest without an opened field counts as unopened.
    if (chest.subType.value_or("") != backend::ChestSubTypes::CHEST_SUBTYPE_SPECIAL) continue;
    return chest.opened.value_or("") != "true" ? &chest : nullptr;
  }
  return nullptr;
}

void MainMenuView::RefreshFreeGiftButton() {
  CustomMainMenuButton* gift = buttonFreeGift.Get();
  if (gift == nullptr) return;
  if (GetUserHasFreeGifts()) {
    gift->Show();
  } else {
    gift->Hide();
    gift->Owner()->SetActive(false);
  }
}

void MainMenuView::OnFreeGiftPressed() {
  const backend::ChestData* gift = GetUserFreeGift();
  if (gift == nullptr) return;
  // Copied because the gift pointer leads into the owned chest list, which may have changed by the
  // time the opening completes.
  const std::string id = gift->_id.value_or("");
  if (CustomMainMenuButton* button = buttonFreeGift.Get()) {
    // Locked while the opening is under way, so that a second press does not request the same
    // chest again.
    if (engine::Button* b = button->button.Get()) b->interactable = false;
  }
  OpenChestParams params;
  params.chestSource = EChestSource::Other;
  params.chestId = id;
  const engine::Ref<MainMenuView> self(this);
  // The gift counts as opened once the backend has opened it; a refused or failed opening
  // leaves the button to try again.
  params.onCompleted = [self, id] {
    MainMenuView* view = self.Get();
    if (view == nullptr) return;
    // The list is fetched again here rather than kept from the press. Marking the chest as opened
    // makes GetUserFreeGift pass it over, and the refresh below then hides the button.
    if (const auto owned = backend::ChestsDataManager::Instance()->GetUserChestsData(); owned != nullptr && owned->chests) {
      for (backend::ChestData& chest : *owned->chests) {
        if (chest._id.value_or("") == id) chest.opened = "true";
      }
    }
    view->RefreshFreeGiftButton();
  };
  const web::Future<web::Unit> opening = chestManager_.OpenChest(std::move(params));
  // Unlocks the button when the opening is done, separately from onCompleted, so an opening that
  // did not complete can be tried again.
  opening.OnDone([self](const web::Future<web::Unit>&) {
    MainMenuView* view = self.Get();
    CustomMainMenuButton* button = view != nullptr ? view->buttonFreeGift.Get() : nullptr;
    if (engine::Button* b = button != nullptr ? button->button.Get() : nullptr) b->interactable = true;
  });
}

void MainMenuView::StartUIAnimation() {
  // Chests cannot be opened while icons are flying. EndUIAnimation lifts this, so each start needs
  // a flight whose end callback will run.
  if (UIChestCycle* cycle = uiChestCycle.Get()) cycle->SetEnable(false);
  if (UIBraveryChest* bravery = uiBraveryChest.Get(); bravery != nullptr && bravery->Owner()->ActiveSelf()) bravery->SetCanOpenChest(false);
}

void MainMenuView::EndUIAnimation() {
  if (UIChestCycle* cycle = uiChestCycle.Get()) cycle->SetEnable(true);
  if (UIBraveryChest* bravery = uiBraveryChest.Get(); bravery != nullptr && bravery->Owner()->ActiveSelf()) bravery->SetCanOpenChest(true);
}

void MainMenuView::ShowCurrenciesAnimation(const std::string& name, std::int32_t amount, engine::SceneObject* start) {
  if (amount == 0) return;
  MetagameUI* menu = MetagameUI::Instance();
  HeaderMenuView* header = menu != nullptr ? menu->GetHeaderdView() : nullptr;
  // The first entry of the list flies gold only; the second serves gems, stars, event tickets and
  // summon scrolls. A shorter list leaves the pointer null and fly refuses.
  UIIconsAnimation* gold = !_uiCurrenciesAnimation.empty() ? _uiCurrenciesAnimation[0].Get() : nullptr;
  UIIconsAnimation* other = _uiCurrenciesAnimation.size() > 1 ? _uiCurrenciesAnimation[1].Get() : nullptr;
  // At most five icons fly, whatever the amount: 3 gives 3 icons and 250 gives 5.
  const std::int32_t icons = std::min<std::int32_t>(amount, 5);
  const engine::Ref<MainMenuView> self(this);
  const auto end = [self] {
    if (MainMenuView* view = self.Get()) view->EndUIAnimation();
  };
  // Capturing by reference is fine because fly is called only within this function. The callbacks
  // that outlast it, arrived and end, are passed on as their own copies.
  const auto fly = [&](UIIconsAnimation* flight, UIIconsAnimation::Type type, engine::SceneObject* target,
                       std::function<void(std::int32_t, bool)> arrived, bool fade) {
    // Checked before StartUIAnimation: locking the chests without a flight would leave them
    // locked, as nothing would call end.
    if (flight == nullptr || target == nullptr) return false;
    StartUIAnimation();
    flight->Owner()->SetActive(true);
    flight->SetIcon(type);
    const engine::Vector3 from = start != nullptr ? start->Position() : engine::Vector3{};
    flight->Initialize(amount, icons, target->Position(), std::move(arrived), end, from, fade);
    return true;
  };
  if (name == "Gold" || name == "Gems") {
    if (header == nullptr) return;
    const bool isGold = name == "Gold";
    CurrencyHeaderView* counter = (isGold ? header->goldView : header->gemsView).Get();
    engine::Image* icon = counter != nullptr ? counter->icon.Get() : nullptr;
    // The header can go away while the icons are in the air, so the callback holds a reference and
    // checks it at each arrival.
    const engine::Ref<HeaderMenuView> counters(header);
    const auto add = [counters, isGold](std::int32_t value, bool) {
      HeaderMenuView* live = counters.Get();
      if (live == nullptr) return;
      if (isGold) {
        live->AddGold(value);
      } else {
        live->AddGems(value);
      }
    };
    if (isGold) {
      // The stored amount already includes what was received, so the counter first steps back.
      // With 500 stored after receiving 120 it jumps to 380, and the arrivals add to it from
      // there.
      header->UpdateGold(-amount, true);
    } else {
      header->UpdateGems(-amount, true);
    }
    // Without its flight the counter goes straight to the stored value.
    if (!fly(isGold ? gold : other, isGold ? UIIconsAnimation::Type::Coins : UIIconsAnimation::Type::Gems,
             icon != nullptr ? icon->Owner() : nullptr, add, false)) {
      add(amount, true);
    }
    return;
  }
  if (name == "Stars") {
    // Raised before the flight and independent of it, so the stars update even when no icon can
    // fly. That is why no arrival callback is passed.
    RaiseGuarded(MetagameEvents::Instance()->EventUpdateStars);
    UIChestCycle* cycle = uiChestCycle.Get();
    fly(other, UIIconsAnimation::Type::Stars, cycle != nullptr ? cycle->icon.Get() : nullptr, nullptr, true);
    return;
  }
  if (name == "EventTickets" || name == "SummonScrolls") {
    FooterMenu* footer = _footerMenu.Get();
    TabView* events = footer != nullptr ? footer->GetEventsTab() : nullptr;
    // For tickets and scrolls the refresh is the arrival callback, so the event views update when
    // icons reach the events tab rather than at the start. It captures nothing and does not depend
    // on this view.
    const auto refresh = [](std::int32_t, bool) { RaiseGuarded(MetagameEvents::Instance()->EventsCurrencyRefresh); };
    fly(other, name == "EventTickets" ? UIIconsAnimation::Type::EventTickets : UIIconsAnimation::Type::SummonScrolls,
        events != nullptr ? events->Owner() : nullptr, refresh, false);
  }
}

}  // namespace client::metagame
