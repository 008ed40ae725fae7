/*
 * Runs the row of star chests in the menu, with its progress bar, its clock and the way to end the
 * wait with gems. Setup, RefreshStars and RefreshCycle all end in UpdateChestCycle, which redraws
 * from current_, list_ and currentStars_, so those fields must be set before it runs. Whether the
 * cycle is waiting is not stored: IsTimeLocked works it out from the user data and the clock at
 * each call. When the wait ends or a chest has been opened, CycleFetch asks for the cycle again
 * and RefreshCycle reads the new state from the chests manager.
 */
#include "client/metagame/UIChestCycle.h"

#include <algorithm>

#include "client/backend/ChestsDataManager.h"
#include "client/backend/DataManager.h"
#include "client/metagame/MenuRoutines.h"
#include "client/metagame/MetagameUI.h"
#include "client/metagame/UIChestCycleUnlock.h"
#include "client/metagame/UIChestManager.h"
#include "client/ui/Swipe.h"
#include "client/ui/UiSound.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client::metagame {

namespace {

// Upper limit for ConfigureSlots: an amountChestToShow of 5 still fills 3 slots.
constexpr int MaxSlots = 3;
constexpr float ClockFadeTime = 0.2f;
constexpr float ShineDelay = 0.5f;

std::int32_t PlayerStars() {
  const auto user = backend::DataManagerBase::GetUserData();
  return user != nullptr ? user->stars : 0;
}

backend::DateTime NextChestWaiting() {
  const auto user = backend::DataManagerBase::GetUserData();
  return user != nullptr ? user->nextChestWaiting : backend::DateTime{};
}

// A chest with this marker as its openInTime has no wait, whatever date the user data holds.
bool RightNow(const backend::ChestRewardData& chest) { return chest.openInTime == backend::ChestsDataManager::RIGHT_NOW; }

}  // namespace

// Hands out a reference to one shared function, so assigning to it replaces the fetch for every
// cycle. It can also be set empty, which is why callers test it before calling.
std::function<web::Future<backend::DataManagerUtils::AnyResult>()>& UIChestCycle::CycleFetch() {
  static std::function<web::Future<backend::DataManagerUtils::AnyResult>()> fetch = [] {
    return backend::DataManagerUtils::InvokeWithRetry(
        [] { return backend::ChestsDataManager::Instance()->GetChestsRewardByArenaAsync(); }, nullptr, nullptr, -1, true, true);
  };
  return fetch;
}

void UIChestCycle::Awake() {
  // Play and Show test animator_ for null, so the cycle also works without an Animator.
  animator_ = Owner()->GetComponent<engine::Animator>();
  if (engine::Button* button = unlockWithGemsButton.Get()) button->onClick.AddListener([this] { OnTouchUnlockWithGems(); });
}

void UIChestCycle::OnDestroy() {
  Deinitialize();
  // The three routines write to this object's members when they resume, so none may be left
  // running after it is gone.
  StopRunning(clockFade_);
  StopRunning(shine_);
  StopRunning(hideLock_);
}

void UIChestCycle::Deinitialize() {
  // The flag makes a second call harmless, for example OnDestroy after an explicit Deinitialize.
  if (!subscribed_) return;
  subscribed_ = false;
  MetagameEvents::Instance()->EventUpdateStars.Disconnect(Listen(this, &UIChestCycle::RefreshStars));
}

void UIChestCycle::Initialize(const std::optional<backend::ChestRewardData>& currentChestReward,
                              const std::vector<backend::ChestRewardData>& chestsRewards, std::int32_t index) {
  currentStars_ = PlayerStars();
  hasStarsAnimation_ = false;
  Setup(currentChestReward, chestsRewards, index);
}

