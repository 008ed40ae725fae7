/*
 * Runs the opening of a chest, from its appearance through the reveal of its rewards to a summary
 * and the closing fade. Taps go to one handler that acts on the current state, while timers, the
 * end of clip sequences and the reward bar's report move that state on. Currencies come before
 * cards, and rewards are entered in the summary as they come up; an instant opening enters them
 * together and goes straight to the summary. The chest's art is set first, then its contents are
 * given, and only after a short delay does a tap open it.
 */
#include "client/metagame/ChestOpeningView.h"

#include <algorithm>

#include "client/analytics/AnalyticsBridge.h"
#include "client/backend/CardsDataManager.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "client/match/SoundHelpers.h"
#include "client/metagame/MenuRoutines.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/MetagameUI.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client::metagame {

namespace {

using State = UIChestOpeningView::NewRewardState;
using Rarity = MetagameCard::CardRarity;

// An effect with an empty name is left out silently, so sounds can be omitted in the settings.
void PlayNamed(const std::string& name) {
  if (!name.empty()) UtilsAudio::PlaySound(name);
}

// Clearing as well as stopping removes the particles still alive, so none of them are left over
// when the same system is activated again.
void StopAndHide(engine::ParticleSystem* p) {
  if (p == nullptr) return;
  p->Stop(true, engine::ParticleSystem::StopBehavior::StopEmittingAndClear);
  p->Owner()->SetActive(false);
}

// Reports a refused instant opening twice, as an analytics error and a log line.
void Refuse(const std::string& report, const std::string& line) {
  AnalyticsBridge::LogError(report);
  engine::Logger::LogError(line);
}

}  // namespace

// The stadium ranks are matched by literal names, the others by the backend's constants. A type
// that matches none of them gets the silver art, so a new chest type still shows a chest.
const std::string& UIChestOpeningView::ArtOf(const std::string& type) const {
  if (type == backend::ChestTypes::CHEST_GOLD) return goldChestSettings;
  if (type == backend::ChestTypes::CHEST_MAGICAL) return magicChestSettings;
  if (type == backend::ChestTypes::CHEST_BRAVERY) return braveryChestSettings;
  if (type == backend::ChestTypes::CHEST_LEVEL_UP) return levelUpChestSettings;
  if (type == backend::ChestTypes::CHEST_ROYAL_GOLD) return royalGoldChestSettings;
  if (type == backend::ChestTypes::CHEST_ROYAL_SILVER) return royalSilverChestSettings;
  if (type == backend::ChestTypes::CHEST_ROYAL_BRONZE) return royalBronzeChestSettings;
  if (type == "STADIUM_RANK_1") return ranking1ChestSettings;
  if (type == "STADIUM_RANK_2") return ranking2ChestSettings;
  if (type == "STADIUM_RANK_3") return ranking3ChestSettings;
  if (type == "STADIUM_RANK_4") return ranking4ChestSettings;
  if (type == "STADIUM_RANK_5") return ranking5ChestSettings;
  return silverChestSettings;
}

void UIChestOpeningView::Awake() { SetUp(); }

// Runs once, guarded by setUp_. The public entry points call it as well as Awake, so the listeners
// and the default art are in place whichever comes first. Each callback tests self before using
// it, so one that arrives after the view is gone does nothing.
void UIChestOpeningView::SetUp() {
  if (setUp_) return;
  setUp_ = true;
  const engine::Ref<UIChestOpeningView> self(this);
  if (engine::Button* b = btnOpen.Get()) openListener_ = b->onClick.AddListener([self] {
    if (self) self->ActionButton();
  });
  if (engine::Button* b = btnOpenInstantly.Get()) instantListener_ = b->onClick.AddListener([self] {
    if (self) self->OpenInstantly();
  });
  if (engine::Button* b = closeButton.Get()) closeListener_ = b->onClick.AddListener([self] {
    if (self) self->Hide();
  });
  if (UIAllNewRewards* summary = _allNewRewards.Get()) summary->OnShowAllRewards = [self] {
    if (self) self->ShowClose();
  };
  if (UINewReward* reveal = _newReward.Get()) {
    // Only a reveal in progress moves on; a late report after a skip or a close changes nothing.
    reveal->OnBarFillCompleted = [self] {
      if (self && (self->state_ == State::WaitingRewardAnimation || self->state_ == State::WaitingRewardFillBarAnimation)) {
        self->state_ = State::NextReward;
      }
    };
    reveal->Initialize();
  }
  if (SwfUIAnimation* clip = swfUIAnimation.Get()) clip->OnEvent = [self](std::int32_t event) {
    if (self && event == RattleEvent) PlayNamed(self->sfx.chestRattle);
  };
  // Defaults until a chest is shown and a reward is chosen: Update already moves burst_ with the
  // chest, and silver is also what ArtOf falls back to.
  burst_ = particles.explosionFirstTimeCommon;
  art_ = silverChestSettings;
  if (SwfAnimatorUI* a = chestAnimator.Get()) a->ConfigureSwfClip(art_);
  if (engine::VectorAnimationPlayer* clip = chestClip.Get()) {
    clip->sequence = IdleSequence;
    clip->Stop(true);
  }
  SetButtonShown(closeButton.Get(), false);
}

