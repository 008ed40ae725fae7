/*
 * Fills one reward slot of the trophy road, shows whether it can be claimed and sends the claim
 * out. Refresh takes the first reward of a step, has SetType create the matching prize view from a
 * template, tints it by the player's trophies and lets CheckIsClaimed choose the state that drives
 * button, particles and animator. The position checks play the entrance and switch the slot off
 * outside a given band. A press goes out through the MetagameEvents hub and ends in
 * OnPrizeClaimed, at once or, for a card choice, when the listener runs the callback.
 */
#include "client/metagame/TrophyRoadPrizeSlot.h"

#include <algorithm>
#include <cmath>

#include "client/backend/DataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/ViewControllers.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client::metagame {

namespace {

constexpr engine::Color White{1, 1, 1, 1};

// An unset Ref is skipped here and in the next four helpers, so a slot may leave widgets
// unassigned.
void Paint(const engine::Ref<engine::Image>& image, engine::Color color) {
  if (engine::Image* i = image.Get()) i->color = color;
}
void Paint(const engine::Ref<DropShadowText>& text, engine::Color color) {
  if (DropShadowText* t = text.Get()) t->SetColor(color);
}
void SetShown(const engine::Ref<DropShadowText>& text, bool shown) {
  if (DropShadowText* t = text.Get()) t->Owner()->SetActive(shown);
}
void SetAmount(const engine::Ref<DropShadowText>& text, std::int32_t amount) {
  if (DropShadowText* t = text.Get()) t->SetText("x " + std::to_string(amount));
}
void HideWidget(const engine::Ref<CardView>& view) {
  if (CardView* v = view.Get()) v->Owner()->SetActive(false);
}

// The widget of the card's type among three; none for a card without a type.
CardView* WidgetOf(const MetagameCard& card, const engine::Ref<CardView>& hero, const engine::Ref<CardView>& tower,
                   const engine::Ref<CardView>& power) {
  switch (card.cardType()) {
    case MetagameCard::CardType::Tower: return tower.Get();
    case MetagameCard::CardType::Power: return power.Get();
    case MetagameCard::CardType::Hero: return hero.Get();
    case MetagameCard::CardType::None: break;
  }
  return nullptr;
}

// Both pointers must be non-null; the callers check them. OnCardPressed is static, so the widget's
// click handlers hold no pointer to the prize view.
void ShowCardIn(CardView* widget, MetagameCard* card) {
  widget->Configure(card);
  widget->Owner()->SetActive(true);
  widget->ConfigureCallbacks(nullptr, nullptr, nullptr, &TrophyRoadSlotPrize::OnCardPressed);
  widget->ConfigureSelectedClick(&TrophyRoadSlotPrize::OnCardPressed);
  widget->ShowCard(true);
}

void PaintCard(CardView* widget, engine::Color color, bool icon, bool frame) {
  if (widget == nullptr) return;
  if (icon) Paint(widget->Icon, color);
  if (frame) Paint(widget->frame, color);
  // Only a tower card has its rarity background tinted as well. The type is read from the widget's
  // own card, so a widget without a card gets just icon and frame.
  if (const MetagameCard* card = widget->GetMetagameCard(); card != nullptr && card->cardType() == MetagameCard::CardType::Tower) {
    Paint(widget->rarityBackground, color);
  }
}

// Null when there is no provider or it finds no card; callers then leave the widgets hidden.
MetagameCard* CardOf(const backend::CardsRewards& reward) {
  MetagameCardsDataProvider* provider = MetagameCardsDataProvider::Instance();
  return provider != nullptr ? provider->GetCardFromCardReward(reward) : nullptr;
}

}  // namespace

void TrophyRoadSlotPrize::Hide() { Owner()->SetActive(false); }

void TrophyRoadSlotPrize::OnCardPressed(CardView* cardView) {
  if (CardInfoController* controller = CardInfoController::Instance()) controller->OpenCardView(cardView, true);
}

void TrophyRoadSlotPrizeCurrency::Show(std::int32_t amount) {
  Owner()->SetActive(true);
  SetAmount(amountText, amount);
}

