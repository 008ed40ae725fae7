/*
 * Drives one chest slot, from its data to its art, sequence and tap. The configure methods store
 * what they are given, pick the clip through SetChestType and choose a look, mostly through
 * SetReadyToClaim, which turns the stored lock and readiness into an idle, locked or ready
 * sequence. Playback goes to the animator when it has a clip controller, otherwise straight to the
 * chest clip. A tap uses the stored reward, or first fetches it by id, and then goes to the
 * instant callback or the information pop-up.
 */
#include "client/metagame/UIChestToClaim.h"

#include <algorithm>
#include <vector>

#include "client/backend/ChestsDataManager.h"
#include "client/backend/DataManager.h"
#include "client/backend/DataManagerUtils.h"
#include "client/metagame/MenuRoutines.h"
#include "client/ui/UIClock.h"
#include "client/ui/UiSound.h"

namespace client::metagame {

namespace {

constexpr float FirstScale = 1.0f;
// Slots that are not the next chest are drawn at 65% of full size.
constexpr float HiddenScale = 0.65f;

// Without user data the player counts as having 0 stars, so WillBeReady then holds only for a
// first slot whose limit is 0 or less.
std::int32_t PlayerStars() {
  const auto user = backend::DataManagerBase::GetUserData();
  return user != nullptr ? user->stars : 0;
}

}  // namespace

UIChestToClaim::InformationPopUp& UIChestToClaim::InformationPopUpOpener() {
  // One opener is shared by all slots. It is returned by reference so that start-up code can
  // assign it, and it is empty until then.
  static InformationPopUp opener;
  return opener;
}

std::function<web::Future<backend::ChestRewardDataResult>(const std::string&)>& UIChestToClaim::DefinitionFetch() {
  static std::function<web::Future<backend::ChestRewardDataResult>(const std::string&)> fetch = [](const std::string& id) {
    // The id is captured by value because a retry may run after the caller's string is gone.
    return backend::DataManagerUtils::InvokeWithRetry(
        [id] { return backend::ChestsDataManager::Instance()->GetChestRewardByIdAsync(id); }, nullptr, nullptr, -1, true, true);
  };
  return fetch;
}

UIChestToClaim::ChestType UIChestToClaim::TypeOf(const std::string& typeName) {
  using T = backend::ChestTypes;
  if (typeName == T::CHEST_GOLD) return ChestType::Golden;
  if (typeName == T::CHEST_MAGICAL) return ChestType::Magical;
  if (typeName == T::CHEST_BRAVERY) return ChestType::Bravery;
  if (typeName == T::CHEST_LEVEL_UP) return ChestType::LevelUp;
  if (typeName == T::CHEST_ROYAL_GOLD) return ChestType::RoyalGold;
  if (typeName == T::CHEST_ROYAL_SILVER) return ChestType::RoyalSilver;
  if (typeName == T::CHEST_ROYAL_BRONZE) return ChestType::RoyalBronze;
  // An unmatched name, such as the "None" given by ConfigureAsEmpty, ends up here. The StadiumRank
  // values are never returned.
  return ChestType::Silver;
}

void UIChestToClaim::Awake() {
  if (engine::Button* button = buttonClaim.Get()) button->onClick.AddListener([this] { OnTouchChest(); });
  // Null until this point, so a slot configured before Awake plays on chestSwfClip instead.
  animator_ = Owner()->GetComponent<SwfAnimatorUI>();
  // With the flag set, the type and state configured before the slot started survive. Otherwise
  // they would be reset to the default art and the plain idle loop here.
  if (!ignoreDefaultSettings) {
    SetChestType("");
    PlaySequence(IDLE_SEQUENCE, true);
    chestState = ChestState::IDLE;
  }
  ShowAlert(false);
}

void UIChestToClaim::OnDestroy() {
  StopRunning(fade_);
  StopRunning(lockedDelay_);
}

// The animator wins only when its clip controller is present. On the fallback path the loop flag
// is set before Play, so the new sequence starts with the right mode.
void UIChestToClaim::PlaySequence(const std::string& name, bool loop) {
  if (animator_ != nullptr && animator_->swfClipController.Get() != nullptr) {
    animator_->Play(name, loop, nullptr);
    return;
  }
  if (engine::VectorAnimationPlayer* clip = chestSwfClip.Get()) {
    clip->loop = loop;
    clip->Play(name);
  }
}

std::string UIChestToClaim::CurrentSequence() const {
  if (animator_ != nullptr && animator_->swfClipController.Get() != nullptr) return animator_->swfClipController->sequence;
  const engine::VectorAnimationPlayer* clip = chestSwfClip.Get();
  return clip != nullptr ? clip->sequence : std::string();
}

void UIChestToClaim::SetChestType(const std::string& typeName) {
  // Resets alpha along with the colour, so art left at alpha 0 by a finished fade is visible again
  // for the new type.
  if (engine::VectorAnimationPlayer* clip = chestSwfClip.Get()) clip->tint = {1, 1, 1, 1};
  chestType = TypeOf(typeName);
  switch (chestType) {
    case ChestType::Golden: clipAsset_ = goldChestSettings; break;
    case ChestType::Magical: clipAsset_ = magicChestSettings; break;
    case ChestType::Bravery: clipAsset_ = braveryChestSettings; break;
    case ChestType::LevelUp: clipAsset_ = levelUpChestSettings; break;
    case ChestType::RoyalGold: clipAsset_ = royalGoldChestSettings; break;
    case ChestType::RoyalSilver: clipAsset_ = royalSilverChestSettings; break;
    case ChestType::RoyalBronze: clipAsset_ = royalBronzeChestSettings; break;
    default: clipAsset_ = silverChestSettings; break;
  }
  // A type without a configured asset leaves the previous clip on screen, although chestType and
  // clipAsset_ have already changed.
  if (clipAsset_.empty()) return;
  if (animator_ != nullptr && animator_->swfClipController.Get() != nullptr) animator_->ConfigureSwfClip(clipAsset_);
  else if (engine::VectorAnimationPlayer* clip = chestSwfClip.Get()) clip->clip = clipAsset_;
}

void UIChestToClaim::SetChestState(ChestState state) {
  // Returning early on an unchanged state keeps the unlock sound to one play per entry: IDLE to
  // IDLE_READY sounds, a second IDLE_READY is silent.
  if (state == chestState) return;
  chestState = state;
  if (state == ChestState::IDLE_READY && playUnlockSFX) UiSound::Play("UI_Unlocked_Chest");
}

void UIChestToClaim::SetSize(float scale, float width, float height) {
  SetAlpha(1);
  Owner()->localScale = {scale, scale, scale};
  Owner()->rect.sizeDelta = {width, height};
}

void UIChestToClaim::SetAsNextChest() { SetSize(FirstScale, 120, 100); }

void UIChestToClaim::SetAsHidden(bool locked) {
  SetSize(HiddenScale, 100, 100);
  // Unlocked only when there is a reward, its openInTime equals RIGHT_NOW and the caller did not
  // ask for a lock. An empty slot is therefore locked even when false is passed. This must be set
  // before SetReadyToClaim(false), which reads locked_ to choose between the locked and idle
  // looks.
  locked_ = !chestReward_ || chestReward_->openInTime != backend::ChestsDataManager::RIGHT_NOW || locked;
  SetReadyToClaim(false);
  ShowLockMark(locked_);
}

bool UIChestToClaim::IsOnTimeToOpen() const {
  return backend::ChestsDataManager::IsOnTimeToOpen(GetChestReward(), UIClock::Now());
}

// The limit is inclusive: with a maximum of 10, progress 9 fails and 10 passes, provided the time
// check agrees. Without a reward the time check is not reached.
bool UIChestToClaim::IsReadyToClaim() const { return chestReward_ && progress_ >= maxProgress_ && IsOnTimeToOpen(); }

bool UIChestToClaim::CanOpenChest() const { return canOpen_ && IsReadyToClaim(); }

// Looks at the player's current stars instead of progress_, and ignores the opening time and
// canOpen_.
bool UIChestToClaim::WillBeReady() const { return isFirst_ && PlayerStars() >= maxProgress_; }

// Applies the look for the stored state. Ready has two routes: without an animator clip the ready
// loop starts at once, with one a transition plays first and ChangeAnimation finishes the job. Not
// ready leads to locked or idle, depending on locked_, so callers set that field first.
void UIChestToClaim::SetReadyToClaim(bool ready) {
  ShowAlert(false);
  if (ready) {
    if (animator_ == nullptr || animator_->swfClipController.Get() == nullptr) {
      PlaySequence(READY_SEQUENCE, true);
      SetChestState(ChestState::IDLE_READY);
      return;
    }
    // Already ready, so the transition is not played again.
    if (chestState == ChestState::IDLE_READY) return;
    // Both fields are filled before Play because ChangeAnimation reads them when the animator
    // calls back.
    nextSequence_ = READY_SEQUENCE;
    nextIsLoop_ = true;
    animator_->Play(TO_READY_SEQUENCE, false, [this](SwfAnimatorUI&) { ChangeAnimation(); });
    return;
  }
  StopRunning(lockedDelay_);
  if (locked_) {
    // The locked look comes one frame later. If no routine could be started, the same steps run at
    // once so the slot still ends up locked.
    lockedDelay_ = StartOn(*this, LockedAfterAFrame());
    if (!lockedDelay_) {
      PlaySequence(LOCKED_SEQUENCE, true);
      SetChestState(ChestState::IDLE_LOCKED);
      ShowLockMark(true);
    }
    HideTooltip();
    return;
  }
  PlaySequence(IDLE_SEQUENCE, true);
  SetChestState(ChestState::IDLE);
  HideTooltip();
}

engine::Routine UIChestToClaim::LockedAfterAFrame() {
  co_await engine::NextFrame{};
  // The routine is past its only wait, so the handle is dropped and a later StopRunning has
  // nothing to stop.
  lockedDelay_ = {};
  PlaySequence(LOCKED_SEQUENCE, true);
  SetChestState(ChestState::IDLE_LOCKED);
  ShowLockMark(true);
}

void UIChestToClaim::ChangeAnimation() {
  // A copy, so the comparison below is with the sequence just started even if nextSequence_
  // changes during playback.
  const std::string next = nextSequence_;
  PlaySequence(next, nextIsLoop_);
  if (next != READY_SEQUENCE) return;
  SetChestState(ChestState::IDLE_READY);
  // A visible alert means the claim prompt is already up, so the tooltip is not set up and shown
  // again.
  if (engine::SceneObject* alert = alertIcon.Get(); alert != nullptr && alert->ActiveSelf()) return;
  ShowAlert(true);
  if (TooltipPopUp* tip = tooltip.Get()) {
    // The press can come after the slot is gone, so the tooltip holds a Ref that is checked at
    // that moment, not a bare pointer.
    tip->ConfigureTooltipPressed([self = engine::Ref<UIChestToClaim>(this)] {
      if (UIChestToClaim* slot = self.Get()) slot->OnTouchChest();
    });
    tip->Show("CHEST_TOOLTIP_CLAIM");
  }
}

void UIChestToClaim::ShowLockMark(bool value) {
  if (engine::SceneObject* mark = lockedGO.Get()) mark->SetActive(value);
}

void UIChestToClaim::ShowAlert(bool value) {
  if (engine::SceneObject* alert = alertIcon.Get()) alert->SetActive(value);
}

void UIChestToClaim::HideTooltip() {
  if (TooltipPopUp* tip = tooltip.Get()) tip->Hide();
}

void UIChestToClaim::Configure(const backend::ChestRewardData& chestReward, std::int32_t currentProgress, std::int32_t maxProgressValue,
                               ClaimCallback callback, bool isFirst, bool locked) {
  chestReward_ = chestReward;
  locked_ = locked;
  progress_ = currentProgress;
  maxProgress_ = maxProgressValue;
  SetChestType(chestReward.type.value_or(""));
  ShowLockMark(false);
  isFirst_ = isFirst;
  // The first slot shows its real readiness: 10 of 10 on time gives the ready look, 9 of 10 gives
  // idle, and a lock overrides both. Other slots go through SetAsHidden, which works out locked_
  // again from the reward and may bring back the lock mark cleared above.
  if (isFirst) {
    SetAsNextChest();
    canOpen_ = true;
    SetReadyToClaim(CanOpenChest() && !locked);
  } else {
    SetAsHidden(locked);
  }
  callback_ = std::move(callback);
  bravery_ = false;
}

void UIChestToClaim::ConfigureAsEmpty() {
  // Cleared before SetAsHidden so that the slot counts as locked. It also keeps IsReadyToClaim
  // false, although any star count of 0 or more meets the maximum of 0.
  chestReward_.reset();
  progress_ = PlayerStars();
  maxProgress_ = 0;
  SetChestType("None");
  SetAsHidden(false);
  bravery_ = false;
  ShowLockMark(true);
  isFirst_ = false;
}

void UIChestToClaim::Configure(const backend::ChestRewardData& chestReward, std::int32_t maxProgressValue, ClaimCallback callback) {
  chestReward_ = chestReward;
  const auto user = backend::DataManagerBase::GetUserData();
  // The bravery chest counts matches from the user data, not stars, and starts from 0 when there
  // is no user.
  progress_ = user != nullptr ? user->matchesToBraveryChest : 0;
  maxProgress_ = maxProgressValue;
  SetChestType(chestReward.type.value_or(""));
  SetAsNextChest();
  canOpen_ = true;
  SetReadyToClaim(CanOpenChest());
  callback_ = std::move(callback);
  bravery_ = true;
  ShowLockMark(false);
  isFirst_ = true;
}

// Updates progress and lock only. The reward, maximum and callback stay from the earlier
// Configure, and without a reward the slot cannot become ready.
void UIChestToClaim::Refresh(std::int32_t currentProgress, bool locked) {
  locked_ = locked;
  progress_ = currentProgress;
  ShowLockMark(false);
  SetAsNextChest();
  canOpen_ = true;
  SetReadyToClaim(CanOpenChest() && !locked);
  bravery_ = false;
}

void UIChestToClaim::ConfigureTrophySlotChest(const std::string& type, const std::string& chestRewardId, bool isReadyToClaim,
                                              ClaimCallback callback) {
  if (engine::Button* button = buttonClaim.Get()) button->interactable = true;
  // Only the id is known here. OnTouchChest fetches the reward on a tap when none is stored.
  chestRewardId_ = chestRewardId;
  SetChestType(type);
  PlaySequence(READY_SEQUENCE, false);
  SetChestState(ChestState::IDLE_READY);
  ShowLockMark(true);
  callback_ = std::move(callback);
  bravery_ = false;
  // Readiness is kept in isFirst_, whose opposite OpenInformation passes as isLocked: true here
  // opens the pop-up unlocked.
  isFirst_ = isReadyToClaim;
}

void UIChestToClaim::ConfigureRoadSlotChest(const std::string& chestRewardId, bool isReadyToClaim, ClaimCallback callback) {
  ConfigureTrophySlotChest(backend::ChestTypes::CHEST_LEVEL_UP, chestRewardId, isReadyToClaim, std::move(callback));
}

void UIChestToClaim::ConfigureOnlySwf(const backend::ChestRewardData& chestReward) {
  // A picture only, so taps are turned off. ConfigureTrophySlotChest turns them on again if the
  // slot is reused.
  if (engine::Button* button = buttonClaim.Get()) button->interactable = false;
  chestReward_ = chestReward;
  SetChestType(chestReward.type.value_or(""));
  PlaySequence(READY_SEQUENCE, false);
  SetChestState(ChestState::IDLE_READY);
  ShowLockMark(true);
  bravery_ = false;
  isFirst_ = false;
}

void UIChestToClaim::SetLocked() {
  ShowLockMark(true);
  SetReadyToClaim(false);
}

void UIChestToClaim::SetCanOpen(bool value) {
  canOpen_ = value;
  SetReadyToClaim(CanOpenChest());
}

void UIChestToClaim::AddProgressValue() {
  // The step that reaches the limit starts the ready look: from 4 of 5 to 5 of 5, if the chest may
  // open by time.
  ++progress_;
  SetReadyToClaim(IsReadyToClaim());
}

void UIChestToClaim::SetGrayscale(bool value) {
  engine::VectorAnimationPlayer* clip = chestSwfClip.Get();
  if (clip == nullptr) return;
  auto& materials = clip->extraMaterials;
  // Removing first makes repeated calls harmless: two calls with true leave one entry, and false
  // leaves none.
  std::erase(materials, grayScaleMaterial);
  if (value && !grayScaleMaterial.empty()) materials.push_back(grayScaleMaterial);
}

void UIChestToClaim::SetAlpha(float value) {
  if (engine::VectorAnimationPlayer* clip = chestSwfClip.Get()) clip->tint.a = value;
}

void UIChestToClaim::Hide(float time) {
  StopRunning(fade_);
  fade_ = StartOn(*this, Fade(time));
  // No routine could be started, so the end state of the fade is applied directly.
  if (!fade_) SetAlpha(0);
}

engine::Routine UIChestToClaim::HideFade(float time) {
  // Two fades at once would both write the alpha, so the slot's own is stopped before the caller
  // gets a new one.
  StopRunning(fade_);
  return Fade(time);
}

engine::Routine UIChestToClaim::Fade(float time) {
  float elapsed = 0;
  for (float t = 0; t <= 1;) {
    elapsed += UnscaledDelta();
    t = StepTime(elapsed, time);
    // The last step can overshoot 1. The clamp turns a t of 1.2 into alpha 0 instead of -0.2.
    SetAlpha(1.0f - std::min(t, 1.0f));
    co_await engine::NextFrame{};
  }
  SetAlpha(0);
  fade_ = {};
}

void UIChestToClaim::OpenInformation() {
  // Needs a stored reward, which OnTouchChest ensures on both of its paths. The copy stays valid
  // if the callback reconfigures this slot and replaces chestReward_.
  const backend::ChestRewardData chest = *chestReward_;
  if (openInstantlyOnTouch_) {
    if (callback_) callback_(chest, true);
    return;
  }
  if (const InformationPopUp& popUp = InformationPopUpOpener()) popUp(chest, callback_, bravery_, !isFirst_, false);
}

void UIChestToClaim::OnTouchChest() {
  if (chestReward_) {
    OpenInformation();
    return;
  }
  // While a fetch is running further taps are ignored, so one look-up is in flight at a time.
  if (chestRewardId_.empty() || fetching_ || !DefinitionFetch()) return;
  fetching_ = true;
  DefinitionFetch()(chestRewardId_).OnDone([this, alive = std::weak_ptr<bool>(alive_)](const web::Future<backend::ChestRewardDataResult>& done) {
    // The weak pointer expires with the slot, so this check has to come before any member is
    // touched.
    if (alive.expired()) return;
    // Cleared before the error checks, so a failed look-up can be tried again with another tap.
    fetching_ = false;
    if (done.HasError()) return;
    const backend::ChestRewardDataResult& result = done.Get();
    if (result.status != backend::ResultType::Success || !result.chestRewardData) return;
    // Kept, so later taps open the information without fetching.
    chestReward_ = *result.chestRewardData;
    OpenInformation();
  });
}

}  // namespace client::metagame