void UIChestOpeningView::Start() {
  if (engine::Image* bg = _bgImage.Get()) {
    bg->color.a = 0;
    bg->Owner()->SetActive(false);
  }
  // Update does nothing before this point, nor again once OnDestroy has cleared the flag.
  hooked_ = true;
}

// Takes back the button listeners and the reports of the summary and the reveal that SetUp
// installed, then stops the four routines, which would otherwise go on working with this view.
void UIChestOpeningView::OnDestroy() {
  hooked_ = false;
  if (engine::Button* b = btnOpen.Get()) b->onClick.RemoveListener(openListener_);
  if (engine::Button* b = btnOpenInstantly.Get()) b->onClick.RemoveListener(instantListener_);
  if (engine::Button* b = closeButton.Get()) b->onClick.RemoveListener(closeListener_);
  if (UIAllNewRewards* summary = _allNewRewards.Get()) summary->OnShowAllRewards = nullptr;
  if (UINewReward* reveal = _newReward.Get()) reveal->OnBarFillCompleted = nullptr;
  StopRunning(close_);
  StopRunning(stateDelay_);
  StopRunning(instant_);
  StopRunning(burstDelay_);
}

// Switches the button's parent rather than the button, so whatever shares that parent appears and
// disappears with it. A button without a parent is switched itself.
void UIChestOpeningView::SetButtonShown(engine::Button* button, bool shown) {
  if (button == nullptr) return;
  engine::SceneObject* parent = button->Owner()->Parent();
  (parent != nullptr ? parent : button->Owner())->SetActive(shown);
}

void UIChestOpeningView::SetInteractable(bool value) {
  if (engine::Button* b = btnOpen.Get()) b->interactable = value;
}

void UIChestOpeningView::CancelRewardFillAnimation() {
  if (UINewReward* reveal = _newReward.Get()) reveal->CompleteBar();
}

// While the view is already showing, only the new reward is given; the art and the source of the
// chest on screen are kept.
void UIChestOpeningView::OpenChest(const std::string& type, EChestSource chestSource, const backend::RewardData& rewardData,
                                   bool openInstantly) {
  if (!showing_) ShowChest(type, chestSource);
  GiveReward(rewardData, openInstantly);
}

void UIChestOpeningView::ShowChest(const std::string& type, EChestSource chestSource) {
  Owner()->SetActive(true);
  SetUp();
  showing_ = true;
  source_ = chestSource;
  SetButtonShown(btnOpenInstantly.Get(), false);
  if (engine::SceneObject* content = _content.Get()) content->SetActive(true);
  // In this state taps are ignored. GiveReward starts the delay after which the chest can be
  // opened.
  state_ = State::None;
  art_ = ArtOf(type);
  if (SwfAnimatorUI* a = chestAnimator.Get()) a->ConfigureSwfClip(art_);
  PlayOnce(ShowSequence, IdleSequence);
}

void UIChestOpeningView::ShowChestOnlyRender(const backend::ChestData& chest, const backend::RewardData& rewardData) {
  Owner()->SetActive(true);
  SetUp();
  if (engine::SceneObject* content = _content.Get()) content->SetActive(true);
  state_ = State::None;
  art_ = ArtOf(chest.type.value_or(""));
  if (SwfAnimatorUI* a = chestAnimator.Get()) a->ConfigureSwfClip(art_);
  PlayOnce(ShowSequence, IdleSequence);
  // Set before GiveReward so that the cards of this showing are passed on as forced new, both to
  // the reveal and to the summary. CloseSequence resets it.
  forceNew_ = true;
  GiveReward(rewardData, false);
}

