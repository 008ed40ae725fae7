/*
 * Opens chests through one path: OpenChest resolves the id for the source, calls the replaceable
 * backend operation and passes the rewards to the view in OnOpened. CheckUnopenedChests fills the
 * queue and starts that path for the first chest, while chests with known contents go straight to
 * the view. chestsToOpen_ serves both as the queue and as the record of the chest last shown, so
 * an opening overwrites it. running_ marks a pending call, and onCompleted_ belongs to the queue
 * check, separate from the callback in each OpenChestParams.
 */
#include "client/metagame/UIChestManager.h"

#include "client/backend/Analytics.h"
#include "client/backend/ChestsDataManager.h"
#include "client/backend/DataManagerUtils.h"
#include "client/backend/TrophyRoadDataManager.h"
#include "client/backend/XpRoadDataManager.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/MetagameUI.h"
#include "client/shell/ActionExtensions.h"
#include "platform/engine/Logger.h"

namespace client::metagame {

namespace {

// Reshapes a road claim into an opening result, so OpenChest handles every source with the same
// success test.
backend::OpenChestResult AsOpening(const backend::ClaimRewardResult& claim) {
  backend::OpenChestResult result;
  result.status = claim.status;
  result.error = claim.error;
  result.rewardData = claim.rewardData;
  return result;
}

// Takes a callable instead of a started future, so that a retry can issue a new request. No
// callbacks are passed: the outcome is read from the returned future.
template <class Call>
auto Retried(Call call) {
  return backend::DataManagerUtils::InvokeWithRetry(std::move(call), nullptr, nullptr, -1, true, true);
}

web::Future<backend::OpenChestResult> OpenThroughBackend(EChestSource source, const std::string& id,
                                                         const backend::PurchaseConfirmationData* purchase) {
  switch (source) {
    case EChestSource::XpRoad:
      // The id is captured by copy because the parameter is a reference and a retry can run after
      // this function has returned.
      return Retried([id] { return backend::XpRoadDataManager::Instance()->ClaimXpReward(id, true); }).Then(AsOpening);
    case EChestSource::TrophyRoad:
      return Retried([id] { return backend::TrophyRoadDataManager::Instance()->ClaimReward(id, true, nullptr); }).Then(AsOpening);
    case EChestSource::Bravery:
      return Retried([] { return backend::ChestsDataManager::Instance()->OpenChestBravery(); });
    case EChestSource::Stars:
      return Retried([] { return backend::ChestsDataManager::Instance()->OpenChestStars(); });
    case EChestSource::Purchase: {
      // The purchase data arrives as a plain pointer that a retry could outlive. The lambda
      // therefore shares ownership of a copy; a null purchase stays null.
      std::shared_ptr<const backend::PurchaseConfirmationData> kept;
      if (purchase != nullptr) kept = std::make_shared<const backend::PurchaseConfirmationData>(*purchase);
      return Retried([id, kept] { return backend::ChestsDataManager::Instance()->OpenChestFromPurchase(id, kept.get()); });
    }
    // A source without its own case is also opened by chest id.
    case EChestSource::Other:
    default:
      return Retried([id] { return backend::ChestsDataManager::Instance()->OpenChest(id); });
  }
}

void EnableMenuInteractions() {
  if (MetagameUI* menu = MetagameUI::Instance()) menu->EnableInteractions();
}

backend::Balances BalancesOf(const backend::UserData* user) {
  return user != nullptr ? backend::AnalyticsUtils::BalancesOf(*user) : backend::Balances{};
}

}  // namespace

UIChestManager::Backend& UIChestManager::Calls() {
  static Backend calls{OpenThroughBackend};
  return calls;
}

std::function<UIChestManager*()>& UIChestManager::Locator() {
  // Starts empty, so callers must test the function itself before calling it, and then the pointer
  // it returns.
  static std::function<UIChestManager*()> locator;
  return locator;
}

const std::vector<backend::ChestData>* UIChestManager::GetChestsToOpen() {
  const auto owned = backend::ChestsDataManager::Instance()->GetUserChestsData();
  // A record without a chest list also gives null, whereas an empty list gives a valid pointer to
  // an empty vector.
  if (owned == nullptr || !owned->chests) return nullptr;
  return &*owned->chests;
}

const std::vector<backend::ChestData>& UIChestManager::HaveChestToOpen(const backend::ChestsData* chests) {
  chestsToOpen_.clear();
  if (chests == nullptr || !chests->chests) return chestsToOpen_;
  for (const backend::ChestData& chest : *chests->chests) {
    // A missing opened value and an empty one both mean unopened; any other text excludes the
    // chest.
    if (chest.opened.value_or("").empty()) chestsToOpen_.push_back(chest);
  }
  // The reference is to the live queue, which later openings overwrite; copy it to keep the list.
  return chestsToOpen_;
}

void UIChestManager::CheckUnopenedChests(std::function<void()> onCompleted) {
  // Replaces any callback still waiting from an earlier check, which then never runs.
  onCompleted_ = std::move(onCompleted);
  if (MetagameUI* menu = MetagameUI::Instance()) menu->RefreshCardViews();
  const auto delivered = backend::ChestsDataManager::Instance()->GetChestsData();
  HaveChestToOpen(delivered.get());
  if (!chestsToOpen_.empty()) {
    chestIndex_ = 0;
    ShowNextChest();
    return;
  }
  // With nothing to open, the menu is released and the caller is told before this method returns.
  EnableMenuInteractions();
  CallCompletion();
}

void UIChestManager::ShowNextChest() {
  if (chestIndex_ >= 0 && static_cast<std::size_t>(chestIndex_) < chestsToOpen_.size()) {
    OpenChestParams params;
    params.chestSource = EChestSource::Other;
    params.chestId = chestsToOpen_[static_cast<std::size_t>(chestIndex_)]._id.value_or("");
    OpenChest(std::move(params));
    return;
  }
  CallCompletion();
}

bool UIChestManager::IsOpening() const {
  // running_ is never cleared, so null means only that no opening has started yet; a finished one
  // is recognised by IsDone and a closed view.
  if (running_ == nullptr) return false;
  return !running_->IsDone() || (view_ != nullptr && view_->GetIsOpen());
}

web::Future<web::Unit> UIChestManager::OpenChest(OpenChestParams chestParams) {
  if (IsOpening()) {
    engine::Logger::LogWarning("A chest is already being opened: the new opening is refused");
    // The refused request is dropped along with its onCompleted. The returned task may already be
    // done, when only the view is still open.
    return *running_;
  }
  SetOpenButton(false);
  // The closed chest can be shown before the backend answers only when the caller knows its type.
  if (!chestParams.chestType.empty() && view_ != nullptr) view_->ShowChest(chestParams.chestType, chestParams.chestSource);

  std::string id = chestParams.chestId;
  // Road claims are identified by the reward, so chestId is ignored for them.
  if (chestParams.chestSource == EChestSource::XpRoad || chestParams.chestSource == EChestSource::TrophyRoad) id = chestParams.rewardId;
  if (chestParams.chestSource == EChestSource::Purchase) {
    // The buyer's side knows only the reward reference, so the chest id is looked up among the
    // delivered, unopened chests.
    const auto delivered = backend::ChestsDataManager::Instance()->GetChestsData();
    HaveChestToOpen(delivered.get());
    if (chestsToOpen_.empty()) {
      EnableMenuInteractions();
      CallCompletion();
      return web::Future<web::Unit>::FromValue({});
    }
    const backend::ChestData* found = nullptr;
    for (const backend::ChestData& chest : chestsToOpen_) {
      if (chest.chestRewardReference.value_or("") == chestParams.rewardId) {
        found = &chest;
        // If several chests carry the same reference, the first in delivery order is opened.
        break;
      }
    }
    if (found == nullptr) {
      engine::Logger::LogError("Chest data not found, trying to open a chest that is not included in ChestsToOpen");
      return web::Future<web::Unit>::FromValue({});
    }
    id = found->_id.value_or("");
  }

  auto running = std::make_shared<web::Future<web::Unit>>();
  // Set before the backend is called, so a request made in the meantime is refused. The callback
  // shares the future and can finish it even if the service is gone.
  running_ = running;
  const EChestSource source = chestParams.chestSource;
  // The source and the purchase pointer are read here because the next statement moves chestParams
  // into the callback.
  web::Future<backend::OpenChestResult> call = Calls().open(source, id, chestParams.purchaseData.get());
  call.OnDone([this, alive = std::weak_ptr<bool>(alive_), running, params = std::move(chestParams)](
                  const web::Future<backend::OpenChestResult>& done) {
    if (alive.expired()) {
      // Nothing of the service may be touched here, but the task still ends for whoever waits on
      // it.
      running->Set({});
      return;
    }
    // HasError is tested before Get. An error, another status or missing rewards skips OnOpened
    // yet still ends the task normally, so the task's completion alone does not prove that a chest
    // was opened.
    if (!done.HasError() && done.Get().status == backend::ResultType::Success && done.Get().rewardData) {
      try {
        OnOpened(done.Get(), params);
      } catch (...) {
        // The caller's callbacks are not guarded: the task still ends.
        CallCompletion();
        ++chestIndex_;
        running->Fail(std::current_exception());
        return;
      }
    }
    // The callback runs while the task is still pending, so an OpenChest call made inside it is
    // refused.
    CallCompletion();
    // Advances after failures too, so index 0 becomes 1 whether or not the chest opened.
    ++chestIndex_;
    running->Set({});
  });
  return *running;
}

// Dereferences rewardData unchecked: the caller must have confirmed that it is present, as
// OpenChest does.
void UIChestManager::OnOpened(const backend::OpenChestResult& result, const OpenChestParams& params) {
  const backend::RewardData& rewards = *result.rewardData;
  if (params.chestSource == EChestSource::TrophyRoad) {
    SetOpenButton(false);
    ReportTrophyProgression(rewards);
  }
  // Rewards without a chest leave a default one in the queue, so front() below is valid in either
  // case.
  chestsToOpen_.assign(1, rewards.chest.value_or(backend::ChestData{}));
  if (view_ != nullptr) {
    view_->OpenChest(chestsToOpen_.front().type.value_or(""), params.chestSource, rewards, params.openInstantly);
  }
  // Runs after the view has received the rewards. If it throws, the road events below are not
  // emitted and OpenChest fails the task.
  Global::ActionExtensions::SafeInvoke(params.onCompleted);
  if (params.chestSource == EChestSource::XpRoad) MetagameEvents::Instance()->EventXpRoadPrizeClaimed.Emit();
  if (params.chestSource == EChestSource::TrophyRoad) MetagameEvents::Instance()->EventTophyRoadPrizeClaimed.Emit();
}

void UIChestManager::ReportTrophyProgression(const backend::RewardData& rewards) const {
  const auto user = backend::DataManagerBase::GetUserData();
  // Missing data is still reported: no chest gives an empty type, and no user gives zero trophies,
  // zero level and default balances.
  const std::string type = rewards.chest ? rewards.chest->type.value_or("") : "";
  backend::AnalyticsBridge::TrophyProgressionLog("", backend::TrophyRoadDataManager::Instance()->GetNextTrophiesNeededForReward(),
                                                 backend::AnalyticsUtils::GetChestId(type), 1, user ? user->trophies : 0, 0,
                                                 user ? user->playerLevel : 0, BalancesOf(user.get()));
}

// Makes no backend call and leaves running_, chestIndex_ and onCompleted_ alone; missing rewards
// reach the view as an empty set.
void UIChestManager::OpenChest(const backend::OpenChestResult& result, EChestSource chestSource) {
  SetOpenButton(false);
  const backend::RewardData rewards = result.rewardData.value_or(backend::RewardData{});
  chestsToOpen_.assign(1, rewards.chest.value_or(backend::ChestData{}));
  if (view_ != nullptr) view_->OpenChest(chestsToOpen_.front().type.value_or(""), chestSource, rewards, false);
}

void UIChestManager::OpenStadiumRankChestOnlyRender(const backend::RewardData& rewardData, const std::string& type) {
  backend::ChestData chest;
  chest._id = "";
  chest.type = type;
  chestsToOpen_.assign(1, chest);
  if (view_ != nullptr) view_->ShowChestOnlyRender(chest, rewardData);
}

void UIChestManager::ShowShopPackChestOnlyRender(const backend::CardsRewards& cardsRewards, std::int32_t goldAmount,
                                                 std::int32_t gemsAmount, const std::string& type) {
  backend::ChestData chest;
  chest._id = PLACEHOLDER_CHEST_ID;
  // Gold chests are displayed as royal gold; other types pass through unchanged.
  chest.type = type == backend::ChestTypes::CHEST_GOLD ? std::string(backend::ChestTypes::CHEST_ROYAL_GOLD) : type;
  backend::CardData card;
  card.code = "NA";
  card.type = "NA";
  card.name = "NA";
  card.amount = cardsRewards.Amount;
  card.level = cardsRewards.Level;
  card.referenceCardId = cardsRewards.ReferenceCardId;
  card._id = cardsRewards._Id;
  backend::RewardData rewards;
  // The list holds one entry whatever the amount: 20 copies of a card are one CardData with amount
  // 20.
  rewards.cardRewards = std::vector<backend::CardData>{card};
  rewards.gold = goldAmount;
  rewards.gems = gemsAmount;
  chestsToOpen_.assign(1, chest);
  if (view_ != nullptr) view_->ShowChestOnlyRender(chest, rewards);
}

// Sends fixed rewards with six identical cards straight to the view, leaving both the queue and
// the backend untouched.
void UIChestManager::DebugChest() {
  backend::ChestData chest;
  chest.type = "STADIUM_RANK_1";
  chest._id = PLACEHOLDER_CHEST_ID;
  backend::CardData card;
  card.code = "t1";
  card.amount = 1;
  card.level = 1;
  card.referenceCardId = "659ed5448054fe0157f1dbc9";
  card._id = "66ec2914085dc75865811915";
  card.type = "Tower";
  card.name = "MG_TowerBarrack";
  backend::RewardData rewards;
  rewards.cardRewards = std::vector<backend::CardData>(6, card);
  rewards.gold = 100;
  rewards.gems = 10;
  rewards.scrolls = 3;
  rewards.eventTickets = 5;
  rewards.chest = chest;
  if (view_ != nullptr) view_->OpenChest(*chest.type, EChestSource::Other, rewards, false);
}

void UIChestManager::CallCompletion() {
  if (!onCompleted_) return;
  // Emptied before the call, so the callback runs once and may start a new CheckUnopenedChests
  // without having its new callback erased.
  auto callback = std::move(onCompleted_);
  onCompleted_ = nullptr;
  callback();
}

// The calls in this class all pass false, blocking the tap before a chest is handed over; without
// a view it does nothing.
void UIChestManager::SetOpenButton(bool value) const {
  if (view_ != nullptr) view_->SetOpenButtonInteractable(value);
}

}  // namespace client::metagame
