/*
 * Runs a road prize from opening to closing. An OpenCardChoice overload stores the road and the
 * reward id, fills the reveals, picks the animator bool in currentBool_ and opens the pop-up. A
 * tap leads to SendClaim, whose success callback starts CentreRoutine, which in turn starts
 * OkButtonRoutine; the OK button then closes the view. The flags claiming_ and chosen_ let one
 * claim through per opening, and selected_ tells the centring which reveal to move. Prizes that
 * cannot be shown here send the player back to the road, and chests are handed on without opening
 * this view.
 */
#include "client/metagame/RoadPrizeReceiveView.h"

#include <algorithm>

#include "client/backend/CardsDataManager.h"
#include "client/backend/DataManagerUtils.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/XpRoadDataManager.h"
#include "client/cards/MetagameCard.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "client/localization/Localization.h"
#include "client/metagame/MenuRoutines.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/MetagameUI.h"
#include "client/metagame/UIChestManager.h"
#include "client/shell/Mathfx.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client::metagame {

namespace {

// Gives 0 when the admin settings are not available, so a card can still be revealed without them.
std::int32_t GoldPerCopy(MetagameCard::CardRarity rarity) {
  const auto admin = backend::SettingsDataManager::Instance()->GetAdminSettings();
  return admin ? admin->GetRarityToGoldValuePerCopy(rarity) : 0;
}

// Switches visibility and input together: with alpha alone at 0, the invisible group would still
// catch taps meant for what lies behind it.
void SetGroup(engine::CanvasGroup* group, bool on) {
  if (group == nullptr) return;
  group->alpha = on ? 1.0f : 0.0f;
  group->interactable = on;
  group->blocksRaycasts = on;
}

void ShowObject(const engine::Ref<UINewReward>& reveal, bool on) {
  if (UINewReward* live = reveal.Get()) live->Owner()->SetActive(on);
}

}  // namespace

// COMMON has no case of its own and takes the default, as does any rarity not listed. The result
// is null when that particle system is not bound.
engine::ParticleSystem* RewardExplosions::ForRarity(MetagameCard::CardRarity rarity) const {
  switch (rarity) {
    case MetagameCard::CardRarity::RARE: return explosionRare.Get();
    case MetagameCard::CardRarity::EPIC: return explosionEpic.Get();
    case MetagameCard::CardRarity::LEGENDARY: return explosionLegendary.Get();
    default: return explosionCommon.Get();
  }
}

void RoadPrizeReceiveView::SetParticles(CardSlot card, MetagameCard::CardRarity rarity) {
  const int index = static_cast<int>(card);
  // Keeps CardSlot::None, which is -1, from indexing the three-element array.
  if (index < 0 || index > 2) return;
  // Has to come before the slot is overwritten, since afterwards nothing here refers to the old
  // explosion and it would play on.
  if (engine::ParticleSystem* previous = explosions_[index].Get()) previous->Stop(true);
  const engine::Ref<RewardExplosions>& set = card == CardSlot::Left ? particlesLeft : card == CardSlot::Right ? particlesRight : particlesSingle;
  // Stores null if no set is bound for this position, so Explosion returns null and PlayParticles
  // skips it.
  explosions_[index] = set.Get() != nullptr ? set->ForRarity(rarity) : nullptr;
}

engine::ParticleSystem* RoadPrizeReceiveView::Explosion(CardSlot card) const {
  const int index = static_cast<int>(card);
  return index < 0 || index > 2 ? nullptr : explosions_[index].Get();
}

void RoadPrizeReceiveView::PlayParticles() {
  if (engine::ParticleSystem* left = Explosion(CardSlot::Left)) left->Play(true);
  if (engine::ParticleSystem* right = Explosion(CardSlot::Right)) right->Play(true);
}