void TrophyRoadSlotPrizeCurrency::SetColor(engine::Color color) {
  Paint(amountText, color);
  for (const auto& image : imagesInSlot) Paint(image, color);
}

// Starts with the three widgets hidden, since the view is reused and the new card may be of
// another type than the last. The amount text is filled early but turns visible only once a card
// was found.
void TrophyRoadSlotPrizeSingleCard::Show(const backend::TrophyRoadRewardData& reward) {
  HideWidget(heroCardViewSingle);
  HideWidget(towerCardViewSingle);
  HideWidget(powerCardViewSingle);
  SetShown(singleCardAmount, false);
  Owner()->SetActive(true);
  SetAmount(singleCardAmount, reward.Amount);
  if (!reward.CardReward) return;
  // Kept apart from the card because OnClaimPrizePressed writes it onto the card again at claim
  // time.
  _singleCardID = reward.CardReward->_Id.value_or("");
  MetagameCard* card = CardOf(*reward.CardReward);
  if (card == nullptr) return;
  // A card without a type matches no widget: the previous one stays.
  if (CardView* widget = WidgetOf(*card, heroCardViewSingle, towerCardViewSingle, powerCardViewSingle)) {
    _cardSingle = widget;
    ShowCardIn(widget, card);
  }
  SetShown(singleCardAmount, true);
}

void TrophyRoadSlotPrizeSingleCard::SetColor(engine::Color color) {
  PaintCard(_cardSingle.Get(), color, true, true);
  Paint(singleCardAmount, color);
}

// Option 0 goes to the front widgets and option 1 to the back ones. With one option only the right
// side gets a card, and options past the second are ignored.
void TrophyRoadSlotPrizeCardChoice::Show(const backend::TrophyRoadRewardData& reward) {
  _currentReward = reward;
  Owner()->SetActive(true);
  for (const auto* view : {&heroCardViewFront, &towerCardViewFront, &powerCardViewFront, &heroCardViewBack, &towerCardViewBack,
                           &powerCardViewBack}) {
    HideWidget(*view);
  }
  SetShown(lefCardAmount, false);
  SetShown(rightCardAmount, false);
  // Both sides carry the same amount: with Amount 20 each text reads "x 20".
  SetAmount(lefCardAmount, reward.Amount);
  SetAmount(rightCardAmount, reward.Amount);
  const auto& options = reward.CardChoiceOption;
  if (options && !options->empty()) {
    _rightCardID = (*options)[0]._Id.value_or("");
    if (MetagameCard* card = CardOf((*options)[0])) {
      if (CardView* widget = WidgetOf(*card, heroCardViewFront, towerCardViewFront, powerCardViewFront)) {
        _cardRight = widget;
        ShowCardIn(widget, card);
      }
    }
  }
  if (options && options->size() > 1) {
    _leftCardID = (*options)[1]._Id.value_or("");
    if (MetagameCard* card = CardOf((*options)[1])) {
      if (CardView* widget = WidgetOf(*card, heroCardViewBack, towerCardViewBack, powerCardViewBack)) {
        _cardLeft = widget;
        ShowCardIn(widget, card);
      }
    }
  }
  SetShown(lefCardAmount, true);
  SetShown(rightCardAmount, true);
}

// Belongs right before the claim event: it writes into the card objects themselves, and another
// slot showing the same card may have left its own id there since Show.
void TrophyRoadSlotPrizeCardChoice::StampCards() {
  if (CardView* right = _cardRight.Get(); right != nullptr && right->GetMetagameCard() != nullptr) {
    right->GetMetagameCard()->_cardsSave._cardRewardID = _rightCardID;
  }
  if (CardView* left = _cardLeft.Get(); left != nullptr && left->GetMetagameCard() != nullptr) {
    left->GetMetagameCard()->_cardsSave._cardRewardID = _leftCardID;
  }
}