// Starts from the caller's star count instead of the user's, so the bar can begin at an older
// value and AddStar can raise it one star at a time.
void UIChestCycle::InitializeWithStars(const std::optional<backend::ChestRewardData>& currentChestReward,
                                       const std::vector<backend::ChestRewardData>& chestsRewards, std::int32_t index, std::int32_t stars) {
  currentStars_ = stars;
  hasStarsAnimation_ = true;
  Setup(currentChestReward, chestsRewards, index);
}

void UIChestCycle::Setup(const std::optional<backend::ChestRewardData>& currentChestReward,
                         const std::vector<backend::ChestRewardData>& chestsRewards, std::int32_t index) {
  Resubscribe(MetagameEvents::Instance()->EventUpdateStars, Listen(this, &UIChestCycle::RefreshStars));
  subscribed_ = true;
  current_ = currentChestReward;
  index_ = index;
  list_.clear();
  // list_ begins at the current chest, so slot 0 shows it. With 5 rewards and index 3, list_ holds
  // rewards 3 and 4 and a third slot stays empty. A negative index counts as 0, and one past the
  // end leaves list_ empty.
  const std::size_t from = static_cast<std::size_t>(std::max(index, 0));
  if (from < chestsRewards.size()) list_.assign(chestsRewards.begin() + static_cast<std::ptrdiff_t>(from), chestsRewards.end());
  // Clears what an earlier setup may have left on; ConfigureClock switches it on again if the
  // cycle is waiting.
  if (engine::SceneObject* lock = lockContent.Get()) lock->SetActive(false);
  UpdateChestCycle();
  if (!IsTimeLocked()) RefreshAnimationCurrentChest();
  else PlayLockedAnimation();
}

bool UIChestCycle::IsOnTimeToOpen() const {
  return current_ && backend::ChestsDataManager::IsOnTimeToOpen(&*current_, UIClock::Now());
}

// The waiting date belongs to the user, not to the chest. With a date of 12:00 the cycle is locked
// at 11:59 and open at 12:01. No current chest means no lock.
bool UIChestCycle::IsTimeLocked() const {
  if (!current_ || RightNow(*current_)) return false;
  return NextChestWaiting().IsAfter(UIClock::Now());
}

UIChestToClaim* UIChestCycle::GetCurrentChest() const { return chestCycle.empty() ? nullptr : chestCycle.front().Get(); }

// Compares the user's real stars, not currentStars_, which can lag behind while stars are being
// animated.
bool UIChestCycle::IsReadyToClaim() const {
  UIChestToClaim* first = GetCurrentChest();
  return !IsTimeLocked() && first != nullptr && first->IsFirst() && PlayerStars() >= first->GetMaxProgressValue();
}

TimeSpan UIChestCycle::GetOpenTime() const {
  // The tick difference is divided as a double to keep fractions: one and a half times
  // TicksPerSecond gives 1.5 seconds. The result is negative once the date has passed.
  const std::int64_t ticks = NextChestWaiting().Ticks - UIClock::Now().Ticks;
  return TimeSpan(static_cast<double>(ticks) / static_cast<double>(backend::DateTime::TicksPerSecond));
}

engine::Vector3 UIChestCycle::GetStarIconPosition() const {
  const UIProgressBar* bar = progressBar.Get();
  const engine::SceneObject* star = bar != nullptr ? bar->GetIcon() : nullptr;
  return star != nullptr ? star->Position() : engine::Vector3{};
}

void UIChestCycle::UpdateChestCycle() {
  starAnimationInProgress_ = false;
  SetClockAlpha(0);
  currentMaxStars_ = current_ ? current_->starsRequiredToOpen : 0;
  if (UIChestToClaim* first = GetCurrentChest()) first->SetProgressValue(currentStars_);
  if (UIProgressBar* bar = progressBar.Get()) {
    bar->Configure(currentStars_, currentMaxStars_, [this] { OnProgressBarCompleted(); });
    // Must come before ConfigureTimeLock, which caps the bar again while the cycle is waiting.
    bar->cappedValue = false;
  }
  ConfigureTimeLock();
  ConfigureSlots();
}

