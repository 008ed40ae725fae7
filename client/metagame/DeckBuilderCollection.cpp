/*
 * Drives the card collection of the deck screen: sorting the cards, selecting one, the panel for
 * equipping, and swiping between deck slots. DeckCardContainer sorts its widgets, reorders their
 * objects to match and reports through a callback. CardSelection copies the look of one widget,
 * follows its position and hands button clicks back to it. DeckEquippingPanel plays its entrance
 * with routines that hiding or deinitializing stops. These three add their button listeners in
 * Initialize and remove them in Deinitialize, and a repeated Initialize adds no second listener.
 */
#include "client/metagame/DeckBuilderCollection.h"

#include <algorithm>
#include <cmath>

#include "client/localization/Localization.h"
#include "client/metagame/MenuRoutines.h"
#include "client/metagame/MetagameUI.h"
#include "client/metagame/ViewControllers.h"
#include "client/shell/Mathfx.h"
#include "client/ui/RarityVisuals.h"
#include "platform/engine/Engine.h"

namespace client::metagame {

namespace {

using Order = DeckCardContainer::OrderState;

// A widget without a card counts as rank 0, so the rank orders can compare it like the others.
int RankOf(const CardView& w) {
  const MetagameCard* card = w.GetMetagameCard();
  return card != nullptr ? static_cast<int>(card->currentCardRank) : 0;
}
int RarityOf(const CardView& w) { return static_cast<int>(w.Rarity()); }
int CategoryOf(const CardView& w) { return static_cast<int>(w.Category()); }

// Negative when a sorts before b on the further keys of an order (after the locked flag).
int Compare(Order order, const CardView& a, const CardView& b) {
  // Gives -1, 0 or 1 for x below, equal to or above y. A descending key is made by swapping the
  // arguments: key(5, 3) is 1, while key(3, 5) is -1.
  auto key = [](int x, int y) { return x < y ? -1 : (x > y ? 1 : 0); };
  int c = 0;
  switch (order) {
    case Order::LevelAscendant:
      // Levels 3 and 5 put the 3 first. At equal levels the arguments are swapped, so the card
      // with the higher rarity value comes first; the tie-breakers after the main key are
      // descending in the ascending orders too.
      if ((c = key(a.Level(), b.Level())) != 0) return c;
      return key(RarityOf(b), RarityOf(a));
    case Order::LevelDescendant:
      if ((c = key(b.Level(), a.Level())) != 0) return c;
      return key(RarityOf(b), RarityOf(a));
    case Order::RarityAscendant:
      if ((c = key(RarityOf(a), RarityOf(b))) != 0) return c;
      return key(b.Level(), a.Level());
    case Order::RarityDescendant:
      if ((c = key(RarityOf(b), RarityOf(a))) != 0) return c;
      return key(b.Level(), a.Level());
    case Order::RankAscendant:
      if ((c = key(RankOf(a), RankOf(b))) != 0) return c;
      if ((c = key(RarityOf(b), RarityOf(a))) != 0) return c;
      return key(b.Level(), a.Level());
    case Order::RankDescendant:
      if ((c = key(RankOf(b), RankOf(a))) != 0) return c;
      if ((c = key(RarityOf(b), RarityOf(a))) != 0) return c;
      return key(b.Level(), a.Level());
    case Order::Type:
      // Groups the cards by category value, then puts the higher level first and, at the same
      // level, the higher rarity.
      if ((c = key(CategoryOf(a), CategoryOf(b))) != 0) return c;
      if ((c = key(b.Level(), a.Level())) != 0) return c;
      return key(RarityOf(b), RarityOf(a));
  }
  return 0;
}

}  // namespace

// ---- DeckCardContainer ----

void DeckCardContainer::Initialize(std::function<void()> onOrderSet) {
  // The callback is replaced on each call, but the click listener is added only while none is
  // recorded; otherwise one click would advance the order twice.
  _onOrderSet = std::move(onOrderSet);
  if (listenedButton_ == nullptr) {
    if (engine::Button* button = _filterButton.Get()) {
      listener_ = button->onClick.AddListener([this] { ToggleState(); });
      listenedButton_ = button;
    }
  }
  SetButtonKey(buttonKey_);
}

void DeckCardContainer::Deinitialize() {
  // The recorded pointer is used only if the reference still yields the same button, so a button
  // that was swapped or is gone is not touched through an old pointer.
  if (listenedButton_ != nullptr && _filterButton.Get() == listenedButton_) listenedButton_->onClick.RemoveListener(listener_);
  listenedButton_ = nullptr;
}

void DeckCardContainer::SetButtonKey(const std::string& key) {
  // The key is kept as well as the text, so that Initialize can look the label up again later. An
  // empty key clears the label without a lookup.
  buttonKey_ = key;
  if (DropShadowText* text = _buttonText.Get()) text->SetText(key.empty() ? std::string() : Localization::GetLocalizedString(key));
}

std::string DeckCardContainer::CounterText() const {
  // The first number counts the widgets that are not locked, the second those whose card is not
  // hidden; a widget without a card counts in the second. Ten widgets with six unlocked and one
  // hidden give "6/9" after the localized text.
  const auto owned = std::count_if(_cardsList.begin(), _cardsList.end(), [](CardView* w) { return !w->GetMetagameCardIsLocked(); });
  const auto shown = std::count_if(_cardsList.begin(), _cardsList.end(), [](CardView* w) {
    const MetagameCard* card = w->GetMetagameCard();
    return card == nullptr || !card->_cardsSave.isHidden;
  });
  return Localization::GetLocalizedString(FoundText) + " " + std::to_string(owned) + "/" + std::to_string(shown);
}

void DeckCardContainer::SetList(const std::vector<CardView*>& widgets, MetagameCard::CardType type) {
  // Null widgets are dropped here, which lets the counting, sorting and placing code use the
  // entries without a check of its own.
  _cardsList.clear();
  for (CardView* w : widgets) {
    if (w != nullptr) _cardsList.push_back(w);
  }
  _cardType = type;
  if (!FoundText.empty()) {
    if (DropShadowText* text = cardsAmountText.Get()) text->SetText(CounterText());
  }
  // Applies the current order to the new list. This also runs the order callback, so its receiver
  // hears of a new list as well as of a changed order.
  SetOrderState(_OrderState);
}

void DeckCardContainer::SetOrderState(OrderState state) {
  _OrderState = state;
  // The Type order makes the arrow transparent, so it must be made opaque again before another
  // order is applied.
  if (engine::Image* arrow = _ascendingImage.Get()) arrow->color.a = 1;
  std::string key;
  std::string sprite;
  switch (state) {
    case Order::LevelAscendant: key = filterByLevelKey; sprite = _ascendingSprite; break;
    case Order::LevelDescendant: key = filterByLevelKey; sprite = _descendingSprite; break;
    case Order::RarityAscendant: key = filterByRarityKey; sprite = _ascendingSprite; break;
    case Order::RarityDescendant: key = filterByRarityKey; sprite = _descendingSprite; break;
    case Order::RankAscendant: key = filterByRankKey; sprite = _ascendingSprite; break;
    case Order::RankDescendant: key = filterByRankKey; sprite = _descendingSprite; break;
    case Order::Type: key = filterByTypeKey; break;
    default:
      // A value outside the known orders clears the label and leaves the list, the objects and the
      // callback alone.
      SetButtonKey({});
      return;
  }
  // The ranks are brought up to date before the sort starts, because the comparison reads the
  // stored rank and must see the same values throughout.
  if (state == Order::RankAscendant || state == Order::RankDescendant) {
    for (CardView* w : _cardsList) {
      if (MetagameCard* card = w->GetMetagameCard()) card->RefreshCurrentRank();
    }
  }
  // Unlocked cards come before locked ones in every order, whatever their other keys. The sort
  // works in place and is stable, so cards equal on all keys keep the sequence they had from the
  // previous order.
  std::stable_sort(_cardsList.begin(), _cardsList.end(), [state](const CardView* a, const CardView* b) {
    const bool la = a->GetMetagameCardIsLocked(), lb = b->GetMetagameCardIsLocked();
    if (la != lb) return !la;
    return Compare(state, *a, *b) < 0;
  });
  // Without a container object of their own, the cards are taken to sit directly under this
  // component's owner.
  engine::SceneObject* holder = childsTransform ? childsTransform.Get() : Owner();
  for (std::size_t position = 0; position < _cardsList.size(); ++position) {
    CardView* w = _cardsList[position];
    engine::SceneObject* object = w->Owner();
    // The widget's root under the holder (a widget may sit inside its template's root).
    for (engine::SceneObject* o = object; o != nullptr; o = o->Parent()) {
      if (o->Parent() == holder) {
        object = o;
        break;
      }
    }
    // Positions are assigned from front to back and begin at sibling index 1, leaving index 0 to
    // another child of the holder. The first sorted card gets 1, the second 2, and so on.
    object->SetSiblingIndex(position + 1);
  }
  if (engine::Image* arrow = _ascendingImage.Get()) {
    if (state == Order::Type) {
      arrow->color.a = 0;
    } else {
      arrow->sprite = sprite;
    }
  }
  SetButtonKey(key);
  // Called last, when the list, the objects and the label already agree with the new order.
  if (_onOrderSet) _onOrderSet();
}

void DeckCardContainer::ToggleState() {
  auto next = static_cast<std::int32_t>(_OrderState) + 1;
  // Only a tower list goes on from the descending rank order to the value after it; the other card
  // types start again at 0. The check against 7 wraps the end of the cycle for towers.
  if (_OrderState == Order::RankDescendant && _cardType != MetagameCard::CardType::Tower) next = 0;
  if (next >= 7) next = 0;
  SetOrderState(static_cast<Order>(next));
}

// ---- CardSelection ----

void CardSelection::Listen(engine::Button* button, void (CardSelection::*method)()) {
  if (button == nullptr) return;
  // The button is stored with its listener id, because Deinitialize needs both to remove the
  // listener.
  listeners_.emplace_back(button, button->onClick.AddListener([this, method] { (this->*method)(); }));
}

void CardSelection::Initialize() {
  if (listeners_.empty()) {
    Listen(_btnEquip.Get(), &CardSelection::OnEquip);
    Listen(_btnUnequip.Get(), &CardSelection::OnUnequip);
    // Info and level up share one handler; which of the two buttons is shown is decided in
    // ShowSelection.
    Listen(_btnInfo.Get(), &CardSelection::OnInfo);
    Listen(_btnLevelUp.Get(), &CardSelection::OnInfo);
  }
  if (const CommonAssets* common = CommonAssets::Instance()) grayScaleMaterial_ = common->assets.grayScaleMaterial;
  if (engine::Button* equip = _btnEquip.Get()) {
    // The button's normal material is remembered because SetLockedState overwrites it for a locked
    // card and needs this value to put it back.
    if (auto* image = equip->GetComponent<engine::Image>()) equipMaterial_ = image->material;
  }
  SetState(State::Hidden);
}

void CardSelection::Deinitialize() {
  for (auto& [button, id] : listeners_) button->onClick.RemoveListener(id);
  listeners_.clear();
  grayScaleMaterial_.clear();
  _cardView = nullptr;
}

void CardSelection::ConfigureByType(CardView& widget) {
  // All three layouts are made transparent first and only the matching one is shown at the end, so
  // nothing of the previously selected card type stays visible.
  for (engine::CanvasGroup* group : {_heroContent.Get(), _towerContent.Get(), _powerContent.Get()}) {
    if (group != nullptr) group->alpha = 0;
  }
  engine::CanvasGroup* content = nullptr;
  float height = 405;
  switch (widget.CardType()) {
    case MetagameCard::CardType::Tower:
      // From here on _cardIcon, _rarityFrame and _levelText point to the elements of the chosen
      // layout. The rest of the class works through these three and needs no further test of the
      // card type for them.
      _cardIcon = iconTower, _rarityFrame = rarityFrameTower, _levelText = levelTextTower, content = _towerContent.Get();
      height = 395;
      break;
    case MetagameCard::CardType::Hero: {
      _cardIcon = iconHero, _rarityFrame = rarityFrameHero, _levelText = levelTextHero, content = _heroContent.Get();
      // The hero layout depends on where the widget sits: a build view gets a frame height of 405
      // and the upper outline place, any other hero widget 410 and the lower place.
      height = widget.isBuildView ? 405 : 410;
      engine::SceneObject* place = widget.isBuildView ? _heroOutlineRectUp.Get() : _heroOutlineRectDown.Get();
      if (engine::SceneObject* outline = heroOutline.Get(); outline != nullptr && place != nullptr) {
        outline->localPosition = place->localPosition;
        outline->rect = place->rect;
      }
      break;
    }
    default:
      _cardIcon = iconPower, _rarityFrame = rarityFramePower, _levelText = levelTextPower, content = _powerContent.Get();
      break;
  }
  if (engine::SceneObject* frame = selectedFrame.Get()) frame->rect.sizeDelta.y = height;
  if (engine::Image* frame = _rarityFrame.Get(); frame != nullptr && widget.frame) frame->sprite = widget.frame->sprite;
  if (content != nullptr) content->alpha = 1;
}

void CardSelection::SetIcon(const std::string& sprite) {
  if (engine::Image* icon = _cardIcon.Get()) icon->sprite = sprite;
}

void CardSelection::SetPosition(engine::Vector3 position) { Owner()->SetPosition(position); }

void CardSelection::OverrideSortOrder(int value) {
  if (engine::Canvas* c = canvas.Get()) c->sortingOrder = value;
}

float CardSelection::GetSelectorHeight() const {
  const engine::SceneObject* rect = selectionRect.Get();
  return rect != nullptr ? rect->RectSize().y : 0;
}

void CardSelection::ShowSelection(CardView& widget) {
  _cardView = &widget;
  // Must come before the icon, level and frame are filled in, since it picks the elements that
  // those steps write to.
  ConfigureByType(widget);
  MetagameCard* card = widget.GetMetagameCard();
  const bool locked = widget.GetMetagameCardIsLocked();
  if (widget.Icon) SetIcon(widget.Icon->sprite);
  if (DropShadowText* level = _levelText.Get()) {
    // A locked card shows no level, so the text is emptied rather than left with the level of the
    // card selected before.
    level->SetText(locked ? std::string() : Localization::GetLocalizedString("CARD_STAT_LEVEL_TEXT") + " " + std::to_string(widget.Level()));
    level->Owner()->localScale = {selectedLevelTextScale, selectedLevelTextScale, selectedLevelTextScale};
    if (widget.levelText) level->SetColor(widget.levelText->GetColor());
  }
  if (DropShadowText* name = cardName.Get(); name != nullptr && card != nullptr) name->SetText(card->GetName());
  // The materials are copied along with the sprites, so an effect that the widget shows through
  // its material appears on the selection too.
  if (engine::Image* icon = _cardIcon.Get(); icon != nullptr && widget.Icon) icon->material = widget.Icon->material;
  if (widget.CardType() == MetagameCard::CardType::Tower && card != nullptr) {
    if (engine::Image* background = towerRarityBackground.Get()) {
      if (widget.rarityBackground) background->sprite = widget.rarityBackground->sprite;
      if (widget.Icon) background->material = widget.Icon->material;
    }
  }
  if (engine::Image* frame = _rarityFrame.Get(); frame != nullptr && widget.frame) frame->material = widget.frame->material;
  SetPosition(widget.Owner()->Position());
  auto show = [](engine::Button* button, bool on) {
    if (button != nullptr) button->Owner()->SetActive(on);
  };
  // Equip is offered only for an unlocked card that is not in the deck, unequip for one that is.
  // Info and level up exclude each other, depending on whether there are enough card pieces.
  show(_btnEquip.Get(), !locked && !widget.IsEquipped());
  show(_btnUnequip.Get(), widget.IsEquipped());
  const bool canLevelUp = widget.HasEnoughCardPiecesToUpgrade();
  show(_btnInfo.Get(), !canLevelUp);
  show(_btnLevelUp.Get(), canLevelUp);
  // Comes after the level text has been set, because becoming visible forces an update of that
  // text.
  SetState(State::Visible);
  SetLockedState(locked ? LockedState::locked : LockedState::unlocked);
}

void CardSelection::SetState(State state) {
  _state = state;
  const bool visible = state == State::Visible;
  if (engine::CanvasGroup* group = canvasGroup.Get()) {
    group->alpha = visible ? 1.0f : 0.0f;
    group->interactable = visible;
    group->blocksRaycasts = visible;
  }
  // The animation is played only on an active, enabled animator; the canvas group above has
  // already set the visibility, so the state holds without it.
  if (engine::Animator* a = animator.Get(); a != nullptr && a->IsActiveAndEnabled()) a->Play(visible ? _inAnimation : _defaultAnimation);
  if (visible) {
    if (DropShadowText* level = _levelText.Get()) level->ForceUpdate();
  }
}

void CardSelection::SetLockedState(LockedState state) {
  _lockedState = state;
  const bool locked = state == LockedState::locked;
  if (engine::Button* equip = _btnEquip.Get()) {
    equip->interactable = !locked;
    if (auto* image = equip->GetComponent<engine::Image>()) image->material = locked ? grayScaleMaterial_ : equipMaterial_;
  }
  if (engine::CanvasGroup* badge = _lockedButtonImage.Get()) badge->alpha = locked ? 1.0f : 0.0f;
}

void CardSelection::LateUpdate() {
  // ShowSelection places the selection just once, so its position is copied again on each update
  // while it is visible. This keeps it on the widget when the widget moves.
  if (_state == State::Visible) {
    if (CardView* widget = _cardView.Get()) SetPosition(widget->Owner()->Position());
  }
}

void CardSelection::OnEquip() {
  // The widget handles the click itself. The selection hides afterwards even if the widget no
  // longer exists, so it cannot stay behind without a target.
  if (CardView* widget = _cardView.Get()) widget->OnEquipClick();
  SetState(State::Hidden);
}

void CardSelection::OnUnequip() {
  if (CardView* widget = _cardView.Get()) widget->OnUnequipClick();
  SetState(State::Hidden);
}

void CardSelection::OnInfo() {
  // Unlike equip and unequip, this leaves the selection visible.
  if (CardView* widget = _cardView.Get()) widget->OnInfoClick();
}

// ---- DeckEquippingPanel ----

void DeckEquippingPanel::Initialize(std::function<void()> onCancel) {
  onCancel_ = std::move(onCancel);
  if (listenedButton_ == nullptr) {
    if (engine::Button* button = cancelButton.Get()) {
      listener_ = button->onClick.AddListener([this] { OnCancel(); });
      listenedButton_ = button;
    }
  }
}

void DeckEquippingPanel::Deinitialize() {
  onCancel_ = nullptr;
  if (listenedButton_ != nullptr && cancelButton.Get() == listenedButton_) listenedButton_->onClick.RemoveListener(listener_);
  listenedButton_ = nullptr;
  StopRunning(show_);
  StopRunning(enter_);
  StopRunning(button_);
}

void DeckEquippingPanel::OnCancel() {
  if (onCancel_) onCancel_();
}

void DeckEquippingPanel::ShowEquippingPanel() {
  // The card starts from its outside place with the cancel button transparent, so a repeated
  // showing plays the entrance from the beginning.
  if (engine::SceneObject* card = cardTransform.Get(); card != nullptr && cardOutPosition) card->localPosition = cardOutPosition->localPosition;
  if (engine::CanvasGroup* group = cancelButtonCanvasGroup.Get()) group->alpha = 0;
  if (engine::CanvasGroup* group = canvasGroup.Get()) group->alpha = 1;
  EnableInteraction();
  if (MetagameUI* menu = MetagameUI::Instance()) menu->HideHudMenues();
  // Routines left from an earlier showing would move the card and fade the button at the same time
  // as the new ones, so all three are stopped before the start.
  StopRunning(show_);
  StopRunning(enter_);
  StopRunning(button_);
  show_ = StartOn(*this, ShowRoutine());
}

void DeckEquippingPanel::HideEquippingPanel() {
  // ShowRoutine is the one that starts the button fade, so it has to be stopped along with the two
  // animations; otherwise the button could fade in on a hidden panel.
  StopRunning(show_);
  StopRunning(enter_);
  StopRunning(button_);
  if (engine::CanvasGroup* group = canvasGroup.Get()) group->alpha = 0;
  if (engine::CanvasGroup* group = cancelButtonCanvasGroup.Get()) group->alpha = 0;
  DisableInteraction();
  if (engine::SceneObject* card = cardTransform.Get(); card != nullptr && cardOutPosition) card->localPosition = cardOutPosition->localPosition;
  if (MetagameUI* menu = MetagameUI::Instance()) menu->ShowFooterMenu();
}

void DeckEquippingPanel::EnableInteraction() {
  if (engine::CanvasGroup* group = canvasGroup.Get()) group->interactable = group->blocksRaycasts = true;
}

void DeckEquippingPanel::DisableInteraction() {
  if (engine::CanvasGroup* group = canvasGroup.Get()) group->interactable = group->blocksRaycasts = false;
}

engine::Routine DeckEquippingPanel::ShowRoutine() {
  enter_ = StartOn(*this, EnterCard());
  // The card begins to move at once and the cancel button begins to fade in 0.25 seconds of real
  // time later, whether or not the card has arrived.
  engine::WaitForSecondsRealtime wait(0.25f);
  co_await &wait;
  button_ = StartOn(*this, ShowButton());
  show_ = {};
}

engine::Routine DeckEquippingPanel::EnterCard() {
  float elapsed = 0;
  for (float t = 0; t <= 1;) {
    elapsed += UnscaledDelta();
    t = StepTime(elapsed, timeToEnterCard);
    if (engine::SceneObject* card = cardTransform.Get(); card != nullptr && cardOutPosition && cardInPosition) {
      // The position gets t as it is, while the alpha below is clamped: the loop runs until t is
      // above 1, and a last step of 1.05 must not give an alpha above 1.
      card->localPosition = Mathfx::Berp(cardOutPosition->localPosition, cardInPosition->localPosition, t);
    }
    if (engine::CanvasGroup* group = cardCanvasGroup.Get()) group->alpha = std::clamp(t, 0.0f, 1.0f);
    co_await engine::NextFrame{};
  }
  enter_ = {};
}

engine::Routine DeckEquippingPanel::ShowButton() {
  float elapsed = 0;
  for (float t = 0; t <= 1;) {
    elapsed += UnscaledDelta();
    t = StepTime(elapsed, timeToShowButton);
    // Ends at exactly 1 through the clamp, since the last step has a t above 1.
    if (engine::CanvasGroup* group = cancelButtonCanvasGroup.Get()) group->alpha = std::clamp(t, 0.0f, 1.0f);
    co_await engine::NextFrame{};
  }
  button_ = {};
}

// ---- DeckBuilderScroll ----

void DeckBuilderScroll::OnBeginDrag(engine::PointerEventData& data) {
  (void)data;
  isDragging = true;
}

// Measured from the press point, not from the last event: a press at y 300 dragged to 250 gives
// 50, dragged to 350 gives -50.
void DeckBuilderScroll::OnDrag(engine::PointerEventData& data) { _dragValue = data.pressPosition.y - data.position.y; }

void DeckBuilderScroll::OnEndDrag(engine::PointerEventData& /*data*/) { _dragValue = 0; }

// The sign is dropped, so a drag counts the same in both directions. With a threshold of 40, both
// 50 and -50 pass and 30 does not.
bool DeckBuilderScroll::GetAbsoluteIsAboveThreshold() const { return isDragging && std::fabs(_dragValue) >= _threshold; }

// ---- TabsViewDeckSlots ----

void TabsViewDeckSlots::Create() {
  TabsView::Create();
  // swipeController takes precedence over swipe. EnableInteraction and DisableInteraction make the
  // same choice, and must keep doing so to switch the detector that got the callback.
  Swipe* detector = swipeController ? swipeController.Get() : swipe.Get();
  if (detector != nullptr) {
    detector->ConfigureCallbacks([this](float x) { OnSwipeSlot(x); });
    // Swiping stays off after creation until EnableInteraction is called.
    detector->EnableSwipe(false);
  }
}

void TabsViewDeckSlots::OnSwipeSlot(float x) {
  // Either source can report a running tutorial, and each one alone is enough to ignore the swipe.
  if (tutorialActive && tutorialActive()) return;
  if (const MetagameUI* menu = MetagameUI::Instance(); menu != nullptr && menu->GetIsTutorialActive()) return;
  if (x > 0) {
    // A positive x goes back one tab, from 2 to 1 for instance. On the first tab, or with an index
    // below 0, it stops here and nobody is notified.
    if (IndexOf(SelectedTab()) <= 0) return;
    SelectTab(IndexOf(SelectedTab()) - 1);
  } else if (x < 0) {
    SelectTab(IndexOf(SelectedTab()) + 1);
  }
  // A callback that has been set replaces the call to the deck builder controller; the two are
  // never both notified.
  if (onSlotSelected) {
    onSlotSelected();
  } else if (DeckBuilderController* controller = DeckBuilderController::Instance()) {
    controller->OnSlotSelected();
  }
}

void TabsViewDeckSlots::EnableInteraction() {
  Swipe* detector = swipeController ? swipeController.Get() : swipe.Get();
  if (detector != nullptr) detector->EnableSwipe(true);
}

void TabsViewDeckSlots::DisableInteraction() {
  Swipe* detector = swipeController ? swipeController.Get() : swipe.Get();
  if (detector != nullptr) detector->DisableSwipe(true);
}

// ---- HighlightElementUI ----

void HighlightElementUI::Highlight(engine::SceneObject& element, int sortingOrder) {
  // Only one element is tracked at a time, so the earlier one is restored before its canvas and
  // sorting order are overwritten here.
  RemoveHighlight();
  engine::Canvas* c = element.GetComponent<engine::Canvas>();
  // Records whether the canvas was created for the highlight, which decides how it is undone: an
  // added canvas is destroyed, while an existing one gets its previous sorting order back.
  added_ = c == nullptr;
  if (added_) c = element.AddComponent<engine::Canvas>();
  previousOrder_ = c->sortingOrder;
  c->sortingOrder = sortingOrder;
  canvas_ = c;
}

void HighlightElementUI::RemoveHighlight() {
  engine::Canvas* c = canvas_.Get();
  // The reference is cleared before the check, so a second call finds nothing to undo. The same
  // holds when the canvas has gone in the meantime.
  canvas_ = nullptr;
  if (c == nullptr) return;
  if (added_) {
    engine::Engine::Get().Destroy(c);
  } else {
    c->sortingOrder = previousOrder_;
  }
  added_ = false;
}

}  // namespace client::metagame
