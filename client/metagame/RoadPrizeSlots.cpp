/*
 * Fills and drives the prize slots of the experience road. Refresh is the entry point: it stores
 * the road data, lets the subclass's SetType pick and configure the widgets, compares the player's
 * value with the required one, and then derives the state from the backend's claimed list. A press
 * on the claim button or on a chest ends in OnClaimPrizePressed, which calls ClaimReward and
 * through it raises a metagame event. The slot's own copy of the reward, its state and its
 * appeared flag are shared by these steps, by the scroll-driven enter and hide animations and by
 * the delayed chest display.
 */
#include "client/metagame/RoadPrizeSlots.h"

#include <algorithm>

#include "client/backend/SettingsDataManager.h"
#include "client/backend/UserRecords.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "client/localization/Localization.h"
#include "client/metagame/MenuRoutines.h"
#include "client/metagame/MetagameEvents.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client::metagame {

namespace {

constexpr engine::Color White{1, 1, 1, 1};

// Absent user actions and an absent claimed list both count as not claimed, so a reward stays
// claimable until the backend's data names its id.
bool IsClaimedByBackend(const std::string& rewardId) {
  const auto actions = backend::SettingsDataManager::Instance()->GetUserActions();
  if (!actions || !actions->playerXpRewardsClaimed) return false;
  const auto& claimed = *actions->playerXpRewardsClaimed;
  return std::find(claimed.begin(), claimed.end(), rewardId) != claimed.end();
}

void SetShown(const engine::Ref<engine::SceneObject>& object, bool shown) {
  if (engine::SceneObject* live = object.Get()) live->SetActive(shown);
}

// Deactivates the whole object that owns the widget. ShowCard activates it again for the one
// widget it picks.
void HideWidget(const engine::Ref<CardView>& view) {
  if (CardView* live = view.Get()) live->Owner()->SetActive(false);
}

// Takes a raw pointer and accepts null because a choice may have filled only one of its two card
// places.
void PaintCard(CardView* view, engine::Color color) {
  if (view == nullptr) return;
  if (engine::Image* icon = view->Icon.Get()) icon->color = color;
  if (engine::Image* frame = view->frame.Get()) frame->color = color;
}

void PaintText(const engine::Ref<DropShadowText>& text, engine::Color color) {
  if (DropShadowText* live = text.Get()) live->SetColor(color);
}

void SetAmount(const engine::Ref<DropShadowText>& text, std::int32_t amount) {
  if (DropShadowText* live = text.Get()) live->SetText("x " + std::to_string(amount));
}

}  // namespace

// Runs again on each refresh of a booster slot, so the old listeners are removed first. If they
// stayed, two refreshes would leave two tooltip toggles on the button, and one press would open
// the tooltip and close it at once. An empty callback leaves the button with no listener.
void UIBoosterView::Configure(std::int32_t level, std::function<void()> callbackPressed) {
  if (DropShadowText* text = boosterLvlAmount.Get()) text->SetText(Localization::GetLocalizedString(LevelKey) + " " + std::to_string(level));
  if (engine::Button* button = _btnSelect.Get()) {
    button->onClick.RemoveAllListeners();
    if (callbackPressed) button->onClick.AddListener(std::move(callbackPressed));
  }
}

// The match is exact and case-sensitive: "HardCoin" gives SlotPrizeType::HardCoin, while
// "hardcoin" gives nullopt.
std::optional<RoadPrizeSlotBase::SlotPrizeType> RoadPrizeSlotBase::ParseType(const std::string& type) {
  static const std::pair<const char*, SlotPrizeType> names[] = {
      {"CardChoice", SlotPrizeType::CardChoice}, {"HardCoin", SlotPrizeType::HardCoin},     {"ChestsRewards", SlotPrizeType::ChestsRewards},
      {"SoftCoin", SlotPrizeType::SoftCoin},     {"CardReward", SlotPrizeType::CardReward}, {"BoosterReward", SlotPrizeType::BoosterReward}};
  for (const auto& [name, kind] : names) {
    if (type == name) return kind;
  }
  return std::nullopt;
}