// Plays the sequence once and then loops the next one through ChangeAnimation. The follower is
// kept in nextSequence_ rather than in the callback, so clearing that field while the sequence
// runs means nothing follows it.
void UIChestOpeningView::PlayOnce(const std::string& sequence, const std::string& next) {
  nextSequence_ = next;
  SwfAnimatorUI* a = chestAnimator.Get();
  if (a == nullptr) return;
  const engine::Ref<UIChestOpeningView> self(this);
  a->Play(sequence, false, [self](SwfAnimatorUI&) {
    if (self) self->ChangeAnimation();
  });
}

void UIChestOpeningView::ChangeAnimation() {
  if (SwfAnimatorUI* a = chestAnimator.Get(); a != nullptr && !nextSequence_.empty()) a->Play(nextSequence_, true, nullptr);
  // None means that the end of a sequence leaves the state alone, as it does for the chest's
  // appearance after a close, since Hide resets nextState_.
  if (nextState_ != State::None) state_ = nextState_;
}

// There is one delayed state change at a time: a new one replaces the one still waiting, so an old
// timer cannot overwrite a later state.
void UIChestOpeningView::RestartStateDelay(NewRewardState state, float seconds) {
  StopRunning(stateDelay_);
  stateDelay_ = StartOn(*this, DelayedState(state, seconds));
}

engine::Routine UIChestOpeningView::DelayedState(NewRewardState state, float seconds) {
  engine::WaitForSeconds wait(seconds);
  co_await &wait;
  state_ = state;
}

std::int32_t UIChestOpeningView::CardCount() const {
  return reward_.cardRewards ? static_cast<std::int32_t>(reward_.cardRewards->size()) : 0;
}

bool UIChestOpeningView::HasAnyReward() const { return GetHasCurrency() || CardCount() > 0; }

// Resets the whole reveal for a new reward. The reward is kept in reward_ because the taps, the
// clip frames and the closing read it long after this call returns.
void UIChestOpeningView::GiveReward(const backend::RewardData& rewardData, bool openInstantly) {
  Owner()->SetActive(true);
  SetUp();
  firstOpening_ = true;
  MetagameEvents* hub = MetagameEvents::Instance();
  hub->EventOpenChestViewFinishedOpening.Emit();
  hub->EventTurnOnPP.Emit();
  PlayNamed(sfx.chestSpawn);

  reward_ = rewardData;
  hasReward_ = true;
  // -1 means that no card has been reached. The index stays there while currencies are revealed,
  // so the first card is still ahead of it.
  index_ = -1;
  configured_ = false;
  revealed_ = false;
  current_ = RewardKind::None;
  // Each flag marks a currency still to be revealed, and ConfigureCurrentReward clears it when its
  // turn comes. An amount of 0 or less gets no reveal.
  goldPending_ = reward_.gold >= 1;
  gemsPending_ = reward_.gems >= 1;
  scrollsPending_ = reward_.scrolls >= 1;
  ticketsPending_ = reward_.eventTickets >= 1;

  cards_.clear();
  if (reward_.cardRewards) {
    MetagameCardsDataProvider* provider = MetagameCardsDataProvider::Instance();
    std::vector<MetagameCard*> found;
    provider->CollectMetagameCards(*reward_.cardRewards, found);
    // One entry per record, in the records' (rarity) order: a record whose card is unknown keeps
    // its place with no card, so the two lists stay parallel.
    for (const auto& record : *reward_.cardRewards) cards_.push_back(provider->GetMetagameCard(record.referenceCardId.value_or("")));
  }

  if (MetagameUI* ui = MetagameUI::Instance()) ui->EnableInteractions();

  // An instant opening still waiting from an earlier reward must not fire on this one.
  StopRunning(instant_);
  if (openInstantly) {
    instant_ = StartOn(*this, DelayedOpenInstantly());
  } else if (!HasAnyReward()) {
    // Nothing to reveal one by one: the (empty) summary and its continue button come at once.
    SetInteractable(false);
    ShowAllRewards(0.4f, 0.1f, false);
  } else {
    SetInteractable(true);
    SetButtonShown(btnOpenInstantly.Get(), true);
  }

  SoundManagerPlaylistHandler::FadeOutCurrentSong(1);
  UtilsAudio::PlaySoundOnTransform(ChestLoopSound, *Owner());
  // Left out for an empty reward, because ShowAllRewards has just started its own delay towards
  // AllRewards and this one would replace it. An instant opening gets it too, so if OpenInstantly
  // refuses, the state still reaches the one in which a tap opens the chest.
  if (openInstantly || HasAnyReward()) RestartStateDelay(State::WaitingOpenChestAnimation, StateDelay);
}

