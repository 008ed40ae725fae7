/*
 * Declares the deck editing tab and the state that its clicks, scrolling and background routines
 * share. A click handler receives a CardView, while SetState names the current mode in _state and
 * can take the card being equipped. Deck contents exist in two forms: widgets, held as raw
 * pointers for display, and lists of card ids per slot in _localDecks. SaveDeckCards produces a
 * backend record for a slot, and DeckSends is the replaceable exit through which records reach the
 * backend.
 */
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/backend/CardRecords.h"
#include "client/metagame/CardView.h"
#include "client/metagame/DeckBuilderCollection.h"
#include "client/metagame/TabUIView.h"
#include "client/ui/ScrollLinks.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"

namespace client::metagame {

// A forward declaration is enough because this header only takes a pointer to the type in
// OnCardInfoUse. Code that calls into the object needs the full definition.
class CardInfoView;

// A view starts in None, which is distinct from Idle, so code can tell a view that has not entered
// any mode from one that is ready for clicks.
enum class DeckBuilderUIState : int { None = 0, Idle = 1, WaitingEquip = 2, CardInfo = 3 };

// The collection tab: the deck of the selected slot (one hero, three spells, four towers), the
// three slot tabs and the collection by type. Closing writes the local card save and sends the
// decks that changed.
class DeckBuilderView : public UIView, public IQuickAccessListener {
 public:
  // How decks reach the backend; replaced in tests. By default each goes through the retried
  // call (no callbacks: a failure ends in its exit message), not waited for.
  struct DeckSends {
    // An edit of the deck at a slot; the record is rebuilt on every attempt.
    std::function<void(std::function<backend::DeckData()> record, std::int32_t slot)> edit;
    // A new deck travels as a finished record, so later changes to the widgets do not reach it. In
    // contrast, edit takes a callable: if a send needs three attempts, record runs three times,
    // and whatever it captures must stay valid until the last one, because the send is not waited
    // for.
    std::function<void(backend::DeckData record, std::int32_t slot)> create;
  };
  // The reference is modifiable, so replacing edit or create affects every later send that goes
  // through it. A test that swaps one should put the old function back afterwards.
  static DeckSends& Sends();

  engine::Ref<engine::Canvas> canvas;
  engine::Ref<engine::CanvasGroup> contentCanvasGroup;
  engine::Ref<engine::SceneObject> heroesContainer, towersContainer, powersContainer, deckContainer;
  engine::Ref<engine::SceneObject> viewportDivider;
  engine::Ref<engine::SceneObject> quickAccess, quickAccessOut, quickAccessIn;
  float timeToShowHeader = 0.3f;
  engine::Ref<engine::CanvasGroup> notificationsLayer;
  float ipadContainersWidth = 900;
  engine::Ref<DeckEquippingPanel> equippingPanel;
  engine::Ref<CardView> equippingCardPower, equippingCardTower;
  engine::Ref<engine::SceneObject> heroTemplate, powerTemplate, towerTemplate;
  engine::Ref<CardSelection> cardSelection;
  engine::Ref<CardView> equippedHero;
  // Three spell slots and four tower slots, in deck order.
  std::vector<engine::Ref<CardView>> equippedPowers;
  // Together with the single equippedHero these make eight positions: one hero, three spells and
  // four towers. The order matters, because a widget's index is its place in the deck.
  std::vector<engine::Ref<CardView>> equippedTowers;
  engine::Ref<ScrollLinksView> scrollLinksView;
  engine::Ref<TabsViewDeckSlots> tabsViewDeckSlots;
  engine::Ref<DeckBuilderScroll> deckBuilderScroll;
  engine::Ref<engine::Button> exitEquipButton;
  engine::Ref<DeckCardContainer> heroesCardContainer, towersCardContainer, powersCardContainer;
  float scrollEquippingPosition = 1;
  engine::Ref<engine::SceneObject> waitingEquipPosition;
  engine::Ref<engine::SceneObject> scrollContent;
  engine::Ref<engine::RectMask2D> viewportMask;
  std::vector<engine::Ref<engine::Component>> scrollSizeFitters, scrollLayoutGroups;
  std::vector<engine::Ref<CheckPositionOptimizationObject>> optimizationObjects;
  engine::Ref<ScrollLinkView> heroesQuickAccess, towerQuickAccess, spellsQuickAccess, decksQuickAccess;