// Adds a listener without removing earlier ones, so it must run once per slot; after a second call
// one press would run the claim twice. The lambda holds a Ref instead of `this` and checks it at
// press time, because the button may outlive the slot.
void RoadPrizeSlotBase::Initialize(RoadView* road) {
  road_ = road;
  if (engine::Button* button = claimPrizeButton.Get()) {
    button->onClick.AddListener([life = engine::Ref<RoadPrizeSlotBase>(this)] {
      if (RoadPrizeSlotBase* slot = life.Get()) slot->OnClaimPrizePressed();
    });
  }
  if (TooltipPopUp* tip = tooltip.Get()) tip->Initialize();
}

// The order matters. The road data is stored before SetType because ConfigureBooster reads the
// booster level from it. SetType comes before the colouring steps, which paint the cards it has
// just chosen. CheckIsClaimed is last since it reads both the reward copy and _hasEnough. With no
// reward data it is skipped, and the state stays as SetType left it.
void RoadPrizeSlotBase::Refresh(const backend::RoadInfoData& roadInfo, const backend::RoadRewardData* rewardData,
                                std::int32_t requiredValue, std::int32_t currentValue) {
  roadInfo_ = roadInfo;
  Owner()->SetActive(true);
  // Lets CheckPosition play the entrance again. A reward found to be claimed sets the flag back to
  // true further down, through SetState.
  appeared_ = false;
  SetRequiredValue(requiredValue);
  SetType(rewardData);
  SetUserHasEnough(currentValue, requiredValue);
  SetSlotColorByCurrentValue();
  if (rewardData != nullptr) CheckIsClaimed(rewardData);
}

// Works from the copy in reward_, not from the argument. A slot kind that keeps no reward, such as
// the booster, takes the first branch: only claimed_ changes, and _State keeps the value
// ConfigureBooster gave it.
void RoadPrizeSlotBase::CheckIsClaimed(const backend::RoadRewardData* /*rewardData*/) {
  if (!reward_) {
    engine::Logger::Log("Current reward is null ");
    claimed_ = _hasEnough;
    return;
  }
  // The backend's list is asked before the player's value, so a claimed reward stays claimed even
  // when the value is too low. For an unclaimed reward that needs 500, a value of 620 gives
  // ReadyToClaim and 480 gives NotInteractable.
  claimed_ = IsClaimedByBackend(reward_->_id.value_or(""));
  if (claimed_) {
    SetState(State::Claimed);
  } else if (!_hasEnough) {
    SetState(State::NotInteractable);
  } else {
    SetState(State::ReadyToClaim);
  }
}

void RoadPrizeSlotBase::SetRequiredValue(std::int32_t amount) {
  if (DropShadowText* text = requiredTrophiesText.Get()) text->SetText(std::to_string(amount));
}

// Reaching the required value exactly is enough: 500 of 500 sets _hasEnough, 499 does not.
void RoadPrizeSlotBase::SetUserHasEnough(std::int32_t currentValue, std::int32_t requiredValue) {
  // Only the experience road uses these slots.
  _hasEnough = currentValue >= requiredValue;
  for (const auto& image : _imagesInSlot) {
    if (engine::Image* live = image.Get()) live->color = White;
  }
}

// The vector clips are tinted for chest prizes alone; for the other kinds they keep the tint they
// have.
void RoadPrizeSlotBase::SetSlotColorByCurrentValue() {
  for (const auto& image : _imagesInSlot) {
    if (engine::Image* live = image.Get()) live->color = White;
  }
  if (_type != SlotPrizeType::ChestsRewards) return;
  for (const auto& clip : swfClipInSlot) {
    if (engine::VectorAnimationPlayer* live = clip.Get()) live->tint = White;
  }
}

// Keeps _State, claimed_, the claimed mark and the claim button in step, so change the state here
// and not by writing _State. The two unclaimed states differ only in whether the button is shown,
// and they leave the animator and the appeared flag alone.
void RoadPrizeSlotBase::SetState(State state) {
  _State = state;
  if (state == State::Claimed) {
    if (engine::SceneObject* image = trophyClaimedImage.Get()) image->SetActive(true);
    claimed_ = true;
    SetClaimButtonInteractable(false);
    PlaySlotIdleAnimation();
    // A claimed slot counts as already appeared, so CheckPosition neither plays its entrance nor
    // hides it while the road scrolls.
    appeared_ = true;
    return;
  }
  if (engine::SceneObject* image = trophyClaimedImage.Get()) image->SetActive(false);
  SetClaimButtonInteractable(state == State::ReadyToClaim);
  claimed_ = false;
}