// OpenInstantly stops instant_, which is this very routine, so the call has to stay the last step
// here.
engine::Routine UIChestOpeningView::DelayedOpenInstantly() {
  engine::WaitForSeconds wait(0.4f);
  co_await &wait;
  OpenInstantly();
}

// One tap does one step. A reward can take three: the first cuts the reveal animation short, the
// second completes the bar, and the third goes on to the next reward. If the player waits for the
// bar to fill by itself, only the last is needed.
void UIChestOpeningView::ActionButton() {
  switch (state_) {
    case State::WaitingOpenChestAnimation:
      OpenFirstReward();
      break;
    case State::WaitingRewardAnimation:
      ConfigureCurrentReward();
      // Marks the reveal as done, so that OnClipFrame does not start the animation that is being
      // cut short here.
      revealed_ = true;
      if (UINewReward* reveal = _newReward.Get()) reveal->CancelAnimation();
      if (SwfAnimatorUI* a = chestAnimator.Get()) a->Play(OpenIdleSequence, true, nullptr);
      // The looping idle is already playing, so nothing may follow the sequence that was
      // interrupted.
      nextSequence_.clear();
      state_ = State::WaitingRewardFillBarAnimation;
      break;
    case State::WaitingRewardFillBarAnimation:
      // The state is not changed here; the reveal's OnBarFillCompleted callback moves it to
      // NextReward.
      if (UINewReward* reveal = _newReward.Get()) reveal->CompleteBar();
      break;
    case State::NextReward:
      NextRewardTap();
      break;
    case State::AllRewards:
      if (UIAllNewRewards* summary = _allNewRewards.Get(); summary != nullptr && summary->ThereAreMoreRewards()) {
        summary->ShowNextPage();
        RestartStateDelay(State::AllRewards, StateDelay);
      }
      // Further taps are ignored until the delay brings AllRewards back, so quick tapping does not
      // run through the pages. On the last page no delay is started, and the view is left through
      // the close button.
      state_ = State::None;
      break;
    default:
      break;
  }
}

// Counts the cards still to come after the current one. With 5 cards it shows 5 while currencies
// are revealed (5 + 1 - 1) and 3 at index 1 (5 - 1 - 1). Without a card list it shows index_ + 1.
void UIChestOpeningView::UpdateCounter() {
  DropShadowText* counter = _counter.Get();
  if (counter == nullptr) return;
  const std::int32_t left = reward_.cardRewards ? CardCount() - index_ - 1 : index_ + 1;
  counter->SetText(std::to_string(left));
}

void UIChestOpeningView::OpenFirstReward() {
  SetButtonShown(btnOpenInstantly.Get(), false);
  StopRunning(stateDelay_);
  UtilsAudio::PlaySoundOnTransform(sfx.backgroundSparks, *Owner());
  // ChooseBurst reads this to tell a reward with a card list, even an empty one, from a reward
  // without any.
  cardRewards_ = reward_.cardRewards.has_value();
  // With a currency to show first, the index stays at -1 and NextRewardTap moves it to 0 once the
  // currencies are used up.
  if (!GetHasCurrency()) index_ = 0;
  PlayParticles(true, false);
  PlayOnce(FirstRevealSequence, OpenIdleSequence);
  if (engine::Animator* a = _animatorCounter.Get()) a->SetBool("Show", true);
  UpdateCounter();
  // Both are set because ChangeAnimation copies nextState_ into state_ when the reveal sequence
  // ends.
  state_ = nextState_ = State::WaitingRewardAnimation;
  if (UINewReward* reveal = _newReward.Get()) reveal->Hide(false);
  SelectReward();
}

