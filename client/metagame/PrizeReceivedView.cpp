/*
 * Presents a received prize: a currency, a single card or a choice between two cards. An opening
 * call configures the card widgets, stores the enter flag in `_currentHash` and shows the view;
 * chests go to the chest manager instead. Trophy road prizes are claimed from the backend first,
 * and a successful claim starts PresentSelected, which moves the card and brings in the OK button.
 * With `_skipBackend` set the presentation starts without a claim. Closing emits the received
 * amounts on the hub and clears that flag for the next prize.
 */
#include "client/metagame/PrizeReceivedView.h"

#include <cmath>
#include <exception>
#include <numbers>

#include "client/backend/Analytics.h"
#include "client/backend/CardsDataManager.h"
#include "client/backend/DataManager.h"
#include "client/backend/DataManagerUtils.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/TrophyRoadDataManager.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "client/metagame/MenuRoutines.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/MetagameUI.h"
#include "client/metagame/TrophyRoadPrizeSlot.h"
#include "client/metagame/UIChestManager.h"
#include "client/localization/Localization.h"
#include "platform/engine/Logger.h"

namespace client::metagame {

namespace {

using Type = TrophyRoadPrizeSlot::SlotPrizeType;

void Activate(const engine::Ref<engine::SceneObject>& object, bool on) {
  if (engine::SceneObject* o = object.Get()) o->SetActive(on);
}

// Visibility and input change together, so a transparent group does not go on catching presses
// meant for what lies behind it.
void SetGroup(engine::CanvasGroup* group, bool on) {
  if (group == nullptr) return;
  group->alpha = on ? 1.0f : 0.0f;
  group->interactable = on;
  group->blocksRaycasts = on;
}

void SetShown(const engine::Ref<CardChoiceCard>& card, bool on) {
  if (CardChoiceCard* c = card.Get()) c->Owner()->SetActive(on);
}

// Sine ease-in: slow at the start, fastest at the end. Half of the time gives 1 - cos(pi/4), about
// 0.29 of the way, and input outside 0 to 1 is clamped.
float Ease(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return 1.0f - std::cos(t * std::numbers::pi_v<float> / 2.0f);
}

// Yields 0 when the admin settings are not there, so a card can still be configured without them.
std::int32_t GoldPerCopy(MetagameCard::CardRarity rarity) {
  const auto admin = backend::SettingsDataManager::Instance()->GetAdminSettings();
  return admin != nullptr ? admin->GetRarityToGoldValuePerCopy(rarity) : 0;
}

backend::Balances BalancesOfUser() {
  const auto user = backend::DataManagerBase::GetUserData();
  return user != nullptr ? backend::AnalyticsUtils::BalancesOf(*user) : backend::Balances{};
}

const char* TypeName(MetagameCard::CardType type) {
  switch (type) {
    case MetagameCard::CardType::Hero: return "Hero";
    case MetagameCard::CardType::Power: return "Power";
    case MetagameCard::CardType::Tower: return "Tower";
    case MetagameCard::CardType::None: break;
  }
  return "None";
}

}  // namespace

// --- CardChoiceCard ----------------------------------------------------------------------------

void CardChoiceCard::Initialize() {
  if (engine::Button* button = _selectButton.Get()) {
    // Removing the previous listener first keeps one tap from calling OnSelect twice after a
    // repeated Initialize.
    button->onClick.RemoveListener(selectClick_);
    selectClick_ = button->onClick.AddListener([this] { OnSelect(); });
  }
  if (UINewReward* reward = _newReward.Get()) reward->Initialize();
}

void CardChoiceCard::SetBool(const char* name, bool value) {
  if (engine::Animator* a = _animator.Get()) a->SetBool(name, value);
}

void CardChoiceCard::OnSelect() {
  if (_onSelectClick) _onSelectClick(this);
  PlaySelectionParticles();
}

// Makes the widget ready for a new choice. It undoes two things a former presentation leaves
// behind: the disabled button and the position the card was moved to.
void CardChoiceCard::ConfigureSelectedClick(SelectCallback callback) {
  _onSelectClick = std::move(callback);
  if (engine::Button* button = _selectButton.Get()) button->interactable = true;
  if (const engine::SceneObject* start = StartPosition.Get()) Owner()->SetPosition(start->Position());
}

// Chooses the glow by rarity and then by card type: an epic Power card lights GlowEpicSpell, an
// epic Hero or Tower lights GlowEpic. It also selects the particle system, so it has to run before
// PlaySelectionParticles can play the effect of the new rarity.
void CardChoiceCard::ConfigureGlow(MetagameCard::CardRarity rarity, MetagameCard::CardType cardType) {
  for (const auto* glow : {&GlowCommon, &GlowRare, &GlowEpic, &GlowLegendary}) Activate(*glow, false);
  SetParticles(rarity);
  const engine::Ref<engine::SceneObject>* plain = &GlowCommon;
  const engine::Ref<engine::SceneObject>* spell = &GlowCommonSpell;
  switch (rarity) {
    case MetagameCard::CardRarity::RARE: plain = &GlowRare, spell = &GlowRareSpell; break;
    case MetagameCard::CardRarity::EPIC: plain = &GlowEpic, spell = &GlowEpicSpell; break;
    case MetagameCard::CardRarity::LEGENDARY: plain = &GlowLegendary, spell = &GlowLegendarySpell; break;
    case MetagameCard::CardRarity::COMMON: break;
  }
  const bool isPower = cardType == MetagameCard::CardType::Power;
  Activate(*plain, !isPower);
  Activate(*spell, isPower);
}

void CardChoiceCard::SetParticles(MetagameCard::CardRarity rarity) {
  // The old system has to be stopped before the reference is replaced, since afterwards nothing
  // here could reach it.
  if (engine::ParticleSystem* current = _selectionParticles.Get()) current->Stop(true);
  switch (rarity) {
    case MetagameCard::CardRarity::RARE: _selectionParticles = explosionRare; break;
    case MetagameCard::CardRarity::EPIC: _selectionParticles = explosionEpic; break;
    case MetagameCard::CardRarity::LEGENDARY: _selectionParticles = explosionLegendary; break;
    case MetagameCard::CardRarity::COMMON: _selectionParticles = explosionCommon; break;
  }
}

void CardChoiceCard::PlaySelectionParticles() {
  if (engine::ParticleSystem* ps = _selectionParticles.Get()) ps->Play(true);
}

void CardChoiceCard::PlaySelectedAnimation() {
  SetBool("Chosen", true);
  // Both idle flags are cleared because `alternativeIdle` decides which of them ResetToIdle had
  // raised. The button stays off until ConfigureSelectedClick or a new choice turns it on.
  SetBool("Idle", false);
  SetBool("Idle2", false);
  if (engine::Button* button = _selectButton.Get()) button->interactable = false;
  engine::Logger::Log(std::string(alternativeIdle ? "True" : "False") + " alternative selected");
}

void CardChoiceCard::PlayIgnoredAnimation() {
  SetBool("Ignored", true);
  SetBool("Idle", false);
  SetBool("Idle2", false);
  if (engine::Button* button = _selectButton.Get()) button->interactable = false;
  engine::Logger::Log(std::string(alternativeIdle ? "True" : "False") + " alternative ignored");
}

void CardChoiceCard::ResetToIdle() {
  if (engine::Animator* a = _animator.Get(); a != nullptr && !a->CurrentState().empty()) a->Play(a->CurrentState(), 0);
  SetBool("Chosen", false);
  // Exactly one of the two idle flags is raised: "Idle2" for a card with `alternativeIdle`, "Idle"
  // for the others.
  SetBool("Idle", !alternativeIdle);
  SetBool("Idle2", alternativeIdle);
  if (UINewReward* reward = _newReward.Get()) reward->PlayShowOnlyIconTrophyRoadAnimation();
  engine::Logger::Log(std::string(alternativeIdle ? "True" : "False") + " alternative");
}

void CardChoiceCard::HideCards() {
  if (UINewReward* reward = _newReward.Get()) reward->Owner()->SetActive(false);
}

// --- PrizeReceivedView -------------------------------------------------------------------------

PrizeReceivedView::Backend& PrizeReceivedView::Calls() {
  static Backend calls{
      [](const std::string& rewardId, std::int32_t amount, const std::string& cardId) {
        return backend::DataManagerUtils::InvokeWithRetry(
            [rewardId, amount, cardId] { return backend::TrophyRoadDataManager::Instance()->ClaimReward(rewardId, amount, cardId); },
            nullptr, nullptr, -1, false, true);
      },
      [](const std::string& rewardId, const backend::TrophyRoadRewardData& data) {
        return backend::DataManagerUtils::InvokeWithRetry(
            [rewardId, data] { return backend::TrophyRoadDataManager::Instance()->ClaimReward(rewardId, true, &data); }, nullptr,
            nullptr, -1, false, true);
      }};
  return calls;
}

void PrizeReceivedView::OnAwake() {
  if (engine::Button* ok = _okButton.Get()) {
    ok->onClick.RemoveListener(okClick_);
    okClick_ = ok->onClick.AddListener([this] { ClosePopUp(); });
  }
  SetGroup(_canvasGroup.Get(), false);
  if (CardChoiceCard* left = _leftCard.Get()) left->Initialize();
  if (CardChoiceCard* right = _rightCard.Get()) right->Initialize();
}

void PrizeReceivedView::SetTitle(const char* key) {
  if (DropShadowText* title = _titleText.Get()) title->SetText(Localization::GetLocalizedString(key));
}

void PrizeReceivedView::SetAnimatorBool(const std::string& name, bool value) {
  if (engine::Animator* a = _animator.Get()) a->SetBool(name, value);
}

void PrizeReceivedView::SetHashBoolAnimation() { SetAnimatorBool(_currentHash, true); }

// The single widget and the pair exclude each other: showing one side of the view hides the other.
void PrizeReceivedView::ShowOnly(bool choice) {
  SetShown(_leftCard, choice);
  SetShown(_rightCard, choice);
  SetShown(_singleCard, !choice);
}

void PrizeReceivedView::OpenView() { Show(); }

// Fills the single widget with an amount and raises the enter flag in `_currentHash`, so that flag
// must be chosen before this call. Tickets get the epic glow and the other currencies the common
// one. The Tower type only serves to select the plain glow, as ConfigureGlow treats just Power
// differently.
void PrizeReceivedView::PresentCurrency(Currency currency, std::int32_t amount) {
  CardChoiceCard* single = _singleCard.Get();
  UINewReward* reward = single != nullptr ? single->GetReward() : nullptr;
  if (reward != nullptr) {
    switch (currency) {
      case Currency::Gold: reward->ConfigureGold(amount, false); break;
      case Currency::Gems: reward->ConfigureGem(amount); break;
      case Currency::Scrolls: reward->ConfigureScroll(amount); break;
      case Currency::Tickets: reward->ConfigureEventTickets(amount); break;
    }
    reward->Show(true, false);
  }
  if (single != nullptr) {
    single->ConfigureGlow(currency == Currency::Tickets ? MetagameCard::CardRarity::EPIC : MetagameCard::CardRarity::COMMON,
                          MetagameCard::CardType::Tower);
  }
  SetHashBoolAnimation();
}

// Opens the view for one trophy road reward. The reward is kept in `_data`, which BeforeShow, the
// claim and the closing step read later, so it is stored before anything is shown.
void PrizeReceivedView::OpenCardChoice(const backend::TrophyRoadRewardData& reward) {
  _needsRefreshCards = false;
  _data = reward;
  currentRewardId = reward._id.value_or("");
  const auto type = TrophyRoadPrizeSlot::ParseType(reward.Type.value_or(""));
  ShowOnly(false);
  _currentHash = _enterSingleChoice;
  _selectedCard = _singleCard;
  _ignoredCard = _singleCard;
  bool open = true;
  // A type text that does not parse is handled as SoftCoin and shows the amount of gold in the
  // reward.
  switch (type.value_or(Type::SoftCoin)) {
    case Type::CardChoice:
      engine::Logger::Log("Shouldnt enter here");
      open = false;
      break;
    case Type::HardCoin: PresentCurrency(Currency::Gems, reward.HardCoin); break;
    case Type::ChestsRewards: {
      _needsRefreshCards = true;
      // The chest manager takes over the presentation, so this view stays closed. Without a
      // manager the error is logged and nothing opens.
      open = false;
      UIChestManager* manager = UIChestManager::Locator() ? UIChestManager::Locator()() : nullptr;
      if (manager == nullptr) {
        engine::Logger::LogError("No chest opening service for the trophy road chest");
        break;
      }
      OpenChestParams params;
      params.chestSource = EChestSource::TrophyRoad;
      params.chestType = reward.ChestType.value_or("");
      params.rewardId = currentRewardId;
      auto opening = manager->OpenChest(std::move(params));
      (void)opening;
      break;
    }
    case Type::CardReward: {
      _needsRefreshCards = true;
      MetagameCard* card = nullptr;
      if (reward.CardReward) {
        if (MetagameCardsDataProvider* provider = MetagameCardsDataProvider::Instance()) card = provider->GetCardFromCardReward(*reward.CardReward);
      }
      // The view opens without waiting for this future. The enter flag is raised by the callback
      // inside ConfigureSingleCard instead of here.
      auto configured = ConfigureSingleCard(card);
      (void)configured;
      break;
    }
    case Type::SummonScrolls: PresentCurrency(Currency::Scrolls, reward.SummonScroll); break;
    case Type::EventTicket: PresentCurrency(Currency::Tickets, reward.EventTicket); break;
    case Type::SoftCoin:
    case Type::StarReward: PresentCurrency(Currency::Gold, reward.SoftCoin); break;
  }
  if (open) OpenView();
  SetTitle("TROPHY_REWARD_SCREEN_TITLE");
}

// Configures the single widget for a card and completes when the widget is filled. With no widget,
// no reward or no card it returns a finished future at once, so callers that chain on it still go
// on.
web::Future<web::Unit> PrizeReceivedView::ConfigureSingleCard(MetagameCard* card) {
  CardChoiceCard* single = _singleCard.Get();
  UINewReward* reward = single != nullptr ? single->GetReward() : nullptr;
  if (reward == nullptr || card == nullptr) return web::Future<web::Unit>::FromValue(web::Unit{});
  // Gold is passed only for a card that is already maxed; other cards pass 0.
  const std::int32_t gold = card->GetIsMaxxed() ? GoldPerCopy(card->cardRarity()) : 0;
  // The callbacks can run after the view is destroyed, so they hold a checked reference instead of
  // `this`.
  const engine::Ref<PrizeReceivedView> self(this);
  return reward->ConfigureCardChoice(card, gold, [self] {
    if (self) self->SetHashBoolAnimation();
  }).Then([self, card](const web::Unit&) {
    PrizeReceivedView* view = self.Get();
    if (view == nullptr) return web::Unit{};
    if (CardChoiceCard* s = view->_singleCard.Get()) {
      s->SetID(card->_cardsSave._cardRewardID);
      s->ConfigureGlow(card->cardRarity(), card->cardType());
      if (UINewReward* r = s->GetReward()) r->Show(true, false);
    }
    return web::Unit{};
  });
}

// Prepares one half of the choice. A missing widget or card leaves that half untouched.
void PrizeReceivedView::ConfigureSide(CardChoiceCard* side, MetagameCard* card, bool last) {
  if (side == nullptr || card == nullptr) return;
  if (UINewReward* reward = side->GetReward()) {
    const engine::Ref<PrizeReceivedView> self(this);
    std::function<void()> onEnd;
    // Only the side configured last gets the callback, so the enter animation is started once for
    // the pair and not once per card.
    if (last) {
      onEnd = [self] {
        if (self) self->SetHashBoolAnimation();
      };
    }
    auto configured = reward->ConfigureCardChoice(card, GoldPerCopy(card->cardRarity()), std::move(onEnd));
    (void)configured;
  }
  side->SetID(card->_cardsSave._cardRewardID);
  // ConfigureSelectedClick also puts the widget back at its start position, which matters when an
  // earlier choice moved it to the centre.
  side->ConfigureSelectedClick([this](CardChoiceCard* widget) { OnCardSelected(widget); });
  side->ConfigureGlow(card->cardRarity(), card->cardType());
  if (UINewReward* reward = side->GetReward()) reward->Show(true, false);
}

void PrizeReceivedView::OpenCardChoice(MetagameCard* leftCard, MetagameCard* rightCard, const std::string& rewardId) {
  // With `_data` empty, BeforeShow raises no enter flag for a currency and closing has no trophy
  // road amounts to emit. The two selection flags are cleared so that OnCardSelected accepts a
  // pick again.
  _data.reset();
  _cardWasSelected = false;
  claiming_ = false;
  _currentHash = _enterCardChoice;
  _leftMetagameCard = leftCard;
  _rightMetagameCard = rightCard;
  ConfigureSide(_leftCard.Get(), leftCard, false);
  ConfigureSide(_rightCard.Get(), rightCard, true);
  ShowOnly(true);
  currentRewardId = rewardId;
  SetTitle("TROPHY_REWARD_SCREEN_CARD_CHOICE");
  OpenView();
}

// Puts the shared widgets back into their starting state, as the previous presentation has shrunk
// the title and grown the OK button. Clearing `closed_` lets OnClosedPopUp do its work once more
// for this showing.
void PrizeReceivedView::BeforeShow() {
  closed_ = false;
  Owner()->SetActive(true);
  if (engine::SceneObject* content = contentRect.Get()) content->localScale = {1, 1, 1};
  SetGroup(_canvasGroup.Get(), true);
  SetAnimatorBool(_idle, false);
  // The scale is set on the button's parent because GrowOkButton animates that same object from
  // zero.
  if (engine::Button* ok = _okButton.Get(); ok != nullptr && ok->Owner()->Parent() != nullptr) ok->Owner()->Parent()->localScale = {0, 0, 0};
  if (DropShadowText* title = _titleText.Get()) title->Owner()->localScale = {1, 1, 1};
  if (CardChoiceCard* left = _leftCard.Get()) left->ResetToIdle();
  if (CardChoiceCard* right = _rightCard.Get()) right->ResetToIdle();
  MetagameEvents::Instance()->EventTurnOnPP.Emit();
  if (_data) {
    const auto type = TrophyRoadPrizeSlot::ParseType(_data->Type.value_or(""));
    // Currency rewards need nothing loaded, so their enter flag is raised here. A card reward is
    // left out because the callback of ConfigureSingleCard raises it.
    if (type == Type::HardCoin || type == Type::SoftCoin || type == Type::StarReward || type == Type::SummonScrolls ||
        type == Type::EventTicket) {
      SetHashBoolAnimation();
    }
  }
}

void PrizeReceivedView::OnCardSelected(CardChoiceCard* widget) {
  // The first pick locks the choice until the claim has ended: a second tap sends nothing.
  if (_cardWasSelected || claiming_ || widget == nullptr) return;
  _cardWasSelected = true;
  _needsRefreshCards = true;
  CardChoiceCard* left = _leftCard.Get();
  CardChoiceCard* right = _rightCard.Get();
  CardChoiceCard* picked = nullptr;
  CardChoiceCard* other = nullptr;
  MetagameCard* card = nullptr;
  // The pick is matched by reward id, and the widget, its counterpart and its card data are chosen
  // together so that they stay consistent.
  if (left != nullptr && widget->GetID() == left->GetID()) picked = left, other = right, card = _leftMetagameCard;
  if (right != nullptr && widget->GetID() == right->GetID()) picked = right, other = left, card = _rightMetagameCard;
  if (picked == nullptr) {
    // A widget that matches neither side sends no claim, so the lock is released again.
    _cardWasSelected = false;
    return;
  }
  for (CardChoiceCard* c : {left, right}) {
    if (c != nullptr && c->_selectButton.Get() != nullptr) c->_selectButton->interactable = false;
  }
  std::int32_t amount = 0;
  // The amount comes from the reward shown on the picked widget; it stays 0 when that widget
  // carries no card reward.
  if (UINewReward* reward = picked->GetReward(); reward != nullptr && reward->GetCardReward()) amount = reward->GetCardReward()->Amount;
  claiming_ = true;
  const engine::Ref<PrizeReceivedView> self(this);
  const engine::Ref<CardChoiceCard> pickedRef(picked), otherRef(other);
  try {
    Calls().claimChoice(currentRewardId, amount, picked->GetID()).OnDone([self, pickedRef, otherRef, card](const auto& done) {
      PrizeReceivedView* view = self.Get();
      if (view == nullptr) return;
      view->claiming_ = false;
      // A transport error and an answer with another status are treated alike. The error is tested
      // first, so the result is read only when there is one.
      if (done.HasError() || done.Get().status != backend::ResultType::Success) {
        // The retried claim ended without success: the player may pick again.
        view->_cardWasSelected = false;
        for (CardChoiceCard* c : {view->_leftCard.Get(), view->_rightCard.Get()}) {
          if (c != nullptr && c->_selectButton.Get() != nullptr) c->_selectButton->interactable = true;
        }
        return;
      }
      view->OnChoiceClaimed(pickedRef.Get(), otherRef.Get(), card);
    });
  } catch (const std::exception& error) {
    claiming_ = false;
    engine::Logger::LogException(error);
  }
}

// Runs after a successful claim: plays the two animations, starts the presentation, logs the item
// and updates the local card data.
void PrizeReceivedView::OnChoiceClaimed(CardChoiceCard* picked, CardChoiceCard* other, MetagameCard* card) {
  if (other != nullptr) other->PlayIgnoredAnimation();
  if (picked != nullptr) picked->PlaySelectedAnimation();
  // PresentSelected reads `_selectedCard`, so it has to be set before StartPresentation.
  _selectedCard = picked;
  _ignoredCard = other;
  _selectedMetagameCard = card;
  StartPresentation();
  std::optional<backend::CardsRewards> cardReward;
  if (card != nullptr) {
    if (const auto rewards = backend::CardsDataManager::Instance()->GetCardRewardsData(); rewards != nullptr && rewards->cardsRewards) {
      for (const auto& r : *rewards->cardsRewards) {
        // The reward row gives the amount for analytics and the values for a new card. If no row
        // matches, both steps are skipped, but the claimed event is still emitted.
        if (r._Id.value_or("") == card->_cardsSave._cardRewardID) {
          cardReward = r;
          break;
        }
      }
    }
  }
  if (card != nullptr && cardReward) {
    backend::AnalyticsBridge::ItemFlowLog(backend::AnalyticsUtils::CARD_CHOICE_REWARD_KEY, backend::AnalyticsUtils::MOVEMENT_SOURCE,
                                          "card", TypeName(card->cardType()),
                                          backend::AnalyticsUtils::GetAnalyticsCardName(card->asset), cardReward->Amount,
                                          "trophy_road", BalancesOfUser());
    auto& save = card->_cardsSave;
    // Only a card with level 0 or without an id, one the player did not have yet, takes its level
    // and ids from the reward. It is marked as not acknowledged so that it counts as new. A card
    // already owned keeps its saved values.
    if (save.Level == 0 || save._id.empty()) {
      save.Level = static_cast<std::uint8_t>(card->GetMinLevel(cardReward->Level));
      save._id = cardReward->_Id.value_or("");
      save.referenceCardId = cardReward->ReferenceCardId.value_or("");
      save.Acknowledged = false;
    }
  }
  MetagameEvents::Instance()->EventTrophyRoadCardChoicePrizeClaimed.Emit();
}

// Claims the single reward, or goes straight to the presentation when `_skipBackend` is set. A
// running claim blocks a second one. A failed claim only clears `claiming_`, so the presentation
// does not start and a later call may try again.
void PrizeReceivedView::OnCardReadyToBeClaimed() {
  _selectedCard = _singleCard;
  if (_skipBackend) {
    StartPresentation();
    return;
  }
  if (claiming_ || !_data) return;
  claiming_ = true;
  const engine::Ref<PrizeReceivedView> self(this);
  Calls().claimSingle(currentRewardId, *_data).OnDone([self](const auto& done) {
    PrizeReceivedView* view = self.Get();
    if (view == nullptr) return;
    view->claiming_ = false;
    if (done.HasError() || done.Get().status != backend::ResultType::Success) return;
    view->OnSingleClaimed();
  });
}

// Needs a reward in `_data`, which the caller checks before it sends the claim. A reward of type
// "SoftCoin" with 50 coins is logged as "coins_reward" with amount 50; types without a branch
// here, such as cards, keep an empty name and amount 0.
void PrizeReceivedView::OnSingleClaimed() {
  const backend::TrophyRoadRewardData& data = *_data;
  const std::string type = data.Type.value_or("");
  std::string name;
  std::int32_t amount = 0;
  if (type == "SoftCoin") name = "coins_reward", amount = data.SoftCoin;
  else if (type == "HardCoin") name = "gems_reward", amount = data.HardCoin;
  else if (type == "EventTicket") name = "tickets_reward", amount = data.EventTicket;
  else if (type == "SummonScrolls") name = "scrolls", amount = data.SummonScroll;
  if (CardChoiceCard* single = _singleCard.Get(); single != nullptr && single->GetReward() != nullptr) {
    UINewReward* reward = single->GetReward();
    if (type == "HardCoin") reward->ConfigureGem(data.HardCoin);
    else if (type == "SoftCoin") reward->ConfigureGold(data.SoftCoin, false);
    else if (type == "SummonScrolls") reward->ConfigureScroll(data.SummonScroll);
    else if (type == "EventTicket") reward->ConfigureEventTickets(data.EventTicket);
  }
  StartPresentation();
  // Logging comes after the presentation has started and catches its own exceptions, so a failure
  // in analytics does not keep the player from seeing the prize.
  try {
    const auto user = backend::DataManagerBase::GetUserData();
    backend::AnalyticsBridge::TrophyProgressionLog("", backend::TrophyRoadDataManager::Instance()->GetNextTrophiesNeededForReward(), name,
                                                   amount, user ? user->trophies : 0, 0, user ? user->playerLevel : 0,
                                                   BalancesOfUser());
  } catch (const std::exception& error) {
    backend::AnalyticsBridge::LogException(error.what());
  }
}

void PrizeReceivedView::CenterSelectedCard() { StartPresentation(); }

void PrizeReceivedView::PlayParticles() {
  if (CardChoiceCard* single = _singleCard.Get()) single->PlaySelectionParticles();
}

void PrizeReceivedView::StartPresentation() {
  // The old routine is stopped first; otherwise two of them would move the same card and compete
  // over its position.
  StopRunning(presentation_);
  presentation_ = StartOn(*this, PresentSelected());
}

// Squeezes the title vertically from its current height to nothing. With a start of 1, half of the
// time leaves about 0.71. The value is written before the end test, so the last step is applied
// too, even for a very short duration.
engine::Routine PrizeReceivedView::ShrinkTitle(float duration) {
  DropShadowText* title = _titleText.Get();
  if (title == nullptr) co_return;
  engine::SceneObject* object = title->Owner();
  const float start = object->localScale.y;
  float elapsed = 0;
  while (true) {
    const float t = StepTime(elapsed, duration);
    object->localScale.y = start + (0.0f - start) * Ease(t);
    if (t >= 1) break;
    co_await nullptr;
    elapsed += UnscaledDelta();
  }
}

// Scales the button's parent from zero to full size, the counterpart of the zero scale that
// BeforeShow sets.
engine::Routine PrizeReceivedView::GrowOkButton(float duration) {
  engine::Button* ok = _okButton.Get();
  engine::SceneObject* parent = ok != nullptr ? ok->Owner()->Parent() : nullptr;
  if (parent == nullptr) co_return;
  float elapsed = 0;
  while (true) {
    const float t = StepTime(elapsed, duration);
    const float s = Ease(t);
    parent->localScale = {s, s, s};
    if (t >= 1) break;
    co_await nullptr;
    elapsed += UnscaledDelta();
  }
}

// Runs the presentation in order: move the card, shrink the title, wait, grow the OK button, then
// refresh and notify. If TimeToShowSelectedCard were 0.5, a card that moves would take 0.5 s, the
// title 0.25 s alongside the 0.2 s wait, and the button another 0.5 s, about 1.2 s in all.
engine::Routine PrizeReceivedView::PresentSelected() {
  CardChoiceCard* picked = _selectedCard.Get();
  if (picked != nullptr && picked->GetShouldChangePosition()) {
    engine::SceneObject* object = picked->Owner();
    const engine::Vector3 from = object->Position();
    // Without a target object the card eases from its position to the same position, so it stays
    // where it is while the timing is kept.
    const engine::Vector3 to = _showCardPosition.Get() != nullptr ? _showCardPosition->Position() : from;
    float elapsed = 0;
    while (elapsed < TimeToShowSelectedCard) {
      const float s = Ease(StepTime(elapsed, TimeToShowSelectedCard));
      object->SetPosition({from.x + (to.x - from.x) * s, from.y + (to.y - from.y) * s, from.z + (to.z - from.z) * s});
      co_await nullptr;
      elapsed += UnscaledDelta();
    }
    // The loop ends as soon as the time is used up, usually without a step at exactly the end, so
    // the final position is set here.
    object->SetPosition(to);
  }
  StartOn(*this, ShrinkTitle(TimeToShowSelectedCard / 2));
  if (picked != nullptr && picked->GetReward() != nullptr) picked->GetReward()->Show(false, false);
  engine::WaitForSecondsRealtime wait(0.2f);
  // The wait object is a local of the coroutine, so its address stays valid while the routine is
  // suspended.
  co_await &wait;
  StartOn(*this, GrowOkButton(TimeToShowSelectedCard));
  // The scale routine runs on its own; the picked card's parent is restored once it has ended.
  float grown = 0;
  while (grown <= TimeToShowSelectedCard) {
    co_await nullptr;
    grown += UnscaledDelta();
  }
  if (picked != nullptr && picked->Owner()->Parent() != nullptr) picked->Owner()->Parent()->localScale = {1, 1, 1};
  co_await nullptr;
  // The card views are refreshed only for rewards that change cards; currency prizes leave the
  // flag off.
  if (_needsRefreshCards) {
    if (MetagameUI* ui = MetagameUI::Instance()) ui->RefreshCardViews();
  }
  MetagameEvents::Instance()->EventMetagameElementAddedToUser.Emit();
}

void PrizeReceivedView::ClosePopUp() {
  MetagameEvents::Instance()->EventTrophyPrizeViewClosed.Emit();
  Hide(true);
  // The immediate hide runs no close hook of the base: the closing step runs here.
  OnClosedPopUp();
}

void PrizeReceivedView::OnClosedPopUp() {
  // ClosePopUp calls this directly, and the guard makes further calls for the same showing do
  // nothing. Without it the received amounts would be emitted twice.
  if (closed_) return;
  closed_ = true;
  SetGroup(_canvasGroup.Get(), false);
  SetAnimatorBool(_idle, true);
  // Both enter flags are cleared, whichever was used, so the next opening starts from idle.
  SetAnimatorBool(_enterSingleChoice, false);
  SetAnimatorBool(_enterCardChoice, false);
  MetagameEvents* hub = MetagameEvents::Instance();
  hub->EventTurnOffPP.Emit();
  // The amounts come from the `single` fields for a prize without a claim and from `_data` for a
  // trophy road reward. A choice of two cards leaves `_data` empty and emits none. Currencies that
  // are not part of the prize are emitted as 0.
  if (_skipBackend) {
    hub->EventOnCurrencyReceived.Emit("Gold", singleGold, nullptr);
    hub->EventOnCurrencyReceived.Emit("Gems", singleGems, nullptr);
    hub->EventOnCurrencyReceived.Emit("EventTickets", singleTicket, nullptr);
    hub->EventOnCurrencyReceived.Emit("SummonScrolls", singleSummonScroll, nullptr);
  } else if (_data) {
    hub->EventOnCurrencyReceived.Emit("Gold", _data->SoftCoin, nullptr);
    hub->EventOnCurrencyReceived.Emit("Gems", _data->HardCoin, nullptr);
    hub->EventOnCurrencyReceived.Emit("EventTickets", _data->EventTicket, nullptr);
    hub->EventOnCurrencyReceived.Emit("SummonScrolls", _data->SummonScroll, nullptr);
  }
  backend::CardsDataManager::Instance()->SetCachedLocalCardsList();
  if (_skipBackend) {
    hub->EventShopElementPurchased.Emit();
    // Cleared last because the branches above depend on it. If it stayed set, the next trophy road
    // reward would be shown without being claimed.
    _skipBackend = false;
  }
}

// Common start of the prizes configured directly. It zeroes all four amounts, so the caller has to
// store its own amount afterwards; closing then reports just that one as non-zero.
void PrizeReceivedView::PrepareShopCurrency(bool skipBackend) {
  singleGold = singleGems = singleTicket = singleSummonScroll = 0;
  SetTitle("TROPHY_REWARD_SCREEN_TITLE");
  _skipBackend = skipBackend;
  _needsRefreshCards = false;
  ShowOnly(false);
  _currentHash = _enterSingleChoice;
  _selectedCard = _singleCard;
}

void PrizeReceivedView::ConfigureSoftCoinReward(std::int32_t gold, bool skipBackend) {
  PrepareShopCurrency(skipBackend);
  singleGold = gold;
  PresentCurrency(Currency::Gold, gold);
  OpenView();
  // Raised again after opening, since BeforeShow does so only when `_data` holds a currency
  // reward.
  SetHashBoolAnimation();
}

void PrizeReceivedView::ConfigureHardCoinReward(std::int32_t gems, bool skipBackend) {
  PrepareShopCurrency(skipBackend);
  singleGems = gems;
  PresentCurrency(Currency::Gems, gems);
  OpenView();
  SetHashBoolAnimation();
}

void PrizeReceivedView::ConfigureSummonScrollsReward(std::int32_t scrolls, bool skipBackend) {
  PrepareShopCurrency(skipBackend);
  singleSummonScroll = scrolls;
  PresentCurrency(Currency::Scrolls, scrolls);
  OpenView();
  SetHashBoolAnimation();
}

void PrizeReceivedView::ConfigureEventTickets(std::int32_t tickets, bool skipBackend) {
  PrepareShopCurrency(skipBackend);
  singleTicket = tickets;
  PresentCurrency(Currency::Tickets, tickets);
  OpenView();
  SetHashBoolAnimation();
}

// Opens the view only once the card has been configured. With no card the future is already
// finished and the view opens all the same.
web::Future<web::Unit> PrizeReceivedView::ConfigureSingleReward(MetagameCard* card, bool skipBackend) {
  PrepareShopCurrency(skipBackend);
  const engine::Ref<PrizeReceivedView> self(this);
  return ConfigureSingleCard(card).Then([self](const web::Unit&) {
    if (PrizeReceivedView* view = self.Get()) {
      // Chosen again because another opening call may have changed it while the card was loading.
      view->_currentHash = view->_enterSingleChoice;
      view->OpenView();
      // PrepareShopCurrency has cleared this flag, so it is set here to have the card views
      // refreshed after the presentation.
      view->_needsRefreshCards = true;
      view->SetHashBoolAnimation();
    }
    return web::Unit{};
  });
}

}  // namespace client::metagame