// Sets the unlocked state first and then overrides it if the cycle is waiting, so a wait that has
// ended leaves nothing behind. The gem button is usable only during the wait.
void UIChestCycle::ConfigureTimeLock() {
  if (engine::Button* button = unlockWithGemsButton.Get()) button->interactable = false;
  engine::Logger::Log("Button interactable false ");
  MakeChestsInteractable(true);
  if (!IsTimeLocked()) return;
  ConfigureClock();
  LockChests();
  if (UIProgressBar* bar = progressBar.Get()) bar->cappedValue = true;
  if (engine::Button* button = unlockWithGemsButton.Get()) button->interactable = true;
  engine::Logger::Log("Button interactable true");
  MakeChestsInteractable(false);
}

void UIChestCycle::ConfigureClock() {
  EnableLockContent();
  if (UIClock* timer = clock.Get()) timer->Configure(NextChestWaiting(), [this] { OnTimeReached(); });
  SetCanOpenChest(false);
  MetagameEvents::Instance()->EventUiChestCycleLocked.Emit(GetOpenTime());
}

// Reuses the slot at this position if there is one, otherwise clones the template. Returns null if
// no slot can be made, and ConfigureSlots then skips the position.
UIChestToClaim* UIChestCycle::SlotAt(std::size_t i) {
  if (i < chestCycle.size()) {
    if (UIChestToClaim* slot = chestCycle[i].Get()) {
      slot->Owner()->SetActive(true);
      return slot;
    }
  }
  const UIChestToClaim* templ = chestTemplate.Get();
  if (templ == nullptr) return nullptr;
  engine::SceneObject* created = engine::Engine::Get().Instantiate(*templ->Owner(), chestListParent.Get());
  auto* slot = created != nullptr ? created->GetComponent<UIChestToClaim>() : nullptr;
  if (slot == nullptr) return nullptr;
  created->SetActive(true);
  // A dead entry is replaced in place, so the slots after it keep their positions; otherwise the
  // new slot goes at the end.
  if (i < chestCycle.size()) chestCycle[i] = slot;
  else chestCycle.emplace_back(slot);
  return slot;
}

void UIChestCycle::ConfigureSlots() {
  const bool timeLocked = IsTimeLocked();
  bool locked = false;
  auto claim = [this](const backend::ChestRewardData& chest, bool instantly) { OnClaimChest(chest, instantly); };
  for (int i = 0; i < amountChestToShow && i < MaxSlots; ++i) {
    const auto index = static_cast<std::size_t>(i);
    UIChestToClaim* slot = SlotAt(index);
    if (slot == nullptr) continue;
    if (index >= list_.size()) {
      slot->ConfigureAsEmpty();
      continue;
    }
    const backend::ChestRewardData& chest = list_[index];
    // Once a slot is locked, the later ones with a chest are locked too. Outside a wait the first
    // slot is open, and the next ones stay open only while their chests are marked RIGHT_NOW:
    // chests waiting, RIGHT_NOW, waiting give open, open, locked. During a wait the lock starts at
    // slot 0.
    if (!locked) {
      if (timeLocked) locked = true;
      else if (i == 0) locked = false;
      else locked = !RightNow(chest);
    }
    slot->Configure(chest, currentStars_, chest.starsRequiredToOpen, claim, i == 0, locked);
  }
}

void UIChestCycle::RefreshAnimationCurrentChest() {
  if (UIChestToClaim* first = GetCurrentChest()) first->Refresh(currentStars_, IsTimeLocked());
}

void UIChestCycle::OnProgressBarCompleted() {
  // When stars are animated, AddStar refreshes the chest itself, so the bar's completion is
  // ignored.
  if (!hasStarsAnimation_) RefreshAnimationCurrentChest();
}

void UIChestCycle::RefreshStars() {
  currentStars_ = PlayerStars();
  UpdateChestCycle();
}