// Switches the button's whole object on or off, so a slot that cannot be claimed shows no button
// at all. In debug mode the button is left as it is, which keeps it pressable in each state.
void RoadPrizeSlotBase::SetClaimButtonInteractable(bool value) {
  if (DebugModeEnabled) return;
  if (engine::Button* button = claimPrizeButton.Get()) {
    button->Owner()->SetActive(value);
    button->interactable = value;
  }
}

// The animation methods ask this first and do nothing while the slot is inactive in the hierarchy,
// so a request made then is dropped, not queued.
bool RoadPrizeSlotBase::AnimatorActive() const {
  engine::Animator* a = animator.Get();
  return a != nullptr && a->Owner()->ActiveInHierarchy();
}

// Writes all four flags together so that no flag from an earlier animation stays set beside the
// new one.
void RoadPrizeSlotBase::SetAnimatorBools(bool start, bool hide, bool idle, bool showClaim) {
  engine::Animator* a = animator.Get();
  if (a == nullptr) return;
  a->SetBool("Start", start);
  a->SetBool("Hide", hide);
  a->SetBool("Idle", idle);
  a->SetBool("ShowClaim", showClaim);
}

// A slot that is ready to claim goes to its claim animation whatever `instantly` says. The other
// states choose between idle at once and the start animation, and pass the present ShowClaim value
// back so that it survives the write of all four flags.
void RoadPrizeSlotBase::EnterSlotAnimation(bool instantly) {
  if (!AnimatorActive()) return;
  if (_State == State::ReadyToClaim) {
    PlaySlotClaimStartAnimation();
  } else if (instantly) {
    SetAnimatorBools(false, false, true, animator->GetBool("ShowClaim"));
  } else {
    SetAnimatorBools(true, false, false, animator->GetBool("ShowClaim"));
  }
}

void RoadPrizeSlotBase::PlaySlotClaimStartAnimation() {
  if (AnimatorActive()) SetAnimatorBools(false, false, false, true);
}

// Changes two flags only; Start and Hide keep their values, unlike in the methods that go through
// SetAnimatorBools.
void RoadPrizeSlotBase::PlaySlotIdleAnimation() {
  if (!AnimatorActive()) return;
  animator->SetBool("ShowClaim", false);
  animator->SetBool("Idle", true);
}

// The tooltip is closed even when the animator is inactive and the hide animation is skipped.
void RoadPrizeSlotBase::HideSlot() {
  if (AnimatorActive()) SetAnimatorBools(false, true, false, false);
  HideTooltip();
}

// Brings the slot in once its y is at or below topY. With topY 400, a slot at 300 or at 400
// enters, and one at 450 gets the hide animation on each call until it comes down. After the
// entrance further calls return at once, until Refresh, OnClose or SetAppeared(false) clears the
// flag.
void RoadPrizeSlotBase::CheckPosition(float topY) {
  if (appeared_) return;
  if (Owner()->Position().y <= topY) {
    appeared_ = true;
    EnterSlotAnimation(false);
  } else {
    HideSlot();
  }
}

void RoadPrizeSlotBase::ToggleTooltip() {
  TooltipPopUp* tip = tooltip.Get();
  if (tip == nullptr) return;
  if (tip->IsOpen) {
    tip->Hide();
  } else {
    tip->Show();
  }
}

void RoadPrizeSlotBase::ShowTooltip() {
  if (TooltipPopUp* tip = tooltip.Get()) tip->Show();
}

void RoadPrizeSlotBase::HideTooltip() {
  if (TooltipPopUp* tip = tooltip.Get()) tip->Hide();
}

// Both arguments are dropped: the claim uses the slot's own reward_, so a chest press and a claim
// button press take the same path.
void RoadPrizeSlotBase::OnClaimPrizePressed(const backend::ChestRewardData& /*chestReward*/, bool /*openInstantly*/) { OnClaimPrizePressed(); }