// The static is built on the first call and returned by reference, so assigning to the result
// replaces the claim for all views.
RoadPrizeReceiveView::Claim& RoadPrizeReceiveView::ClaimCall() {
  static Claim claim = [](const std::string& rewardId, const std::optional<std::string>& choice, std::function<void(bool)> done) {
    // The flag lives on the heap because the lambda is copied into two callbacks; a flag captured
    // by value would be separate in each copy and done could run twice.
    auto finished = std::make_shared<bool>(false);
    auto once = [finished, done](bool ok) {
      if (*finished) return;
      *finished = true;
      if (done) done(ok);
    };
    auto call = [rewardId, choice] {
      auto* road = backend::XpRoadDataManager::Instance();
      // The two overloads differ in their second argument: the chosen card id for a choice, a
      // plain true for a single prize.
      return choice ? road->ClaimXpReward(rewardId, *choice) : road->ClaimXpReward(rewardId, true);
    };
    // Success is reported from the result callback. The completion handler then reports failure,
    // which the flag swallows if success came first. A call that finishes without a result
    // therefore ends in done(false), and the view is not left waiting.
    backend::DataManagerUtils::InvokeWithRetry(call, [once](const backend::ClaimRewardResult&) { once(true); }, nullptr, -1, true, true)
        .OnDone([once](const auto&) { once(false); });
  };
  return claim;
}

void RoadPrizeReceiveView::OnInitialize() {
  // Hides the group at start, so nothing shows or takes taps until OnOpen turns it on.
  SetGroup(_canvasGroup.Get(), false);
  const auto bind = [](const engine::Ref<engine::Button>& button, std::function<void()> action) {
    if (engine::Button* live = button.Get()) live->onClick.AddListener(std::move(action));
  };
  bind(_leftCardButton, [this] { OnCardSelected(CardSlot::Left); });
  bind(_rightCardButton, [this] { OnCardSelected(CardSlot::Right); });
  bind(_singleCardButton, [this] { OnCardReadyToBeClaimed(); });
  bind(_okButton, [this] { ClosePopUp(); });
  if (UINewReward* left = _leftCard.Get()) left->Initialize();
  if (UINewReward* right = _rightCard.Get()) right->Initialize();
}

// Reads currentBool_, so the prize has to be configured before this runs, or the entering
// animation of the previous opening would play.
void RoadPrizeReceiveView::OnOpen() {
  Owner()->SetActive(true);
  SetGroup(_canvasGroup.Get(), true);
  if (engine::Animator* a = animator.Get()) {
    a->SetBool(_idle, false);
    a->SetBool(currentBool_, true);
  }
  if (engine::Button* ok = _okButton.Get()) {
    // Shrinks the button's parent to nothing, which keeps OK out of sight until OkButtonRoutine
    // grows it after a successful claim.
    if (engine::SceneObject* parent = ok->Owner()->Parent()) parent->localScale = {0, 0, 0};
  }
}

void RoadPrizeReceiveView::OpenPopUp() {
  Show();
  OnOpen();
}

const std::string& RoadPrizeReceiveView::CardId(CardSlot card) const {
  // Static because the function returns a reference; a local string would be gone by the time the
  // caller read it.
  static const std::string none;
  switch (card) {
    case CardSlot::Left: return leftId_;
    case CardSlot::Right: return rightId_;
    case CardSlot::Single: return singleId_;
    default: return none;
  }
}

UINewReward* RoadPrizeReceiveView::RevealOf(CardSlot card) const {
  switch (card) {
    case CardSlot::Left: return _leftCard.Get();
    case CardSlot::Right: return _rightCard.Get();
    case CardSlot::Single: return _singleCard.Get();
    default: return nullptr;
  }
}

std::string RoadPrizeReceiveView::TitleOf(bool choice) const {
  // Without a road the titles of the XP road are used.
  const RoadView::ERoad kind = road_ != nullptr ? road_->GetRoadType() : RoadView::ERoad::XP;
  const LocalizedTexts* found = nullptr;
  for (const ViewLocalizedTexts& entry : texts) {
    // The loop runs on after a match, so with two entries for the same road the later one wins. No
    // match gives an empty title.
    if (entry.road == kind) found = &entry.texts;
  }
  if (found == nullptr) return {};
  return Localization::GetLocalizedString(choice ? found->sreenCardChoice : found->sreenCardChoiceTitle);
}