// Picks the next reward in a fixed order: gems, gold, scrolls, tickets, then the card at index_.
// For 50 gold and two cards the reveals are gold, card 0 and card 1.
void UIChestOpeningView::SelectReward() {
  configured_ = false;
  revealed_ = false;
  if (gemsPending_) {
    current_ = RewardKind::Gems;
  } else if (goldPending_) {
    current_ = RewardKind::Gold;
  } else if (scrollsPending_) {
    current_ = RewardKind::Scrolls;
  } else if (ticketsPending_) {
    current_ = RewardKind::Tickets;
  } else if (index_ >= 0 && index_ < CardCount()) {
    current_ = RewardKind::Card;
  } else {
    current_ = RewardKind::None;
  }
  ConfigureCurrentReward();
  UIAllNewRewards* summary = _allNewRewards.Get();
  if (summary == nullptr) return;
  // Goes by current_ and not by the pending flags, since ConfigureCurrentReward has just cleared
  // the flag of the chosen currency.
  switch (current_) {
    case RewardKind::Gems:
      summary->AddRewardGem(reward_.gems);
      break;
    case RewardKind::Gold:
      summary->AddRewardGold(reward_.gold);
      break;
    case RewardKind::Scrolls:
      summary->AddRewardScroll(reward_.scrolls);
      break;
    case RewardKind::Tickets:
      summary->AddRewardEventTickets(reward_.eventTickets);
      break;
    case RewardKind::Card:
      // A record whose card is unknown is not entered in the summary, though it still takes its
      // turn in the reveal.
      if (MetagameCard* card = cards_[static_cast<std::size_t>(index_)]) {
        summary->AddReward((*reward_.cardRewards)[static_cast<std::size_t>(index_)], *card, forceNew_);
      }
      break;
    case RewardKind::None:
      break;
  }
}

// Hands the current reward to the reveal once. The tap handler and OnClipFrame call it again
// before they go on, and configured_ turns those calls into no-ops. It also uses up the pending
// flag, so each currency is chosen only once.
void UIChestOpeningView::ConfigureCurrentReward() {
  if (configured_) return;
  configured_ = true;
  UINewReward* reveal = _newReward.Get();
  switch (current_) {
    case RewardKind::Gems:
      gemsPending_ = false;
      if (reveal != nullptr) reveal->ConfigureGem(reward_.gems);
      break;
    case RewardKind::Gold:
      goldPending_ = false;
      if (reveal != nullptr) reveal->ConfigureGold(reward_.gold, false);
      break;
    case RewardKind::Scrolls:
      scrollsPending_ = false;
      if (reveal != nullptr) reveal->ConfigureScroll(reward_.scrolls);
      break;
    case RewardKind::Tickets:
      ticketsPending_ = false;
      if (reveal != nullptr) reveal->ConfigureEventTickets(reward_.eventTickets);
      break;
    case RewardKind::Card:
      if (MetagameCard* card = cards_[static_cast<std::size_t>(index_)]; card != nullptr && reveal != nullptr) {
        reveal->Configure((*reward_.cardRewards)[static_cast<std::size_t>(index_)], *card, forceNew_);
      }
      break;
    case RewardKind::None:
      break;
  }
}

// A card counts as new while it has no experience and is at level 1 or below. An index out of
// range, as during currencies, or an unknown card gives false.
bool UIChestOpeningView::IsCardNew(std::int32_t index) const {
  if (index < 0 || index >= static_cast<std::int32_t>(cards_.size())) return false;
  const MetagameCard* card = cards_[static_cast<std::size_t>(index)];
  return card != nullptr && card->_cardsSave.Experience == 0 && card->_cardsSave.Level <= 1;
}

void UIChestOpeningView::NextRewardTap() {
  // The index moves only when no currency is left. After the last currency it goes from -1 to 0,
  // and after the last card it equals CardCount(), which leads to the summary below.
  if (!GetHasCurrency()) ++index_;
  configured_ = false;
  // From the second reward on, ChooseBurst takes the bursts meant for later reveals.
  firstOpening_ = false;
  StopRunning(stateDelay_);
  if (UINewReward* reveal = _newReward.Get()) reveal->Hide(false);
  if (GetHasCurrency() || index_ < CardCount()) {
    PlayOnce(!GetHasCurrency() && IsCardNew(index_) ? NewCardRevealSequence : RevealSequence, OpenIdleSequence);
    if (engine::Animator* a = _animatorCounter.Get()) a->SetTrigger("Update");
    UpdateCounter();
    state_ = nextState_ = State::WaitingRewardAnimation;
    SelectReward();
    PlayParticles(false, false);
  } else {
    ShowAllRewards(0.4f, 0.1f, false);
    // Taps stay without effect until the delay started by ShowAllRewards sets AllRewards.
    state_ = State::None;
  }
}

