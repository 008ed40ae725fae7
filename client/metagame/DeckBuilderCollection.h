/*
 * Declares the parts that the deck builder screen is assembled from: sortable collection sections,
 * the pop-over on a selected card, the overlay for picking a slot, a drag gauge, the slot tabs and
 * a highlighter. The sections and the overlay report back through callbacks handed to Initialize,
 * so they need not know the view that drives them. Sections, pop-over and overlay run Deinitialize
 * from OnDestroy, so it has to bear a second call when the owner has already made one.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/cards/MetagameCard.h"
#include "client/metagame/CardView.h"
#include "client/ui/DropShadowText.h"
#include "client/ui/Tabs.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"
#include "platform/engine/ui/PointerEvents.h"

namespace client::metagame {

// One collection section of the deck builder: the "found" counter and the sort button that
// orders its card widgets. Locked cards always come last; ties keep the display order.
class DeckCardContainer : public engine::Component {
 public:
  // The numbers come in pairs: an even value is the ascending order of a criterion and the next
  // odd value its descending one, as in 2 and 3 for rarity. Type stands alone without a direction,
  // so arithmetic on the pairs must stop before 6.
  enum class OrderState : std::int32_t {
    LevelAscendant = 0,
    LevelDescendant = 1,
    RarityAscendant = 2,
    RarityDescendant = 3,
    RankAscendant = 4,
    RankDescendant = 5,
    Type = 6,
  };

  engine::Ref<DropShadowText> _buttonText;
  engine::Ref<engine::Button> _filterButton;
  engine::Ref<engine::Image> _ascendingImage;
  std::string _ascendingSprite, _descendingSprite;
  engine::Ref<DropShadowText> cardsAmountText;
  engine::Ref<engine::SceneObject> headerRectTransform;
  engine::Ref<engine::SceneObject> childsTransform;
  std::string filterByLevelKey = "DECK_BUILDER_FILTER_LEVEL";
  std::string filterByRarityKey = "DECK_BUILDER_FILTER_RARITY";
  std::string filterByTypeKey = "DECK_BUILDER_FILTER_TYPE";
  std::string filterByRankKey = "DECK_BUILDER_FILTER_RANK";
  std::string FoundText = "DECK_BUILDER_FOUND";

  void Initialize(std::function<void()> onOrderSet);
  void SetList(const std::vector<CardView*>& widgets, MetagameCard::CardType type);
  void SetOrderState(OrderState state);
  void ToggleState();
  // The view calls this on the first open after its Init, once SetList has handed over the
  // widgets, so the section already has cards when the order is set.
  void OnOpenFirstTime() { SetOrderState(OrderState::RarityAscendant); }
  void SetButtonKey(const std::string& key);
  void Deinitialize();

  [[nodiscard]] engine::SceneObject* GetHeaderRectTransform() const { return headerRectTransform.Get(); }
  [[nodiscard]] OrderState GetOrderState() const { return _OrderState; }
  // Hands out the section's own vector, not a copy, so a held reference shows later changes to the
  // list.
  [[nodiscard]] const std::vector<CardView*>& CardsList() const { return _cardsList; }
  [[nodiscard]] const std::string& ButtonKey() const { return buttonKey_; }
  [[nodiscard]] std::string CounterText() const;

 protected:
  void OnDestroy() override { Deinitialize(); }

 private:
  // Plain pointers without ownership: the widgets are instantiated by the view, which passes its
  // lists in through SetList.
  std::vector<CardView*> _cardsList;
  MetagameCard::CardType _cardType = MetagameCard::CardType::None;
  std::function<void()> _onOrderSet;
  OrderState _OrderState = OrderState::RarityAscendant;
  std::string buttonKey_;
  engine::Button* listenedButton_ = nullptr;
  int listener_ = 0;
};

// The pop-over on a selected card widget: its icon, name and level, and the buttons Equip,
// Unequip, Info and Level up.
class CardSelection : public engine::Component {
 public:
  // Zero means Visible here, so a value that is merely zero-initialised would read as shown;
  // _state therefore starts explicitly as Hidden.
  enum class State : std::int32_t { Visible = 0, Hidden = 1 };
  enum class LockedState : std::int32_t { unlocked = 0, locked = 1 };

  // Icon, frame, level text and content group exist once per card type. The private _cardIcon,
  // _rarityFrame and _levelText refer to the set in use.
  engine::Ref<engine::Image> iconHero, iconTower, iconPower;
  engine::Ref<engine::Image> rarityFrameHero, rarityFrameTower, rarityFramePower;
  engine::Ref<DropShadowText> levelTextHero, levelTextTower, levelTextPower;
  engine::Ref<engine::CanvasGroup> _heroContent, _towerContent, _powerContent;
  engine::Ref<engine::Image> towerRarityBackground;
  engine::Ref<engine::SceneObject> heroOutline, _heroOutlineRectUp, _heroOutlineRectDown;
  engine::Ref<DropShadowText> cardName;
  engine::Ref<engine::SceneObject> selectedFrame;
  engine::Ref<engine::SceneObject> selectionRect;
  engine::Ref<engine::Button> _btnEquip, _btnUnequip, _btnInfo, _btnLevelUp;
  engine::Ref<engine::Animator> animator;
  std::string _inAnimation = "In", _defaultAnimation = "Default";
  float selectedLevelTextScale = 1.2f;
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<engine::Canvas> canvas;
  engine::Ref<engine::CanvasGroup> _lockedButtonImage;

  void Initialize();
  void ShowSelection(CardView& widget);
  // The view calls this freely, also when nothing is selected, so hiding an already hidden
  // pop-over must stay harmless.
  void HideSelection() { SetState(State::Hidden); }
  void SetState(State state);
  void SetLockedState(LockedState state);
  void ConfigureByType(CardView& widget);
  void SetIcon(const std::string& sprite);
  void SetPosition(engine::Vector3 position);
  // Raises the pop-over above the deck (for slot widgets), or back to its authored order.
  void OverrideSortOrder(int value);
  [[nodiscard]] float GetSelectorHeight() const;
  // There is no separate select button; callers get the equip button.
  [[nodiscard]] engine::Button* GetSelectButton() const { return _btnEquip.Get(); }
  void Deinitialize();

  [[nodiscard]] State GetState() const { return _state; }
  [[nodiscard]] LockedState GetLockedState() const { return _lockedState; }
  // Read through an engine reference, so callers have to expect null when no card is held.
  [[nodiscard]] CardView* CurrentCard() const { return _cardView.Get(); }
  [[nodiscard]] DropShadowText* CurrentLevelText() const { return _levelText.Get(); }

 protected:
  void LateUpdate() override;
  void OnDestroy() override { Deinitialize(); }

 private:
  void OnEquip();
  void OnUnequip();
  void OnInfo();
  // Taking a method pointer lets one helper serve several buttons. The button and listener number
  // pairs in listeners_ are what a later removal needs.
  void Listen(engine::Button* button, void (CardSelection::*method)());

  engine::Ref<engine::Image> _cardIcon, _rarityFrame;
  engine::Ref<DropShadowText> _levelText;
  engine::Ref<CardView> _cardView;
  State _state = State::Hidden;
  LockedState _lockedState = LockedState::unlocked;
  std::string grayScaleMaterial_;
  std::string equipMaterial_;
  std::vector<std::pair<engine::Button*, int>> listeners_;
};

// The overlay while the player picks the slot for a card: the floating card flies in, then the
// cancel button fades in.
class DeckEquippingPanel : public engine::Component {
 public:
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<engine::Button> cancelButton;
  engine::Ref<engine::CanvasGroup> cancelButtonCanvasGroup;
  engine::Ref<engine::SceneObject> cardTransform;
  engine::Ref<engine::CanvasGroup> cardCanvasGroup;
  engine::Ref<engine::SceneObject> cardOutPosition, cardInPosition;
  // With the defaults, the card's flight and the button's fade take 0.3 + 0.2 = 0.5 when run one
  // after the other.
  float timeToEnterCard = 0.3f;
  float timeToShowButton = 0.2f;

  // The view's callback does nothing while the tutorial is active, so a press on cancel does not
  // necessarily end the wait.
  void Initialize(std::function<void()> onCancel);
  void ShowEquippingPanel();
  void HideEquippingPanel();
  void EnableInteraction();
  void DisableInteraction();
  [[nodiscard]] engine::Button* GetCancelButton() const { return cancelButton.Get(); }
  void Deinitialize();
  // Judged by alpha, not by a flag: a partly faded panel already counts as shown, and a missing
  // canvas group counts as not shown.
  [[nodiscard]] bool IsShown() const { return canvasGroup && canvasGroup->alpha > 0; }

 protected:
  void OnDestroy() override { Deinitialize(); }

 private:
  void OnCancel();
  engine::Routine ShowRoutine();
  engine::Routine EnterCard();
  engine::Routine ShowButton();

  std::function<void()> onCancel_;
  engine::RoutineHandle show_, enter_, button_;
  engine::Button* listenedButton_ = nullptr;
  int listener_ = 0;
};

// Measures the vertical drags of the deck builder's scroll.
class DeckBuilderScroll : public engine::Component,
                          public engine::IBeginDragHandler,
                          public engine::IDragHandler,
                          public engine::IEndDragHandler {
 public:
  float _threshold = 30;
  bool isDragging = false;

  void OnBeginDrag(engine::PointerEventData& data) override;
  void OnDrag(engine::PointerEventData& data) override;
  void OnEndDrag(engine::PointerEventData& data) override;
  // Only the flag is cleared. DragValue still returns the last number, but both threshold tests
  // below turn false because they ask for isDragging first.
  void ResetScroll() { isDragging = false; }
  // The upper bound is inclusive and the lower one exclusive: with the default threshold a drag
  // value of 30 passes here, while -30 does not pass GetIsBelowThreshold and -31 does.
  [[nodiscard]] bool GetIsAboveThreshold() const { return isDragging && _dragValue >= _threshold; }
  [[nodiscard]] bool GetAbsoluteIsAboveThreshold() const;
  [[nodiscard]] bool GetIsBelowThreshold() const { return isDragging && _dragValue < -_threshold; }
  [[nodiscard]] float DragValue() const { return _dragValue; }

 private:
  float _dragValue = 0;
};

// The deck builder's three slot tabs; a horizontal swipe moves to a neighbour and tells the
// deck builder.
class TabsViewDeckSlots : public TabsView {
 public:
  // When set, this is the swipe that the view's Configure gives its canvas to; otherwise it asks
  // GetSwipe.
  engine::Ref<Swipe> swipeController;
  // Told after a swipe that was not ignored; by default the loaded deck builder's OnSlotSelected.
  std::function<void()> onSlotSelected;

  void OnSwipeSlot(float x);
  void EnableInteraction();
  void DisableInteraction();

 protected:
  void Create() override;
};

// Raises an element above a dimmed screen by giving it its own canvas with a sorting order, and
// undoes it.
class HighlightElementUI : public engine::Component {
 public:
  // The view passes its own canvas order plus 2, and calls RemoveHighlight on leaving the wait and
  // on shutdown.
  void Highlight(engine::SceneObject& element, int sortingOrder);
  void RemoveHighlight();
  // The canvas reference doubles as the flag, so there is no separate state to keep in step.
  [[nodiscard]] bool IsHighlighted() const { return static_cast<bool>(canvas_); }
  [[nodiscard]] engine::Canvas* HighlightCanvas() const { return canvas_.Get(); }

 private:
  engine::Ref<engine::Canvas> canvas_;
  bool added_ = false;
  int previousOrder_ = 0;
};

}  // namespace client::metagame
