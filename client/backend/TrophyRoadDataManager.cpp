/*
 * Keeps the trophy road in the data cache and answers questions about it by combining three
 * sources: the cached road, the installed user's trophies and the claimed ids in the user actions.
 * The fetches fill the cache and the look-ups only read it, so they give null, 0 or an empty list
 * until the records are there. Look-ups that return a shared pointer point into the cached road
 * and keep all of it alive. A claim passes its answer on to analytics, the user actions, the cards
 * and the cache before the caller sees the result.
 */
#include "client/backend/TrophyRoadDataManager.h"

#include <algorithm>

#include "client/backend/Analytics.h"
#include "client/backend/CardsDataManager.h"
#include "client/backend/RoutesUrl.h"
#include "client/backend/SaveGameManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/StagesData.h"

namespace backend {
namespace {

// The first reward of a step, the one every look-up reads; null without rewards.
const TrophyRoadRewardData* StepReward(const TrophyRoadData& step) {
  // The pointer leads into the step's own list, so it is good only while the road that holds the
  // step is alive.
  return step.Rewards && !step.Rewards->empty() ? &step.Rewards->front() : nullptr;
}

// A step without its `trophyRoad` record counts as requiring 0 trophies, so a player with 0 or
// more has reached it.
std::int32_t Requirement(const TrophyRoadData& step) {
  return step.trophyRoad ? step.trophyRoad->TrophyRequirement : 0;
}


// Index of the current arena's entry: the first whose id is the current arena id, else 0;
// none without a road or arenas.
std::optional<std::size_t> CurrentArenaEntry(const ArenasTrophyRoadData* road) {
  if (road == nullptr || !road->ArenaTrophyRoad || road->ArenaTrophyRoad->empty()) return std::nullopt;
  // Empty while the user or the admin settings are missing; unless an arena has an empty id, the
  // search then ends at entry 0.
  const std::string id = GetCurrentArenaId();
  const auto& arenas = *road->ArenaTrophyRoad;
  for (std::size_t i = 0; i < arenas.size(); ++i) {
    if (arenas[i].Arena && arenas[i].Arena->_Id == id) return i;
  }
  // Callers can't tell this fallback from a real match on the first arena; only a missing or empty
  // road gives no index.
  return 0;
}

}  // namespace

std::shared_ptr<ArenasTrophyRoadData> TrophyRoadDataManager::GetTrophyRoadData() const {
  return Cache().GetData<ArenasTrophyRoadData>();
}
void TrophyRoadDataManager::SetTrophyRoadArenaData(std::shared_ptr<ArenasTrophyRoadData> road) {
  Cache().UpdateOrAddData(std::move(road));
}
void TrophyRoadDataManager::SetTrophyClaimedRewardsData(std::shared_ptr<TrophyClaimedRewardsData> claimed) {
  Cache().UpdateOrAddData(std::move(claimed));
}

std::int32_t TrophyRoadDataManager::GetTrophiesSinceLastOpenedMenu() const {
  return SaveGameManager::GetTrophiesSinceLastOpenedMainMenu();
}
void TrophyRoadDataManager::SetTrophiesSinceLastOpenedMenu(std::int32_t trophies) {
  SaveGameManager::SetTrophiesSinceLastOpenedMainMenu(trophies);
}
Text TrophyRoadDataManager::GetArenaSinceLastOpenedMenu() const { return SaveGameManager::GetArenaSinceLastOpenedMainMenu(); }
void TrophyRoadDataManager::SetArenaSinceLastOpenedMenu(const Text& arenaId) {
  SaveGameManager::SetArenaSinceLastOpenedMainMenu(arenaId);
}

Async<std::shared_ptr<const IResult>> TrophyRoadDataManager::GetArenaTrophyRoadAsync() {
  return Provider()
      .GetArenaTrophyRoad(RoutesUrl::URL_TROPHY_ROAD_UI, GetToken())
      .Then([](const TrophyRoadUiResult& result) -> std::shared_ptr<const IResult> {
        if (result.status == ResultType::Success && result.arenasTrophyRoadData) {
          // The cache gets a copy of its own, separate from the one returned to the caller below.
          Instance()->SetTrophyRoadArenaData(std::make_shared<ArenasTrophyRoadData>(*result.arenasTrophyRoadData));
        }
        return std::make_shared<TrophyRoadUiResult>(result);
      });
}

// The record stored here does not affect GetTrophyRoadAvailableRewards, which takes the claimed
// ids from the user actions.
Async<std::shared_ptr<const IResult>> TrophyRoadDataManager::GetTrophyClaimedRewardsAsync() {
  return Provider()
      .GetTrophiesRewardsClaimed(RoutesUrl::URL_CLAIMED_TROPHY_REWARDS, GetToken())
      .Then([](const TrophyClaimedRewardsResult& result) -> std::shared_ptr<const IResult> {
        if (result.status == ResultType::Success && result.reward) {
          Instance()->SetTrophyClaimedRewardsData(std::make_shared<TrophyClaimedRewardsData>(*result.reward));
        }
        return std::make_shared<TrophyClaimedRewardsResult>(result);
      });
}

Async<ClaimRewardResult> TrophyRoadDataManager::ClaimReward(const std::string& rewardId, std::int32_t amount,
                                                            const std::string& cardChoiceId) {
  return Provider()
      .ClaimReward(RoutesUrl::URL_CLAIM_TROPHY_REWARD, GetToken(), rewardId, cardChoiceId)
      .Then([amount](const ClaimRewardResult& result) {
        // A Success without reward data is returned as it came too: nothing is logged, installed
        // or cached.
        if (result.status != ResultType::Success || !result.rewardData) return result;
        const RewardData& reward = *result.rewardData;
        // Against the installed user: this claim installs none.
        const auto user = GetUserData();
        // A named object, because `player` refers to it for the rest of the callback when no user
        // is installed.
        const UserData none;
        const UserData& player = user ? *user : none;
        AnalyticsBridge::TrophyProgressionLog("", Instance()->GetNextTrophiesNeededForReward(), "card_choice", amount,
                                              player.trophies, 0, player.playerLevel, AnalyticsUtils::BalancesOf(player));
        // An answer without user actions keeps the present ones, so the claimed ids known so far
        // are not lost.
        if (reward.userActions) SettingsDataManager::Instance()->SetUserActions(reward.userActions);
        CardsDataManager::Instance()->SetCardsData(reward.userCards);
        Cache().UpdateOrAddData(std::make_shared<RewardData>(reward));
        return result;
      });
}

Async<ClaimRewardResult> TrophyRoadDataManager::ClaimReward(const std::string& rewardId, bool updateUser,
                                                            const TrophyRoadRewardData* trophyRewardData) {
  // The reward's kind is read when the answer comes: the caller's record may be gone by then.
  std::optional<Text> kind;
  // Two layers of absence: the outer optional stays empty when no record was passed, the inner
  // Text is empty when the record has no type.
  if (trophyRewardData != nullptr) kind = trophyRewardData->Type;
  return Provider()
      .ClaimReward(RoutesUrl::URL_CLAIM_TROPHY_REWARD, GetToken(), rewardId)
      .Then([updateUser, kind](const ClaimRewardResult& result) {
        if (result.status != ResultType::Success || !result.rewardData) return result;
        const RewardData& reward = *result.rewardData;
        if (reward.userActions) SettingsDataManager::Instance()->SetUserActions(reward.userActions);
        std::string refId;
        if (reward.chest) {
          // The chest's id also labels the currency report below. A chest takes precedence over
          // the kind, and with neither the label stays empty.
          refId = reward.chest->GetAnalyticsRefId();
          AnalyticsUtils::ReportItemChestAnalytics(reward.chest->type.value_or(""), &reward,
                                                   reward.user ? &*reward.user : nullptr, "trophy_road", false, true);
        } else if (kind) {
          refId = *kind == "SoftCoin" ? "coins_reward" : "gems_reward";
        }
        if (reward.user) {
          // Reported before SetUserData, so whatever reads the installed user during the report
          // still finds the one from before the claim.
          AnalyticsUtils::ReportCurrencyAnalytic(*reward.user, "source", "trophy_road", refId);
          // With `updateUser` false the installed user keeps its old balances; the new ones are
          // then found only in the returned result and the cached RewardData.
          if (updateUser) SetUserData(*reward.user, reward.user->token);
        }
        CardsDataManager::Instance()->SetCardsData(reward.userCards);
        Cache().UpdateOrAddData(std::make_shared<RewardData>(reward));
        return result;
      });
}

std::shared_ptr<ArenaTrophyRoadData> TrophyRoadDataManager::GetCurrentArenaTrophyRoad() const {
  const auto road = GetTrophyRoadData();
  const auto at = CurrentArenaEntry(road.get());
  if (!at) return nullptr;
  // An index exists only for a road with a non-empty arena list, so both dereferences hold without
  // another check. The pointer shares ownership of the road, so a later fetch that replaces the
  // cached road does not invalidate it.
  return {road, &(*road->ArenaTrophyRoad)[*at]};
}

std::int32_t TrophyRoadDataManager::GetCurrentArenaIndex() const {
  const auto road = GetTrophyRoadData();
  return static_cast<std::int32_t>(CurrentArenaEntry(road.get()).value_or(0));
}

// An unknown id gives null here, unlike the current-arena look-up, which falls back to the first
// entry.
std::shared_ptr<ArenaData> TrophyRoadDataManager::GetArena(const std::string& arenaId) const {
  const auto road = GetTrophyRoadData();
  if (!road || !road->ArenaTrophyRoad) return nullptr;
  for (auto& entry : *road->ArenaTrophyRoad) {
    if (entry.Arena && entry.Arena->_Id == arenaId) return {road, &*entry.Arena};
  }
  return nullptr;
}

float TrophyRoadDataManager::GetArenaProgressionValue(const ArenaData* arena, std::int32_t trophies) {
  // Equal bounds would make the division below divide by zero.
  if (arena == nullptr || arena->MinTrophis == arena->MaxTrophis) return 0;
  // Widened to 64 bits so that the subtractions cannot overflow. With bounds 400 and 800, 500
  // trophies give 100 / 400 = 0.25; 900 give 1.25, clamped to 1, and 300 give -0.25, clamped to 0.
  const float value = static_cast<float>(static_cast<std::int64_t>(trophies) - arena->MinTrophis) /
                      static_cast<float>(static_cast<std::int64_t>(arena->MaxTrophis) - arena->MinTrophis);
  return std::clamp(value, 0.0f, 1.0f);
}

std::shared_ptr<TrophyRoadData> TrophyRoadDataManager::GetCurrentTrophyRoadPrize() const {
  const auto user = GetUserData();
  const auto arena = GetCurrentArenaTrophyRoad();
  if (!user || !arena || !arena->TrophyRoads || arena->TrophyRoads->empty()) return nullptr;
  auto& steps = *arena->TrophyRoads;
  for (auto& step : steps) {
    // Takes the first match in list order, so it is the nearest goal only if the steps are sorted
    // by requirement. With steps at 100, 200 and 300, a player with 200 has reached the second and
    // gets the one at 300; with 300 the loop ends and the step at 100 is returned.
    if (user->trophies < Requirement(step)) return {arena, &step};
  }
  // Every step reached: the first one again.
  return {arena, &steps.front()};
}

std::int32_t TrophyRoadDataManager::GetNextTrophiesNeededForReward() const {
  const auto arena = GetCurrentArenaTrophyRoad();
  if (!arena || !GetUserData()) return 0;
  if (!arena->TrophyRoads || arena->TrophyRoads->empty()) return arena->Arena ? arena->Arena->MinTrophis : 0;
  // The checks above cover the cases in which GetCurrentTrophyRoadPrize returns null, so the two
  // must be changed together. Once every step is reached this is the first step's requirement,
  // which may lie below the player's trophies: with steps at 100 and 200, 350 trophies give 100.
  return Requirement(*GetCurrentTrophyRoadPrize());
}

std::shared_ptr<TrophyRoadRewardData> TrophyRoadDataManager::GetTrophyRoadReward(const std::string& trophyRewardId) const {
  const auto road = GetTrophyRoadData();
  if (!road || !road->ArenaTrophyRoad) return nullptr;
  for (auto& arena : *road->ArenaTrophyRoad) {
    if (!arena.TrophyRoads) continue;
    for (auto& step : *arena.TrophyRoads) {
      // Compares the first reward only, as StepReward does; the id of a second reward in a step is
      // not found.
      if (step.Rewards && !step.Rewards->empty() && step.Rewards->front()._id == trophyRewardId) {
        return {road, &step.Rewards->front()};
      }
    }
  }
  return nullptr;
}

void TrophyRoadDataManager::GetTrophyRoadAvailableRewards(std::vector<std::string>& rewards) const {
  // Cleared before any check, so an early return leaves an empty list and not the ids of the
  // previous call.
  rewards.clear();
  const auto user = GetUserData();
  const auto road = GetTrophyRoadData();
  const auto actions = SettingsDataManager::Instance()->GetUserActions();
  // Without the claimed list nothing is offered, since a claimed reward could not be told from an
  // open one. An empty list is different: it makes every reached reward available.
  if (!user || !road || !road->ArenaTrophyRoad || !actions || !actions->trophyRoadRewardsClaimed) return;
  const auto& claimed = *actions->trophyRoadRewardsClaimed;
  for (const auto& arena : *road->ArenaTrophyRoad) {
    if (!arena.TrophyRoads) continue;
    for (const auto& step : *arena.TrophyRoads) {
      const auto* reward = StepReward(step);
      // Meeting the requirement exactly is enough. With steps at 100, 200 and 300, 200 trophies
      // and the first reward claimed, only the second step's id is added.
      if (user->trophies < Requirement(step) || reward == nullptr) continue;
      const std::string id = reward->_id.value_or("");
      if (std::find(claimed.begin(), claimed.end(), id) == claimed.end()) rewards.push_back(id);
    }
  }
}

bool TrophyRoadDataManager::HasTrophyRoadRewardsToClaim() {
  // Overwrites the member list on each call, which is why this check is not const while the
  // look-up it uses is.
  GetTrophyRoadAvailableRewards(_tempTrophyRoadRewardsToClaim);
  return !_tempTrophyRoadRewardsToClaim.empty();
}

}  // namespace backend