// The check for a reward protects both versions of ClaimReward, which dereference reward_ without
// testing it. It also makes a press on a booster slot harmless, since that slot has no reward.
void RoadPrizeSlotBase::OnClaimPrizePressed() {
  if (!reward_) {
    engine::Logger::Log("Current reward is null");
    return;
  }
  if (_State == State::ReadyToClaim || DebugModeEnabled) SetClaimButtonInteractable(false);
  ClaimReward();
}

// The event goes out first, then the slot turns to its claimed look at once, without waiting for
// an answer. RoadPrizeSlot replaces this for card choices, where the player still has to pick.
void RoadPrizeSlotBase::ClaimReward() {
  MetagameEvents::Instance()->EventXpRoadRewardSelected.Emit(*reward_);
  OnPrizeClaimed();
}

// A chest without a reward is configured with an empty id. The callback holds a Ref that is
// checked when it runs, so a press that arrives after the slot is gone does nothing.
void RoadPrizeSlotBase::ConfigureChest(UIChestToClaim& chest) {
  chest.Owner()->SetActive(true);
  chest.ignoreDefaultSettings = true;
  const std::string chestId = reward_ ? reward_->ChestRewardsId.value_or("") : std::string();
  chest.ConfigureRoadSlotChest(chestId, !claimed_ && _hasEnough,
                               [life = engine::Ref<RoadPrizeSlotBase>(this)](const backend::ChestRewardData& c, bool instantly) {
                                 if (RoadPrizeSlotBase* slot = life.Get()) slot->OnClaimPrizePressed(c, instantly);
                               });
  if (_State == State::Claimed) {
    if (engine::Button* button = chest.GetButtonClaim()) button->interactable = false;
  }
}

// Hides the chest and shows it again after ShowChestDelay. The routine from an earlier call is
// stopped first, so only the latest opening counts: opened at 0 s and again at 0.3 s, the chest
// shows at 0.7 s, not at 0.4 s.
void RoadPrizeSlotBase::ShowChestLater(UIChestToClaim& chest, engine::RoutineHandle& routine) {
  chest.Owner()->SetActive(true);
  chest.Hide(true);
  engine::RoutineScheduler::Stop(routine);
  // By now the chest is hidden and the old routine stopped, so a slot that is inactive in the
  // hierarchy keeps its chest hidden until a later call.
  if (!Owner()->ActiveInHierarchy()) return;
  // The chest is passed as a parameter, not captured. Parameters are copied into the coroutine's
  // frame, while captures live in the lambda object, which is gone at the end of this statement,
  // long before the wait is over.
  routine = StartOn(*this, [](engine::Ref<UIChestToClaim> target) -> engine::Routine {
    engine::WaitForSeconds wait(ShowChestDelay);
    co_await &wait;
    // The chest may be destroyed during the wait, so the reference is resolved again only here.
    if (UIChestToClaim* live = target.Get()) live->Show(0.0f);
  }(engine::Ref<UIChestToClaim>(&chest)));
}

void RoadPrizeSlotBase::SetChestClaimed(UIChestToClaim& chest) {
  chest.SetIsFirst(false);
  if (engine::Button* button = chest.GetButtonClaim()) button->interactable = false;
}

// A booster is never claimed: the state is set to NotInteractable, which hides the claim button,
// and a press on the picture toggles the tooltip. The state is set before the null check so that
// it also holds for a slot without a view.
void RoadPrizeSlotBase::ConfigureBooster(UIBoosterView* view) {
  SetState(State::NotInteractable);
  if (view == nullptr) return;
  view->Configure(roadInfo_.BoosterLevel, [life = engine::Ref<RoadPrizeSlotBase>(this)] {
    if (RoadPrizeSlotBase* slot = life.Get()) slot->ToggleTooltip();
  });
}

// Copies the reward, so the slot does not depend on how long the caller's record lives. The chest
// is switched off before the kind is checked, which leaves a slot with a wrong kind empty instead
// of showing an old chest.
void ChestXpRoadPrizeSlot::SetType(const backend::RoadRewardData* rewardData) {
  reward_ = rewardData != nullptr ? std::optional<backend::RoadRewardData>(*rewardData) : std::nullopt;
  UIChestToClaim* chest = chestPrize.Get();
  if (chest != nullptr) chest->Owner()->SetActive(false);
  if (_type != SlotPrizeType::ChestsRewards) {
    engine::Logger::LogError("Prize type not found");
    return;
  }
  isChestReward_ = true;
  if (chest != nullptr) ConfigureChest(*chest);
}