void RoadPrizeReceiveView::ShowCards(bool choice) {
  ShowObject(_leftCard, choice);
  ShowObject(_rightCard, choice);
  ShowObject(_singleCard, !choice);
  // Unlocks the buttons again, since a successful claim leaves them locked and the next prize
  // would not react to taps.
  LockChoice(false);
}

void RoadPrizeReceiveView::LockChoice(bool locked) {
  for (const auto* button : {&_leftCardButton, &_rightCardButton, &_singleCardButton}) {
    if (engine::Button* live = button->Get()) live->interactable = !locked;
  }
}

void RoadPrizeReceiveView::Reveal(UINewReward* reveal, MetagameCard* card, std::string& id) {
  // Set before the early return, so the id is right even without a reveal widget, and a null card
  // clears the id left from an earlier prize.
  id = card != nullptr ? card->_cardsSave._cardRewardID : std::string();
  if (reveal == nullptr || card == nullptr) return;
  reveal->ConfigureCardChoice(card, GoldPerCopy(card->_cardRarity), {});
  reveal->Show(true, false);
}

void RoadPrizeReceiveView::OpenCardChoice(RoadView* road, const backend::RoadRewardData& rewardData) {
  road_ = road;
  reward_ = rewardData;
  // Reset before ConfigurePrizeType, which turns it on again for cards and chests; resetting
  // afterwards would lose that and skip the card refresh.
  refreshCards_ = false;
  chosen_ = false;
  selected_ = CardSlot::None;
  ConfigurePrizeType(rewardData);
  if (DropShadowText* title = _titleText.Get()) title->SetText(TitleOf(false));
}

void RoadPrizeReceiveView::ConfigurePrizeType(const backend::RoadRewardData& rewardData) {
  rewardId_ = rewardData._id.value_or("");
  const auto kind = RoadPrizeSlotBase::ParseType(rewardData.Type.value_or(""));
  ShowCards(false);
  using Kind = RoadPrizeSlotBase::SlotPrizeType;
  // An unknown type and a booster are treated alike: log, then show the road. The check also
  // guards the dereference in the switch below.
  if (!kind || *kind == Kind::BoosterReward) {
    // Nothing to receive here: the road must not stay hidden.
    engine::Logger::LogError("Road prize without a shown kind: " + rewardData.Type.value_or(""));
    ShowRoadAgain();
    return;
  }
  switch (*kind) {
    case Kind::CardChoice:
      // A choice needs two cards, which this record path does not supply; it goes through the
      // other OpenCardChoice overload.
      engine::Logger::LogError("Shouldnt enter here");
      ShowRoadAgain();
      return;
    case Kind::HardCoin:
      currentBool_ = _enterSingleChoice;
      ConfigureGems(rewardData.HardCoin);
      // Currencies have no rarity, so a fixed one picks the explosion: EPIC for gems and COMMON
      // for gold.
      SetParticlesSingle(MetagameCard::CardRarity::EPIC);
      OpenPopUp();
      return;
    case Kind::SoftCoin:
      currentBool_ = _enterSingleChoice;
      ConfigureGold(rewardData.SoftCoin);
      SetParticlesSingle(MetagameCard::CardRarity::COMMON);
      OpenPopUp();
      return;
    case Kind::CardReward: {
      currentBool_ = _enterSingleChoice;
      MetagameCard* card = MetagameCardsDataProvider::Instance()->GetCardFromCardRewardID(rewardData.CardReward.value_or(""));
      // Checked before anything opens, so an id that matches no card leads back to the road
      // instead of to an empty pop-up.
      if (card == nullptr) {
        engine::Logger::LogError("Road card prize without a card: " + rewardData.CardReward.value_or(""));
        ShowRoadAgain();
        return;
      }
      ConfigureSingleCard(card);
      OpenPopUp();
      refreshCards_ = true;
      return;
    }
    case Kind::ChestsRewards: {
      engine::Logger::Log("Configure type prize being called with id: " + rewardId_);
      refreshCards_ = true;
      OpenChestParams params;
      params.chestSource = EChestSource::XpRoad;
      params.rewardId = rewardId_;
      params.chestType = "Level Up Chest";
      // Both the locator function and the manager it returns may be missing. The pop-up stays
      // closed on this path and sends no claim itself.
      if (UIChestManager* chests = UIChestManager::Locator() ? UIChestManager::Locator()() : nullptr) chests->OpenChest(std::move(params));
      return;
    }
    default:
      return;
  }
}

