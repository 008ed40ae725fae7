/*
 * Shows the player's gold, gems, level and XP progress, and slides the header in and out.
 * Initialize wires the buttons and hub events, after which the currency and level events redraw
 * from the stored user data. EnterHeader runs ShowHeader as a routine and falls back to
 * EnterHeaderInstantly when none can start. Both paths share the enter_ handle, so a new move
 * stops the previous one instead of fighting over the position.
 */
#include "client/metagame/HeaderMenuView.h"

#include <algorithm>
#include <memory>

#include "client/backend/DataManager.h"
#include "client/backend/MatchDataManager.h"
#include "client/backend/XpRoadDataManager.h"
#include "client/metagame/MainMenuHost.h"
#include "client/metagame/MenuRoutines.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/ViewControllers.h"
#include "client/shell/Mathfx.h"
#include "client/shell/RoutineUtils.h"

namespace client::metagame {

void HeaderWithNotification::OnDestroy() {
  // The animation's callback captures this, so it is stopped before the base class tears down.
  StopRunning(alert_);
  CurrencyHeaderView::OnDestroy();
}

void HeaderWithNotification::SetAlertScale(float scale) {
  if (engine::SceneObject* alert = alertNotification.Get()) alert->localScale = {scale, scale, scale};
}

// Repeating the current state returns at once, so the alert does not pop again on each refresh. A
// real change stops the running animation and starts from the opposite end: a hide that interrupts
// a half-grown alert begins at scale 1, not at the current size.
void HeaderWithNotification::Show(bool visible) {
  if (visible == _isVisible) return;
  _isVisible = visible;
  StopRunning(alert_);
  const float from = visible ? 0.0f : 1.0f;
  const float to = visible ? 1.0f : 0.0f;
  if (alertNotification.Get() != nullptr) {
    alert_ = StartOn(*this, RoutineUtils::Berp(from, to, AlertTime, [this](float scale) { SetAlertScale(scale); }));
    // An empty handle means that no routine is running, so the final scale is set directly.
    if (!alert_) SetAlertScale(to);
  }
  if (TooltipPopUp* tooltip = tooltipNotification.Get()) {
    if (visible) {
      tooltip->Show();
    } else {
      tooltip->Hide();
    }
  }
}

void HeaderMenuView::Initialize(Scene& /*scene*/) {
  if (CurrencyHeaderView* gold = goldView.Get()) {
    gold->SetButtonCallback([this] { OpenShopGold(); });
    const auto match = backend::MatchDataManager::Instance()->GetMatchData();
    const auto user = backend::DataManagerBase::GetUserData();
    if (match != nullptr && match->gold != 0 && user != nullptr) {
      // The after-match flight adds the match's gold back icon by icon.
      gold->UpdateValue(user->gold - match->gold, true);
    } else {
      UpdateGold(0, false);
    }
  }
  if (CurrencyHeaderView* gems = gemsView.Get()) gems->SetButtonCallback([this] { OpenShopGems(); });
  UpdateGems(0, false);
  UpdateLevel();
  // A full bar reads the level again, which updates the badge and gives the bar its new range.
  if (UIProgressBar* bar = xpBar.Get()) bar->onMaxReached = [this] { UpdateLevel(); };

  auto* hub = MetagameEvents::Instance();
  Resubscribe(hub->EventUpdateLevel, Listen(this, &HeaderMenuView::UpdateLevel));
  Resubscribe(hub->EventUpdateCurrencies, Listen(this, &HeaderMenuView::UpdateCurrencies));
  Resubscribe(hub->EventMainMenuShow, Listen(this, &HeaderMenuView::ShowNotifications));
  Resubscribe(hub->EventOnXpRoadLoaded, Listen(this, &HeaderMenuView::ShowNotifications));
  // The canvas's "Hud" sorting layer is authored: this engine's canvas orders by sortingOrder only.
}

void HeaderMenuView::Deinitialize() {
  StopRunning(enter_);
  MetagameEvents::Instance()->EventUpdateCurrencies.Disconnect(Signal<>::Bind(this, &HeaderMenuView::UpdateCurrencies));
}

void HeaderMenuView::OnDestroy() { StopRunning(enter_); }

// The delta changes only the display: with 300 stored and a delta of -50 the counter goes to 250,
// while the user data keeps 300. A delta of 0 returns to the stored total.
void HeaderMenuView::UpdateGold(std::int32_t delta, bool instantly) {
  CurrencyHeaderView* gold = goldView.Get();
  const auto user = backend::DataManagerBase::GetUserData();
  if (gold != nullptr && user != nullptr) gold->UpdateValue(user->gold + delta, instantly);
}

void HeaderMenuView::UpdateGems(std::int32_t delta, bool instantly) {
  CurrencyHeaderView* gems = gemsView.Get();
  const auto user = backend::DataManagerBase::GetUserData();
  if (gems != nullptr && user != nullptr) gems->UpdateValue(user->gems + delta, instantly);
}

void HeaderMenuView::UpdateCurrencies() {
  UpdateGold(0, false);
  UpdateGems(0, false);
}

// Adds to the counter's own value instead of the stored total, so amounts can arrive in pieces. A
// later UpdateCurrencies replaces the result with the stored total.
void HeaderMenuView::AddGold(std::int32_t amount) {
  if (CurrencyHeaderView* gold = goldView.Get()) gold->AddValue(amount);
}

void HeaderMenuView::AddGems(std::int32_t amount) {
  if (CurrencyHeaderView* gems = gemsView.Get()) gems->AddValue(amount);
}

void HeaderMenuView::UpdateLevel() {
  const auto user = backend::DataManagerBase::GetUserData();
  // Missing user data and levels below 1 both count as level 1.
  const std::int32_t level = std::max(user != nullptr ? user->playerLevel : 1, 1);
  if (HeaderWithNotification* badge = lvlView.Get()) badge->UpdateLvl(level);
  UIProgressBar* bar = xpBar.Get();
  if (bar == nullptr) return;
  auto* road = backend::XpRoadDataManager::Instance();
  const std::int32_t maxLevel = road->GetUserMaxLevel();
  // A maximum below 1 is treated as no limit. With a maximum of 30, level 29 shows progress and
  // level 30 shows the full bar.
  if (maxLevel < 1 || level < maxLevel) {
    const auto progress = road->GetUserLvlData();
    // Configure without a callback keeps onMaxReached.
    bar->Configure(progress != nullptr ? progress->playerCurrentXPInLvl : 0, progress != nullptr ? progress->playerMaxXPInLvl : 0);
  } else {
    bar->ShowMax();
  }
}

void HeaderMenuView::PlaceHeader(bool in) {
  engine::SceneObject* header = headerTransform.Get();
  engine::SceneObject* target = (in ? headerInPosition : headerOutPosition).Get();
  if (header != nullptr && target != nullptr) header->SetPosition(target->Position());
}

void HeaderMenuView::EnterHeader(bool in) {
  StopRunning(enter_);
  enter_ = StartOn(*this, ShowHeader(in));
  if (!enter_) EnterHeaderInstantly(in);
}

engine::Routine HeaderMenuView::ShowHeader(bool in) {
  // The header is made visible for both directions, since a slide out must be seen too; alpha
  // drops to 0 only after that slide. Input flags are not touched here, unlike in
  // EnterHeaderInstantly.
  if (engine::CanvasGroup* group = canvasGroup.Get()) group->alpha = 1;
  engine::SceneObject* header = headerTransform.Get();
  engine::SceneObject* shown = headerInPosition.Get();
  engine::SceneObject* hidden = headerOutPosition.Get();
  if (header != nullptr && shown != nullptr && hidden != nullptr) {
    const engine::Vector3 from = in ? hidden->Position() : shown->Position();
    const engine::Vector3 to = in ? shown->Position() : hidden->Position();
    float elapsed = 0;
    for (float t = 0; t <= 1;) {
      // Unscaled time keeps the slide moving when game time is slowed or paused.
      elapsed += UnscaledDelta();
      t = StepTime(elapsed, timeToEnterMenu);
      // With no duration there is nothing to animate, so the loop ends before waiting for a frame.
      if (t > 1 && timeToEnterMenu <= 0) break;
      header->SetPosition(Mathfx::Berp(from, to, t));
      co_await engine::NextFrame{};
    }
    // The steps rarely land exactly on the end, so the target is set once more.
    header->SetPosition(to);
  }
  if (!in) {
    if (engine::CanvasGroup* group = canvasGroup.Get()) group->alpha = 0;
  }
  enter_ = {};
}

void HeaderMenuView::EnterHeaderInstantly(bool in) {
  StopRunning(enter_);
  PlaceHeader(in);
  if (engine::CanvasGroup* group = canvasGroup.Get()) {
    group->alpha = in ? 1.0f : 0.0f;
    group->interactable = in;
    group->blocksRaycasts = in;
  }
}

// Runs on both menu show and XP road load, and does nothing until the road view and the badge
// exist.
void HeaderMenuView::ShowNotifications() {
  XpRoadViewController* controller = XpRoadViewController::Instance();
  UIView* road = controller != nullptr ? controller->GetView() : nullptr;
  if (road == nullptr) return;
  HeaderWithNotification* badge = lvlView.Get();
  if (badge == nullptr) return;
  if (TooltipPopUp* tooltip = badge->GetTooltip()) tooltip->ConfigureTooltipPressed([this] { OnXpRoadPressed(); });
  // A view without the claim interface leaves the badge in its present state.
  if (const auto* claims = dynamic_cast<const IXpRoadClaimState*>(road)) badge->Show(claims->HasSlotWithoutClaim());
}

void HeaderMenuView::OnXpRoadPressed() {
  if (XpRoadViewController* controller = XpRoadViewController::Instance()) controller->OpenView();
}

// The card information closes, the shop tab opens and scrolls to the section at once.
void HeaderMenuView::OpenShopGold() {
  if (CardInfoController* cardInfo = CardInfoController::Instance()) cardInfo->CloseView();
  MainMenuHost& host = MainMenuHost::Current();
  host.OpenShopTab();
  host.SetShopCoinsPosition(false);
}

void HeaderMenuView::OpenShopGems() {
  if (CardInfoController* cardInfo = CardInfoController::Instance()) cardInfo->CloseView();
  MainMenuHost& host = MainMenuHost::Current();
  host.OpenShopTab();
  host.SetShopGemsPosition(false);
}

// Changes visibility only; interactable and blocksRaycasts keep their values.
void HeaderMenuView::SetAlpha(float alpha) {
  if (engine::CanvasGroup* group = canvasGroup.Get()) group->alpha = alpha;
}

}  // namespace client::metagame