void ChestXpRoadPrizeSlot::OnPrizeClaimed() {
  SetState(State::Claimed);
  if (UIChestToClaim* chest = chestPrize.Get()) SetChestClaimed(*chest);
}

// Needs a SetType call that accepted the chest kind; before that, opening the road does nothing
// here.
void ChestXpRoadPrizeSlot::OnOpen() {
  UIChestToClaim* chest = chestPrize.Get();
  if (isChestReward_ && chest != nullptr) ShowChestLater(*chest, showChest_);
}

// Puts the chest's clip on its last frame each time the slot is enabled, so it shows the finished
// picture and not the start of its animation.
void ChestXpRoadPrizeSlot::OnEnable() {
  if (UIChestToClaim* chest = chestPrize.Get()) {
    if (engine::VectorAnimationPlayer* clip = chest->GetSwfClip()) clip->GotoEndFrame();
  }
}

// Drops any reward on purpose of the kind: with reward_ empty, CheckIsClaimed leaves the state
// alone and OnClaimPrizePressed returns early.
void BoosterXpRoadPrizeSlot::SetType(const backend::RoadRewardData* /*rewardData*/) {
  reward_.reset();
  engine::SceneObject* booster = boosterPrize.Get();
  if (booster != nullptr) booster->SetActive(false);
  if (_type != SlotPrizeType::BoosterReward) {
    engine::Logger::LogError("Prize type not found");
    return;
  }
  if (booster != nullptr) booster->SetActive(true);
  ConfigureBooster(boosterView.Get());
}

// Picks one of three widgets by the card's type and returns it, so that the caller can keep it for
// painting and claiming. It does not hide the other two; SetType has hidden all the widgets
// beforehand. Null comes back when the provider, the card or the widget is missing, or when the
// card's type is None.
CardView* RoadPrizeSlot::ShowCard(const std::string& cardRewardId, const engine::Ref<CardView>& hero, const engine::Ref<CardView>& tower,
                                  const engine::Ref<CardView>& power) {
  MetagameCardsDataProvider* provider = MetagameCardsDataProvider::Instance();
  MetagameCard* card = provider != nullptr ? provider->GetCardFromCardRewardID(cardRewardId) : nullptr;
  if (card == nullptr) return nullptr;
  CardView* view = nullptr;
  switch (GetCardTypeFromMetagameCard(*card)) {
    case MetagameCard::CardType::Tower: view = tower.Get(); break;
    case MetagameCard::CardType::Power: view = power.Get(); break;
    case MetagameCard::CardType::Hero: view = hero.Get(); break;
    case MetagameCard::CardType::None: break;
  }
  if (view == nullptr) return nullptr;
  view->Configure(card);
  view->Owner()->SetActive(true);
  view->ShowCard(false);
  return view;
}

