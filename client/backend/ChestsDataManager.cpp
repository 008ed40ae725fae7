/*
 * Opens and unlocks chests through the backend provider and spreads each answer over the
 * analytics, the installed user, the card collection, the data cache and the settings manager. The
 * opening calls go through OnReward, which runs a set of steps only for a successful answer with a
 * payload and then passes the result on to the caller. Which steps run, and under which analytics
 * context, depends on where the chest came from. The fetches either cache their payload or just
 * return it. The time checks at the end read the cached cycle and the installed user, so both must
 * be loaded before a chest can be offered.
 */
#include "client/backend/ChestsDataManager.h"

#include "client/backend/Analytics.h"
#include "client/backend/CardsDataManager.h"
#include "client/backend/RoutesUrl.h"
#include "client/backend/SettingsDataManager.h"

namespace backend {
namespace {

// Absent actions leave the settings manager untouched, so an answer without them does not erase
// earlier ones.
void HandUserActions(const Opt<UserActionsData>& actions) {
  if (actions) SettingsDataManager::Instance()->SetUserActions(actions);
}

// The currency flows against the installed user, then the returned user installed with its own
// token.
void ReportAndInstall(const RewardData& reward, const std::string& context, const std::string& refId) {
  // Without a user there is nothing to compare or install; the caller's remaining steps still run.
  if (!reward.user) return;
  AnalyticsUtils::ReportCurrencyAnalytic(*reward.user, "source", context, refId);
  // Must follow the report. With 100 gold installed and 150 returned, the report sees a gain of
  // 50; installed first, it would compare 150 with 150.
  DataManagerBase::SetUserData(*reward.user, reward.user->token);
}

// Points into `reward`, so it is valid only as long as that record is.
const UserData* UserOf(const RewardData& reward) { return reward.user ? &*reward.user : nullptr; }

std::string ChestType(const RewardData& reward) { return reward.chest ? reward.chest->type.value_or("") : ""; }

// The chest's analytics reference id (fresh on every call when it has none), or a fresh one.
std::string RefIdOf(const RewardData& reward) {
  return reward.chest ? reward.chest->GetAnalyticsRefId() : AnalyticsUtils::GenerateId();
}

// The steps of a plain opening from any source, context C.
void RewardSteps(const RewardData& reward, const std::string& context) {
  AnalyticsUtils::ReportItemChestAnalytics(ChestType(reward), &reward, UserOf(reward), context, false, true);
  ReportAndInstall(reward, context, RefIdOf(reward));
  // `userCards` is the full collection, not just the cards won; when it is absent the cached cards
  // stay.
  CardsDataManager::Instance()->SetCardsData(reward.userCards);
  // Caches a copy, because `reward` is only a reference into the answer being handled.
  DataManagerBase::Cache().UpdateOrAddData(std::make_shared<RewardData>(reward));
  HandUserActions(reward.userActions);
}

// "free" for an offer that cost nothing in either coin; anything else, or no purchase, is a
// purchase with virtual currency.
std::string PurchaseContext(const PurchaseConfirmationData* purchase) {
  // Both costs must be zero or less: 0 hard and 0 soft gives "free", while 0 hard and 100 soft
  // does not. A confirmation without `inAppPurchase` also counts as paid.
  const bool free = purchase != nullptr && purchase->inAppPurchase && purchase->inAppPurchase->costHardCoin <= 0 &&
                    purchase->inAppPurchase->costSoftCoin <= 0;
  return free ? "free" : "virtual_currency_purchase";
}

// Does the work of RewardSteps for a bought chest, but writes the chest-open log, the item flow
// and the card report itself, so that they carry one reference id and the purchase context.
void PurchaseRewardSteps(const RewardData& reward, const PurchaseConfirmationData* purchase) {
  // Taken once: every report of a purchase opening shares it.
  const std::string refId = RefIdOf(reward);
  const std::string type = ChestType(reward);
  const std::string subfamily = AnalyticsUtils::GetChestSubFamily(type);
  const std::string context = PurchaseContext(purchase);
  ReportAndInstall(reward, context, refId);
  CardsDataManager::Instance()->SetCardsData(reward.userCards);
  DataManagerBase::Cache().UpdateOrAddData(std::make_shared<RewardData>(reward));
  // The context becomes "free_chest" or "virtual_currency_purchase_chest" here, while the two
  // reports below use it without the suffix.
  AnalyticsBridge::ChestOpenLog(
      {context + "_chest", reward.chest ? reward.chest->chestRewardReference.value_or("") : "", subfamily, refId, ""});
  // Balances come from the returned user, so they are those after the opening; an answer without a
  // user reports default ones.
  const Balances balances = reward.user ? AnalyticsUtils::BalancesOf(*reward.user) : Balances{};
  AnalyticsBridge::ItemFlowLog(refId, "source", "chest", subfamily, type, 1, context, balances);
  AnalyticsUtils::ReportItemsCardsAnalytics(refId, &reward, UserOf(reward), context, true);
  HandUserActions(reward.userActions);
}

// Differs from RewardSteps in two ways: the currency report uses a fixed reference id instead of
// the chest's, and the reward is not put in the data cache.
void UnlockSteps(const RewardData& reward) {
  ReportAndInstall(reward, "star_system", "star_system_unlock");
  AnalyticsUtils::ReportItemChestAnalytics(ChestType(reward), &reward, UserOf(reward), "star_system_unlock", false, true);
  CardsDataManager::Instance()->SetCardsData(reward.userCards);
  HandUserActions(reward.userActions);
}

bool OnTime(const ChestRewardData* chest, const DateTime& now) {
  if (chest == nullptr) return false;
  // Checked before the user, so a chest marked this way opens even when no user is installed.
  if (chest->openInTime == ChestsDataManager::RIGHT_NOW) return true;
  // The waiting time is inclusive: with `nextChestWaiting` at 12:00 the chest opens at 12:00
  // exactly. Without an installed user the answer is no.
  const auto user = DataManagerBase::GetUserData();
  // Instants compare whatever their zone; one without a zone counts as UTC.
  return user != nullptr && !user->nextChestWaiting.IsAfter(now);
}

}  // namespace

std::shared_ptr<ChestsData> ChestsDataManager::GetChestsData() const { return Cache().GetData<ChestsData>(); }
void ChestsDataManager::SetChestsData(std::shared_ptr<ChestsData> chests) { Cache().UpdateOrAddData(std::move(chests)); }
std::shared_ptr<UserChestsData> ChestsDataManager::GetUserChestsData() const { return Cache().GetData<UserChestsData>(); }
void ChestsDataManager::SetUserChestsData(std::shared_ptr<UserChestsData> chests) {
  Cache().UpdateOrAddData(std::move(chests));
}
// Returns what the last successful GetChestsRewardByArenaAsync stored; it sends no request.
std::shared_ptr<ChestsRewardResultData> ChestsDataManager::GetChestsRewardDataByArena() const {
  return Cache().GetData<ChestsRewardResultData>();
}

Async<std::shared_ptr<const IResult>> ChestsDataManager::GetChestsRewardByArenaAsync() {
  return Provider()
      .GetChestsRewardByArena(RoutesUrl::URL_CHEST_BY_ARENA, GetToken())
      .Then([](const ChestsRewardByArenaResult& result) -> std::shared_ptr<const IResult> {
        // A failed or empty answer leaves the earlier cycle in the cache. On success the cache is
        // filled before the caller's own continuation sees the result.
        if (result.status == ResultType::Success && result.chestsRewardResult) {
          Cache().UpdateOrAddData(std::make_shared<ChestsRewardResultData>(*result.chestsRewardResult));
        }
        return std::make_shared<ChestsRewardByArenaResult>(result);
      });
}

namespace {
// `steps` is copied into the continuation, since the answer may come after the calling function
// has returned. The result goes back unchanged in every case, so callers still have to check its
// status.
template <class Steps>
Async<OpenChestResult> OnReward(Async<OpenChestResult> call, Steps steps) {
  return call.Then([steps](const OpenChestResult& result) {
    if (result.status == ResultType::Success && result.rewardData) steps(*result.rewardData);
    return result;
  });
}
}  // namespace

Async<OpenChestResult> ChestsDataManager::OpenChest(const std::string& chestId) {
  return OnReward(Provider().OpenChest(RoutesUrl::URL_OPEN_CHEST, GetToken(), chestId, GetUserId()),
                  [](const RewardData& reward) { RewardSteps(reward, "free_gift"); });
}

// Sends only the token, with no chest id or user id; OpenChestStars does the same.
Async<OpenChestResult> ChestsDataManager::OpenChestBravery() {
  return OnReward(Provider().OpenChest(RoutesUrl::URL_OPEN_CHEST_BRAVERY, GetToken()),
                  [](const RewardData& reward) { RewardSteps(reward, "daily_chest"); });
}

Async<OpenChestResult> ChestsDataManager::OpenChestStars() {
  return OnReward(Provider().OpenChest(RoutesUrl::URL_OPEN_CHEST_STARS, GetToken()),
                  [](const RewardData& reward) { RewardSteps(reward, "star_system"); });
}

Async<OpenChestResult> ChestsDataManager::OpenChestFromPurchase(const std::string& chestId,
                                                                const PurchaseConfirmationData* purchase) {
  // The purchase record is read when the answer comes: the caller's may be gone by then.
  std::optional<PurchaseConfirmationData> kept;
  if (purchase != nullptr) kept = *purchase;
  // A missing purchase stays a null pointer here, which PurchaseContext reports as a paid opening.
  return OnReward(Provider().OpenChest(RoutesUrl::URL_OPEN_CHEST_PURCHASE, GetToken(), chestId, GetUserId()),
                  [kept](const RewardData& reward) { PurchaseRewardSteps(reward, kept ? &*kept : nullptr); });
}

Async<OpenChestResult> ChestsDataManager::UnlockChestCycle() {
  return OnReward(Provider().UnlockChestCycle(RoutesUrl::UNLOCK_CHEST_CYCLE, GetToken()), UnlockSteps);
}

Async<FormChestToUserResult> ChestsDataManager::FormChestToUser() {
  return Provider()
      .FormChestsToUser(RoutesUrl::FORM_CHESTS_TO_USER, GetToken(), GetUserId())
      .Then([](const FormChestToUserResult& result) {
        // Returning early leaves settings, cached chests and user actions as they were.
        if (result.status != ResultType::Success || !result.formToUserData) return result;
        const FormToUserData& form = *result.formToUserData;
        SettingsDataManager::Instance()->SetUserSettings(form.settings);
        auto granted = std::make_shared<ChestsData>();
        // Makes the list present even when no chest was granted, so the cache holds an empty list
        // rather than an absent one. The push_back below needs it too.
        granted->chests.emplace();
        if (form.chest) granted->chests->push_back(*form.chest);
        Cache().UpdateOrAddData(std::move(granted));
        HandUserActions(form.userActions);
        return result;
      });
}

// `id` is captured by value because the caller's string may be gone when the answer comes. The
// reward is not cached, and a failure is logged but still returned.
Async<ChestRewardDataResult> ChestsDataManager::GetChestRewardByIdAsync(const std::string& id) {
  return Provider()
      .GetChestRewardById(RoutesUrl::URL_GET_CHEST_REWARD_BY_ID, GetToken(), id)
      .Then([id](const ChestRewardDataResult& result) {
        if (result.status == ResultType::Error) AnalyticsBridge::LogError("Error on get chest reward: " + id);
        return result;
      });
}

Async<ChestResult> ChestsDataManager::GetChestByIdAsync(const std::string& id) {
  return Provider().GetChestById(RoutesUrl::URL_GET_CHEST_BY_ID, GetToken(), id);
}

// Both public checks apply the same rule through OnTime, so a change there affects both.
bool ChestsDataManager::IsOnTimeToOpen(const ChestRewardData* chest, const DateTime& now) { return OnTime(chest, now); }
bool ChestsDataManager::CycleIsOnTimeToOpen(const ChestRewardData* chest, const DateTime& now) {
  return OnTime(chest, now);
}

// Gives the cycle's current chest only when the user has enough stars and the waiting time is
// over; otherwise nullptr, with no hint as to which condition failed. The pointer keeps the whole
// cycle record alive even after the cache replaces it, and writing through it changes the shared
// record.
std::shared_ptr<ChestRewardData> ChestsDataManager::GetAvailableChestsStarSystem(const DateTime& now) const {
  const auto user = GetUserData();
  const auto cycle = GetChestsRewardDataByArena();
  if (!user || !cycle || !cycle->currentChestReward) return nullptr;
  // Shares the cached cycle.
  std::shared_ptr<ChestRewardData> chest(cycle, &*cycle->currentChestReward);
  // Reaching the requirement exactly is enough: 10 stars open a chest that needs 10, 9 do not.
  if (user->stars < chest->starsRequiredToOpen) return nullptr;
  return CycleIsOnTimeToOpen(chest.get(), now) ? chest : nullptr;
}

}  // namespace backend