void UIChestOpeningView::Update() {
  if (!hooked_) return;
  const engine::VectorAnimationPlayer* clip = chestClip.Get();
  if (clip == nullptr) return;
  // The burst follows the chest's attach point every frame.
  if (engine::ParticleSystem* burst = burst_.Get()) {
    engine::Vector3 at = clip->Owner()->localPosition;
    if (const SwfUIAnimation* animation = swfUIAnimation.Get()) {
      const engine::Vector3 point = animation->GetAttachPointPosition(BurstAttachPoint);
      at = {at.x + point.x, at.y + point.y, at.z + point.z};
    }
    burst->Owner()->localPosition = at;
  }
  const int frame = clip->CurrentFrame();
  // Each frame is handled once. The sequence is compared too, because a new one may be noticed at
  // the same frame number as the last.
  if (frame == lastFrame_ && clip->sequence == lastSequence_) return;
  lastFrame_ = frame;
  lastSequence_ = clip->sequence;
  OnClipFrame(clip->sequence, frame);
}

// Starts the reward's reveal once the chest clip is far enough, for example from frame 9 of
// RevealSequence. The test is "greater than" rather than "equal", so a frame skipped between two
// updates does not lose the reveal; revealed_ keeps it to one per reward.
void UIChestOpeningView::OnClipFrame(const std::string& sequence, int frame) {
  const bool past = (sequence == FirstRevealSequence && frame > 10) || (sequence == SecondRevealSequence && frame > 11) ||
                    ((sequence == RevealSequence || sequence == NewCardRevealSequence) && frame > 8);
  if (!past || revealed_ || current_ == RewardKind::None) return;
  // After a tap has cut the animation short, or once the summary has begun, the clip no longer
  // starts a reveal.
  if (state_ != State::WaitingRewardAnimation) return;
  ConfigureCurrentReward();
  revealed_ = true;
  if (UINewReward* reveal = _newReward.Get()) reveal->Show(false, false);
}

// Shared by the normal end, the empty chest and the instant opening, which passes shorter delays.
// Rewards must have been entered in the summary before this call, as it only shows them.
void UIChestOpeningView::ShowAllRewards(float delay, float delayShowAll, bool openedInstantly) {
  UIAllNewRewards* summary = _allNewRewards.Get();
  if (summary != nullptr) summary->HideAll();
  SetButtonShown(btnOpenInstantly.Get(), false);
  // Taps turn summary pages only after 1.1 seconds; until then the state set by the caller holds.
  RestartStateDelay(State::AllRewards, 1.1f);
  if (SwfAnimatorUI* a = chestAnimator.Get()) a->Play(OpenIdleSequence, true, nullptr);
  nextSequence_.clear();
  if (engine::Animator* a = _animatorChest.Get()) a->SetBool("Up", true);
  PlayNamed(sfx.chestMove);
  if (summary != nullptr) summary->Show(delay, delayShowAll, openedInstantly);
  if (engine::Animator* a = _animatorCounter.Get()) a->SetBool("Show", false);
}

// Called when the summary reports that its rewards are shown. The close button is held back while
// there are further pages, so the player goes through them first.
void UIChestOpeningView::ShowClose() {
  const UIAllNewRewards* summary = _allNewRewards.Get();
  if (summary != nullptr && summary->ThereAreMoreRewards()) return;
  SetButtonShown(closeButton.Get(), true);
  SetButtonShown(btnOpenInstantly.Get(), false);
}