// Starts by switching off the objects and card widgets of all kinds, then switches on those of the
// current one. A slot can be refreshed many times, and without the reset the previous prize would
// stay visible next to the new one.
void RoadPrizeSlot::SetType(const backend::RoadRewardData* rewardData) {
  reward_ = rewardData != nullptr ? std::optional<backend::RoadRewardData>(*rewardData) : std::nullopt;
  UIChestToClaim* chest = chestPrize.Get();
  if (chest != nullptr) chest->Owner()->SetActive(false);
  for (const auto* object : {&singleCardPrize, &choiceCardPrize, &gemPrize, &goldPrize, &boosterPrize}) SetShown(*object, false);
  for (const auto* view : {&heroCardViewSingle, &towerCardViewSingle, &powerCardViewSingle, &heroCardViewFront, &towerCardViewFront,
                           &powerCardViewFront, &heroCardViewBack, &towerCardViewBack, &powerCardViewBack}) {
    HideWidget(*view);
  }
  // A previous kind's cards must not reach this one's claim.
  _cardRight = nullptr;
  _cardLeft = nullptr;
  _cardSingle = nullptr;
  isChestReward_ = false;
  switch (_type) {
    case SlotPrizeType::CardChoice: {
      SetShown(choiceCardPrize, true);
      // Gives the `options` reference an empty list to bind to when there is no reward or no
      // choice in it.
      static const std::vector<std::string> none;
      const auto& options = reward_ && reward_->CardChoiceOption ? *reward_->CardChoiceOption : none;
      // Option 0 becomes the right card in front and option 1 the left card behind. With a single
      // option _cardLeft stays null, and options after the second are not shown.
      if (!options.empty()) _cardRight = ShowCard(options[0], heroCardViewFront, towerCardViewFront, powerCardViewFront);
      if (options.size() > 1) _cardLeft = ShowCard(options[1], heroCardViewBack, towerCardViewBack, powerCardViewBack);
      return;
    }
    case SlotPrizeType::HardCoin:
      SetShown(gemPrize, true);
      // Without a reward the text reads "x 0", so an amount from an earlier refresh does not stay
      // on screen.
      SetAmount(gemsAmountText, reward_ ? reward_->HardCoin : 0);
      return;
    case SlotPrizeType::ChestsRewards:
      isChestReward_ = true;
      if (chest != nullptr) ConfigureChest(*chest);
      return;
    case SlotPrizeType::SoftCoin:
      SetShown(goldPrize, true);
      SetAmount(goldAmountText, reward_ ? reward_->SoftCoin : 0);
      return;
    case SlotPrizeType::CardReward:
      SetShown(singleCardPrize, true);
      if (reward_ && reward_->CardReward) {
        _cardSingle = ShowCard(*reward_->CardReward, heroCardViewSingle, towerCardViewSingle, powerCardViewSingle);
      }
      return;
    case SlotPrizeType::BoosterReward:
      SetShown(boosterPrize, true);
      ConfigureBooster(boosterView.Get());
      return;
  }
  // Each case above returns, so only a value outside the six kinds reaches this line, with all the
  // prize objects already off.
  engine::Logger::LogError("Prize type not found");
}

// A card choice is not claimed here. The event carries both cards, the reward id and a callback,
// and the slot turns to Claimed only when the receiver runs that callback. The other kinds are
// claimed at once by the base version.
void RoadPrizeSlot::ClaimReward() {
  if (_type != SlotPrizeType::CardChoice) {
    RoadPrizeSlotBase::ClaimReward();
    return;
  }
  CardView* left = _cardLeft.Get();
  CardView* right = _cardRight.Get();
  const std::function<void()> claimed = [life = engine::Ref<RoadPrizeSlot>(this)] {
    if (RoadPrizeSlot* slot = life.Get()) slot->OnPrizeClaimed();
  };
  // The left card is sent first, which is the reverse of the option order: the first argument is
  // option 1 and the second option 0. Either may be null.
  MetagameEvents::Instance()->EventXpCardChoiceSlotSelected.Emit(left != nullptr ? left->GetMetagameCard() : nullptr,
                                                                 right != nullptr ? right->GetMetagameCard() : nullptr,
                                                                 reward_->_id.value_or(""), claimed);
}

void RoadPrizeSlot::OnPrizeClaimed() {
  SetState(State::Claimed);
  if (UIChestToClaim* chest = chestPrize.Get()) SetChestClaimed(*chest);
}

// Chest and booster prizes are left out: the base class tints a chest's clips itself, and a
// booster has no colour to set here.
void RoadPrizeSlot::PaintPrize(engine::Color color) {
  switch (_type) {
    case SlotPrizeType::CardChoice:
      PaintCard(_cardRight.Get(), color);
      PaintCard(_cardLeft.Get(), color);
      break;
    case SlotPrizeType::CardReward: PaintCard(_cardSingle.Get(), color); break;
    case SlotPrizeType::SoftCoin: PaintText(goldAmountText, color); break;
    case SlotPrizeType::HardCoin: PaintText(gemsAmountText, color); break;
    case SlotPrizeType::ChestsRewards:
    case SlotPrizeType::BoosterReward: break;
  }
}