  void Configure(TabUIView* tabView, engine::Canvas* parentCanvas, engine::SceneObject* topLimit, engine::SceneObject* bottomLimit);
  void Init();
  void Deinitialize();
  void Save();
  // The equipCard argument may be left out and is then null, so a transition that involves no card
  // needs only the state.
  void SetState(DeckBuilderUIState state, CardView* equipCard = nullptr);
  void OnSelectCardClick(CardView* widget);
  void OnEquipCardClick(CardView* widget);
  void OnUnEquipCardClick(CardView* widget);
  void OnInfoCardClick(CardView* widget);
  void OnEquipCancelled();
  void OnSelectSlot(TabView* tab);
  void OnSlotSelected();
  void SetSlot(std::int32_t slot);
  [[nodiscard]] std::int32_t GetPlayerSelectedSlot() const { return _selectedSlot; }
  void RefreshCardsView();
  void OnQuickAccessPressed() override;
  void OnScrollValueChanged();
  void OnCardsOrderSet();
  void UnlockCard(MetagameCard* card);
  void RestartScroll();
  // Public entry to the private loader. An empty optional is a legal argument and means that there
  // is no deck record, which differs from a record without cards.
  void LoadLocalDeck(const std::optional<backend::DeckData>& deck) { LoadDeckByDeckData(deck); }
  void OnCardInfoClosed(bool setIdle);

  [[nodiscard]] CardView* GetSpecificInBuild(const MetagameCard* card) const;
  [[nodiscard]] CardView* GetSpecificInDeckCard(const MetagameCard* card) const;
  [[nodiscard]] CardView* GetFirstUnEquippedCard(MetagameCard::CardType type) const;
  [[nodiscard]] CardView* GetFirstUnlockedTower() const;
  [[nodiscard]] bool ExistsEmptySlot(MetagameCard::CardType type) const;
  [[nodiscard]] DeckEquippingPanel* GetEquippingPanel() const { return equippingPanel.Get(); }
  // Returns the live list by reference, not a snapshot. A caller that changes the deck while
  // looping over it can invalidate its own iterators, so copy the list first in that case.
  [[nodiscard]] const std::vector<CardView*>& GetCardsInDeck() const { return _deckCardViews; }
  [[nodiscard]] ScrollLinksView* GetScrollLinksView() const { return scrollLinksView.Get(); }
  [[nodiscard]] ScrollLinkView* GetHeroesQuickAccess() const { return heroesQuickAccess.Get(); }
  [[nodiscard]] ScrollLinkView* GetTowersQuickAccess() const { return towerQuickAccess.Get(); }
  [[nodiscard]] ScrollLinkView* GetSpellsQuickAccess() const { return spellsQuickAccess.Get(); }
  [[nodiscard]] ScrollLinkView* GetDecksQuickAccess() const { return decksQuickAccess.Get(); }

  [[nodiscard]] DeckBuilderUIState GetState() const { return _state; }
  [[nodiscard]] CardView* SelectedCard() const { return _selectedCard; }
  [[nodiscard]] CardView* EquippingCard() const { return _equippingCard; }
  [[nodiscard]] const std::vector<CardView*>& CardsInBuild() const { return _cardsInBuild; }
  [[nodiscard]] const std::vector<CardView*>& AllCards() const { return _allCards; }
  // Two checks are needed before reading ids: the slot must be 0, 1 or 2, as there are three local
  // decks, and the returned optional must hold a value. An unset optional is not the same as an
  // empty list.
  [[nodiscard]] const std::optional<std::vector<std::string>>& LocalDeckIds(std::int32_t slot) const;
  [[nodiscard]] bool IsInitialized() const { return _initialized; }