void TrophyRoadSlotPrizeCardChoice::SetColor(engine::Color color) {
  PaintCard(_cardRight.Get(), color, true, true);
  PaintCard(_cardLeft.Get(), color, true, true);
  Paint(lefCardAmount, color);
  Paint(rightCardAmount, color);
}

void TrophyRoadSlotPrizeChest::Configure(const backend::TrophyRoadRewardData& reward, bool readyToClaim, bool claimed,
                                         UIChestToClaim::ClaimCallback callback) {
  UIChestToClaim* chest = chestPrize.Get();
  if (chest == nullptr) return;
  chest->ignoreDefaultSettings = true;
  chest->ConfigureTrophySlotChest(reward.ChestType.value_or(""), reward.ChestRewardsId.value_or(""), readyToClaim, std::move(callback));
  // Comes last, so that the claim button ends up off whatever the configuration above did to it.
  if (claimed) SetClaimed();
}

void TrophyRoadSlotPrizeChest::OnOpen() {
  UIChestToClaim* chest = chestPrize.Get();
  if (chest == nullptr) return;
  chest->Owner()->SetActive(true);
  // Hiding first lets Show start over even when the chest was already visible.
  chest->Hide(true);
  chest->Show(0.4f);
}

void TrophyRoadSlotPrizeChest::SetClaimed() {
  if (UIChestToClaim* chest = chestPrize.Get(); chest != nullptr && chest->GetButtonClaim() != nullptr) {
    chest->GetButtonClaim()->interactable = false;
  }
}

void TrophyRoadSlotPrizeChest::OnPrizeClaimed() {
  if (UIChestToClaim* chest = chestPrize.Get()) chest->SetIsFirst(false);
}

void TrophyRoadSlotPrizeChest::SetColor(engine::Color color) {
  // The tint goes to the chest's clip; while there is no clip, the call does nothing.
  if (UIChestToClaim* chest = chestPrize.Get(); chest != nullptr && chest->GetSwfClip() != nullptr) chest->GetSwfClip()->tint = color;
}

int TrophyRoadSlotPrizeChest::GetChestType() const {
  const UIChestToClaim* chest = chestPrize.Get();
  return chest != nullptr ? static_cast<int>(chest->GetChestType()) : 0;
}

// The match is exact and case-sensitive: "SummonScrolls" is found, while "SummonScroll" gives
// none, which is why SetType renames it first.
std::optional<TrophyRoadPrizeSlot::SlotPrizeType> TrophyRoadPrizeSlot::ParseType(const std::string& text) {
  static constexpr std::pair<const char*, SlotPrizeType> Names[] = {
      {"CardChoice", SlotPrizeType::CardChoice}, {"HardCoin", SlotPrizeType::HardCoin},
      {"ChestsRewards", SlotPrizeType::ChestsRewards}, {"SoftCoin", SlotPrizeType::SoftCoin},
      {"CardReward", SlotPrizeType::CardReward}, {"StarReward", SlotPrizeType::StarReward},
      {"SummonScrolls", SlotPrizeType::SummonScrolls}, {"EventTicket", SlotPrizeType::EventTicket}};
  for (const auto& [name, type] : Names) {
    if (text == name) return type;
  }
  return std::nullopt;
}

void TrophyRoadPrizeSlot::Initialize() {
  if (engine::Button* button = claimPrizeButton.Get()) {
    // Dropping the earlier listener keeps a repeated Initialize from running the claim handler
    // twice per press.
    button->onClick.RemoveListener(claimClick_);
    claimClick_ = button->onClick.AddListener([this] { OnClaimPrizePressed(); });
  }
}