// Paints the cards of the current refresh, because Refresh calls SetType, which replaces the card
// references, before this.
void RoadPrizeSlot::SetUserHasEnough(std::int32_t currentValue, std::int32_t requiredValue) {
  RoadPrizeSlotBase::SetUserHasEnough(currentValue, requiredValue);
  PaintPrize(White);
}

void RoadPrizeSlot::SetSlotColorByCurrentValue() {
  RoadPrizeSlotBase::SetSlotColorByCurrentValue();
  PaintPrize(White);
}

// SetType clears isChestReward_ for the other kinds, so a slot that changed from a chest to coins
// does not bring its chest back.
void RoadPrizeSlot::OnOpen() {
  UIChestToClaim* chest = chestPrize.Get();
  if (isChestReward_ && chest != nullptr) ShowChestLater(*chest, showChest_);
}

void RoadPrizeSlot::OnEnable() {
  if (UIChestToClaim* chest = chestPrize.Get()) {
    if (engine::VectorAnimationPlayer* clip = chest->GetSwfClip()) clip->GotoEndFrame();
  }
}

// Registers the base class's fields for each of the three slot types, as a template because the
// builder's type differs for each. The registered names are separate from the member names, for
// instance "prizeType" for _type, so a member can be renamed without touching its string. A new
// base field needs adding only here.
template <typename T>
void SlotBaseFields(engine::TypeBuilder<T>& builder) {
  using B = RoadPrizeSlotBase;
  builder.Field("prizeType", &B::_type)
      .Field("animator", &B::animator)
      .Field("requiredTrophiesText", &B::requiredTrophiesText)
      .Field("imagesInSlot", &B::_imagesInSlot)
      .Field("claimPrizeButton", &B::claimPrizeButton)
      .Field("trophyClaimedImage", &B::trophyClaimedImage)
      .Field("tooltip", &B::tooltip)
      .Field("swfClipInSlot", &B::swfClipInSlot)
      .Field("DebugModeEnabled", &B::DebugModeEnabled);
}

// Each slot type gets the shared fields first and then its own widgets. A new widget member must
// be added to its type's list to be registered.
void RegisterRoadPrizeSlotComponents(engine::ComponentRegistry& r) {
  r.Register<UIBoosterView>("UIBoosterView").Field("btnSelect", &UIBoosterView::_btnSelect).Field("boosterLvlAmount", &UIBoosterView::boosterLvlAmount);
  auto chest = r.Register<ChestXpRoadPrizeSlot>("ChestXpRoadPrizeSlot");
  SlotBaseFields(chest);
  chest.Field("chestPrize", &ChestXpRoadPrizeSlot::chestPrize);
  auto booster = r.Register<BoosterXpRoadPrizeSlot>("BoosterXpRoadPrizeSlot");
  SlotBaseFields(booster);
  booster.Field("boosterPrize", &BoosterXpRoadPrizeSlot::boosterPrize).Field("boosterView", &BoosterXpRoadPrizeSlot::boosterView);
  using G = RoadPrizeSlot;
  auto general = r.Register<RoadPrizeSlot>("RoadPrizeSlot");
  SlotBaseFields(general);
  general.Field("goldAmountText", &G::goldAmountText)
      .Field("gemsAmountText", &G::gemsAmountText)
      .Field("chestPrize", &G::chestPrize)
      .Field("singleCardPrize", &G::singleCardPrize)
      .Field("choiceCardPrize", &G::choiceCardPrize)
      .Field("goldPrize", &G::goldPrize)
      .Field("gemPrize", &G::gemPrize)
      .Field("boosterPrize", &G::boosterPrize)
      .Field("heroCardViewSingle", &G::heroCardViewSingle)
      .Field("towerCardViewSingle", &G::towerCardViewSingle)
      .Field("powerCardViewSingle", &G::powerCardViewSingle)
      .Field("heroCardViewFront", &G::heroCardViewFront)
      .Field("towerCardViewFront", &G::towerCardViewFront)
      .Field("powerCardViewFront", &G::powerCardViewFront)
      .Field("heroCardViewBack", &G::heroCardViewBack)
      .Field("towerCardViewBack", &G::towerCardViewBack)
      .Field("powerCardViewBack", &G::powerCardViewBack)
      .Field("boosterView", &G::boosterView);
}

}  // namespace client::metagame
