/*
 * Runs the deck builder screen: it creates a collection widget per card, mirrors equipped cards
 * into the deck slots and switches between idle, waiting for a slot and card info. Configure comes
 * before Init, which builds widgets and loads the active deck; OnOpen then refreshes them and
 * OnClosed saves. Clicks arrive through widget callbacks and menu events, and equipping ends in
 * EquipCardOnSlot. The slot widgets hold the deck being edited, while _localDecks keeps the card
 * ids of the three decks, so the slots must be written back before another deck is loaded.
 */
#include "client/metagame/DeckBuilderView.h"

#include <algorithm>
#include <memory>

#include "client/analytics/AnalyticsBridge.h"
#include "client/backend/CardsDataManager.h"
#include "client/backend/DataManagerUtils.h"
#include "client/backend/SaveGameManager.h"
#include "client/cards/CardSaveHelper.h"
#include "client/cards/DeckInfo.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "client/match/SoundHelpers.h"
#include "client/metagame/MenuRoutines.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/HeaderMenuView.h"
#include "client/metagame/MetagameUI.h"
#include "client/metagame/NotificationIconView.h"
#include "client/metagame/ViewControllers.h"
#include "client/shell/Mathfx.h"
#include "client/ui/UiHelpers.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/lockstep/AssetId.h"
#include "simulation/core/Constants.h"