void RoadPrizeReceiveView::ShowRoadAgain() {
  if (road_ != nullptr) road_->ShowWithoutOpening();
}

void RoadPrizeReceiveView::ConfigureGold(std::int32_t amount) {
  if (UINewReward* reveal = _singleCard.Get()) {
    reveal->ConfigureGold(amount, false);
    reveal->Show(true, false);
  }
}

void RoadPrizeReceiveView::ConfigureGems(std::int32_t amount) {
  if (UINewReward* reveal = _singleCard.Get()) {
    reveal->ConfigureGem(amount);
    reveal->Show(true, false);
  }
}

void RoadPrizeReceiveView::ConfigureSingleCard(MetagameCard* card) {
  Reveal(_singleCard.Get(), card, singleId_);
  if (card != nullptr) SetParticlesSingle(card->_cardRarity);
}
void RoadPrizeReceiveView::ConfigureInfoLeft(MetagameCard* card) {
  Reveal(_leftCard.Get(), card, leftId_);
  if (card != nullptr) SetParticlesLeft(card->_cardRarity);
}
void RoadPrizeReceiveView::ConfigureInfoRight(MetagameCard* card) {
  Reveal(_rightCard.Get(), card, rightId_);
  if (card != nullptr) SetParticlesRight(card->_cardRarity);
}

// Clears reward_, so OnClosed announces no currency for a choice between cards. Both cards are
// configured before OpenPopUp, so the entering animation starts with them filled in.
void RoadPrizeReceiveView::OpenCardChoice(RoadView* road, MetagameCard* left, MetagameCard* right, const std::string& rewardId) {
  road_ = road;
  reward_.reset();
  currentBool_ = _enterCardChoice;
  chosen_ = false;
  selected_ = CardSlot::None;
  ConfigureInfoLeft(left);
  ConfigureInfoRight(right);
  ShowCards(true);
  rewardId_ = rewardId;
  if (DropShadowText* title = _titleText.Get()) title->SetText(TitleOf(true));
  OpenPopUp();
}

void RoadPrizeReceiveView::OnCardSelected(CardSlot card) {
  // One pick per choice: a tap while the claim is out, or after it, claims nothing more.
  if (claiming_ || chosen_ || (card != CardSlot::Left && card != CardSlot::Right)) return;
  refreshCards_ = true;
  const std::string chosenId = CardId(card);
  // The side follows from the ids, right one first: with left "a" and right "b", a tap on the
  // right card gives "b", so selected_ is Right and ignored_ is Left.
  selected_ = chosenId == rightId_ ? CardSlot::Right : CardSlot::Left;
  ignored_ = selected_ == CardSlot::Right ? CardSlot::Left : CardSlot::Right;
  // Debug mode skips the backend: the pick counts as done at once and the centring plays without a
  // claim.
  if (MODE_DEBUG) {
    chosen_ = true;
    CenterSelectedCard();
    return;
  }
  SendClaim(chosenId, "Success claiming card from card choice", selected_);
}