// The order matters: the trophies are compared before the tint and the state, which both use the
// result, and SetType stores the reward whose id CheckIsClaimed looks up.
void TrophyRoadPrizeSlot::Refresh(backend::TrophyRoadData& step) {
  // Without a reward the slot keeps its earlier prize, state and visibility.
  if (!step.Rewards || step.Rewards->empty()) return;
  backend::TrophyRoadRewardData& reward = step.Rewards->front();
  Owner()->SetActive(true);
  SetAppeared(false);
  requiredTrophies = step.trophyRoad ? step.trophyRoad->TrophyRequirement : 0;
  const auto user = backend::DataManagerBase::GetUserData();
  // Reaching the requirement exactly is enough: with 500 required, 500 trophies pass and 499 do
  // not. Without user data the slot counts as not reached.
  _hasEnoughTrophies = user != nullptr && user->trophies >= requiredTrophies;
  SetRequiredTrophies(requiredTrophies);
  SetType(reward);
  SetSlotColorByTrophies();
  CheckIsClaimed();
  // SetType already configured the chest, but with the claimed flag and state from before this
  // refresh. This second pass hands over the values CheckIsClaimed has just settled.
  if (_isChestReward) ConfigureChestPrize(*_currentReward);
}

// Creates a prize view on first need and returns the same one afterwards, so later refreshes only
// refill it. The template must carry a T component; without a template or that component the
// caller gets null and shows nothing.
template <class T>
T* TrophyRoadPrizeSlot::Create(engine::Ref<T>& view, const engine::Ref<engine::SceneObject>& source) {
  if (T* existing = view.Get()) return existing;
  const engine::SceneObject* templateObject = source.Get();
  if (templateObject == nullptr) return nullptr;
  // Without a prize container the copy hangs directly under the slot.
  engine::SceneObject* parent = prizeContainer.Get() != nullptr ? prizeContainer.Get() : Owner();
  engine::SceneObject* copy = engine::Engine::Get().Instantiate(*templateObject, parent);
  copy->SetName(SlotPrizeObjectName);
  view = copy->GetComponent<T>();
  return view.Get();
}

void TrophyRoadPrizeSlot::SetType(backend::TrophyRoadRewardData& reward) {
  // This changes the caller's step data too, as the reward is passed by reference. An absent Type
  // compares unequal and stays absent.
  if (reward.Type == "SummonScroll") reward.Type = "SummonScrolls";
  // Stored after the rename, so the claim event carries the corrected type.
  _currentReward = reward;
  const auto parsed = ParseType(reward.Type.value_or(""));
  // An unknown or absent type falls back to StarReward, which has no view and takes the logged
  // path at the end.
  _type = parsed.value_or(SlotPrizeType::StarReward);
  _isChestReward = false;
  _hasPrizeView = true;
  switch (parsed.value_or(SlotPrizeType::StarReward)) {
    case SlotPrizeType::CardChoice:
      if (auto* v = Create(_cardChoice, cardChoiceTemplate)) v->Show(reward);
      return;
    case SlotPrizeType::HardCoin:
      if (auto* v = Create(_gems, gemsTemplate)) v->Show(reward.HardCoin);
      return;
    case SlotPrizeType::ChestsRewards:
      _isChestReward = true;
      ConfigureChestPrize(reward);
      return;
    case SlotPrizeType::SoftCoin:
      if (auto* v = Create(_gold, goldTemplate)) v->Show(reward.SoftCoin);
      return;
    case SlotPrizeType::CardReward:
      if (auto* v = Create(_singleCard, singleCardTemplate)) v->Show(reward);
      return;
    case SlotPrizeType::SummonScrolls:
      if (auto* v = Create(_summonScrolls, summonScrollsTemplate)) v->Show(reward.SummonScroll);
      return;
    case SlotPrizeType::EventTicket:
      if (auto* v = Create(_tickets, ticketsTemplate)) v->Show(reward.EventTicket);
      return;
    case SlotPrizeType::StarReward:
      break;
  }
  // Makes GetPrizeView return null, so the tint step skips the prize.
  _hasPrizeView = false;
  engine::Logger::Log("Prize type not found");
}

TrophyRoadSlotPrize* TrophyRoadPrizeSlot::GetPrizeView() const {
  if (!_hasPrizeView) return nullptr;
  switch (_type) {
    case SlotPrizeType::CardChoice: return _cardChoice.Get();
    case SlotPrizeType::HardCoin: return _gems.Get();
    case SlotPrizeType::ChestsRewards: return _chest.Get();
    case SlotPrizeType::SoftCoin: return _gold.Get();
    case SlotPrizeType::CardReward: return _singleCard.Get();
    case SlotPrizeType::SummonScrolls: return _summonScrolls.Get();
    case SlotPrizeType::EventTicket: return _tickets.Get();
    case SlotPrizeType::StarReward: break;
  }
  return nullptr;
}

