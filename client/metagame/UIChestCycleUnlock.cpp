/*
 * Runs the gem offer from opening to answer. Show stores the terms and works out a first price,
 * Update reprices while open_ is set, and OnConfirmPressed sends the unlock, whose answer goes to
 * OnUnlocked or OnUnlockError. currentCost_ ties these together: it is the displayed price, the
 * amount checked against the player's gems and the amount logged. A successful unlock passes the
 * already opened chest to UIChestManager before the caller's callback runs.
 */
#include "client/metagame/UIChestCycleUnlock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "client/backend/Analytics.h"
#include "client/backend/ChestsDataManager.h"
#include "client/backend/DataManager.h"
#include "client/backend/DataManagerUtils.h"
#include "client/metagame/MenuRoutines.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/MetagameUI.h"
#include "client/metagame/NotEnoughCurrencyPopUp.h"
#include "client/metagame/UIChestManager.h"
#include "client/ui/UIClock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client::metagame {

namespace {

constexpr std::int64_t TicksPerMillisecond = 10'000;
constexpr std::int64_t MillisecondsPerStep = 10 * 60 * 1000;

// A missing user record counts as 0 gems, so an open offer, which costs at least 1, is treated as
// unaffordable.
std::int32_t PlayerGems() {
  const auto user = backend::DataManagerBase::GetUserData();
  return user != nullptr ? user->gems : 0;
}

const char* ErrorCodeName(backend::ErrorCode code) {
  switch (code) {
    case backend::ErrorCode::Canceled: return "Canceled";
    case backend::ErrorCode::InvalidSession: return "InvalidSession";
    case backend::ErrorCode::NotEnoughGems: return "NotEnoughGems";
    case backend::ErrorCode::ValidationError: return "ValidationError";
    // Shares the default branch, so a code without its own case still gives printable text.
    case backend::ErrorCode::Unknown:
    default: return "Unknown";
  }
}

}  // namespace

UIChestCycleUnlock::Unlock& UIChestCycleUnlock::UnlockCall() {
  // Built once, on first use, and returned by reference, so an assignment to it affects all later
  // unlocks.
  static Unlock unlock = [](std::function<void(const backend::OpenChestResult&)> onSuccess,
                            std::function<void(const backend::ErrorData&)> onError) {
    backend::DataManagerUtils::InvokeWithRetry([] { return backend::ChestsDataManager::Instance()->UnlockChestCycle(); },
                                               std::move(onSuccess), std::move(onError), -1, true, true);
  };
  return unlock;
}

std::int32_t UIChestCycleUnlock::PriceAt(std::int32_t totalCost, const backend::DateTime& nextChestWaiting, double openInTimeMs,
                                         const backend::DateTime& now) {
  // Whole milliseconds throughout: the lock's length is a whole number of minutes.
  const auto lockMs = static_cast<std::int64_t>(std::llround(openInTimeMs));
  // The lock's start is derived from its end: a 2-hour lock ending at 12:00 began at 10:00.
  const std::int64_t startMs = nextChestWaiting.Ticks / TicksPerMillisecond - lockMs;
  std::int64_t elapsedMs = now.Ticks / TicksPerMillisecond - startMs;
  // Without this, a clock 10 minutes before the start would give -1 steps and raise the price
  // above totalCost.
  if (elapsedMs < 0) elapsedMs = 0;
  // Integer division drops the unfinished step: 25 minutes is 1,500,000 ms, which gives 2 steps,
  // so a total of 30 becomes 28.
  const std::int64_t steps = elapsedMs / MillisecondsPerStep;
  const std::int64_t price = static_cast<std::int64_t>(totalCost) - steps;
  // The price is not held at 0, so callers test for less than 1. Only the lower bound needs
  // clamping before the cast, because steps is never negative and the price cannot exceed
  // totalCost.
  return static_cast<std::int32_t>(std::max<std::int64_t>(price, INT32_MIN));
}

void UIChestCycleUnlock::OnAwake() {
  MainMenuPopUp::OnAwake();
  if (engine::Button* button = confirmButton.Get()) button->onClick.AddListener([this] { OnConfirmPressed(); });
  if (!subscribed_) {
    Resubscribe(MetagameEvents::Instance()->EventUiChestCycleUnlocked, Listen(this, &UIChestCycleUnlock::EventHide));
    subscribed_ = true;
  }
}

void UIChestCycleUnlock::Deinitialize() {
  if (subscribed_) {
    // Has to name the same object and method as the subscription in OnAwake.
    MetagameEvents::Instance()->EventUiChestCycleUnlocked.Disconnect(Listen(this, &UIChestCycleUnlock::EventHide));
    subscribed_ = false;
  }
  StopRunning(reveal_);
  MainMenuPopUp::Deinitialize();
}