 protected:
  using UIView::OnClosed;
  using UIView::OnOpen;
  // Without the using declarations above, these overrides would hide base overloads that have the
  // same names but other parameters.
  void OnOpen() override;
  void OnClosed() override;
  void OnLateUpdate(SceneContext& context) override;

 private:
  struct LocalDeck {
    std::optional<std::vector<std::string>> referenceCardIds;
  };

  CardView* CreateWidget(MetagameCard* card, std::int32_t position);
  void LoadActiveDeck();
  void LoadDeckByDeckData(const std::optional<backend::DeckData>& deck);
  void EquipCardOnSlot(CardView* widget, CardView* slot);
  void RefreshLocalDecks(std::int32_t slot);
  void SetLocalDecks();
  backend::DeckData SaveDeckCards(std::int32_t slot, bool isNew);
  void EnableScrollLayoutsAndFitters(bool value);
  void RebuildLayout();
  void AnimateQuickAccess(bool in);
  void ClearSelection();
  engine::Routine ReorderRoutine();
  engine::Routine QuickAccessRoutine(bool in);
  // The result is a fresh vector, so callers may filter or reorder it without disturbing the
  // equipped slots. The pointers in it still refer to the shared widgets.
  [[nodiscard]] std::vector<CardView*> SlotsOfType(MetagameCard::CardType type) const;
  [[nodiscard]] DeckCardContainer* Container(MetagameCard::CardType type) const;
  [[nodiscard]] static bool TutorialActive();
  void Subscribe(bool on);
  // These small handlers adapt events to the general methods: an added element redraws the cards,
  // and an activated main menu loads the active deck again.
  void OnElementAdded() { RefreshCardsView(); }
  void OnMainMenuActivated() { LoadActiveDeck(); }
  void OnCardInfoUse(CardInfoView* view);
  void OnCardInfoUnequip();
  // The event carries no argument, so this wrapper supplies true for setIdle. Code that closes the
  // card information and wants to choose the next state itself can call OnCardInfoClosed(false).
  void OnCardInfoClosedEvent() { OnCardInfoClosed(true); }
  void OnCardInfoUpgrade();
  void OnLeveledUpClose();
  void OnRenderTextureBlitted();
  void OnCardInfoOpened();

  DeckBuilderUIState _state = DeckBuilderUIState::None;
  // The card lists, the dictionary and the selected and equipping pointers do not own their
  // widgets. When a widget is destroyed, its pointer has to leave each of these places, or a later
  // click or refresh would follow a dangling pointer.
  std::vector<CardView*> _deckCardViews;
  std::vector<CardView*> _cardsInBuild;
  std::vector<CardView*> _heroCards, _towerCards, _powerCards;
  std::unordered_map<std::uint64_t, CardView*> _cardsDict;
  std::vector<CardView*> _allCards;
  // Indexed by deck slot, with valid indexes 0 to 2. std::array does not check operator[], so a
  // slot number from outside must be checked first.
  std::array<LocalDeck, 3> _localDecks;
  std::int32_t _selectedSlot = 0;
  std::int32_t slotAtOpening_ = 0;
  CardView* _selectedCard = nullptr;
  CardView* _equippingCard = nullptr;
  HighlightElementUI* _deckHighlight = nullptr;
  bool _scrollAndLayoutsEnabled = false;
  bool _firstTimeOpen = true;
  bool _initialized = false;
  bool subscribed_ = false;
  bool listeningInfoOpened_ = false;
  engine::Ref<TabUIView> _tabView;
  engine::Ref<engine::Canvas> parentCanvas_;
  engine::Ref<engine::SceneObject> appearLimitPosition, appearBottomLimitPosition;
  engine::RoutineHandle reorder_, quickAccess_;
  // A listener id has meaning only for the object that issued it, so each id is stored beside its
  // button or scroll rect. Update both together, even if the public Ref has since been pointed
  // elsewhere.
  int exitListener_ = 0;
  engine::Button* listenedExit_ = nullptr;
  int scrollListener_ = 0;
  engine::ScrollRect* listenedScroll_ = nullptr;
};

}  // namespace client::metagame