void TrophyRoadPrizeSlot::SetSlotColorByTrophies() {
  const engine::Color color = _hasEnoughTrophies ? White : _slotDarkerColor;
  for (const auto& image : _imagesInSlot) Paint(image, color);
  if (TrophyRoadSlotPrizeChest* chest = _chest.Get()) chest->SetColor(color);
  // The chest was tinted above through its own Ref, so it is left out here instead of being
  // painted twice.
  if (TrophyRoadSlotPrize* view = GetPrizeView(); view != nullptr && view != _chest.Get()) view->SetColor(color);
}

void TrophyRoadPrizeSlot::CheckIsClaimed() {
  const auto actions = backend::SettingsDataManager::Instance()->GetUserActions();
  // Without a claimed list _claimed keeps its last value, and the state below is chosen from that.
  if (actions == nullptr || !actions->trophyRoadRewardsClaimed) {
    engine::Logger::Log("userActions.trophyRoadRewardsClaimed = NULL");
  } else {
    const auto& list = *actions->trophyRoadRewardsClaimed;
    const std::string id = _currentReward ? _currentReward->_id.value_or("") : "";
    _claimed = std::find(list.begin(), list.end(), id) != list.end();
  }
  // Claimed wins over the trophy count: a reward in the list shows as claimed even if the player's
  // trophies are now below the requirement.
  if (_claimed) SetState(State::Claimed);
  else if (!_hasEnoughTrophies) SetState(State::NotInteractable);
  else SetState(State::ReadyToClaim);
}

void TrophyRoadPrizeSlot::ConfigureChestPrize(const backend::TrophyRoadRewardData& reward) {
  TrophyRoadSlotPrizeChest* chest = Create(_chest, chestTemplate);
  if (chest == nullptr) return;
  // The chest has its own claim button; its callback leads into the same OnClaimPrizePressed as
  // the slot's button, so both obey the same state check.
  chest->Configure(reward, !_claimed && _hasEnoughTrophies, _State == State::Claimed,
                   [this](const backend::ChestRewardData& data, bool instantly) { OnClaimPrizePressed(data, instantly); });
}

// Sets _State and _claimed together; go through here rather than writing either alone, or the
// button and the claimed mark no longer match them.
void TrophyRoadPrizeSlot::SetState(State state) {
  _State = state;
  // PlayAnimatorState remembers each request and drops a repeat, so a state asked for while the
  // animator is off could be missed later. It is skipped here and left to the position checks.
  const bool animatorOn = animator.Get() != nullptr && animator->IsActiveAndEnabled();
  if (engine::SceneObject* claimed = trophyClaimedImage.Get()) claimed->SetActive(state == State::Claimed);
  engine::Button* button = claimPrizeButton.Get();
  switch (state) {
    case State::Claimed:
      _claimed = true;
      if (button != nullptr) {
        button->Owner()->SetActive(false);
        button->interactable = false;
      }
      if (TrophyRoadSlotPrizeChest* chest = _chest.Get()) chest->SetClaimed();
      if (animatorOn) PlayAnimatorState(AnimatorState::Idle);
      break;
    case State::ReadyToClaim:
      if (button != nullptr) {
        button->Owner()->SetActive(true);
        button->interactable = true;
      }
      if (animatorOn) PlayAnimatorState(AnimatorState::Claim);
      PlayClaimPS();
      _claimed = false;
      break;
    // The animator is not touched, so the entrance is left to EnterSlotAnimation.
    case State::NotInteractable:
      if (button != nullptr) {
        button->Owner()->SetActive(false);
        button->interactable = false;
      }
      _claimed = false;
      break;
  }
}

void TrophyRoadPrizeSlot::SetRequiredTrophies(std::int32_t n) {
  if (DropShadowText* text = requiredTrophiesText.Get()) text->SetText(std::to_string(n));
}

