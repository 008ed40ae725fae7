/*
 * Keeps the bravery chest in step with the backend. A fetched cycle configures the clock, slot and
 * progress bar and then shows them in their locked or open look. The clock running out and a
 * completed chest opening both fetch the cycle again, which closes the loop. The services used for
 * this are shared by all instances, and showing has no effect until a chest has been configured.
 */
#include "client/metagame/BraveryChest.h"

#include <memory>

#include "client/backend/ChestsDataManager.h"
#include "client/backend/DataManager.h"
#include "client/backend/DataManagerUtils.h"
#include "client/backend/Results.h"
#include "platform/engine/Logger.h"

namespace client::metagame {

namespace {

// Returns a copy, or a default record when no user is loaded, so callers need no null check.
backend::UserData CurrentUser() {
  const auto user = backend::DataManagerBase::GetUserData();
  return user ? *user : backend::UserData{};
}

void FetchCycleFromBackend(std::function<void(const backend::ChestsRewardResultData&)> onFetched) {
  using Any = backend::DataManagerUtils::AnyResult;
  backend::DataManagerUtils::InvokeWithRetry(
      [] { return backend::ChestsDataManager::Instance()->GetChestsRewardByArenaAsync(); },
      [onFetched = std::move(onFetched)](const Any& result) {
        // A missing result, another result type, a failure or an empty cycle ends here without a
        // callback, and the widget keeps what it shows.
        const auto* cycle = dynamic_cast<const backend::ChestsRewardByArenaResult*>(result.get());
        if (cycle == nullptr || cycle->GetStatus() != backend::ResultType::Success || !cycle->chestsRewardResult) return;
        onFetched(*cycle->chestsRewardResult);
      },
      nullptr, -1, false, true);
}

}  // namespace

UIBraveryChest::Services& UIBraveryChest::Hooks() {
  // Only the fetch has a default; the other two stay empty until set and are tested before each
  // use.
  static Services services{nullptr, FetchCycleFromBackend, nullptr};
  return services;
}

IChestSlotView* UIBraveryChest::Slot() const {
  const engine::SceneObject* object = chest.Get();
  return object != nullptr ? object->GetComponent<IChestSlotView>() : nullptr;
}

bool UIBraveryChest::GetIsInTimeToOpen() const { return CurrentUser().GetBraveryIsInTimeToOpen(UIClock::Now()); }

void UIBraveryChest::Initialize(const backend::ChestRewardData& chestReward) {
  const backend::UserData user = CurrentUser();
  std::int64_t left = 0;
  if (UIClock* c = clock.Get()) left = c->Configure(user.braveryOpenTime, [this] { OnTimeReached(); });
  // Whole seconds left plus the margin: 90.7 s on the clock gives 90 + 300 = 390 s. Without a
  // clock, left stays 0 and the delay is the margin alone.
  const std::chrono::seconds delay = std::chrono::seconds(left / UIClock::TicksPerSecond) + ReminderMargin;
  if (const auto& schedule = Hooks().scheduleReminder) schedule(delay);

  chestReward_ = chestReward;
  if (IChestSlotView* slot = Slot()) {
    slot->ConfigureBravery(chestReward, chestReward.matchesRequiered,
                           [this](const backend::ChestRewardData& reward, bool instantly) { OnClaimChest(reward, instantly); });
  }
  if (UIProgressBar* bar = progressBar.Get()) {
    const bool inWindow = user.GetBraveryIsInTimeToOpen(UIClock::Now());
    bar->Owner()->SetActive(inWindow);
    // Outside the window the bar is hidden and not configured, so it keeps its earlier values.
    if (inWindow) bar->Configure(user.matchesToBraveryChest, chestReward.matchesRequiered);
  }
  initialized_ = true;
}

void UIBraveryChest::Show() {
  if (!initialized_) return;
  if (engine::SceneObject* object = chestContent.Get()) object->SetActive(true);
  const bool inWindow = GetIsInTimeToOpen();
  SetGrayScale(!inWindow);
  // The clock is visible exactly while the chest is grey, as both follow the same window test.
  if (UIClock* c = clock.Get()) c->Owner()->SetActive(!inWindow);
  if (engine::Animator* a = animator.Get()) a->SetBool(StartParameter, true);
  if (UIProgressBar* bar = progressBar.Get()) bar->RefreshAnimations();
}

void UIBraveryChest::Hide() {
  if (engine::SceneObject* object = chestContent.Get()) object->SetActive(false);
  if (UIClock* c = clock.Get()) c->Owner()->SetActive(false);
}

void UIBraveryChest::SetGrayScale(bool value) {
  for (engine::Image* image : {chestImage.Get(), keyImage.Get()}) {
    if (image != nullptr) image->material = value ? GrayScaleRef : std::string();
  }
}

void UIBraveryChest::Refresh(const backend::ChestsRewardResultData& result) {
  if (!result.braveryChest) {
    Hide();
    return;
  }
  // Initialize comes first because Show returns early on a widget that was never initialised.
  Initialize(*result.braveryChest);
  Show();
}

void UIBraveryChest::FetchAndRefresh() {
  const auto& fetch = Hooks().fetchCycle;
  if (!fetch) return;
  // The answer may arrive after the widget is gone; the weak reference then drops it.
  const engine::Ref<UIBraveryChest> life(this);
  fetch([life](const backend::ChestsRewardResultData& result) {
    if (UIBraveryChest* self = life.Get()) self->Refresh(result);
  });
}

void UIBraveryChest::OnTimeReached() { FetchAndRefresh(); }

void UIBraveryChest::OnClaimChest(const backend::ChestRewardData& chestReward, bool openInstantly) {
  // Opening is switched off at the slot before the service is asked, since completion may come
  // much later. The fetch on completion configures the slot anew.
  SetCanOpenChest(false);
  const auto& open = Hooks().openChest;
  if (!open) {
    engine::Logger::LogError("UIBraveryChest: no chest opening service to open the chest with");
    return;
  }
  const engine::Ref<UIBraveryChest> life(this);
  open(chestReward.type.value_or(""), openInstantly, [life] {
    if (UIBraveryChest* self = life.Get()) self->FetchAndRefresh();
  });
}

void UIBraveryChest::SetCanOpenChest(bool value) {
  if (IChestSlotView* slot = Slot()) slot->SetCanOpen(value);
}

void UIBraveryChest::SetProgressBarToSwordAnimation() {
  if (UIProgressBar* bar = progressBar.Get()) bar->SubtractOneToCurrentValue();
}

void UIBraveryChest::AddChestValue() {
  // The date is checked again at the moment the key arrives, so a step outside the window is
  // ignored.
  if (!GetIsInTimeToOpen()) return;
  if (UIProgressBar* bar = progressBar.Get()) bar->AddValue(true);
}

// Answers from the bar's values rather than the user record. A count above the requirement also
// passes, such as 12 of 10; without a bar the result is false.
bool UIBraveryChest::IsCompleted() const {
  const UIProgressBar* bar = progressBar.Get();
  return bar != nullptr && bar->GetCurrentValue() >= bar->GetMaxValue();
}

// Falls back from the bar's icon to the bar and then to this widget, so callers always get a
// position.
engine::Vector3 UIBraveryChest::GetProgressBarPosition() const {
  const UIProgressBar* bar = progressBar.Get();
  if (bar == nullptr) return Owner()->Position();
  const engine::SceneObject* icon = bar->GetIcon();
  return icon != nullptr ? icon->Position() : bar->Owner()->Position();
}

}  // namespace client::metagame
