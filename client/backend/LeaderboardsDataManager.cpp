/*
 * Fetches the leaderboards and reward tables, claims prizes and works out the player's global
 * rank. Each request goes out with the token stored at that moment; a chained step copies a
 * complete answer into the shared cache and hands the result on unchanged, failed or not. The
 * getters and the rank read just that cache, so they show the last stored record, not the
 * backend's present state.
 */
#include "client/backend/LeaderboardsDataManager.h"

#include <algorithm>
#include <vector>

#include "client/backend/CardsDataManager.h"
#include "client/backend/RoutesUrl.h"

namespace backend {
namespace {

// Copies a concrete result to the heap behind the common IResult interface, so that fetches with
// different result types fit one task list.
template <class R>
std::shared_ptr<const IResult> AsResult(const R& result) {
  return std::make_shared<R>(result);
}

}  // namespace

std::shared_ptr<LeaderboardUiData> LeaderboardsDataManager::GetLeaderboardUiData() const {
  return Cache().GetData<LeaderboardUiData>();
}
void LeaderboardsDataManager::SetLeaderboardUiData(std::shared_ptr<LeaderboardUiData> data) {
  Cache().UpdateOrAddData(std::move(data));
}
std::shared_ptr<LeaderboardsRewardsListData> LeaderboardsDataManager::GetLeaderboardRewardsData() const {
  return Cache().GetData<LeaderboardsRewardsListData>();
}
void LeaderboardsDataManager::SetLeaderboardRewardsData(std::shared_ptr<LeaderboardsRewardsListData> data) {
  Cache().UpdateOrAddData(std::move(data));
}
std::shared_ptr<LeaderboardClaimRewards> LeaderboardsDataManager::GetLeaderboardClaimRewardsData() const {
  return Cache().GetData<LeaderboardClaimRewards>();
}
void LeaderboardsDataManager::SetLeaderboardClaimedRewardsData(std::shared_ptr<LeaderboardClaimRewards> data) {
  Cache().UpdateOrAddData(std::move(data));
}

Async<LeaderboardUiResult> LeaderboardsDataManager::GetLeaderboardsUIAsync() {
  return Provider()
      .GetLeaderboardUi(RoutesUrl::URL_LEADERBOARD_UI, GetToken(), GetUserId())
      .Then([](const LeaderboardUiResult& result) {
        // The record is optional even on success, so both are tested before it is read. A failed
        // fetch leaves the previously cached board in place.
        if (result.status == ResultType::Success && result.leaderboardUiData) {
          Instance()->SetLeaderboardUiData(std::make_shared<LeaderboardUiData>(*result.leaderboardUiData));
        }
        return result;
      });
}

Async<LeaderboardRewardsUiResult> LeaderboardsDataManager::GetLeaderboardsRewardsUIAsync() {
  return Provider()
      .GetLeaderboardRewardsUi(RoutesUrl::URL_LEADERBOARD_REWARDS_UI, GetToken(), GetUserId())
      .Then([](const LeaderboardRewardsUiResult& result) {
        if (result.status == ResultType::Success && result.leaderboardRewardsData) {
          Instance()->SetLeaderboardRewardsData(
              std::make_shared<LeaderboardsRewardsListData>(*result.leaderboardRewardsData));
        }
        return result;
      });
}

Async<LeaderboardClaimedUiResult> LeaderboardsDataManager::ClaimLeaderboardsRewardsAsync() {
  return Provider()
      .ClaimLeaderboardRewards(RoutesUrl::URL_LEADERBOARD_CLAIM_REWARD, GetToken())
      .Then([](const LeaderboardClaimedUiResult& result) {
        // Tested from left to right, so each optional is known to be present before the next one
        // is reached through it.
        if (result.status != ResultType::Success || !result.result || !result.result->result) return result;
        const LeaderboardClaimRewards& claimed = *result.result->result;
        // A claim may come without a user; the stored user and token then stay, while the cards
        // are still installed.
        if (claimed.user) SetUserData(*claimed.user, claimed.user->token);
        CardsDataManager::Instance()->SetCardsData(claimed.userCards);
        Instance()->SetLeaderboardClaimedRewardsData(std::make_shared<LeaderboardClaimRewards>(claimed));
        return result;
      });
}

Async<std::shared_ptr<const IResult>> LeaderboardsDataManager::GetLeaderboardsUIDataAsync() {
  return GetLeaderboardsUIAsync().Then(AsResult<LeaderboardUiResult>);
}

Async<std::shared_ptr<const IResult>> LeaderboardsDataManager::GetLeaderboardsRewardsUIDataAsync() {
  return GetLeaderboardsRewardsUIAsync().Then(AsResult<LeaderboardRewardsUiResult>);
}

// Gives a descending order: with 30 medals for `a` and 10 for `b` the result is 0 - 1 = -1, so `a`
// sorts first.
int LeaderboardsDataManager::MedalsComparison(const LeaderboardUserData& a, const LeaderboardUserData& b) {
  // Not a difference of the two: that overflows for far-apart counts.
  return (b.medals > a.medals) - (b.medals < a.medals);
}

std::int32_t LeaderboardsDataManager::GetGlobalRankForPlayer(const UserData& localUser) const {
  const auto board = GetLeaderboardUiData();
  if (!board || !board->leaderboardGlobal || !board->leaderboardGlobal->users) return 0;
  // Ranked over a copy, most medals first and level rows in the backend's order: the screen
  // shows the cached rows as the backend sent them.
  std::vector<const LeaderboardUserData*> rows;
  rows.reserve(board->leaderboardGlobal->users->size());
  for (const auto& row : *board->leaderboardGlobal->users) rows.push_back(&row);
  // The break in the loop below relies on this order: after the first row with fewer medals, no
  // later row can have more.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const LeaderboardUserData* a, const LeaderboardUserData* b) { return MedalsComparison(*a, *b) < 0; });
  std::int32_t count = 0;
  for (const LeaderboardUserData* row : rows) {
    // Without an id for the player no row is skipped; otherwise rows that lack an id would compare
    // equal to it and drop out of the count.
    if (localUser._id && row->_id == localUser._id) continue;
    // Level rows count as ahead: with other rows at 50, 40, 40 and 10 and a player at 40, the
    // count stops at 3 and the rank is 4.
    if (row->medals < localUser.medals) break;
    ++count;
  }
  return count + 1;
}

}  // namespace backend