void TrophyRoadPrizeSlot::SetSlotArenaType(const std::string& sprite) {
  if (engine::Image* image = backgroundImage.Get()) image->sprite = sprite;
}

void TrophyRoadPrizeSlot::EnableBackgroundImage(bool on) {
  // Only the opacity changes; the image's tint and active flag stay as they are.
  if (engine::Image* image = blackBackgroundImage.Get()) image->color.a = on ? alpha : 0;
}

void TrophyRoadPrizeSlot::OnOpen() {
  // The chest view is kept when the slot later gets another prize type, hence the check of
  // _isChestReward as well.
  if (TrophyRoadSlotPrizeChest* chest = _chest.Get(); chest != nullptr && _isChestReward) chest->OnOpen();
}

void TrophyRoadPrizeSlot::PlayClaimPS() {
  if (engine::ParticleSystem* ps = _toClaimPS.Get()) ps->Play(true);
}

void TrophyRoadPrizeSlot::StopClaimPS() {
  // Clearing removes particles already in the air, so none linger after the press.
  if (engine::ParticleSystem* ps = _toClaimPS.Get()) ps->Stop(true, engine::ParticleSystem::StopBehavior::StopEmittingAndClear);
}

void TrophyRoadPrizeSlot::PlayClaimAnimation() {
  PlayAnimatorState(AnimatorState::Claim);
  PlayClaimPS();
}

void TrophyRoadPrizeSlot::PlayAnimatorState(AnimatorState state) {
  // _animatorState starts as Hidden, so the flag is needed to let the very first Hidden request
  // through. After that a repeat returns early, and a running animation is not restarted by
  // frequent calls.
  if (animatorStatePlayed_ && state == _animatorState) return;
  _animatorState = state;
  animatorStatePlayed_ = true;
  // Indexed by the enum's value, so both orders must match: Claim is 3 and plays
  // "SlotClaimStartExplosion".
  static constexpr const char* Names[] = {"Hidden", "Idle", "Start", "SlotClaimStartExplosion"};
  engine::Animator* a = animator.Get();
  const char* name = Names[static_cast<int>(state)];
  if (a != nullptr && a->HasState(name)) a->Play(name);
}

void TrophyRoadPrizeSlot::EnterSlotAnimation(bool instantly) {
  // A claimable slot goes straight to its claim animation; instantly matters only for the other
  // states.
  if (_State == State::ReadyToClaim) PlayClaimAnimation();
  else PlayAnimatorState(instantly ? AnimatorState::Idle : AnimatorState::Start);
}

void TrophyRoadPrizeSlot::SetAppeared(bool value) {
  _appeared = value;
  if (shouldDebug) engine::Logger::Log(std::string("setting appeared ") + (value ? "True" : "False"));
}

// Plays the entrance once, when the slot comes down to topY. Refresh and OnClose clear _appeared,
// which allows it again.
void TrophyRoadPrizeSlot::CheckPosition(float topY) {
  if (_appeared) return;
  // With topY 10, a slot at y 12 gives 2 and stays hidden; at y 10 it gives 0 and appears.
  const float d = Owner()->Position().y - topY;
  if (d > 0) {
    PlayAnimatorState(AnimatorState::Hidden);
    return;
  }
  SetAppeared(true);
  EnterSlotAnimation(false);
}