namespace client::metagame {

namespace {

using Type = MetagameCard::CardType;

void Play(const char* sound) { UtilsAudio::PlaySound(sound); }

}  // namespace

// The two send operations are replaceable functions in one shared static, returned by mutable
// reference. Either may be set empty, which is why Save tests them before calling.
DeckBuilderView::DeckSends& DeckBuilderView::Sends() {
  static DeckSends sends{
      [](std::function<backend::DeckData()> record, std::int32_t slot) {
        // The record is built inside the retried lambda, so a retry sends the deck as it is at
        // that moment. The create operation below instead captures a finished record and repeats
        // it unchanged.
        backend::DataManagerUtils::InvokeWithRetry(
            [record = std::move(record), slot] { return backend::CardsDataManager::Instance()->SetDeck(record(), slot); }, nullptr, nullptr,
            -1, false, true);
      },
      [](backend::DeckData record, std::int32_t slot) {
        backend::DataManagerUtils::InvokeWithRetry(
            [record = std::move(record), slot] { return backend::CardsDataManager::Instance()->CreateNewDeck(record, slot); }, nullptr,
            nullptr, -1, false, true);
      }};
  return sends;
}

// Without a menu instance the tutorial counts as inactive, so the guards built on this let the
// player's input through.
bool DeckBuilderView::TutorialActive() {
  const MetagameUI* menu = MetagameUI::Instance();
  return menu != nullptr && menu->GetIsTutorialActive();
}

// Has to run before Init: CreateWidget hands parentCanvas_ to the widgets and falls back to the
// view's own canvas while it is null. The two limits are read in OnLateUpdate.
void DeckBuilderView::Configure(TabUIView* tabView, engine::Canvas* parent, engine::SceneObject* topLimit, engine::SceneObject* bottomLimit) {
  _tabView = tabView;
  parentCanvas_ = parent;
  appearLimitPosition = topLimit;
  appearBottomLimitPosition = bottomLimit;
  if (TabsViewDeckSlots* tabs = tabsViewDeckSlots.Get()) {
    if (Swipe* swipe = tabs->swipeController ? tabs->swipeController.Get() : tabs->GetSwipe()) swipe->canvas = parent;
  }
}

// Returns a reference, so a slot outside 0 to 2 gets a static empty optional instead of a
// temporary that would dangle. A deck without cards is different: it is a present but empty
// vector.
const std::optional<std::vector<std::string>>& DeckBuilderView::LocalDeckIds(std::int32_t slot) const {
  static const std::optional<std::vector<std::string>> none;
  return slot >= 0 && slot < 3 ? _localDecks[static_cast<std::size_t>(slot)].referenceCardIds : none;
}

// Builds the widget for one card and files it in the list of its type, the id map and
// _cardsInBuild. The result is null for another card type, a missing template or a template
// without a CardView, and Init then does not advance the position. An asset name without a slash
// is used whole, because npos + 1 wraps to 0.
CardView* DeckBuilderView::CreateWidget(MetagameCard* card, std::int32_t position) {
  engine::SceneObject* templ = nullptr;
  engine::SceneObject* parent = nullptr;
  std::vector<CardView*>* list = nullptr;
  switch (card->cardType()) {
    case Type::Hero: templ = heroTemplate.Get(), parent = heroesContainer.Get(), list = &_heroCards; break;
    case Type::Tower: templ = towerTemplate.Get(), parent = towersContainer.Get(), list = &_towerCards; break;
    case Type::Power: templ = powerTemplate.Get(), parent = powersContainer.Get(), list = &_powerCards; break;
    default: return nullptr;
  }
  if (templ == nullptr) return nullptr;
  engine::SceneObject* object = engine::Engine::Get().Instantiate(*templ, parent);
  // Named after its card ("towers/archer" → "archer"), so that each widget has a path of its own.
  object->SetName(card->asset.substr(card->asset.rfind('/') + 1));
  object->SetActive(true);
  auto* widget = object->GetComponentInChildren<CardView>(true);
  if (widget == nullptr) return nullptr;
  widget->SetPosition(position);
  // The badge moves from its widget to the shared layer, so that SetState can hide or show the
  // badges with a single alpha. Its place is then taken from the widget's marker.
  if (NotificationIconView* badge = widget->GetNotification(); badge != nullptr && notificationsLayer) {
    badge->Owner()->SetParent(notificationsLayer->Owner(), false);
    if (engine::SceneObject* at = widget->GetNotificationPosition()) badge->Owner()->SetPosition(at->Position());
  }
  list->push_back(widget);
  widget->parentCanvas = parentCanvas_.Get() != nullptr ? parentCanvas_ : canvas;
  widget->Configure(card);
  // The callbacks capture a bare this, so the widget must not fire them once the view is gone.
  widget->ConfigureCallbacks([this](CardView* w) { OnSelectCardClick(w); }, [this](CardView* w) { OnEquipCardClick(w); },
                             [this](CardView* w) { OnUnEquipCardClick(w); }, [this](CardView* w) { OnInfoCardClick(w); });
  // Keyed by asset id, the same value the local save stores, which lets Init match saved levels to
  // widgets. Should two cards share an id, the later widget replaces the earlier one here, though
  // both stay in _cardsInBuild.
  _cardsDict[card->GetAssetID().Value] = widget;
  _cardsInBuild.push_back(widget);
  return widget;
}

void DeckBuilderView::Init() {
  // The lists start present but empty. Save skips empty lists, so a deck that was never filled in
  // is not sent as a deck without cards.
  for (LocalDeck& deck : _localDecks) deck.referenceCardIds = std::vector<std::string>{};
  _allCards.clear();
  // On an iPad the sections, deck and divider get a fixed width. The divider is wider by 15
  // percent: a width of 1000 gives 1150.
  if (ScreenUtils::IsIPad()) {
    for (DeckCardContainer* c : {heroesCardContainer.Get(), towersCardContainer.Get(), powersCardContainer.Get()}) {
      if (c != nullptr && c->GetHeaderRectTransform() != nullptr) c->GetHeaderRectTransform()->rect.sizeDelta.x = ipadContainersWidth;
    }
    if (engine::SceneObject* deck = deckContainer.Get()) deck->rect.sizeDelta.x = ipadContainersWidth;
    if (engine::SceneObject* divider = viewportDivider.Get()) divider->rect.sizeDelta.x = ipadContainersWidth * 1.15f;
  }
  if (ScrollLinksView* links = scrollLinksView.Get()) {
    links->Initialize(*this);
    // The remembered pointer doubles as a guard: a second Init without Deinitialize between them
    // does not add a second listener. The exit button below works the same way.
    if (engine::ScrollRect* scroll = links->scrollRect.Get(); scroll != nullptr && listenedScroll_ == nullptr) {
      scrollListener_ = scroll->onValueChanged.AddListener([this](engine::Vector2) { OnScrollValueChanged(); });
      listenedScroll_ = scroll;
    }
  }
  if (DeckEquippingPanel* panel = equippingPanel.Get()) panel->Initialize([this] { OnEquipCancelled(); });
  if (engine::Button* exit = exitEquipButton.Get(); exit != nullptr && listenedExit_ == nullptr) {
    exitListener_ = exit->onClick.AddListener([this] { OnEquipCancelled(); });
    listenedExit_ = exit;
  }

  MetagameCardsDataProvider* provider = MetagameCardsDataProvider::Instance();
  const std::vector<MetagameCard*>& cards = provider->GetAllCards();
  auto* data = backend::CardsDataManager::Instance();
  // Copies the backend's hidden flag onto the cards before widgets are configured from them. A
  // card without a backend entry is logged and keeps its current flag, but still gets a widget.
  for (MetagameCard* card : cards) {
    if (auto entry = data->GetCardReferenceByAssetId(card->GetAssetID().Value)) {
      card->_cardsSave.isHidden = entry->hidden;
    } else {
      engine::Logger::LogError(card->GetName() + " asset GUID does not match the card reference reference from backend");
    }
  }
  // One pass per type gives each type its own positions from zero. For cards in the order tower,
  // hero, tower, the hero gets 0 and the towers 0 and 1; _cardsInBuild then holds heroes, towers
  // and powers in that order.
  for (Type type : {Type::Hero, Type::Tower, Type::Power}) {
    std::int32_t position = 0;
    for (MetagameCard* card : cards) {
      if (card->cardType() == type && CreateWidget(card, position) != nullptr) ++position;
    }
  }
  // Hero, powers, towers: RefreshLocalDecks walks this list, so this is also the order in which a
  // deck's ids are written. Unassigned slots are left out, so later loops need no null test.
  _deckCardViews.clear();
  if (equippedHero) _deckCardViews.push_back(equippedHero.Get());
  for (auto& slot : equippedPowers) {
    if (slot) _deckCardViews.push_back(slot.Get());
  }
  for (auto& slot : equippedTowers) {
    if (slot) _deckCardViews.push_back(slot.Get());
  }
  std::int32_t heroes = 0, powers = 0, towers = 0;
  for (CardView* slot : _deckCardViews) {
    const bool hero = slot == equippedHero.Get();
    const bool power = std::any_of(equippedPowers.begin(), equippedPowers.end(), [slot](const auto& r) { return r.Get() == slot; });
    // Each kind counts its own slots from zero; a slot that is neither the hero's nor a power's is
    // taken to be a tower's.
    slot->SetPosition(hero ? heroes++ : power ? powers++ : towers++);
    if (NotificationIconView* badge = slot->GetNotification(); badge != nullptr && notificationsLayer) {
      badge->Owner()->SetParent(notificationsLayer->Owner(), false);
      if (engine::SceneObject* at = slot->GetNotificationPosition()) badge->Owner()->SetPosition(at->Position());
    }
    // Despite its name, the flag marks deck slots, not the collection widgets in _cardsInBuild.
    // OnSelectCardClick relies on it to accept only slots as targets during a wait.
    slot->isBuildView = true;
    slot->parentCanvas = canvas;
  }

  // The minimum level comes first as a base, and the local save read below overwrites it just for
  // the cards it lists. Saved entries whose id has no widget are skipped.
  for (CardView* widget : _cardsInBuild) {
    if (MetagameCard* card = widget->GetMetagameCard()) widget->SetLevel(card->GetMinLevel(card->_cardsSave.Level));
  }
  LoadActiveDeck();
  backend::CardsSave& save = CardSaveHelper::Instance()->LoadCardsLocalSave(cards);
  for (const backend::CardSave& entry : save.Cards) {
    auto found = _cardsDict.find(entry.AssetGuid);
    if (found == _cardsDict.end()) continue;
    found->second->SetLevel(entry.Level);
    if (MetagameCard* card = found->second->GetMetagameCard()) card->SetAcknowledged(entry.Acknowledged);
  }

  // Connected after LoadActiveDeck, so that on a first Init the tab selection made there cannot
  // come back through OnSelectSlot and switch decks.
  if (TabsViewDeckSlots* tabs = tabsViewDeckSlots.Get()) tabs->EventOnTabClick.Connect(Signal<TabView*>::Bind(this, &DeckBuilderView::OnSelectSlot));
  for (CardView* floating : {equippingCardPower.Get(), equippingCardTower.Get()}) {
    if (floating != nullptr) floating->ClearSlot();
  }
  // The power card is just the starting choice; entering the wait picks the floating card by type.
  _equippingCard = equippingCardPower.Get();
  if (_equippingCard != nullptr) _equippingCard->SetState(CardUIState::Hidden);

  for (DeckCardContainer* c : {heroesCardContainer.Get(), towersCardContainer.Get(), powersCardContainer.Get()}) {
    if (c != nullptr) c->Initialize([this] { OnCardsOrderSet(); });
  }
  if (CardSelection* selection = cardSelection.Get()) selection->Initialize();
  Subscribe(true);

  SetState(DeckBuilderUIState::Idle);
  _scrollAndLayoutsEnabled = true;
  _firstTimeOpen = true;
  _initialized = true;
  // FTUECompleted yields a callable that may be empty, so it is tested before it is called.
  if (const auto& ftueCompleted = DeckInfo::FTUECompleted(); ftueCompleted && ftueCompleted()) backend::SaveGameManager::SaveAutofillDeck(false);
}

// Connects or disconnects the same list of events, which keeps the two directions from drifting
// apart. The flag makes repeated calls harmless. Disconnecting relies on a handler bound again
// from the same object and method matching the connected one.
void DeckBuilderView::Subscribe(bool on) {
  if (on == subscribed_) return;
  subscribed_ = on;
  MetagameEvents* hub = MetagameEvents::Instance();
  auto link = [on](auto& signal, auto handler) {
    if (on) {
      signal.Connect(handler);
    } else {
      signal.Disconnect(handler);
    }
  };
  link(hub->EventMetagameElementAddedToUser, Signal<>::Bind(this, &DeckBuilderView::OnElementAdded));
  link(hub->EventMainMenuActivated, Signal<>::Bind(this, &DeckBuilderView::OnMainMenuActivated));
  link(hub->EventCardInfoUsePressed, Signal<CardInfoView*>::Bind(this, &DeckBuilderView::OnCardInfoUse));
  link(hub->EventCardInfoUnequipPressed, Signal<>::Bind(this, &DeckBuilderView::OnCardInfoUnequip));
  link(hub->EventCardInfoClosed, Signal<>::Bind(this, &DeckBuilderView::OnCardInfoClosedEvent));
  link(hub->EventCardLeveledUpClosePressed, Signal<>::Bind(this, &DeckBuilderView::OnLeveledUpClose));
  link(hub->EventCardInfoUpgradePressed, Signal<>::Bind(this, &DeckBuilderView::OnCardInfoUpgrade));
  link(hub->EventCardInfoRenderTextureBlitted, Signal<>::Bind(this, &DeckBuilderView::OnRenderTextureBlitted));
  // EventCardInfoOpened is connected on demand by OnInfoCardClick, so it is not in the list above
  // and is dropped here only if it is still pending.
  if (!on && listeningInfoOpened_) {
    hub->EventCardInfoOpened.Disconnect(Signal<>::Bind(this, &DeckBuilderView::OnCardInfoOpened));
    listeningInfoOpened_ = false;
  }
}

// The card comes from the controller, not from the argument; if it is no CardView, nothing is
// equipped but the screen is still restored. Passing false matters: equipping may have started a
// wait for a slot, and forcing Idle would cancel it at once.
void DeckBuilderView::OnCardInfoUse(CardInfoView* /*view*/) {
  const CardInfoController* info = CardInfoController::Instance();
  if (auto* widget = info != nullptr ? dynamic_cast<CardView*>(info->CardView()) : nullptr) OnEquipCardClick(widget);
  OnCardInfoClosed(false);
}

void DeckBuilderView::OnCardInfoUnequip() {
  OnUnEquipCardClick(_selectedCard);
  OnCardInfoClosed(false);
}

void DeckBuilderView::OnCardInfoUpgrade() {
  if (TabUIView* tab = _tabView.Get(); tab != nullptr && tab->canvasGroup) tab->canvasGroup->alpha = 0;
}

void DeckBuilderView::OnLeveledUpClose() {
  OnCardInfoClosed(true);
  if (TabUIView* tab = _tabView.Get(); tab != nullptr && tab->canvasGroup) tab->canvasGroup->alpha = 1;
}

// Ignored while the view is closed, so that card info opened from another screen does not lose its
// background here. OnCardInfoClosed brings back the background, footer and header.
void DeckBuilderView::OnRenderTextureBlitted() {
  if (!IsOpen()) return;
  if (MetagameUI* menu = MetagameUI::Instance()) {
    menu->HideMainBackground();
    menu->ShowFooterInstantly(false);
    if (HeaderMenuView* header = menu->GetHeaderdView()) header->EnterHeaderInstantly(false);
  }
}

void DeckBuilderView::Deinitialize() {
  // The raw pointer is used only if the reference still yields the same button. After the button
  // is destroyed or exchanged the comparison fails and the old pointer is never dereferenced.
  // Setting it to null allows a later Init to listen again.
  if (listenedExit_ != nullptr && exitEquipButton.Get() == listenedExit_) listenedExit_->onClick.RemoveListener(exitListener_);
  listenedExit_ = nullptr;
  if (ScrollLinksView* links = scrollLinksView.Get(); links != nullptr && listenedScroll_ != nullptr && links->scrollRect.Get() == listenedScroll_) {
    listenedScroll_->onValueChanged.RemoveListener(scrollListener_);
  }
  listenedScroll_ = nullptr;
  // Both routines resume into this view, so they are stopped before the parts they touch are shut
  // down.
  StopRunning(reorder_);
  StopRunning(quickAccess_);
  if (CardSelection* selection = cardSelection.Get()) selection->Deinitialize();
  if (DeckEquippingPanel* panel = equippingPanel.Get()) panel->Deinitialize();
  for (CardView* widget : _cardsInBuild) widget->Deinitialize();
  if (TabsViewDeckSlots* tabs = tabsViewDeckSlots.Get()) tabs->EventOnTabClick.Disconnect(Signal<TabView*>::Bind(this, &DeckBuilderView::OnSelectSlot));
  Subscribe(false);
  if (_deckHighlight != nullptr) _deckHighlight->RemoveHighlight();
}

void DeckBuilderView::LoadActiveDeck() {
  auto selected = backend::CardsDataManager::Instance()->GetSelectedDeck();
  // Set directly and not through SetSlot, which would first store the current slot widgets as the
  // old deck and then report the slot back to the backend. The footers are refreshed last, when
  // the deck is in place.
  _selectedSlot = selected.slot;
  if (TabsViewDeckSlots* tabs = tabsViewDeckSlots.Get()) tabs->SelectTab(selected.slot);
  LoadDeckByDeckData(selected.deck);
  std::vector<FooterNotificationView*> footers;
  engine::Engine::Get().FindObjectsOfType(footers, false);
  for (FooterNotificationView* footer : footers) footer->Refresh();
}

// Fills the slots from a deck record. The slots are cleared first, so a missing deck or id list
// leaves an empty deck. Ids are resolved in steps: card id to owned card, owned card to reference
// entry, entry to widget.
void DeckBuilderView::LoadDeckByDeckData(const std::optional<backend::DeckData>& deck) {
  for (CardView* slot : _deckCardViews) slot->ClearSlot();
  if (!deck || !deck->referenceCardIds) return;
  auto* data = backend::CardsDataManager::Instance();
  auto owned = data->GetCards();
  std::vector<backend::CardData> records;
  // Ids that the player does not own are dropped without a message. The order of the rest is kept,
  // since it decides which slot a card gets.
  for (const std::string& id : *deck->referenceCardIds) {
    if (!owned) break;
    auto found = std::find_if(owned->begin(), owned->end(), [&id](const backend::CardData& c) { return c._id == id; });
    if (found != owned->end()) records.push_back(*found);
  }
  std::size_t towers = 0, powers = 0;
  for (const backend::CardData& record : records) {
    auto entry = data->GetCardReferenceById(record.referenceCardId.value_or(""));
    if (!entry) {
      AnalyticsBridge::LogError("Card reference not found for: " + record.referenceCardId.value_or(""));
      continue;
    }
    // The entry names its asset as text, so the widget's id is turned into hex text as well. The
    // comparison is exact, which means that letter case has to agree.
    const std::string wanted = "[" + entry->reference.value_or("") + "]";
    for (CardView* widget : _cardsInBuild) {
      if ("[" + lockstep::AssetIdHex(widget->AssetGuid().Value) + "]" != wanted) continue;
      widget->SetEquipped(true);
      widget->SetState(CardUIState::Hidden);
      CardView* slot = nullptr;
      if (widget->CardType() == Type::Tower) {
        // Two limits apply: the game's maximum and the slots in the scene, the latter also
        // guarding the index. The counter moves only when a slot is taken, so the first tower goes
        // to index 0 and the second to index 1.
        if (towers < sim::Constants::TowersMaxAvailable && towers < equippedTowers.size()) slot = equippedTowers[towers++].Get();
      } else if (widget->CardType() == Type::Power) {
        if (powers < sim::Constants::PowersMaxAvailable && powers < equippedPowers.size()) slot = equippedPowers[powers++].Get();
      } else if (widget->CardType() == Type::Hero) {
        slot = equippedHero.Get();
      }
      if (slot != nullptr) {
        slot->Equip(*widget);
        slot->SetState(CardUIState::Idle);
      }
    }
  }
}

// Unassigned references are left out, so callers can use the pointers without a test. The result
// follows the slot order, which makes the first empty slot found by OnEquipCardClick the lowest
// one.
std::vector<CardView*> DeckBuilderView::SlotsOfType(Type type) const {
  std::vector<CardView*> out;
  if (type == Type::Hero) {
    if (equippedHero) out.push_back(equippedHero.Get());
  } else if (type == Type::Tower) {
    for (const auto& s : equippedTowers) {
      if (s) out.push_back(s.Get());
    }
  } else if (type == Type::Power) {
    for (const auto& s : equippedPowers) {
      if (s) out.push_back(s.Get());
    }
  }
  return out;
}

DeckCardContainer* DeckBuilderView::Container(Type type) const {
  switch (type) {
    case Type::Hero: return heroesCardContainer.Get();
    case Type::Tower: return towersCardContainer.Get();
    case Type::Power: return powersCardContainer.Get();
    default: return nullptr;
  }
}

// Does nothing when the state is unchanged, so the work in the cases belongs to a transition.
// Callers that need the selection cleared while already Idle, such as EquipCardOnSlot, call
// ClearSelection themselves. The equipCard argument matters only for WaitingEquip.
void DeckBuilderView::SetState(DeckBuilderUIState state, CardView* equipCard) {
  if (state == _state) return;
  // Idle needs to know where it came from: the way back from a wait undoes more than the way back
  // from card info.
  const DeckBuilderUIState previous = _state;
  _state = state;
  for (Type type : {Type::Hero, Type::Tower, Type::Power}) {
    if (DeckCardContainer* c = Container(type)) c->Owner()->SetActive(true);
  }
  // The list is locked during the wait, because the deck has been moved to a fixed place for
  // picking a slot.
  if (ScrollLinksView* links = scrollLinksView.Get()) links->SetScrollEnabled(state != DeckBuilderUIState::WaitingEquip);
  MetagameUI* menu = MetagameUI::Instance();
  TabsViewDeckSlots* tabs = tabsViewDeckSlots.Get();
  // Highlight and mask change together: the wait raises the deck and turns the mask off, and the
  // other states reverse both.
  auto removeHighlight = [this] {
    if (_deckHighlight != nullptr) _deckHighlight->RemoveHighlight();
    if (engine::RectMask2D* mask = viewportMask.Get()) mask->SetEnabled(true);
  };
  auto showExit = [this](bool on) {
    if (engine::Button* exit = exitEquipButton.Get()) exit->Owner()->SetActive(on);
  };
  auto showDivider = [this](bool on) {
    if (engine::SceneObject* divider = viewportDivider.Get()) divider->SetActive(on);
  };
  auto badges = [this](float alpha) {
    if (engine::CanvasGroup* layer = notificationsLayer.Get()) layer->alpha = alpha;
  };
  switch (state) {
    case DeckBuilderUIState::CardInfo:
      badges(0);
      if (DeckEquippingPanel* panel = equippingPanel.Get()) panel->HideEquippingPanel();
      if (tabs != nullptr) tabs->DisableInteraction();
      removeHighlight();
      showExit(false);
      showDivider(true);
      if (menu != nullptr) menu->DisableSwipe();
      if (TabUIView* tab = _tabView.Get(); tab != nullptr && tab->canvasGroup) tab->canvasGroup->alpha = 0;
      break;
    case DeckBuilderUIState::WaitingEquip: {
      if (DeckEquippingPanel* panel = equippingPanel.Get()) panel->ShowEquippingPanel();
      badges(0);
      // Marks the slots of the card's own type as targets. Entering Idle later resets the ones
      // still waiting.
      if (equipCard != nullptr) {
        for (CardView* slot : SlotsOfType(equipCard->CardType())) slot->SetState(CardUIState::WaitingEquip);
      }
      if (tabs != nullptr) tabs->DisableInteraction();
      if (equipCard != nullptr) {
        equipCard->SetState(CardUIState::Hidden);
        CardView* floating = equipCard->CardType() == Type::Tower ? equippingCardTower.Get() : equippingCardPower.Get();
        _equippingCard = floating;
        if (floating != nullptr) {
          // Equipping the floating card records the collection widget as its source.
          // OnSelectCardClick and OnEquipCancelled later ask SourceCard for it to learn which card
          // is waiting.
          floating->Owner()->SetActive(true);
          floating->Equip(*equipCard);
          floating->SetState(CardUIState::Equipping);
        }
      }
      if (engine::SceneObject* deck = deckContainer.Get()) {
        // The highlighter is created on the first wait and then reused. With a canvas order of 10
        // the deck is raised to 12; without a canvas it gets 2.
        if (_deckHighlight == nullptr) _deckHighlight = Owner()->AddComponent<HighlightElementUI>();
        const engine::Canvas* c = canvas.Get();
        _deckHighlight->Highlight(*deck, (c != nullptr ? c->sortingOrder : 0) + 2);
      }
      if (ScrollLinksView* links = scrollLinksView.Get()) links->SetVerticalScrollNormalizedValue(scrollEquippingPosition);
      AnimateQuickAccess(false);
      if (engine::RectMask2D* mask = viewportMask.Get()) mask->SetEnabled(false);
      // Placed after the scroll value has been set, so the marker has the last word on height and
      // depth. The horizontal position is kept.
      if (engine::SceneObject* content = scrollContent.Get(); content != nullptr && waitingEquipPosition) {
        const engine::Vector3 marker = waitingEquipPosition->localPosition;
        content->localPosition = {content->localPosition.x, marker.y, marker.z};
      }
      showExit(true);
      showDivider(false);
      if (menu != nullptr) menu->DisableSwipe();
      break;
    }
    case DeckBuilderUIState::Idle:
      if (menu != nullptr) menu->EnableSwipe();
      ClearSelection();
      for (CardView* slot : _deckCardViews) {
        // A slot that has just received a card was already set to Idle by EquipCardOnSlot, so only
        // the untouched targets are reset here.
        if (slot->State() == CardUIState::WaitingEquip) slot->SetState(CardUIState::Idle);
      }
      if (tabs != nullptr && IsOpen()) tabs->EnableInteraction();
      removeHighlight();
      showDivider(true);
      // Only the wait moves the content to the marker, so only its end scrolls back to the start.
      if (previous == DeckBuilderUIState::WaitingEquip) {
        if (ScrollLinksView* links = scrollLinksView.Get()) links->BerpScrollToStart(nullptr, false, false);
      }
      // Card info does not slide the quick access bar out, so coming back from it must not play
      // the slide in again.
      if (IsOpen() && previous != DeckBuilderUIState::CardInfo) AnimateQuickAccess(true);
      showExit(false);
      if (DeckEquippingPanel* panel = equippingPanel.Get()) panel->HideEquippingPanel();
      badges(1);
      break;
    case DeckBuilderUIState::None:
      break;
  }
}

void DeckBuilderView::ClearSelection() {
  // Only a Selected card returns to Idle. A card that was just equipped is Hidden by now, and an
  // unconditional reset would make it reappear in the collection.
  if (_selectedCard != nullptr && _selectedCard->State() == CardUIState::Selected) _selectedCard->SetState(CardUIState::Idle);
  _selectedCard = nullptr;
  if (CardSelection* selection = cardSelection.Get()) selection->HideSelection();
}

// Handles two kinds of click. During a wait the click names the target slot; otherwise it toggles
// the selection. Hidden widgets are ignored in both cases.
void DeckBuilderView::OnSelectCardClick(CardView* widget) {
  if (widget == nullptr || widget->State() == CardUIState::Hidden) return;
  CardSelection* selection = cardSelection.Get();
  if (selection != nullptr) selection->HideSelection();
  if (_state == DeckBuilderUIState::WaitingEquip) {
    CardView* waiting = _equippingCard != nullptr ? _equippingCard->SourceCard() : nullptr;
    // A collection widget or a slot of another type is no target: the click is ignored and the
    // wait goes on.
    if (waiting == nullptr || !widget->isBuildView || widget->CardType() != waiting->CardType()) return;
    // The slot may be occupied, so its old card is released before the new one takes its place.
    widget->ClearSlot();
    EquipCardOnSlot(waiting, widget);
    Play("UI_Button_EquipCard");
    return;
  }
  // A list still gliding would work against the scroll below that brings the pop-over into view.
  if (ScrollLinksView* links = scrollLinksView.Get()) links->StopMovement();
  // A second click on the selected card deselects it; the pop-over was already hidden above.
  if (widget->State() == CardUIState::Selected) {
    widget->SetState(CardUIState::Idle);
    if (_selectedCard == widget) _selectedCard = nullptr;
  } else {
    if (_selectedCard != nullptr && _selectedCard != widget && _selectedCard->State() == CardUIState::Selected) {
      _selectedCard->SetState(CardUIState::Idle);
    }
    widget->SetState(CardUIState::Selected);
    _selectedCard = widget;
    if (selection != nullptr) {
      // For a deck slot the pop-over goes one step above a highlighted deck: with a canvas order
      // of 10 it gets 13, against 12 for the deck. Zero stands for the authored order.
      selection->OverrideSortOrder(widget->isBuildView ? (canvas ? canvas->sortingOrder : 0) + 3 : 0);
      selection->ShowSelection(*widget);
      if (ScrollLinksView* links = scrollLinksView.Get()) links->ScrollToShowObject(*selection->Owner(), 40, 60);
    }
  }
  Play("UI_Button_SelectCard");
}

// A hero goes straight to the hero slot and replaces its occupant. Towers and powers take the
// first empty slot of their type; if there is none, the view enters the wait and the player picks
// the slot to replace.
void DeckBuilderView::OnEquipCardClick(CardView* widget) {
  if (widget == nullptr) return;
  CardView* target = nullptr;
  if (widget->CardType() == Type::Hero) {
    target = equippedHero.Get();
  } else {
    for (CardView* slot : SlotsOfType(widget->CardType())) {
      if (slot->IsEmpty()) {
        target = slot;
        break;
      }
    }
  }
  if (target != nullptr) {
    // This matters for the hero slot, the one target here that can already hold a card.
    target->ClearSlot();
    EquipCardOnSlot(widget, target);
    Play("UI_Button_EquipCard");
  } else {
    SetState(DeckBuilderUIState::WaitingEquip, widget);
    Play("UI_Button_Common");
  }
  RebuildLayout();
}

// The common end of both equip paths; the callers have already cleared the slot. Layout groups go
// on first because hiding the collection widget changes its section, and the next scroll event
// turns them off again.
void DeckBuilderView::EquipCardOnSlot(CardView* widget, CardView* slot) {
  EnableScrollLayoutsAndFitters(true);
  slot->SetState(CardUIState::Idle);
  widget->SetEquipped(true);
  slot->Equip(*widget);
  // Has to precede ClearSelection below, which leaves a widget alone unless it is still Selected.
  widget->SetState(CardUIState::Hidden);
  ScrollLinksView* links = scrollLinksView.Get();
  // A position of 1 is the start of the list. At 0.5 the deck may be out of view, so the list
  // scrolls back first and the animation follows; at 0.97 it plays at once.
  if (links != nullptr && links->GetVerticalNormalizedPosition() < 0.95f) {
    // The scroll ends some frames later, so the callback holds a reference that turns null if the
    // slot is destroyed meanwhile.
    engine::Ref<CardView> target(slot);
    // A false result means that no scroll will call back, so the animation is played directly.
    if (!links->BerpScrollToStart([target] {
          if (CardView* s = target.Get()) s->PlayEquipAnimation();
        }, false, false)) {
      slot->PlayEquipAnimation();
    }
  } else {
    slot->PlayEquipAnimation();
  }
  ClearSelection();
  SetState(DeckBuilderUIState::Idle);
  RebuildLayout();
  MetagameEvents::Instance()->EventCardEquipped.Emit();
  RefreshLocalDecks(_selectedSlot);
}

void DeckBuilderView::OnUnEquipCardClick(CardView* widget) {
  if (widget == nullptr) return;
  EnableScrollLayoutsAndFitters(true);
  // Copied before the loop because the widget may itself be one of the slots, and clearing it
  // would change the id being compared. Matching by id lets the collection widget and the slot
  // both serve as argument.
  const lockstep::AssetId id = widget->AssetGuid();
  for (CardView* slot : _deckCardViews) {
    if (!slot->IsEmpty() && slot->AssetGuid() == id) slot->ClearSlot();
  }
  SetState(DeckBuilderUIState::Idle);
  RebuildLayout();
}

void DeckBuilderView::OnInfoCardClick(CardView* widget) {
  CardSelection* selection = cardSelection.Get();
  if (selection != nullptr) selection->HideSelection();
  // A null widget is a request to dismiss: the selection is released and the view returns to Idle.
  if (widget == nullptr) {
    if (_selectedCard != nullptr && _selectedCard->State() == CardUIState::Selected) _selectedCard->SetState(CardUIState::Idle);
    SetState(DeckBuilderUIState::Idle);
    return;
  }
  MetagameEvents* hub = MetagameEvents::Instance();
  // The state changes only when the info screen reports that it is open. The flag keeps several
  // clicks before that from connecting the handler more than once.
  if (!listeningInfoOpened_) {
    hub->EventCardInfoOpened.Connect(Signal<>::Bind(this, &DeckBuilderView::OnCardInfoOpened));
    listeningInfoOpened_ = true;
  }
  if (CardInfoController* info = CardInfoController::Instance()) info->OpenCardView(widget, false);
  // Blocks input to the content behind the info screen; OnCardInfoClosed turns it on again.
  if (engine::CanvasGroup* content = contentCanvasGroup.Get()) content->interactable = content->blocksRaycasts = false;
}

void DeckBuilderView::OnCardInfoOpened() {
  // Serves one opening at a time: the handler removes itself, and the next info click connects it
  // again.
  MetagameEvents::Instance()->EventCardInfoOpened.Disconnect(Signal<>::Bind(this, &DeckBuilderView::OnCardInfoOpened));
  listeningInfoOpened_ = false;
  SetState(DeckBuilderUIState::CardInfo);
}

// Restores what card info hid or blocked. Pass false when the caller has already chosen the next
// state, as after equipping from the info screen. The menu's background, footer and header are
// brought back only if this view is still open.
void DeckBuilderView::OnCardInfoClosed(bool setIdle) {
  if (TabUIView* tab = _tabView.Get(); tab != nullptr && tab->canvasGroup) tab->canvasGroup->alpha = 1;
  if (engine::CanvasGroup* content = contentCanvasGroup.Get()) {
    content->interactable = content->blocksRaycasts = true;
    content->alpha = 1;
  }
  if (IsOpen()) {
    if (MetagameUI* menu = MetagameUI::Instance()) {
      menu->ShowMainBackground();
      menu->ShowFooterInstantly(true);
      if (HeaderMenuView* header = menu->GetHeaderdView()) header->EnterHeaderInstantly(true);
    }
  }
  if (setIdle) SetState(DeckBuilderUIState::Idle);
}

void DeckBuilderView::OnEquipCancelled() {
  // The tutorial must not be left through cancel, so the wait stays as it is.
  if (TutorialActive()) return;
  if (_selectedCard != nullptr) _selectedCard->SetState(CardUIState::Idle);
  // The waiting card went Hidden when the wait began; it is back in the collection.
  if (_equippingCard != nullptr) {
    // A card that meanwhile sits in a slot keeps its collection widget hidden; otherwise it would
    // be on show twice.
    if (CardView* waiting = _equippingCard->SourceCard(); waiting != nullptr && !waiting->IsEquipped()) waiting->SetState(CardUIState::Idle);
    _equippingCard->SetState(CardUIState::Hidden);
  }
  SetState(DeckBuilderUIState::Idle);
  RebuildLayout();
}

// Going to Idle first ends a pending wait before the slots are refilled. An index outside 0 to 2
// is dropped by SetSlot, and the widgets are refreshed either way.
void DeckBuilderView::OnSelectSlot(TabView* tab) {
  EnableScrollLayoutsAndFitters(true);
  SetState(DeckBuilderUIState::Idle);
  const TabsViewDeckSlots* tabs = tabsViewDeckSlots.Get();
  if (tabs != nullptr) SetSlot(tabs->IndexOf(tab));
  RefreshCardsView();
}

void DeckBuilderView::OnSlotSelected() {
  if (CardSelection* selection = cardSelection.Get()) selection->HideSelection();
  RebuildLayout();
}

// Switches decks. For a change from 0 to 2, the widgets are first stored as deck 0, since loading
// would overwrite those edits. Then deck 2 is loaded, its list is rewritten from the cards really
// placed, and the slot is reported. The event comes last, so listeners find the new slot already
// set.
void DeckBuilderView::SetSlot(std::int32_t slot) {
  if (slot == _selectedSlot || slot < 0 || slot >= 3) return;
  RefreshLocalDecks(_selectedSlot);
  _selectedSlot = slot;
  backend::DeckData record;
  record.referenceCardIds = _localDecks[static_cast<std::size_t>(slot)].referenceCardIds;
  LoadDeckByDeckData(record);
  RebuildLayout();
  RefreshLocalDecks(slot);
  backend::CardsDataManager::Instance()->SetSelectedDeckSlot(slot);
  MetagameEvents::Instance()->EventDeckSlotChanged.Emit();
}

// Writes what the slot widgets show now into the given deck's list. The argument only chooses the
// destination, so it must be the deck on display; another number would copy the shown cards into
// the wrong deck.
void DeckBuilderView::RefreshLocalDecks(std::int32_t slot) {
  if (slot < 0 || slot >= 3) return;
  auto& ids = _localDecks[static_cast<std::size_t>(slot)].referenceCardIds;
  if (!ids) ids = std::vector<std::string>{};
  ids->clear();
  for (CardView* widget : _deckCardViews) {
    CardView* source = widget->SourceCard();
    // Only slots with an equipped source card count. The search below keeps an id from being
    // listed twice.
    if (widget->IsEmpty() || source == nullptr || !source->IsEquipped() || source->GetMetagameCard() == nullptr) continue;
    const std::string& id = source->GetMetagameCard()->GetCardID();
    if (std::find(ids->begin(), ids->end(), id) == ids->end()) ids->push_back(id);
  }
}

void DeckBuilderView::SetLocalDecks() {
  for (std::int32_t slot = 0; slot < 3; ++slot) {
    // A slot unknown to the backend keeps its local list; a known one without ids becomes an empty
    // list.
    if (auto deck = backend::CardsDataManager::Instance()->GetDeck(slot)) {
      _localDecks[static_cast<std::size_t>(slot)].referenceCardIds = deck->referenceCardIds.value_or(std::vector<std::string>{});
    }
  }
}

// Builds the record to send, and as a side effect writes ids and levels from the collection
// widgets back to their cards. A new deck has no backend record to copy from, so its id and dates
// stay blank.
backend::DeckData DeckBuilderView::SaveDeckCards(std::int32_t slot, bool isNew) {
  for (CardView* widget : _cardsInBuild) {
    if (MetagameCard* card = widget->GetMetagameCard()) {
      card->_cardsSave.AssetGuid = widget->AssetGuid().Value;
      // The saved level is one byte. Clamping turns 300 into 255, where a bare cast would wrap it
      // to 44.
      card->_cardsSave.Level = static_cast<std::uint8_t>(std::clamp(widget->Level(), 0, 255));
    }
  }
  backend::DeckData record;
  std::optional<backend::DeckData> base;
  if (!isNew) base = backend::CardsDataManager::Instance()->GetDeck(slot);
  record._id = base ? base->_id.value_or("") : "";
  record.createdAt = base ? base->createdAt.value_or("") : "";
  record.updatedAt = base ? base->updatedAt.value_or("") : "";
  record.name = isNew ? std::string("new Deck") : (base ? base->name.value_or("") : "");
  // Worked out when the record is built, so a retried edit reflects the deck selected at that
  // time.
  record.activeDeck = slot == _selectedSlot;
  record.referenceCardIds = _localDecks[static_cast<std::size_t>(slot)].referenceCardIds.value_or(std::vector<std::string>{});
  return record;
}

// Stores card data locally, then sends the decks that need it. The slot widgets are written back
// first, since the comparison below reads the lists and not the widgets.
void DeckBuilderView::Save() {
  RefreshLocalDecks(_selectedSlot);
  CardSaveHelper::Instance()->SaveCardsLocalSave(MetagameCardsDataProvider::Instance()->GetAllCards());
  // A change of the active deck affects the activeDeck flag of more than one record. Opening on
  // deck 0 and closing on deck 2 therefore sends each non-empty deck, even those with the same
  // cards.
  const bool changed = _selectedSlot != slotAtOpening_;
  auto* data = backend::CardsDataManager::Instance();
  for (std::int32_t slot = 0; slot < 3; ++slot) {
    const auto& ids = _localDecks[static_cast<std::size_t>(slot)].referenceCardIds;
    if (!ids || ids->empty()) continue;
    if (auto deck = data->GetDeck(slot)) {
      const std::vector<std::string> remote = deck->referenceCardIds.value_or(std::vector<std::string>{});
      // Compares contents without regard to order: a, b against b, a counts as the same and is not
      // sent on its own account.
      const bool same = ids->size() == remote.size() &&
                        std::all_of(ids->begin(), ids->end(), [&remote](const std::string& id) {
                          return std::find(remote.begin(), remote.end(), id) != remote.end();
                        });
      if (same && !changed) continue;
      if (Sends().edit) {
        // Retries rebuild the record while the view lives; a released view leaves the last one.
        auto last = std::make_shared<backend::DeckData>(SaveDeckCards(slot, false));
        // The engine reference does not keep the view alive. The shared record does outlive it,
        // and copies of the lambda update the same one.
        engine::Ref<DeckBuilderView> self(this);
        Sends().edit(
            [self, slot, last] {
              if (DeckBuilderView* view = self.Get()) *last = view->SaveDeckCards(slot, false);
              return *last;
            },
            slot);
      }
    } else if (Sends().create) {
      // The backend has no deck for this slot yet, so a finished record goes out under the default
      // name.
      Sends().create(SaveDeckCards(slot, true), slot);
    }
  }
}

void DeckBuilderView::RefreshCardsView() {
  for (std::vector<CardView*>* list : {&_deckCardViews, &_cardsInBuild}) {
    for (CardView* widget : *list) {
      widget->HideNotificationImmediate();
      widget->RefreshView();
    }
  }
}

void DeckBuilderView::OnOpen() {
  // Taken before the player can change anything, because Save compares against it to detect a
  // switched deck.
  slotAtOpening_ = _selectedSlot;
  SetState(DeckBuilderUIState::Idle);
  RestartScroll();
  MetagameEvents::Instance()->EventDeckBuilderOpen.Emit();
  MetagameCardsDataProvider::Instance()->OnCardsLoaded();
  if (DeckCardContainer* c = heroesCardContainer.Get()) c->SetList(_heroCards, Type::Hero);
  if (DeckCardContainer* c = towersCardContainer.Get()) c->SetList(_towerCards, Type::Tower);
  if (DeckCardContainer* c = powersCardContainer.Get()) c->SetList(_powerCards, Type::Power);
  SetLocalDecks();
  RefreshCardsView();
  // Slots first, then the collection. The list is kept so that OnClosed stops the animators of the
  // same widgets that are started below.
  _allCards = _deckCardViews;
  _allCards.insert(_allCards.end(), _cardsInBuild.begin(), _cardsInBuild.end());
  if (CardInfoController* info = CardInfoController::Instance()) info->RefreshLevelUpScreen(_allCards);
  // The initial sort order is set once per Init, after SetList above has filled the sections;
  // later opens do not reset it here.
  if (_firstTimeOpen) {
    _firstTimeOpen = false;
    for (DeckCardContainer* c : {heroesCardContainer.Get(), towersCardContainer.Get(), powersCardContainer.Get()}) {
      if (c != nullptr) c->OnOpenFirstTime();
    }
  }
  for (CardView* widget : _allCards) {
    if (NotificationIconView* badge = widget->GetNotification()) badge->EnableAnimator();
    if (CardExperienceBar* bar = widget->GetExperienceBar()) bar->EnableAnimator();
  }
  RebuildLayout();
}

void DeckBuilderView::OnClosed() {
  if (ScrollLinksView* links = scrollLinksView.Get()) links->StopMovement();
  // Edits made while the view is open live in the slots and local lists; closing passes them on.
  Save();
  for (CardView* widget : _allCards) {
    if (NotificationIconView* badge = widget->GetNotification()) badge->DisableAnimator();
    if (CardExperienceBar* bar = widget->GetExperienceBar()) bar->StopAnimator();
  }
}

void DeckBuilderView::OnQuickAccessPressed() {
  if (CardSelection* selection = cardSelection.Get()) selection->HideSelection();
  MetagameEvents::Instance()->EventQuickAccessButtonPressed.Emit();
}

void DeckBuilderView::OnScrollValueChanged() {
  // Layouts are needed only while widgets change places, so the first scroll event turns them off.
  // The flag spares later events the same work.
  if (_scrollAndLayoutsEnabled) EnableScrollLayoutsAndFitters(false);
  if (ScrollLinksView* links = scrollLinksView.Get()) links->RefreshIcons();
  const DeckBuilderScroll* drag = deckBuilderScroll.Get();
  // A small movement keeps the pop-over open; a drag beyond the threshold, in either direction,
  // hides it. The tutorial keeps it in place.
  if (!TutorialActive() && drag != nullptr && drag->GetAbsoluteIsAboveThreshold()) {
    if (CardSelection* selection = cardSelection.Get()) selection->HideSelection();
  }
}

void DeckBuilderView::OnCardsOrderSet() {
  // Pressing sort again before the frame has ended replaces the pending pass, so one routine at
  // most is waiting.
  StopRunning(reorder_);
  reorder_ = StartOn(*this, ReorderRoutine());
}

engine::Routine DeckBuilderView::ReorderRoutine() {
  EnableScrollLayoutsAndFitters(true);
  // The groups must stay on until the end of the frame to arrange the widgets in their new order;
  // switching them off at once would freeze the old one. The wait object lives in the coroutine's
  // frame, so its address holds across the suspension.
  engine::WaitForEndOfFrame endOfFrame;
  co_await &endOfFrame;
  RebuildLayout();
  EnableScrollLayoutsAndFitters(false);
  // Cleared by the routine itself, so the handle does not go on naming a finished run.
  reorder_ = {};
}

void DeckBuilderView::UnlockCard(MetagameCard* card) {
  if (CardView* widget = GetSpecificInBuild(card)) widget->Owner()->SetActive(true);
}

void DeckBuilderView::RestartScroll() {
  if (ScrollLinksView* links = scrollLinksView.Get()) links->RestPosition();
  RebuildLayout();
}

// Switches layout groups and position optimization in opposite directions. Optimization pauses
// before the groups go on and resumes after they are off, so the two do not act on the same
// widgets at once.
void DeckBuilderView::EnableScrollLayoutsAndFitters(bool value) {
  auto eachOptimized = [this](auto&& f) {
    for (auto& o : optimizationObjects) {
      if (o) f(*o.Get());
    }
    for (std::vector<CardView*>* list : {&_deckCardViews, &_cardsInBuild}) {
      for (CardView* w : *list) {
        const MetagameCard* card = w->GetMetagameCard();
        // Widgets that are not on show are left out of pausing and resuming.
        if (w->State() == CardUIState::Hidden || (card != nullptr && card->_cardsSave.isHidden)) continue;
        if (CheckPositionOptimizationObject* o = w->GetOptimizationObject()) f(*o);
      }
    }
  };
  if (value) eachOptimized([](CheckPositionOptimizationObject& o) { o.PauseOptimization(); });
  for (auto* list : {&scrollSizeFitters, &scrollLayoutGroups}) {
    for (auto& c : *list) {
      if (c) c->SetEnabled(value);
    }
  }
  RebuildLayout();
  if (!value) eachOptimized([](CheckPositionOptimizationObject& o) { o.ResumeOptimization(); });
  _scrollAndLayoutsEnabled = value;
}

// The engine lays groups out as it draws; a rebuild only has to reach the link icons.
void DeckBuilderView::RebuildLayout() {
  if (ScrollLinksView* links = scrollLinksView.Get()) links->RefreshIcons();
}

// A running slide is stopped first, so that two routines do not move the bar in opposite
// directions. The menu header travels along with the bar.
void DeckBuilderView::AnimateQuickAccess(bool in) {
  StopRunning(quickAccess_);
  if (MetagameUI* menu = MetagameUI::Instance()) {
    if (HeaderMenuView* header = menu->GetHeaderdView()) header->EnterHeader(in);
  }
  quickAccess_ = StartOn(*this, QuickAccessRoutine(in));
}

engine::Routine DeckBuilderView::QuickAccessRoutine(bool in) {
  float elapsed = 0;
  // The value is tested after it has been applied, so the step that passes 1 still moves the bar
  // before the loop ends. Both markers are read again in each pass, so the slide follows them if
  // they move.
  for (float t = 0; t <= 1;) {
    elapsed += UnscaledDelta();
    t = StepTime(elapsed, timeToShowHeader);
    engine::SceneObject* bar = quickAccess.Get();
    if (bar != nullptr && quickAccessOut && quickAccessIn) {
      const engine::Vector3 out = quickAccessOut->localPosition, inside = quickAccessIn->localPosition;
      bar->localPosition = in ? Mathfx::Berp(out, inside, t) : Mathfx::Berp(inside, out, t);
    }
    co_await engine::NextFrame{};
  }
  quickAccess_ = {};
}

void DeckBuilderView::OnLateUpdate(SceneContext& /*context*/) {
  if (MetagameUI::Instance() == nullptr || !IsOpen()) return;
  // A press outside the selected card clears the selection. Card info and the tutorial are exempt,
  // since there the selection has to survive presses elsewhere.
  if (!TutorialActive() && _selectedCard != nullptr && _selectedCard->IsSelected() && _state != DeckBuilderUIState::CardInfo) {
    const engine::Input& input = engine::Engine::Get().GetInput();
    if (input.GetMouseButtonDown(0)) {
      const engine::Vector2 p = input.MousePosition();
      if (!_selectedCard->Owner()->WorldRect().Contains(p)) ClearSelection();
    }
  }
  if (ScrollLinksView* links = scrollLinksView.Get()) {
    const float v = links->GetVerticalNormalizedPosition();
    // Leaves an overshoot of one hundredth at either end: 1.2 becomes 1.01 and -0.3 becomes -0.01.
    if (v < -0.01f || v > 1.01f) links->SetVerticalScrollNormalizedValue(std::clamp(v, -0.01f, 1.01f));
  }
  const float top = appearLimitPosition ? appearLimitPosition->Position().y : 0;
  const float bottom = appearBottomLimitPosition ? appearBottomLimitPosition->Position().y : 0;
  // Runs after the clamp, so the widgets are checked against the limits at their corrected
  // positions. A missing limit counts as height 0.
  for (CardView* widget : _cardsInBuild) widget->CheckPosition(top, bottom);
}

CardView* DeckBuilderView::GetSpecificInBuild(const MetagameCard* card) const {
  if (card == nullptr) return nullptr;
  auto found = _cardsDict.find(card->GetAssetID().Value);
  return found != _cardsDict.end() ? found->second : nullptr;
}

// Returns the deck slot that holds the card, whereas GetSpecificInBuild returns its collection
// widget. Empty slots are passed over before their id is compared.
CardView* DeckBuilderView::GetSpecificInDeckCard(const MetagameCard* card) const {
  if (card == nullptr) return nullptr;
  for (CardView* slot : _deckCardViews) {
    if (!slot->IsEmpty() && slot->AssetGuid() == card->GetAssetID()) return slot;
  }
  return nullptr;
}

// Searches in creation order, which the sections' sorting does not change, so the result need not
// be the first card on screen.
CardView* DeckBuilderView::GetFirstUnEquippedCard(Type type) const {
  for (CardView* w : _cardsInBuild) {
    if (w->CardType() == type && !w->IsEquipped() && !w->GetMetagameCardIsLocked()) return w;
  }
  return nullptr;
}

// Unlike GetFirstUnEquippedCard, this does not ask whether the tower is equipped, so the widget
// returned may be a hidden one.
CardView* DeckBuilderView::GetFirstUnlockedTower() const {
  for (CardView* w : _towerCards) {
    if (!w->isBuildView && !w->GetMetagameCardIsLocked()) return w;
  }
  return nullptr;
}

// Slots missing from the scene do not count as empty, so a type without slots gives false.
bool DeckBuilderView::ExistsEmptySlot(Type type) const {
  for (CardView* slot : SlotsOfType(type)) {
    if (slot->IsEmpty()) return true;
  }
  return false;
}

}  // namespace client::metagame