void UIChestCycle::RefreshCycle(const backend::DataManagerUtils::AnyResult& result) {
  // The result only tells whether the fetch worked; the data comes from the manager. On failure
  // the cycle stays as it was.
  if (result == nullptr || result->GetStatus() != backend::ResultType::Success) return;
  const auto cycle = backend::ChestsDataManager::Instance()->GetChestsRewardDataByArena();
  if (cycle == nullptr) return;
  index_ = cycle->chestIndex;
  current_ = cycle->currentChestReward;
  list_.clear();
  if (cycle->chestsRewards) {
    const auto& all = *cycle->chestsRewards;
    const std::size_t from = static_cast<std::size_t>(std::max(index_, 0));
    if (from < all.size()) list_.assign(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
  }
  currentStars_ = PlayerStars();
  hasStarsAnimation_ = false;
  UpdateChestCycle();
}

void UIChestCycle::OnTimeReached() {
  if (!CycleFetch()) return;
  // The fetch can finish after this object is gone, so the callback checks this token before it
  // touches any member.
  std::weak_ptr<bool> alive = alive_;
  CycleFetch()().OnDone([this, alive](const web::Future<backend::DataManagerUtils::AnyResult>& done) {
    if (alive.expired()) return;
    // An error is passed on as null: RefreshCycle then changes nothing, but the unlocked event and
    // animation still run.
    OnUnlockedRefresh(done.HasError() ? nullptr : done.Get());
  });
}

void UIChestCycle::OnUnlockedRefresh(const backend::DataManagerUtils::AnyResult& result) {
  MetagameEvents::Instance()->EventUiChestCycleUnlocked.Emit();
  if (result != nullptr && result->GetStatus() == backend::ResultType::Success) {
    const auto cycle = backend::ChestsDataManager::Instance()->GetChestsRewardDataByArena();
    // Done before RefreshCycle takes current_ from the manager. IsTimeLocked ignores the waiting
    // date for this marker, which matters when gems ended the wait early.
    if (cycle != nullptr && cycle->currentChestReward) cycle->currentChestReward->openInTime = backend::ChestsDataManager::RIGHT_NOW;
  }
  RefreshCycle(result);
  PlayUnlockedAnimation();
}

void UIChestCycle::OnClaimChest(const backend::ChestRewardData& chestRewardData, bool openInstantly) {
  if (UIChestToClaim* first = GetCurrentChest()) first->SetEnable(false);
  MetagameUI* menu = MetagameUI::Instance();
  // Input stays blocked during the opening; the successful fetch of the next cycle gives it back,
  // or the branch below if there is no manager.
  if (menu != nullptr) menu->BlockInteractions();
  UIChestManager* manager = UIChestManager::Locator() ? UIChestManager::Locator()() : nullptr;
  if (manager == nullptr) {
    engine::Logger::LogError("No chest opening service: the cycle chest is not opened");
    if (menu != nullptr) menu->EnableInteractions();
    return;
  }
  OpenChestParams params;
  params.chestSource = EChestSource::Stars;
  params.chestType = chestRewardData.type.value_or("");
  params.openInstantly = openInstantly;
  std::weak_ptr<bool> alive = alive_;
  params.onCompleted = [this, alive] {
    // The object can disappear during the opening or during the fetch that follows, so the token
    // is tested after both.
    if (alive.expired() || !CycleFetch()) return;
    CycleFetch()().OnDone([this, alive](const web::Future<backend::DataManagerUtils::AnyResult>& done) {
      if (alive.expired() || done.HasError()) return;
      const auto& result = done.Get();
      if (result == nullptr || result->GetStatus() != backend::ResultType::Success) return;
      if (MetagameUI* ui = MetagameUI::Instance()) ui->EnableInteractions();
      RefreshCycle(result);
    });
  };
  manager->OpenChest(std::move(params));
}

void UIChestCycle::OnTouchUnlockWithGems() {
  if (!current_) return;
  if (MetagameUI* menu = MetagameUI::Instance()) {
    // A touch that is part of a swipe must not open the pop-up.
    if (Swipe* swipe = menu->GetSwipe(); swipe != nullptr && swipe->GetIsSwiping()) return;
  }
  UIChestCycleUnlock* popUp = unlockPopUp.Get();
  if (popUp == nullptr) popUp = engine::Engine::Get().FindObjectOfType<UIChestCycleUnlock>(true);
  if (popUp == nullptr) return;
  popUp->Show(current_->openInGems.value_or(0), NextChestWaiting(),
              backend::DataManagerUtils::GetMillisecondsFromTimeString(current_->openInTime),
              [self = engine::Ref<UIChestCycle>(this)] {
                if (UIChestCycle* cycle = self.Get()) cycle->OnTimeReached();
              });
}

// Only starts the animation; the stars are counted when its events reach AddStar. An amount of 3
// plays States[2], "AddStar3". Calls during a running animation are ignored.
void UIChestCycle::AnimateAddStarBar(std::int32_t amount) {
  if (starAnimationInProgress_) return;
  starAnimationInProgress_ = true;
  starAnimationAmount_ = amount;
  starAnimationCount_ = 0;
  static const char* const States[] = {"AddStar", "AddStar2", "AddStar3", "AddStar4"};
  if (amount >= 1 && amount <= 4) Play(States[amount - 1]);
}

void UIChestCycle::AddStar() {
  ++starAnimationCount_;
  ++currentStars_;
  if (UIProgressBar* bar = progressBar.Get()) bar->AddValue(starAnimationCount_ <= starAnimationAmount_);
  if (UIChestToClaim* first = GetCurrentChest()) first->SetProgressValue(currentStars_);
  // Beyond the chest's requirement its animation is not refreshed again: with 10 required, star 10
  // refreshes it and star 11 does not.
  if (currentStars_ > currentMaxStars_) return;
  RefreshAnimationCurrentChest();
  if (starAnimationCount_ <= starAnimationAmount_) starAnimationInProgress_ = false;
}

void UIChestCycle::OnAnimationEvent(const std::string& function) {
  if (function == "AddStar") AddStar();
}

void UIChestCycle::AnimateNextChests() {
  if (!IsTimeLocked()) {
    Play("NextChest");
    return;
  }
  Play("NextChestLocked");
  StopRunning(clockFade_);
  clockFade_ = StartOn(*this, FadeClock(0, 1, ClockFadeTime));
  // If the routine could not start, the end value is set at once so the clock is not left
  // invisible.
  if (!clockFade_) SetClockAlpha(1);
  StopRunning(shine_);
  shine_ = StartOn(*this, ShineAfter(ShineDelay));
}

void UIChestCycle::PlayLockedAnimation() {
  EnableLockContent();
  Play("Locked");
  StopRunning(clockFade_);
  clockFade_ = StartOn(*this, FadeClock(0, 1, ClockFadeTime));
  if (!clockFade_) SetClockAlpha(1);
  StopRunning(shine_);
  shine_ = StartOn(*this, ShineAfter(ShineDelay));
}

void UIChestCycle::PlayUnlockedAnimation() {
  Play("UnLocked");
  StopRunning(clockFade_);
  clockFade_ = StartOn(*this, FadeClock(1, 0, ClockFadeTime));
  if (!clockFade_) SetClockAlpha(0);
  StopRunning(hideLock_);
  // Waits as long as the fade, so the clock fades out before its lock content disappears.
  hideLock_ = StartOn(*this, HideLockAfter(ClockFadeTime));
  if (!hideLock_) {
    if (engine::SceneObject* lock = lockContent.Get()) lock->SetActive(false);
  }
  UiSound::Play("UI_Unlocked_Chest");
}

void UIChestCycle::Play(const std::string& state) {
  if (animator_ != nullptr) animator_->Play(state);
}

void UIChestCycle::SetClockAlpha(float alpha) {
  if (engine::VectorAnimationPlayer* art = swfClock.Get()) art->tint.a = alpha;
}

engine::Routine UIChestCycle::FadeClock(float from, float to, float time) {
  float elapsed = 0;
  for (float t = 0; t <= 1;) {
    elapsed += UnscaledDelta();
    t = StepTime(elapsed, time);
    // Going from 1 to 0, t = 0.25 gives an alpha of 0.75. The last step can pass 1, so t is capped
    // to keep alpha from overshooting.
    SetClockAlpha(from + (to - from) * std::min(t, 1.0f));
    co_await engine::NextFrame{};
  }
  SetClockAlpha(to);
  // Clears its own handle at the end, so a later StopRunning does not act on a finished routine.
  clockFade_ = {};
}

engine::Routine UIChestCycle::ShineAfter(float seconds) {
  // Counts whole frames: for 0.5 seconds at 0.2 per frame the sum goes 0.2, 0.4, 0.6 and the shine
  // plays on the third.
  for (float elapsed = 0; elapsed < seconds;) {
    co_await engine::NextFrame{};
    elapsed += UnscaledDelta();
  }
  shine_ = {};
  if (engine::Animation* shine = animationShineLocked.Get()) shine->Play();
}

engine::Routine UIChestCycle::HideLockAfter(float seconds) {
  // The wait object is awaited by pointer, so it must be a local of the routine, which lives on
  // while the routine is suspended.
  engine::WaitForSecondsRealtime wait(seconds);
  co_await &wait;
  hideLock_ = {};
  if (engine::SceneObject* lock = lockContent.Get()) lock->SetActive(false);
}

void UIChestCycle::SetEnable(bool value) {
  for (auto& ref : chestCycle) {
    if (UIChestToClaim* slot = ref.Get()) slot->SetEnable(value);
  }
}

void UIChestCycle::SetCanOpenChest(bool value) {
  if (UIChestToClaim* first = GetCurrentChest()) first->SetCanOpen(value);
}

void UIChestCycle::MakeChestsInteractable(bool value) {
  for (auto& ref : chestCycle) {
    UIChestToClaim* slot = ref.Get();
    if (slot == nullptr) continue;
    if (engine::Button* button = slot->GetButtonClaim()) button->interactable = value;
  }
}

void UIChestCycle::LockChests() {
  // A negative amount is raised to 0 before the cast, which would otherwise turn it into a huge
  // unsigned number.
  const std::size_t n = std::min(chestCycle.size(), static_cast<std::size_t>(std::max(amountChestToShow, 0)));
  for (std::size_t i = 0; i < n; ++i) {
    if (UIChestToClaim* slot = chestCycle[i].Get()) slot->SetLocked();
  }
}

void UIChestCycle::EnableLockContent() {
  if (engine::SceneObject* lock = lockContent.Get()) lock->SetActive(true);
}

void UIChestCycle::Show() {
  MainMenuPopUp::EnableCanvasGroup(true, canvasGroup.Get());
  if (engine::SceneObject* art = icon.Get()) art->SetActive(true);
  if (UIClock* timer = clock.Get()) timer->EnableClock(true);
  if (animator_ != nullptr && !animator_->CurrentState().empty()) animator_->Play(animator_->CurrentState());
  if (UIProgressBar* bar = progressBar.Get()) bar->RefreshAnimations();
}

// Leaves the owner active and the cycle's data untouched, so Show can bring it back without a new
// Setup.
void UIChestCycle::Hide() {
  MainMenuPopUp::EnableCanvasGroup(false, canvasGroup.Get());
  if (engine::SceneObject* art = icon.Get()) art->SetActive(false);
  if (UIClock* timer = clock.Get()) timer->EnableClock(false);
}

}  // namespace client::metagame