void TrophyRoadPrizeSlot::CheckPositionOutOfBounds(float topY, float bottomY) {
  const engine::SceneObject* bottom = slotBottom.Get();
  const engine::SceneObject* top = slotTop.Get();
  // World y grows upwards: out above the band when the bottom edge is over its top, below it when
  // the top edge is under its bottom.
  const bool outTop = bottom != nullptr && bottom->Position().y > std::max(topY, bottomY);
  // The min and max let the two bounds come in either order. With bounds 0 and 10, a slot whose
  // bottom edge is at 11 or whose top edge is at -1 is out; one touching a bound stays on.
  const bool outBottom = top != nullptr && top->Position().y < std::min(topY, bottomY);
  engine::SceneObject* self = Owner();
  if (outTop || outBottom) {
    if (self->ActiveSelf()) self->SetActive(false);
    return;
  }
  if (self->ActiveSelf()) return;
  self->SetActive(true);
  // A slot that has not made its entrance yet is left to CheckPosition.
  if (!_appeared) return;
  if (_State == State::ReadyToClaim) {
    // A press hides the button while a card choice is still open and the state remains
    // ReadyToClaim; coming back into the band makes it available again.
    if (engine::Button* button = claimPrizeButton.Get()) {
      button->Owner()->SetActive(true);
      button->interactable = true;
    }
    // Deactivation played Hidden: the claim loop starts again.
    PlayClaimAnimation();
  } else {
    PlayAnimatorState(AnimatorState::Idle);
  }
}

void TrophyRoadPrizeSlot::OnClaimPrizePressed() {
  // Turns away a second press after the claim, and presses before a reward is stored.
  if (_State != State::ReadyToClaim || !_currentReward) return;
  StopClaimPS();
  if (engine::Button* button = claimPrizeButton.Get()) button->Owner()->SetActive(false);
  MetagameEvents* hub = MetagameEvents::Instance();
  if (_type == SlotPrizeType::CardChoice) {
    TrophyRoadSlotPrizeCardChoice* choice = _cardChoice.Get();
    MetagameCard* left = nullptr;
    MetagameCard* right = nullptr;
    if (choice != nullptr) {
      choice->StampCards();
      if (choice->GetLeftCard() != nullptr) left = choice->GetLeftCard()->GetMetagameCard();
      if (choice->GetRightCard() != nullptr) right = choice->GetRightCard()->GetMetagameCard();
    }
    // The listener may run the callback much later, so it holds a Ref and tests it instead of
    // using a bare this. Until then the state stays ReadyToClaim.
    const engine::Ref<TrophyRoadPrizeSlot> life(this);
    const std::function<void()> callback = [life] {
      if (life) life->OnPrizeClaimed();
    };
    hub->EventTrophyCardChoiceSlotSelected.Emit(left, right, _currentReward->_id.value_or(""), callback);
    return;
  }
  if (TrophyRoadSlotPrizeSingleCard* single = _singleCard.Get(); single != nullptr && single->GetSingleCard() != nullptr &&
                                                                single->GetSingleCard()->GetMetagameCard() != nullptr) {
    // Renewed just before the event, because the stamp sits on the card object and may have been
    // overwritten since Show.
    single->GetSingleCard()->GetMetagameCard()->_cardsSave._cardRewardID = single->GetSingleCardID();
  }
  // A local copy, so the listeners' reward stays the same even if one of them refreshes this slot
  // during the event.
  const backend::TrophyRoadRewardData reward = *_currentReward;
  hub->EventTrophySlotSelected.Emit(reward);
  // Unlike a card choice, other prizes count as claimed as soon as the event returns.
  OnPrizeClaimed();
}

void TrophyRoadPrizeSlot::OnPrizeClaimed() {
  if (TrophyRoadSlotPrizeChest* chest = _chest.Get()) chest->OnPrizeClaimed();
  SetState(State::Claimed);
}

CardView* TrophyRoadPrizeSlot::GetSingleCard() const {
  const TrophyRoadSlotPrizeSingleCard* single = _singleCard.Get();
  return single != nullptr ? single->GetSingleCard() : nullptr;
}

CardView* TrophyRoadPrizeSlot::GetLeftCard() const {
  const TrophyRoadSlotPrizeCardChoice* choice = _cardChoice.Get();
  return choice != nullptr ? choice->GetLeftCard() : nullptr;
}

int TrophyRoadPrizeSlot::GetChestType() const {
  // The chest view outlives a change of prize type, so ask IsChestReward first; 0 is also the
  // answer without a chest view.
  const TrophyRoadSlotPrizeChest* chest = _chest.Get();
  return chest != nullptr ? chest->GetChestType() : 0;
}

}  // namespace client::metagame