void RoadPrizeReceiveView::SendClaim(const std::optional<std::string>& choice, const char* success, CardSlot selected) {
  // Set before the call, because a replaced claim may run its callback at once; set afterwards, it
  // would overwrite the callback's false and block further picks.
  claiming_ = true;
  LockChoice(true);
  // The reply can arrive after the view is gone, so the callback holds a Ref and checks it instead
  // of using this. The success text is kept as a bare pointer, so callers must pass a string that
  // outlives the call, such as a literal.
  ClaimCall()(rewardId_, choice, [life = engine::Ref<RoadPrizeReceiveView>(this), success, selected](bool ok) {
    RoadPrizeReceiveView* view = life.Get();
    if (view == nullptr) return;
    view->claiming_ = false;
    if (!ok) {
      view->LockChoice(false);
      return;
    }
    view->chosen_ = true;
    engine::Logger::Log(success);
    view->selected_ = selected;
    view->CenterSelectedCard();
  });
}

void RoadPrizeReceiveView::OnCardReadyToBeClaimed() {
  if (claiming_ || chosen_) return;
  SendClaim(std::nullopt, "Success claiming single prize", CardSlot::Single);
}

// Stops a run still in progress, so two routines never move the card at once. On an inactive view
// nothing starts, so neither the OK button nor the events at the end of CentreRoutine follow.
void RoadPrizeReceiveView::CenterSelectedCard() {
  engine::RoutineScheduler::Stop(centring_);
  if (!IsActiveAndEnabled()) return;
  centring_ = StartOn(*this, CentreRoutine());
}

engine::Routine RoadPrizeReceiveView::CentreRoutine() {
  UINewReward* reveal = RevealOf(selected_);
  engine::SceneObject* target = _showCardPosition.Get();
  if (reveal != nullptr && target != nullptr) {
    engine::SceneObject* card = reveal->Owner();
    const engine::Vector3 start = card->Position();
    const engine::Vector3 end = target->Position();
    float elapsed = 0;
    float t = 0;
    // Unscaled time keeps the move going while the game is paused. With 0.3 seconds and frames of
    // 0.2, t goes 0, 0.67, 1.33: two positions are set, then the loop ends.
    while (t <= 1) {
      const float step = std::min(t, 1.0f);
      card->SetPosition(Mathfx::Coserp(start, end, step));
      co_await engine::NextFrame{};
      elapsed += engine::Engine::Get().GetTime().UnscaledDeltaTime();
      // A duration of zero or less gives 2, which ends the loop after one frame and avoids
      // dividing by zero.
      t = TimeToShowSelectedCard > 0 ? elapsed / TimeToShowSelectedCard : 2;
    }
    // The last step inside the loop usually falls short of 1, so the exact end position is set
    // here.
    card->SetPosition(end);
  }
  if (reveal != nullptr) reveal->Show(false, false);
  engine::WaitForSecondsRealtime wait(0.2f);
  co_await &wait;
  engine::RoutineScheduler::Stop(okButton_);
  // Started as a routine of its own, so the refresh and the event below do not wait for the button
  // to finish growing.
  okButton_ = StartOn(*this, OkButtonRoutine());
  co_await engine::NextFrame{};
  if (refreshCards_) {
    if (MetagameUI* menu = MetagameUI::Instance()) menu->RefreshCardViews();
  }
  // Sent for each centred prize, currencies included, whether or not the card views were
  // refreshed.
  MetagameEvents::Instance()->EventMetagameElementAddedToUser.Emit();
}

engine::Routine RoadPrizeReceiveView::OkButtonRoutine() {
  engine::Button* ok = _okButton.Get();
  engine::SceneObject* parent = ok != nullptr ? ok->Owner()->Parent() : nullptr;
  if (parent == nullptr) co_return;
  // The object may be destroyed between frames, so it is looked up again through the Ref after
  // each wait. Without a parent object the routine ends before this point.
  engine::Ref<engine::SceneObject> life(parent);
  float elapsed = 0;
  float t = 0;
  while (t <= 1) {
    if (engine::SceneObject* live = life.Get()) {
      const float s = Mathfx::Coserp(0.0f, 1.0f, t);
      live->localScale = {s, s, s};
    }
    co_await engine::NextFrame{};
    elapsed += engine::Engine::Get().GetTime().UnscaledDeltaTime();
    t = TimeToShowSelectedCard > 0 ? elapsed / TimeToShowSelectedCard : 2;
  }
  if (engine::SceneObject* live = life.Get()) live->localScale = {1, 1, 1};
}

