/*
 * Draws a menu card and its copies bar and moves both through selecting, equipping, levelling and
 * scrolling. Configure binds a card to the view, RefreshView then brings lock, bar, level and
 * badge in line with the card's save data, and Equip mirrors one view into another that remembers
 * it as its source. SetState drives visibility, selection and the raised canvas, while selection
 * changes go out through the shared event hub. The bar shows a count either at once or through a
 * per-frame routine, and both ways end in the same sprite, arrow and badge update. View and bar
 * keep plain pointers to the card, so it must outlive the binding.
 */
#include "client/metagame/CardView.h"

#include <algorithm>
#include <cmath>

#include "client/backend/DataManager.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "client/localization/Localization.h"
#include "client/match/SoundHelpers.h"
#include "client/metagame/MenuRoutines.h"
#include "client/metagame/MetagameEvents.h"
#include "client/shell/Mathfx.h"
#include "client/ui/RarityVisuals.h"
#include "platform/engine/Engine.h"

namespace client::metagame {

namespace {

using CardRarity = MetagameCard::CardRarity;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

engine::Color RarityColor(CardRarity rarity) {
  return MetagameCardsDataProvider::Instance()->GetMetagameCardsData().GetRarityColor(rarity);
}

const std::string& GrayScaleMaterial() { return CommonAssets::Instance()->assets.grayScaleMaterial; }

// Null counts as inactive, so callers can test and use the pointer in one condition.
bool Active(const engine::Component* c) { return c != nullptr && c->IsActiveAndEnabled(); }

}  // namespace

// UIMaxLevel

void UIMaxLevel::Configure(CardRarity rarity) {
  engine::Image* image = background.Get();
  if (image == nullptr) return;
  switch (rarity) {
    case CardRarity::COMMON: image->sprite = commonBackground; break;
    case CardRarity::RARE: image->sprite = rareBackground; break;
    case CardRarity::EPIC: image->sprite = epicBackground; break;
    case CardRarity::LEGENDARY: image->sprite = legendaryBackground; break;
    default: break;
  }
}

// CardExperienceBar

float CardExperienceBar::Fraction(std::int32_t xp, bool clamp) const {
  // Without this branch a target of 0 would divide by zero. Reached uses the same threshold, and
  // the two must stay in step or the full sprite and the fill would disagree.
  if (_neededXp <= 0) return xp >= 1 ? 1.0f : 0.0f;
  // The double keeps the division from being an integer one: 3 of 4 gives 0.75. Unclamped, 6 of 4
  // gives 1.5, which the extended fill uses as its target.
  const double value = clamp ? std::min(xp, _neededXp) : xp;
  return static_cast<float>(value / _neededXp);
}

bool CardExperienceBar::Reached(std::int32_t xp) const { return _neededXp > 0 ? xp >= _neededXp : xp >= 1; }

// A directly bound card takes precedence over the widget's level; with neither bound the answer is
// false.
bool CardExperienceBar::AtMaxLevel() const {
  if (card_ != nullptr) return card_->_cardsSave.Level >= MetagameCard::MaxCardLevel();
  const CardView* view = referenceCard.Get();
  return view != nullptr && view->Level() >= MetagameCard::MaxCardLevel();
}

bool CardExperienceBar::MaxLevelShown() const {
  const UIMaxLevel* badge = uiMaxLevel.Get();
  return badge != nullptr && badge->Owner()->ActiveSelf();
}

engine::Image* CardExperienceBar::BarImage() const {
  if (engine::Image* image = fillImage.Get()) return image;
  engine::SceneObject* bar = fillBar.Get();
  return bar != nullptr ? bar->GetComponent<engine::Image>() : nullptr;
}

// Writes the fraction as it is, so limiting it to 1 is up to the caller.
void CardExperienceBar::SetFill(float fraction) {
  if (engine::SceneObject* bar = fillBar.Get()) bar->localScale = {fraction, 1, 1};
}

float CardExperienceBar::GetFill() const {
  const engine::SceneObject* bar = fillBar.Get();
  return bar != nullptr ? bar->localScale.x : 0;
}

// Shows "3/10" with a target of 10 and plain "3" without one.
void CardExperienceBar::ShowCount(std::int32_t count) {
  if (DropShadowText* text = xPText.Get()) text->SetText(HasTarget() ? std::to_string(count) + "/" + std::to_string(_neededXp) : std::to_string(count));
}

void CardExperienceBar::Initialize() {
  if (UIMaxLevel* badge = uiMaxLevel.Get()) badge->Owner()->SetActive(false);
  SetFill(0);
}

// Also called from CardView::SetLevel, to bring badge and arrow in line with the new level. Fill
// and count are left alone here, so a repeated call does not disturb what the bar shows.
void CardExperienceBar::Initialize(CardView& cardView) {
  referenceCard = engine::Ref<CardView>(&cardView);
  if (UIMaxLevel* badge = uiMaxLevel.Get()) badge->Configure(cardView.Rarity());
  ShouldShowMaxLevel(cardView.Level() >= MetagameCard::MaxCardLevel());
}

// Null drops the bound card and still empties the bar. Below the maximum level the badge keeps its
// current state; the form without arguments is the one that hides it.
void CardExperienceBar::Initialize(MetagameCard* card) {
  card_ = card;
  if (card != nullptr) {
    if (UIMaxLevel* badge = uiMaxLevel.Get()) badge->Configure(card->cardRarity());
    if (card->_cardsSave.Level >= MetagameCard::MaxCardLevel()) ShouldShowMaxLevel(true);
  }
  SetFill(0);
}

// Badge and arrow share one place, so they are switched together and in opposite directions.
void CardExperienceBar::ShouldShowMaxLevel(bool show) {
  if (UIMaxLevel* badge = uiMaxLevel.Get()) badge->Owner()->SetActive(show);
  if (engine::Image* arrow = arrowImage.Get()) arrow->Owner()->SetActive(!show);
}

void CardExperienceBar::Configure(std::int32_t current, std::int32_t needed, bool animate) {
  _neededXp = needed;
  // The new target is stored before this return, but count, fill, sprites and animator keep their
  // previous state.
  if (needed <= 0) return;
  if (animate) {
    FillBarAnimated(current, false);
  } else {
    SetBarFill(current);
    // Comes after SetBarFill because it can override the fill with 1 and show the max-level badge.
    CopiesReached(Reached(current));
  }
  EnableAnimator();
}

// Binds this bar to the same widget as the other bar, so later level checks read that widget's
// level. If the other bar has no positive target, its target is taken over but its count is not.
void CardExperienceBar::Configure(const CardExperienceBar& other) {
  if (CardView* view = other.referenceCard.Get()) Initialize(*view);
  Configure(other._currentXPValue, other._neededXp, false);
}

void CardExperienceBar::SetBarFill(std::int32_t xp) {
  ShowCount(xp);
  _currentXPValue = xp;
  if (HasTarget()) SetFill(Fraction(xp, true));
}

void CardExperienceBar::CopiesReached(bool value) {
  if (!HasTarget()) return;
  if (engine::Image* bar = BarImage()) bar->sprite = value ? fullBarSprite : defaultBarSprite;
  // At the maximum level the arrow must stay off, since the badge stands in its place.
  if (!AtMaxLevel()) {
    if (engine::Image* arrow = arrowImage.Get()) {
      arrow->Owner()->SetActive(true);
      arrow->sprite = value ? fullArrowSprite : defaultArrowSprite;
    }
  }
  if (value) {
    SetFill(1);
    // At the maximum level there is nothing left to upgrade to, so the animator's level-up flag is
    // not raised.
    if (const CardView* view = referenceCard.Get(); view != nullptr && view->Level() >= MetagameCard::MaxCardLevel()) {
      ShouldShowMaxLevel(true);
      return;
    }
  }
  // An inactive animator is skipped here; OnEnable raises the flag later by looking at the arrow
  // sprite set above.
  if (engine::Animator* a = _animator.Get(); Active(a)) a->SetBool(canLevelUpParameter, value);
}

// Differs from CopiesReached in that it neither turns the arrow on nor touches the animator's
// level-up flag, and it takes the maximum level from the bound card alone.
void CardExperienceBar::ChestCopiesReached(bool value) {
  if (!HasTarget()) return;
  if (engine::Image* bar = BarImage()) bar->sprite = value ? fullBarSprite : defaultBarSprite;
  if (engine::Image* arrow = arrowImage.Get()) arrow->sprite = value ? fullArrowSprite : defaultArrowSprite;
  if (!value) return;
  SetFill(1);
  if (card_ != nullptr && card_->_cardsSave.Level >= MetagameCard::MaxCardLevel()) ShouldShowMaxLevel(true);
}

// Clears all four flags so that the one raised next is the only one set, even if an earlier fill
// was cut short.
void CardExperienceBar::FillBoolsOff() {
  engine::Animator* a = _animator.Get();
  if (a == nullptr) return;
  for (const char* name : {Fill1Cards, Fill3Cards, Fill5Cards, Fill7Cards}) a->SetBool(name, false);
}

// Picks flag and duration together, by bands: 1 copy gives Fill1Cards and 0.2, 4 copies give
// Fill3Cards and 0.5, 6 give Fill5Cards and 0.8. Zero or a negative gain falls into the lowest
// band.
void CardExperienceBar::SetCurrentAnimationFill(std::int32_t n) {
  if (n >= 7) {
    fillBool_ = Fill7Cards, fillTime = 1.0f;
  } else if (n >= 5) {
    fillBool_ = Fill5Cards, fillTime = 0.8f;
  } else if (n < 3) {
    fillBool_ = Fill1Cards, fillTime = 0.2f;
  } else {
    fillBool_ = Fill3Cards, fillTime = 0.5f;
  }
}

// Uses the same bands as SetCurrentAnimationFill from three copies up; fewer than three give 0,
// meaning no wait.
float CardExperienceBar::GetFillTimebyCardsCount(std::int32_t n) {
  if (n > 6) return 1.0f;
  if (n >= 5) return 0.8f;
  if (n >= 3) return 0.5f;
  return 0;
}

void CardExperienceBar::ConfigureForChest(std::int32_t current, std::int32_t needed, bool animate) {
  _neededXp = needed;
  if (animate) {
    // The gain is measured against the count the bar holds now, so this must run before the fill,
    // which replaces that count and reads fillTime. Going from 4 to 9 copies is a gain of 5, hence
    // Fill5Cards and 0.8.
    SetCurrentAnimationFill(current - _currentXPValue);
    FillBoolsOff();
    // With the max-level badge showing, the flag is left off, though the fill below still runs.
    if (engine::Animator* a = _animator.Get(); a != nullptr && !MaxLevelShown()) a->SetBool(fillBool_, true);
    FillBarAnimated(current, true);
  } else {
    SetBarFill(current);
    ChestCopiesReached(Reached(current));
  }
  EnableAnimator();
}

void CardExperienceBar::OnCardLevelUp() { FillBarAnimated(0, false); }

// Stops a running fill first, as two routines would write the same scale and text. The count is
// stored when a fill ends, so a fill that replaces a running one starts from the count before it.
engine::RoutineHandle CardExperienceBar::FillBarAnimated(std::int32_t xp, bool extended) {
  StopRunning(fill_);
  fill_ = StartOn(*this, Fill(xp, extended));
  // If the routine could not be started, the bar jumps straight to its end state and the returned
  // handle is empty.
  if (!fill_) CancelFillAnimation(xp);
  return fill_;
}

void CardExperienceBar::PlayAddSound() {
  if (!addExperience.empty()) UtilsAudio::PlaySoundOnTransform(addExperience, *Owner());
}

engine::Routine CardExperienceBar::Fill(std::int32_t xp, bool extended) {
  const std::int32_t from = _currentXPValue;
  const float start = Fraction(from, true);
  // An extended fill may aim past full. From 5 to 15 of 10 it runs from 0.5 to 1.5 and is capped
  // at 1 when drawn, so the bar is full while the number is still climbing to 15.
  const float target = Fraction(xp, !extended);
  // Without a target the sound plays once, here; with one it plays each time the displayed count
  // changes.
  if (!HasTarget()) PlayAddSound();
  std::int32_t shown = from;
  float elapsed = 0;
  // Runs until t has passed 1, and k is clamped, so the last pass draws exactly the end values.
  // The body runs at least once whatever the duration.
  for (float t = 0; t <= 1;) {
    elapsed += UnscaledDelta();
    t = StepTime(elapsed, fillTime);
    const float k = Clamp01(t);
    if (HasTarget()) {
      const float fill = Mathfx::Coserp(start, target, k);
      SetFill(extended ? std::min(fill, 1.0f) : fill);
    }
    // Truncates towards zero: from 2 to 5 at k = 0.5 gives 3.5, shown as 3. Working in double also
    // avoids integer overflow in the difference.
    const auto count = static_cast<std::int32_t>(from + (static_cast<double>(xp) - from) * k);
    if (count != shown) {
      shown = count;
      if (HasTarget()) PlayAddSound();
    }
    ShowCount(count);
    co_await engine::NextFrame{};
  }
  // Cleared before the end state is applied, so IsFilling is already false by then and a later
  // stop does not act on a finished routine.
  fill_ = {};
  if (extended) {
    if (HasTarget()) SetFill(std::min(target, 1.0f));
    ShowCount(xp);
    _currentXPValue = xp;
    CopiesReached(Reached(xp));
    // Lowers the animator flag but keeps its name, so GetCurrentFillBool still reports the last
    // one used.
    if (engine::Animator* a = _animator.Get(); a != nullptr && !fillBool_.empty()) a->SetBool(fillBool_, false);
  } else {
    SetBarFill(xp);
    CopiesReached(Reached(xp));
  }
}

// Ends a fill early in the state it would have reached, including the lowered animator flag.
void CardExperienceBar::CancelFillAnimation(std::int32_t xp) {
  StopRunning(fill_);
  ShowCount(xp);
  _currentXPValue = xp;
  CopiesReached(Reached(xp));
  if (engine::Animator* a = _animator.Get(); a != nullptr && !fillBool_.empty()) a->SetBool(fillBool_, false);
  // A reached target has already been set to 1 by CopiesReached. Below the target the fraction is
  // under 1, so it needs no clamp.
  if (HasTarget() && !Reached(xp)) SetFill(Fraction(xp, false));
}

// Works through the group's alpha and leaves the object active.
void CardExperienceBar::SetExperienceBarEnabled(bool value, bool animated) {
  StopRunning(fade_);
  const float goal = value ? 1.0f : 0.0f;
  if (animated) fade_ = StartOn(*this, Fade(goal));
  // Reached with an empty handle when no animation was asked for or it could not start; the alpha
  // is then set directly. This relies on StopRunning leaving fade_ empty.
  if (fade_) return;
  if (engine::CanvasGroup* group = canvasGroup.Get()) group->alpha = goal;
}

engine::Routine CardExperienceBar::Fade(float goal) {
  float elapsed = 0;
  for (float t = 0; t <= 1;) {
    elapsed += UnscaledDelta();
    t = StepTime(elapsed, 0.1f);
    // Each frame covers a growing share of the distance that remains, so it moves faster than a
    // linear fade: with t at 0.25 and then 0.5, alpha goes from 0 to 0.25 to 0.625.
    if (engine::CanvasGroup* group = canvasGroup.Get()) group->alpha += (goal - group->alpha) * Clamp01(t);
    co_await engine::NextFrame{};
  }
  if (engine::CanvasGroup* group = canvasGroup.Get()) group->alpha = goal;
  fade_ = {};
}

void CardExperienceBar::ShowBarLocked(bool value) {
  if (engine::CanvasGroup* group = lockedCanvasGroup.Get()) group->alpha = value ? 1.0f : 0.0f;
  if (value) SetText(Localization::GetLocalizedString("BUTTON_LOCKED"));
}

void CardExperienceBar::SetText(const std::string& text) {
  if (DropShadowText* locked = lockedText.Get()) locked->SetText(text);
}

// Resets the sprites and drops both bindings. The object stays active, and fill and count text
// keep their last values.
void CardExperienceBar::Hide() {
  ChestCopiesReached(false);
  card_ = nullptr;
  referenceCard = {};
}

void CardExperienceBar::StopAllSFX() { UtilsAudio::StopAllSoundsOfTransform(*Owner()); }

void CardExperienceBar::StopAnimator() {
  // Configure with a positive target, or ConfigureForChest, turns the animator on again.
  if (engine::Animator* a = _animator.Get()) a->SetEnabled(false);
}

void CardExperienceBar::EnableAnimator() {
  if (engine::Animator* a = _animator.Get()) a->SetEnabled(true);
}

void CardExperienceBar::OnEnable() {
  const engine::Image* arrow = arrowImage.Get();
  engine::Animator* a = _animator.Get();
  // The arrow sprite serves as the record that the target was reached while the animator was
  // inactive. The empty check keeps an unset sprite name from matching an arrow that has no
  // sprite.
  if (arrow != nullptr && a != nullptr && !fullArrowSprite.empty() && arrow->sprite == fullArrowSprite) a->SetBool(canLevelUpParameter, true);
}

// Both routines work on this object's members, so they must not outlive it.
void CardExperienceBar::OnDestroy() {
  StopRunning(fill_);
  StopRunning(fade_);
}

// CardView, binding and appearance

void CardView::Awake() {
  // An owner may have called Initialize before this point; the flag avoids running it twice.
  if (!initialized_) Initialize();
}

// Can be called again: the previous click listener is removed first, so one click does not fire
// the callback twice.
void CardView::Initialize() {
  initialized_ = true;
  if (canvasGroup.Get() == nullptr) canvasGroup = engine::Ref<engine::CanvasGroup>(GetComponent<engine::CanvasGroup>());
  if (engine::Button* button = btnSelect.Get()) {
    if (hasSelectListener_) button->onClick.RemoveListener(selectListener_);
    // Holds a reference to the view instead of a bare this, and checks it on each click before
    // using it.
    selectListener_ = button->onClick.AddListener([life = engine::Ref<CardView>(this)] {
      if (CardView* view = life.Get()) view->ToggleSelect();
    });
    hasSelectListener_ = true;
  }
  if (CardExperienceBar* bar = experienceBar.Get()) bar->Initialize(*this);
  // Counts the card as already shown, so CheckPosition plays no appear animation until the card
  // has first dropped to the bottom limit.
  _appeared = true;
  SetSelected(false);
}

const std::string& CardView::FrameOf(CardRarity rarity) const {
  switch (rarity) {
    case CardRarity::RARE: return rareFrame;
    case CardRarity::EPIC: return epicFrame;
    case CardRarity::LEGENDARY: return legendaryFrame;
    default: return commonFrame;
  }
}

// Null leaves the view as it was. Level, lock look and copies bar are not set here; RefreshView
// does that.
void CardView::Configure(MetagameCard* card) {
  if (card == nullptr) return;
  assetGuid_ = card->GetAssetID();
  cardType_ = card->cardType();
  SetIcon(card->cardSprite);
  if (cardType_ == MetagameCard::CardType::Tower) {
    SetTowerRarityBackground(MetagameCardsDataProvider::Instance()->GetTowerBackgroundSpriteByRarity(card->cardRarity()));
  }
  // Must be set before SetRarity, which reads the card's lock to decide whether to colour the
  // level text.
  card_ = card;
  category_ = card->GetCardCategory();
  SetRarity(card->cardRarity());
}

void CardView::ApplyRarityColor() {
  if (DropShadowText* text = levelText.Get()) text->SetColor(RarityColor(rarity_));
}

void CardView::SetRarity(CardRarity rarity) {
  rarity_ = rarity;
  if (engine::Image* image = frame.Get()) image->sprite = FrameOf(rarity);
  // Trophy road cards get the frame but no change to their level text.
  if (_isTrophyRoadCard) return;
  if (card_ != nullptr && !card_->locked) ApplyRarityColor();
  if (DropShadowText* text = levelText.Get()) text->ConfigureHelperTexts();
}

void CardView::SetLevel(std::int32_t level) {
  _level = level;
  if (DropShadowText* text = levelText.Get()) text->SetText(Localization::GetLocalizedString("CARD_STAT_LEVEL_TEXT") + " " + std::to_string(level));
  if (GetMetagameCardIsLocked()) return;
  // A view filled by Equip passes the level back to the view it was copied from. The comparison
  // with this prevents endless recursion.
  if (CardView* source = _source.Get(); source != nullptr && source != this) source->SetLevel(level);
  // Reads _level through the view, so it has to follow the assignment above.
  if (CardExperienceBar* bar = experienceBar.Get()) bar->Initialize(*this);
}

void CardView::SetIcon(const std::string& sprite) {
  if (engine::Image* icon = Icon.Get()) icon->sprite = sprite;
}

void CardView::SetTowerRarityBackground(const std::string& sprite) {
  if (engine::Image* background = rarityBackground.Get()) background->sprite = sprite;
}

void CardView::ConfigureCallbacks(Callback select, Callback equip, Callback unequip, Callback info) {
  onSelect_ = std::move(select);
  onEquip_ = std::move(equip);
  onUnequip_ = std::move(unequip);
  onInfo_ = std::move(info);
}

// Uses the canvas group and leaves the object active, unlike SetVisible; raycasts are blocked only
// when the card may be clicked.
void CardView::ShowCard(bool interactable) {
  if (engine::CanvasGroup* group = canvasGroup.Get()) {
    group->alpha = 1;
    group->interactable = interactable;
    group->blocksRaycasts = interactable;
  }
}

void CardView::HideCard() {
  if (engine::CanvasGroup* group = canvasGroup.Get()) {
    group->alpha = 0;
    group->interactable = false;
    group->blocksRaycasts = false;
  }
}

void CardView::SetLockedState(bool grayScale) {
  if (GetMetagameCardIsLocked()) {
    SetLocked(grayScale);
  } else {
    SetUnlocked();
  }
}

// With grayScale the level text is blanked and whitened; without it the text stays and takes the
// rarity colour. The bar shows its locked overlay in both cases, except on trophy road cards,
// which return before it.
void CardView::SetLocked(bool grayScale) {
  if (grayScale) {
    if (engine::Image* icon = Icon.Get()) icon->material = GrayScaleMaterial();
    if (engine::Image* background = rarityBackground.Get(); background != nullptr && cardType_ == MetagameCard::CardType::Tower) {
      background->material = GrayScaleMaterial();
    }
    if (engine::Image* image = frame.Get()) image->material.clear();
  }
  if (_isTrophyRoadCard) return;
  if (DropShadowText* text = levelText.Get()) {
    if (grayScale) {
      text->SetText("");
      text->SetColor({1, 1, 1, 1});
    } else {
      ApplyRarityColor();
    }
  }
  if (CardExperienceBar* bar = experienceBar.Get()) bar->ShowBarLocked(true);
}

// Restores materials and colour but not the level text that SetLocked may have blanked;
// RefreshView brings it back through SetLevel.
void CardView::SetUnlocked() {
  if (engine::Image* icon = Icon.Get()) icon->material.clear();
  if (engine::Image* image = frame.Get()) image->material.clear();
  if (engine::Image* background = rarityBackground.Get()) background->material.clear();
  if (_isTrophyRoadCard) return;
  ApplyRarityColor();
  if (CardExperienceBar* bar = experienceBar.Get()) bar->ShowBarLocked(false);
}

void CardView::RefreshView() {
  if (card_ == nullptr) return;
  if (card_->_cardsSave.isHidden) {
    SetVisible(false);
    return;
  }
  SetLockedState(true);
  if (card_->locked) return;
  CardExperienceBar* bar = experienceBar.Get();
  // Puts 0 of 2 copies and a price of 2 gold in place first, so bar and card hold defined values
  // if the requirement lookup below fails and the method returns.
  if (bar != nullptr) bar->Configure(0, 2, false);
  card_->_cardsSave.requiredUpgradeExperience = 2;
  card_->_cardsSave.requiredUpgradeGold = 2;
  if (!MetagameCardsDataProvider::Instance()->UpdateCardRequirements(*card_)) return;
  // Requirements are read from the card again, after the lookup has had its chance to update them.
  if (bar != nullptr) bar->Configure(card_->_cardsSave.Experience, card_->_cardsSave.requiredUpgradeExperience, false);
  SetLevel(card_->GetMinLevel(card_->_cardsSave.Level));
  // The bar was configured while the view still had its old level and may have turned the arrow
  // on, so badge and arrow are settled once more from the new level.
  if (bar != nullptr) bar->ShouldShowMaxLevel(_level >= MetagameCard::MaxCardLevel());
  CheckShowNotification();
}

void CardView::CheckShowNotification() {
  NotificationIconView* badge = newStuffNotificationIconView.Get();
  // A badge that is inactive in the scene is left untouched.
  if (badge != nullptr && !badge->Owner()->ActiveInHierarchy()) return;
  if (card_ == nullptr || card_->locked || badge == nullptr) return;
  if (!_visible) {
    badge->HideNotification();
  } else if (!card_->GetAcknowledge()) {
    // Deck slots skip the badge even for a card not yet acknowledged.
    if (!isBuildView) badge->ShowNotification(NotificationIconView::NotificationType::newCardAvailable);
  } else if (card_->GetCanLevelUp()) {
    badge->HideNotificationImmediate();
  }
}

void CardView::HideNotificationImmediate() {
  if (NotificationIconView* badge = newStuffNotificationIconView.Get()) badge->HideNotificationImmediate();
}

bool CardView::HasEnoughCardPiecesToUpgrade() const { return card_ != nullptr && !card_->locked && card_->GetCanLevelUp(); }

// Missing user data counts as not enough gold. The price is the one stored on the card, which
// RefreshView updates.
bool CardView::HasEnoughGoldToUpgrade() const {
  const auto user = backend::DataManagerBase::GetUserData();
  return card_ != nullptr && user != nullptr && user->gold >= card_->_cardsSave.requiredUpgradeGold;
}

bool CardView::CanUpgradeCard() const {
  return card_ != nullptr && card_->_cardsSave.Level < MetagameCard::MaxCardLevel() && HasEnoughCardPiecesToUpgrade() &&
         HasEnoughGoldToUpgrade();
}

engine::SceneObject* CardView::GetRectTransform() const {
  // While selected, the panel stands in for the card as the object to position against.
  if (engine::SceneObject* panel = selectedPanel.Get(); panel != nullptr && IsSelected()) return panel;
  return Owner();
}

// CardView, selection and equipping

void CardView::SetState(CardUIState state) {
  // A card marked hidden in its save data ignores state changes altogether.
  if (state == _state || (card_ != nullptr && card_->_cardsSave.isHidden)) return;
  if (state == CardUIState::Hidden) {
    SetVisible(false);
  } else if (!_visible) {
    SetVisible(true);
  }
  // Runs only on entering or leaving Selected, so other transitions emit no selection event.
  // _state is assigned afterwards, so listeners still read the old state from the view.
  if ((state == CardUIState::Selected) != (_state == CardUIState::Selected)) SetSelected(state == CardUIState::Selected);
  _state = state;
  if (engine::Animator* a = animator.Get(); Active(a)) a->Play(state == CardUIState::WaitingEquip ? waitingEquipAnimation : idleAnimation);
  if (state == CardUIState::WaitingEquip) {
    engine::Canvas* own = GetComponent<engine::Canvas>();
    if (own == nullptr) {
      own = Owner()->AddComponent<engine::Canvas>();
      // Remembers only a canvas added here; one that was already on the object is not destroyed
      // when the wait ends.
      waitingCanvas_ = engine::Ref<engine::Canvas>(own);
    }
    const engine::Canvas* parent = parentCanvas.Get();
    // Draws the waiting card above its surroundings: a parent order of 10 gives 12, and no parent
    // gives 2.
    own->sortingOrder = (parent != nullptr ? parent->sortingOrder : 0) + 2;
  } else if (engine::Canvas* added = waitingCanvas_.Get()) {
    engine::Engine::Get().Destroy(added);
    waitingCanvas_ = {};
  }
}

// Leaves _state alone, so a caller that needs the Hidden state has to go through SetState.
void CardView::SetVisible(bool visible) {
  _visible = visible;
  Owner()->SetActive(visible);
  if (engine::SceneObject* part = content.Get()) part->SetActive(visible);
  if (CardExperienceBar* bar = experienceBar.Get()) bar->SetExperienceBarEnabled(visible, false);
  if (NotificationIconView* badge = newStuffNotificationIconView.Get()) badge->Owner()->SetActive(visible);
}

void CardView::SetSelected(bool selected) {
  _selected = selected;
  MetagameEvents* hub = MetagameEvents::Instance();
  if (selected && card_ != nullptr && !card_->locked && !card_->GetAcknowledge()) {
    // Acknowledged before the event goes out, so listeners already see the card as no longer new,
    // and selecting it again does not repeat the event.
    card_->SetAcknowledged(true);
    hub->EventNewCardSelected.Emit(card_);
    if (NotificationIconView* badge = newStuffNotificationIconView.Get()) {
      if (card_->GetCanLevelUp()) {
        badge->HideNotificationImmediate();
      } else {
        badge->HideNotification();
      }
    }
  }
  // Emitted on deselection too, and with a null card when none is bound, so listeners must handle
  // both.
  hub->EventCardSelected.Emit(card_);
}

// Changes no state itself; the select callback decides what a click does.
void CardView::ToggleSelect() {
  if (_state == CardUIState::Hidden || _state == CardUIState::Equipping) return;
  if (onSelect_) onSelect_(this);
}

void CardView::OnEquipClick() {
  if (onEquip_) onEquip_(this);
}

void CardView::OnInfoClick() {
  if (onInfo_) onInfo_(this);
}

void CardView::OnUnequipClick() {
  // The callback runs first, then listeners get the selection event, then the unequip event.
  if (onUnequip_) onUnequip_(this);
  SetSelected(false);
  MetagameEvents::Instance()->EventCardUnEquip.Emit();
}

void CardView::Equip(CardView& source) {
  // Kept so that SetLevel can update the source and ClearSlot can release it.
  _source = engine::Ref<CardView>(&source);
  assetGuid_ = source.assetGuid_;
  cardType_ = source.cardType_;
  if (const engine::Image* icon = source.Icon.Get()) SetIcon(icon->sprite);
  if (cardType_ == MetagameCard::CardType::Tower) {
    if (const engine::Image* background = source.rarityBackground.Get()) SetTowerRarityBackground(background->sprite);
  }
  // Set directly, because SetLevel would write the level back to the source and rebuild the text
  // that is copied below.
  _level = source._level;
  if (DropShadowText* text = levelText.Get(); text != nullptr && source.levelText.Get() != nullptr) text->SetText(source.levelText->GetText());
  CardExperienceBar* bar = experienceBar.Get();
  if (const CardExperienceBar* other = source.experienceBar.Get(); bar != nullptr && other != nullptr) {
    bar->Configure(*other);
    // The badge follows what the source displays, overriding what Configure worked out.
    bar->ShouldShowMaxLevel(other->MaxLevelShown());
  }
  SetEquipped(source._equipped);
  if (engine::Image* image = frame.Get(); image != nullptr && source.frame.Get() != nullptr) image->color = source.frame->color;
  onSelect_ = source.onSelect_;
  onEquip_ = source.onEquip_;
  onUnequip_ = source.onUnequip_;
  onInfo_ = source.onInfo_;
  rarity_ = source.rarity_;
  category_ = source.category_;
  card_ = source.card_;
  // Follows the card_ assignment because the text colour depends on that card's lock.
  SetRarity(rarity_);
  // Undoes ClearSlot, which switches the content off and hides the level text.
  if (engine::SceneObject* part = content.Get()) part->SetActive(true);
  if (DropShadowText* text = levelText.Get()) text->ShowText();
}

void CardView::SetEquipped(bool inDeck) {
  _equipped = inDeck;
  if (card_ != nullptr) {
    // Putting a card in the deck also acknowledges it; taking it out does not reverse that.
    if (inDeck) card_->SetAcknowledged(true);
    card_->SetIsEquipped(inDeck);
    if (NotificationIconView* badge = newStuffNotificationIconView.Get(); badge != nullptr && Owner()->ActiveInHierarchy()) badge->Refresh(*this);
  }
  if (engine::Image* slot = cardSlot.Get(); slot != nullptr && inDeck) slot->sprite = equippedSlotSprite;
}

void CardView::ClearSlot() {
  // A zero id is what IsEmpty tests. card_ keeps its last value, so GetMetagameCard does not tell
  // whether a slot is empty.
  assetGuid_ = {};
  if (engine::SceneObject* part = content.Get()) part->SetActive(false);
  HideNotificationImmediate();
  // Returns the source view to Idle and marks it unequipped before the link to it is dropped.
  if (CardView* source = _source.Get()) {
    source->SetState(CardUIState::Idle);
    source->SetEquipped(false);
  }
  _source = {};
  if (engine::Image* slot = cardSlot.Get()) slot->sprite = emptySlotSprite;
  SetState(CardUIState::Hidden);
  if (DropShadowText* text = levelText.Get()) text->HideText();
}

void CardView::PlayEquipAnimation() {
  if (engine::Animator* a = animator.Get()) a->Play(equipAnimation);
  const engine::Ref<engine::ParticleSystem>* effect = &commonEquipParticles;
  switch (rarity_) {
    case CardRarity::RARE: effect = &rareEquipParticles; break;
    case CardRarity::EPIC: effect = &epicEquipParticles; break;
    case CardRarity::LEGENDARY: effect = &legendaryEquipParticles; break;
    default: break;
  }
  if (engine::ParticleSystem* particles = effect->Get()) particles->Play();
}

void CardView::CheckPosition(float topLimitY, float bottomLimitY) {
  if (!Owner()->ActiveInHierarchy()) return;
  const float y = Owner()->Position().y;
  // True once y is above the top limit. With limits 0 and -100, a card at 5 appears, one at -50
  // keeps its state, and one at -100 is reset below; the gap stops flicker at the edge.
  if (Clamp01(y - topLimitY) > 0 && !_appeared) AppearCard();
  if (Clamp01(y - bottomLimitY) == 0) {
    _appeared = false;
    appearing_ = false;
    // Scaled to zero and not deactivated, since an inactive card would be skipped by the check at
    // the top and could not appear again.
    Owner()->localScale = {0, 0, 0};
  }
}

void CardView::AppearCard() {
  _appeared = true;
  appearElapsed_ = 0;
  // Update does not run for a disabled or inactive view, so the card goes straight to full size.
  if (!Owner()->ActiveInHierarchy() || !Enabled()) {
    appearing_ = false;
    Owner()->localScale = {1, 1, 1};
    return;
  }
  // Takes the first step at once, so the card does not spend a frame at its old scale.
  appearing_ = StepAppear();
}

void CardView::Update() {
  if (appearing_) appearing_ = StepAppear();
}

bool CardView::StepAppear() {
  appearElapsed_ += UnscaledDelta();
  const float t = StepTime(appearElapsed_, appearTime);
  // Springs from 0.7 to 1, overshooting on the way. The clamp makes the last step, where t has
  // passed 1, land on the end scale.
  const float s = Mathfx::Berp(0.7f, 1.0f, Clamp01(t));
  Owner()->localScale = {s, s, s};
  return t <= 1;
}

// Also runs from OnDestroy; the listener flag makes a second call harmless. initialized_ stays
// set, so using the view again takes an explicit Initialize to bind the button.
void CardView::Deinitialize() {
  if (engine::Button* button = btnSelect.Get(); button != nullptr && hasSelectListener_) button->onClick.RemoveListener(selectListener_);
  hasSelectListener_ = false;
  onSelect_ = onEquip_ = onUnequip_ = onInfo_ = nullptr;
  card_ = nullptr;
  if (engine::Image* icon = Icon.Get()) icon->material.clear();
  appearing_ = false;
}

}  // namespace client::metagame