// Chooses by the current card's rarity and by whether this is the chest's first reveal. Currencies
// and unknown cards count as common when there is a card list; without a list the first-time
// legendary burst is used.
void UIChestOpeningView::ChooseBurst(bool forceCommon) {
  const bool first = firstOpening_;
  const auto pick = [this, first](Rarity rarity) {
    switch (rarity) {
      case Rarity::RARE:
        return first ? particles.FirstTimeExplosionRare : particles.NotFirstTimeExplosionRare;
      case Rarity::EPIC:
        return first ? particles.FirstTimeExplosionEpic : particles.NotFirstTimeExplosionEpic;
      case Rarity::LEGENDARY:
        return first ? particles.FirstTimeExplosionLegendary : particles.NotFirstTimeExplosionLegendary;
      default:
        return first ? particles.explosionFirstTimeCommon : particles.NotFirstTimeExplosionCommon;
    }
  };
  if (forceCommon) {
    burst_ = pick(Rarity::COMMON);
  } else if (cardRewards_) {
    Rarity rarity = Rarity::COMMON;
    if (index_ >= 0 && index_ < static_cast<std::int32_t>(cards_.size()) && cards_[static_cast<std::size_t>(index_)] != nullptr) {
      rarity = cards_[static_cast<std::size_t>(index_)]->cardRarity();
    }
    burst_ = pick(rarity);
  } else {
    burst_ = particles.FirstTimeExplosionLegendary;
  }
}

// firstTime only decides whether the chest's opening sound is played; which set of bursts is used
// depends on firstOpening_. A burst still waiting is replaced.
void UIChestOpeningView::PlayParticles(bool firstTime, bool forceCommon) {
  StopRunning(burstDelay_);
  burstDelay_ = StartOn(*this, DelayedBurst(firstTime, forceCommon));
}

engine::Routine UIChestOpeningView::DelayedBurst(bool firstTime, bool forceCommon) {
  engine::WaitForSeconds wait(0.08f);
  co_await &wait;
  // The old burst is hidden before ChooseBurst overwrites burst_, since after that nothing here
  // would lead back to it.
  StopAndHide(burst_.Get());
  ChooseBurst(forceCommon);
  if (engine::ParticleSystem* p = burst_.Get()) {
    p->Owner()->SetActive(true);
    p->Play(true);
  }
  if (firstTime) PlayNamed(sfx.chestOpen);
  if (UINewReward* reveal = _newReward.Get()) reveal->PlayShowSFX();
}

// Leaves close_ alone; Hide stops that one separately before it starts a new closing.
void UIChestOpeningView::StopRoutines() {
  StopRunning(stateDelay_);
  StopRunning(instant_);
  StopRunning(burstDelay_);
}

// Skips the single reveals and enters the whole reward in the summary. The checks come before
// anything is changed, so a refusal leaves the view as it was. A reward without a card list is
// refused even if it holds currencies, while an empty list is accepted.
void UIChestOpeningView::OpenInstantly() {
  UINewReward* reveal = _newReward.Get();
  UIAllNewRewards* summary = _allNewRewards.Get();
  if (reveal == nullptr) {
    Refuse("_new reward is null, hence not opening chest instantly", "couldnt open instantly _new reward is null");
    return;
  }
  if (!hasReward_) {
    Refuse("reward data is null, hence not opening chest instantly", "couldnt open instantly reward data is null");
    return;
  }
  if (summary == nullptr) {
    Refuse("all new rewards data is null, hence not opening chest instantly", "couldnt open instantly all rewards is null");
    return;
  }
  if (!reward_.cardRewards) {
    Refuse("rewardData.cardRewards is null, hence not opening chest instantly", "couldnt open instantly rewardData.cardRewards is null");
    return;
  }
  // Stops the pending state change and burst first, so that neither falls into the summary.
  StopRoutines();
  state_ = nextState_ = State::None;
  reveal->HideInstantly();
  SetButtonShown(btnOpenInstantly.Get(), false);
  PlayParticles(true, true);
  summary->Hide();
  if (reward_.gems > 0) summary->AddRewardGem(reward_.gems);
  if (reward_.gold > 0) summary->AddRewardGold(reward_.gold);
  if (reward_.scrolls > 0) summary->AddRewardScroll(reward_.scrolls);
  if (reward_.eventTickets > 0) summary->AddRewardEventTickets(reward_.eventTickets);
  // With the flags cleared, no currency is left over for a single reveal.
  gemsPending_ = goldPending_ = scrollsPending_ = ticketsPending_ = false;
  for (std::size_t i = 0; i < reward_.cardRewards->size() && i < cards_.size(); ++i) {
    if (MetagameCard* card = cards_[i]) summary->AddReward((*reward_.cardRewards)[i], *card, true);
  }
  summary->SetSkipped(true);
  ShowAllRewards(0.1f, 0.04f, true);
}

