/*
 * Keeps the XP road, the claimed rewards and the player's level progress in the shared cache, and
 * claims rewards through the provider. Fetched data passes through the setters, and storing a road
 * recomputes the progress from it and the installed user. A successful claim spreads the reply
 * over the settings and cards managers and the cache, then reports it to analytics. The lookups
 * read the cached road and return empty results while there is none.
 */
#include "client/backend/XpRoadDataManager.h"

#include <algorithm>

#include "client/backend/Analytics.h"
#include "client/backend/CardsDataManager.h"
#include "client/backend/RoutesUrl.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/StoreOnSuccess.h"

namespace backend {
namespace {

// The road's slot infos in road order; slots without one take no part.
std::vector<const RoadInfoData*> SlotInfos(const RoadData* road) {
  // The pointers lead into the road's own slots, so they hold only as long as that road lives and
  // its list is unchanged.
  std::vector<const RoadInfoData*> infos;
  if (road == nullptr || !road->xpRoadsData) return infos;
  for (const auto& slot : *road->xpRoadsData) {
    if (slot.RoadInfo) infos.push_back(&*slot.RoadInfo);
  }
  return infos;
}

// The item report of a claim's reward. A reward without its chest reports no chest: its cards
// still come in as sources, under a fresh reference id.
void ReportClaim(const RewardData& reward, const UserData* user) {
  if (reward.chest) {
    AnalyticsUtils::ReportItemChestAnalytics(reward.chest->type.value_or(""), &reward, user, "xp_road", false, true);
  } else {
    AnalyticsUtils::ReportItemsCardsAnalytics(AnalyticsUtils::GenerateId(), &reward, user, "xp_road", true);
  }
}

}  // namespace

std::shared_ptr<RoadData> XpRoadDataManager::GetXpRoadData() const { return Cache().GetData<RoadData>(); }

void XpRoadDataManager::SetXpRoadData(std::shared_ptr<RoadData> road) {
  // The road must be in the cache first, because UpdateXpInLevel reads it back from there.
  Cache().UpdateOrAddData(std::move(road));
  UpdateXpInLevel();
}

void XpRoadDataManager::SetXpClaimedRewardsData(std::shared_ptr<ClaimedRewardsData> claimed) {
  Cache().UpdateOrAddData(std::move(claimed));
}

std::int32_t XpRoadDataManager::GetUserMaxLevel() const {
  std::int32_t highest = 0;  // no road, or no slot with an info
  for (const RoadInfoData* info : SlotInfos(GetXpRoadData().get())) highest = std::max(highest, info->PlayerLevel);
  return highest;
}

void XpRoadDataManager::GetXpRoadAvailableRewards(std::vector<std::string>& rewardIds) const {
  rewardIds.clear();
  const auto road = GetXpRoadData();
  const auto user = GetUserData();
  if (!road || !road->xpRoadsData || !user) return;
  for (const auto& slot : *road->xpRoadsData) {
    // Slots count once the player's XP reaches their requirement: with 250 XP, slots at 100 and
    // 250 are in and one at 400 is out. Claimed rewards are not filtered out, and a reward without
    // an id adds an empty text.
    if (!slot.RoadInfo || slot.RoadInfo->XpRequirement > user->playerXP || !slot.Rewards) continue;
    for (const auto& reward : *slot.Rewards) rewardIds.push_back(reward._id.value_or(""));
  }
}

std::optional<RoadRewardData> XpRoadDataManager::GetXpRoadReward(const std::string& rewardId) const {
  const auto road = GetXpRoadData();
  if (!road || !road->xpRoadsData) return std::nullopt;
  for (const auto& slot : *road->xpRoadsData) {
    if (!slot.Rewards) continue;
    for (const auto& reward : *slot.Rewards) {
      // An absent id equals no text, not even an empty one, so a reward without an id is never
      // found. The caller gets a copy, not a view into the cached road.
      if (reward._id == rewardId) return reward;
    }
  }
  return std::nullopt;
}

Async<std::shared_ptr<const IResult>> XpRoadDataManager::GetXpRoadAsync() {
  // Storing goes through the setter, not straight to the cache, so that the level progress follows
  // the new road.
  return StoreOnSuccess(Provider().GetRoad(RoutesUrl::URL_XP_ROAD_UI, GetToken()),
                        [](auto road) { Instance()->SetXpRoadData(std::move(road)); });
}

Async<std::shared_ptr<const IResult>> XpRoadDataManager::GetXpClaimedRewardsAsync() {
  return StoreOnSuccess(Provider().GetXpRewardsClaimed(RoutesUrl::URL_CLAIMED_XP_REWARDS, GetToken()),
                        [](auto claimed) { Instance()->SetXpClaimedRewardsData(std::move(claimed)); });
}

Async<ClaimRewardResult> XpRoadDataManager::ClaimXpReward(const std::string& rewardId, const std::string& cardChoiceId) {
  return Provider().ClaimReward(RoutesUrl::URL_CLAIM_XP_REWARD, GetToken(), rewardId, cardChoiceId).Then([](const ClaimRewardResult& result) {
    // A failure, or a success without reward data, goes back to the caller with nothing installed
    // or reported.
    if (result.status != ResultType::Success || !result.rewardData) return result;
    const RewardData& reward = *result.rewardData;
    // Absent actions leave the installed ones alone; the cards below are handed on without such a
    // check.
    if (reward.userActions) SettingsDataManager::Instance()->SetUserActions(reward.userActions);
    CardsDataManager::Instance()->SetCardsData(reward.userCards);
    Cache().UpdateOrAddData(std::make_shared<RewardData>(reward));
    // This overload neither installs the reply's user nor reports currency, so the report takes
    // the installed user.
    ReportClaim(reward, GetUserData().get());
    return result;
  });
}

// The claim without a card choice. Pass a choice to the other overload as a std::string: a string
// literal converts to bool first and would land here.
Async<ClaimRewardResult> XpRoadDataManager::ClaimXpReward(const std::string& rewardId, bool updateUser) {
  return Provider().ClaimReward(RoutesUrl::URL_CLAIM_XP_REWARD, GetToken(), rewardId).Then([updateUser](const ClaimRewardResult& result) {
    if (result.status != ResultType::Success || !result.rewardData) return result;
    const RewardData& reward = *result.rewardData;
    if (reward.userActions) SettingsDataManager::Instance()->SetUserActions(reward.userActions);
    if (reward.user) {
      // Against the installed balances, so before the returned user is installed.
      const std::string refId = reward.chest ? reward.chest->GetAnalyticsRefId() : AnalyticsUtils::GenerateId();
      AnalyticsUtils::ReportCurrencyAnalytic(*reward.user, "source", "xp_road", refId);
      // With updateUser false the currency is still reported, but the installed user stays as it
      // was.
      if (updateUser) SetUserData(*reward.user, std::nullopt);
    }
    CardsDataManager::Instance()->SetCardsData(reward.userCards);
    Cache().UpdateOrAddData(std::make_shared<RewardData>(reward));
    ReportClaim(reward, reward.user ? &*reward.user : nullptr);
    return result;
  });
}

std::shared_ptr<UserLvlData> XpRoadDataManager::GetUserLvlData() const { return Cache().GetData<UserLvlData>(); }
void XpRoadDataManager::SetUserLvlData(std::shared_ptr<UserLvlData> level) { Cache().UpdateOrAddData(std::move(level)); }

void XpRoadDataManager::UpdateXpInLevel() {
  // No installed user: nothing to measure, and the earlier progress stays.
  const auto user = GetUserData();
  if (!user) return;
  SetUserLvlData(std::make_shared<UserLvlData>(LevelProgress(GetXpRoadData().get(), user->playerLevel, user->playerXP)));
}

// Turns total XP into progress within the level. With slots at level 2, 3 and 4 requiring 100, 250
// and 450, level 3 with 300 XP gives 50 of 200. Level 1 with 40 XP gives 40 of 100, and level 4
// with 500 XP gives 50 of 450. The span is 0 when there are no slots, so check it before dividing
// by it.
UserLvlData XpRoadDataManager::LevelProgress(const RoadData* road, std::int32_t playerLevel, std::int32_t playerXp) {
  const auto infos = SlotInfos(road);
  UserLvlData progress{playerLevel, 0, playerXp};  // no road, or no slots: span 0
  if (infos.empty()) return progress;
  std::size_t current = infos.size();  // none yet
  std::size_t next = 0;
  // Stops at the first slot above the player's level, so the slots must be in ascending level
  // order. If the road skips a level, the last slot below it counts as the current one.
  for (std::size_t i = 0; i < infos.size() && infos[i]->PlayerLevel <= playerLevel; ++i) {
    current = i;
    next = i + 1 < infos.size() ? i + 1 : i;
  }
  if (current == infos.size()) {
    // Below the first slot's level.
    progress.playerMaxXPInLvl = infos.front()->XpRequirement;
    return progress;
  }
  const std::int32_t base = infos[current]->XpRequirement;
  // At or past the last slot the span is that slot's own requirement.
  progress.playerMaxXPInLvl = next == current ? base : infos[next]->XpRequirement - base;
  // playerXp is the total over all levels, so the current slot's requirement is taken off.
  progress.playerCurrentXPInLvl = playerXp - base;
  return progress;
}

}  // namespace backend