void UIChestCycleUnlock::Show(std::int32_t gemCost, const backend::DateTime& nextChestWaiting, double openInTimeMs,
                              std::function<void()> onSuccessUnlockCallback) {
  // A second call while open changes nothing: the first offer keeps its terms and its callback,
  // and the new callback is dropped.
  if (open_) return;
  totalCost_ = gemCost;
  nextChestWaiting_ = nextChestWaiting;
  openInTimeMs_ = openInTimeMs;
  onSuccess_ = std::move(onSuccessUnlockCallback);
  // UpdateCost skips a price equal to currentCost_. Resetting it makes a reopened offer at an
  // unchanged price refresh its text and its colour, which depends on the player's current gems.
  currentCost_ = -1;
  // Runs before open_ is set, so an expired price does not trigger the close branch; the check
  // below then leaves the pop-up unopened.
  UpdateCost();
  if (currentCost_ < 1) return;
  MainMenuPopUp::Show();
  open_ = true;
  // Undoes the disabling done by OnConfirmPressed during an earlier offer.
  if (engine::Button* button = confirmButton.Get()) button->interactable = true;
  StopRunning(reveal_);
  if (engine::SceneObject* root = content.Get()) {
    root->SetActive(false);
    reveal_ = StartOn(*this, RevealContent());
    // If the coroutine did not start, nothing else would reactivate the content, so it is shown at
    // once.
    if (!reveal_) root->SetActive(true);
  }
}

engine::Routine UIChestCycleUnlock::RevealContent() {
  co_await engine::NextFrame{};
  // Cleared on resuming, so a later StopRunning is not handed the handle of a finished routine.
  reveal_ = {};
  if (engine::SceneObject* root = content.Get()) root->SetActive(true);
}

void UIChestCycleUnlock::Update() {
  if (open_) UpdateCost();
}

void UIChestCycleUnlock::UpdateCost() {
  const std::int32_t price = PriceAt(totalCost_, nextChestWaiting_, openInTimeMs_, UIClock::Now());
  if (price == currentCost_) return;
  currentCost_ = price;
  if (DropShadowText* text = gemsCostText.Get()) {
    text->SetText(std::to_string(price));
    // Having exactly the price is enough: at a price of 28, 28 gems keep the default colour and 27
    // turn it red.
    text->SetColor(PlayerGems() < price ? redTextColor : defaultTextColor);
  }
  if (price < 1 && open_) OnClosePressed();
}

void UIChestCycleUnlock::ShowNotEnoughGems() {
  Hide(true);
  open_ = false;
  NotEnoughCurrencyPopUp* popUp = nullptr;
  if (MetagameUI* ui = MetagameUI::Instance()) popUp = ui->GetNotEnoughCurrencyPopUp();
  // Falls back to a scene search when the menu is absent or has no such pop-up. If that finds
  // nothing too, the offer just closes.
  if (popUp == nullptr) popUp = engine::Engine::Get().FindObjectOfType<NotEnoughCurrencyPopUp>(true);
  if (popUp != nullptr) popUp->SetCurrencyType(NotEnoughCurrencyPopUp::CurrencyType::ChestCycleHardCoin);
}

void UIChestCycleUnlock::OnConfirmPressed() {
  if (PlayerGems() < currentCost_) {
    ShowNotEnoughGems();
    return;
  }
  // Blocks a second request while the first is pending; the next successful Show enables the
  // button again.
  if (engine::Button* button = confirmButton.Get()) button->interactable = false;
  if (!UnlockCall()) return;
  // The answer may arrive after the pop-up is destroyed, so both callbacks check this flag before
  // touching the captured this.
  std::weak_ptr<bool> alive = alive_;
  UnlockCall()(
      [this, alive](const backend::OpenChestResult& result) {
        if (!alive.expired()) OnUnlocked(result);
      },
      [this, alive](const backend::ErrorData& error) {
        if (!alive.expired()) OnUnlockError(error);
      });
}

// Does not hide the pop-up itself: EventHide does that when EventUiChestCycleUnlocked fires.
void UIChestCycleUnlock::OnUnlocked(const backend::OpenChestResult& result) {
  if (const auto user = backend::DataManagerBase::GetUserData()) {
    backend::AnalyticsBridge::CurrencyFlowLog("star_system_unlock", "sink", "gems", currentCost_, user->gems, "star_system",
                                              backend::AnalyticsUtils::BalancesOf(*user));
  }
  // Both the locator function and the manager it returns may be absent; the unlock still completes
  // without the opening view.
  if (const auto& locate = UIChestManager::Locator()) {
    if (UIChestManager* manager = locate()) manager->OpenChest(result, EChestSource::Stars);
  }
  // Taken out of the member before the call, so it runs at most once and a replacement stored
  // during the call is not wiped.
  auto callback = std::move(onSuccess_);
  onSuccess_ = nullptr;
  if (callback) callback();
  MetagameEvents::Instance()->EventUpdateCurrencies.Emit();
}

void UIChestCycleUnlock::OnUnlockError(const backend::ErrorData& error) {
  engine::Logger::LogError(std::string("[UnlockChestCycle] ERROR ") + ErrorCodeName(error.code) + " " + error.response);
  if (error.code == backend::ErrorCode::NotEnoughGems) {
    ShowNotEnoughGems();
    // A shortage reported by the backend ends like the local check in OnConfirmPressed, without
    // the connection message.
    return;
  }
  backend::AnalyticsBridge::LogError("Connection error");
  std::weak_ptr<bool> alive = alive_;
  backend::DataManagerUtils::ShowBlockingMessage("ERROR_CONNECTING_SERVER_TITLE", "ERROR_CONNECTING_SERVER_DESCRIPTION", "BUTTON_EXIT")
      .OnDone([this, alive](const web::Future<bool>&) {
        if (!alive.expired()) EventHide();
      });
}

void UIChestCycleUnlock::OnClosePressed() {
  Hide(false);
  open_ = false;
}

void UIChestCycleUnlock::EventHide() {
  Hide(false);
  open_ = false;
}

}  // namespace client::metagame