// Interactions stay blocked from here until CloseSequence enables them at its end. Stopping close_
// first means a second call restarts the closing instead of running two at once.
void UIChestOpeningView::Hide() {
  if (MetagameUI* ui = MetagameUI::Instance()) {
    ui->BlockInteractions();
    ui->RefreshCardViews();
  }
  state_ = nextState_ = State::None;
  StopRunning(close_);
  StopRoutines();
  // Only stopped here; CloseSequence clears and hides it once the background has faded in.
  if (engine::ParticleSystem* p = burst_.Get()) p->Stop(true);
  backend::CardsDataManager::Instance()->SetCachedLocalCardsList();
  if (UIAllNewRewards* summary = _allNewRewards.Get()) summary->ResetAll(false);
  close_ = StartOn(*this, CloseSequence());
}

// Takes half a second: after 0.25 seconds t is 0.5, and a fade from 0 to 1 stands at alpha 0.5. It
// starts from the present alpha, so a restarted closing goes on without a jump. The image is
// fetched anew each frame because it may go away between frames.
engine::Routine UIChestOpeningView::Fade(float goal) {
  engine::Image* bg = _bgImage.Get();
  const float start = bg != nullptr ? bg->color.a : 0.0f;
  float elapsed = 0;
  for (;;) {
    elapsed += UnscaledDelta();
    const float t = std::min(2.0f * elapsed, 1.0f);
    if (engine::Image* image = _bgImage.Get()) image->color.a = start + (goal - start) * t;
    if (t >= 1) break;
    co_await engine::NextFrame{};
  }
}

// Fades the background in, puts the scene back while it is at full alpha, and fades it out again.
// The chest, its burst and the content are reset between the two fades so that the change is
// covered.
engine::Routine UIChestOpeningView::CloseSequence() {
  if (engine::Image* bg = _bgImage.Get()) bg->Owner()->SetActive(true);
  forceNew_ = false;
  co_await Fade(1);

  MetagameEvents* hub = MetagameEvents::Instance();
  // Chests from the trophy road and the XP road send their own event ahead of the general one.
  if (source_ == EChestSource::TrophyRoad) hub->EventTrophyPrizeViewClosed.Emit();
  if (source_ == EChestSource::XpRoad) hub->EventRoadPrizeReceiveViewClosed.Emit();
  hub->EventOpenChestViewClosed.Emit();
  hub->EventTurnOffPP.Emit();
  if (engine::Image* bg = _bgImage.Get()) bg->color.a = 1;
  if (engine::Animator* a = _animatorChest.Get()) {
    // Lowers the chest that ShowAllRewards raised, so the next one starts from the lower position.
    a->SetBool("Up", false);
    if (a->HasState("ChestIdleDownAnimation")) a->Play("ChestIdleDownAnimation");
  }
  StopAndHide(burst_.Get());
  if (engine::SceneObject* content = _content.Get()) content->SetActive(false);
  UtilsAudio::StopAllSoundsOfTransform(*Owner());
  SoundManagerPlaylistHandler::FadeInCurrentSong(1);
  hub->EventChestViewClosed.Emit();
  // Every currency is reported, zeros too.
  hub->EventOnCurrencyReceived.Emit("Gems", reward_.gems, nullptr);
  hub->EventOnCurrencyReceived.Emit("Gold", reward_.gold, nullptr);
  hub->EventOnCurrencyReceived.Emit("SummonScrolls", reward_.scrolls, nullptr);
  hub->EventOnCurrencyReceived.Emit("EventTickets", reward_.eventTickets, nullptr);
  if (source_ == EChestSource::Stars && animateNextChestsCycle) animateNextChestsCycle();

  co_await Fade(0);
  if (engine::Image* bg = _bgImage.Get()) {
    bg->color.a = 0;
    bg->Owner()->SetActive(false);
  }
  SetButtonShown(closeButton.Get(), false);
  hub->EventTurnOffPP.Emit();
  if (MetagameUI* ui = MetagameUI::Instance()) ui->EnableInteractions();
  // Cleared only after the second fade; from then on OpenChest runs ShowChest again, with new art
  // and a new source.
  showing_ = false;
}

}  // namespace client::metagame