void RoadPrizeReceiveView::ClosePopUp() {
  MetagameEvents::Instance()->EventRoadPrizeReceiveViewClosed.Emit();
  // Listeners of the closing event run before the view hides, so they still find it as it was
  // while open.
  Hide(false);
  OnClosed();
}

void RoadPrizeReceiveView::OnClosed() {
  SetGroup(_canvasGroup.Get(), false);
  if (engine::Animator* a = animator.Get()) {
    a->SetBool(_idle, true);
    // Clears both entering bools, whichever one was used, so the next opening starts from idle
    // alone.
    a->SetBool(_enterSingleChoice, false);
    a->SetBool(_enterCardChoice, false);
  }
  // Holds a value just for prizes opened from a record. Both currencies are announced, zeros
  // included: 100 gold and no gems sends Gold 100, then Gems 0.
  if (reward_) {
    auto* hub = MetagameEvents::Instance();
    hub->EventOnCurrencyReceived.Emit("Gold", reward_->SoftCoin, nullptr);
    hub->EventOnCurrencyReceived.Emit("Gems", reward_->HardCoin, nullptr);
  }
  backend::CardsDataManager::Instance()->SetCachedLocalCardsList();
}

// The keys leave out the members' leading underscore, so "okButton" fills _okButton; renaming a
// key breaks data that refers to it. The animator bool names have no key here and come from their
// defaults in the class.
void RegisterRoadPrizeReceiveComponents(engine::ComponentRegistry& r) {
  r.Register<RewardExplosions>("RewardExplosions")
      .Field("explosionCommon", &RewardExplosions::explosionCommon)
      .Field("explosionEpic", &RewardExplosions::explosionEpic)
      .Field("explosionRare", &RewardExplosions::explosionRare)
      .Field("explosionLegendary", &RewardExplosions::explosionLegendary);
  r.Register<RoadPrizeReceiveView>("RoadPrizeReceiveView")
      .Field("canvasGroup", &RoadPrizeReceiveView::_canvasGroup)
      .Field("okButton", &RoadPrizeReceiveView::_okButton)
      .Field("showCardPosition", &RoadPrizeReceiveView::_showCardPosition)
      .Field("titleText", &RoadPrizeReceiveView::_titleText)
      .Field("leftCard", &RoadPrizeReceiveView::_leftCard)
      .Field("rightCard", &RoadPrizeReceiveView::_rightCard)
      .Field("singleCard", &RoadPrizeReceiveView::_singleCard)
      .Field("leftCardButton", &RoadPrizeReceiveView::_leftCardButton)
      .Field("rightCardButton", &RoadPrizeReceiveView::_rightCardButton)
      .Field("singleCardButton", &RoadPrizeReceiveView::_singleCardButton)
      .Field("animator", &RoadPrizeReceiveView::animator)
      .Field("TimeToShowSelectedCard", &RoadPrizeReceiveView::TimeToShowSelectedCard)
      .Field("MODE_DEBUG", &RoadPrizeReceiveView::MODE_DEBUG)
      .Field("particlesLeft", &RoadPrizeReceiveView::particlesLeft)
      .Field("particlesRight", &RoadPrizeReceiveView::particlesRight)
      .Field("particlesSingle", &RoadPrizeReceiveView::particlesSingle);
  // Links the view to its base class in the registry, next to its own fields.
  r.Inherit<RoadPrizeReceiveView, MainMenuPopUp>();
}

}  // namespace client::metagame
