/*
 * Sends the match requests to the backend and spreads the answers over the cache and the other
 * managers before the caller sees the result. Requests go out through the provider with the
 * session token; where an answer carries state, a continuation stores copies of its parts, while a
 * failed or empty answer passes through untouched. Where a user is installed, that step comes
 * last, because the star count and the currency report at the end of a match compare against the
 * user installed before it.
 */
#include "client/backend/MatchDataManager.h"

#include <algorithm>

#include "client/backend/Analytics.h"
#include "client/backend/ChestsDataManager.h"
#include "client/backend/DebugLog.h"
#include "client/backend/RoutesUrl.h"
#include "client/backend/SettingsDataManager.h"

namespace backend {
namespace {

// The stars of a match that count toward the star chest: when the current chest of the cycle
// is not on time to open, no more than it still needs (never below 0), else all of them. The
// player's stars are those of the user installed before the match.
std::int32_t CountedStars(std::int32_t matchStars) {
  // Without a cycle or a current chest there is no limit to apply, so the full count stands.
  const auto cycle = ChestsDataManager::Instance()->GetChestsRewardDataByArena();
  if (!cycle || !cycle->currentChestReward) return matchStars;
  const ChestRewardData& chest = *cycle->currentChestReward;
  if (ChestsDataManager::IsOnTimeToOpen(&chest)) return matchStars;
  const auto user = DataManagerBase::GetUserData();
  // With no user installed the balance counts as 0. The sums are 64-bit, so adding the match's
  // stars to a large balance does not overflow.
  const std::int64_t current = user ? user->stars : 0;
  const std::int64_t required = chest.starsRequiredToOpen;
  // With 10 stars required and 7 owned, a match of 2 counts in full (10 >= 9), while a match of 5
  // would reach 12 and falls through to the cap, 10 - 7 = 3.
  if (required >= current + matchStars) return matchStars;
  // A balance already past the requirement gives a negative difference, such as 10 - 12 = -2,
  // which is raised to 0. Otherwise the difference is smaller than matchStars, so the narrowing
  // cast loses nothing.
  return static_cast<std::int32_t>(std::max<std::int64_t>(0, required - current));
}

}  // namespace

// The cache is asked by type alone, so the record EndMatch stores takes the place of the one
// StartNewMatch stored.
std::shared_ptr<MatchData> MatchDataManager::GetMatchData() const { return Cache().GetData<MatchData>(); }
std::shared_ptr<StarsData> MatchDataManager::GetStarsData() const { return Cache().GetData<StarsData>(); }
std::shared_ptr<PreBattleData> MatchDataManager::GetPreBattleData() const { return Cache().GetData<PreBattleData>(); }
void MatchDataManager::ClearPreBattleData() { Cache().RemoveData<PreBattleData>(); }

Async<StartMatchResult> MatchDataManager::StartNewMatch(const std::string& idPhoton, const std::vector<std::string>& userDeck1,
                                                        const std::string& arenaId, bool isBot, std::int32_t trophiesBot,
                                                        std::int32_t medalsBot, const std::string& type,
                                                        const Text& typeDetail, const Text& eventId) {
  return Provider()
      .StartNewMatch(RoutesUrl::MATCH_POST_NEW_MATCH, idPhoton, GetUserId(), userDeck1, arenaId, isBot, trophiesBot,
                     medalsBot, type, typeDetail, eventId, GetToken())
      .Then([](const StartMatchResult& result) {
        if (result.status != ResultType::Success || !result.matchData) return result;
        const MatchResultData& answer = *result.matchData;
        if (answer.match) Cache().UpdateOrAddData(std::make_shared<MatchData>(*answer.match));
        if (answer.user) SetUserData(*answer.user, answer.user->token);
        return result;
      });
}

Async<EndMatchResult> MatchDataManager::EndMatch(const EndMatchData& endMatchData) {
  // Copied out now because the continuation runs when the answer arrives, and the caller's
  // endMatchData may be gone by then. A missing id becomes an empty string.
  const std::string refId = endMatchData.idPhoton.value_or("");
  return Provider()
      .EndMatch(RoutesUrl::MATCH_POST_END_MATCH, endMatchData, GetToken())
      .Then([refId](const EndMatchResult& result) {
        if (result.status != ResultType::Success || !result.matchResult) return result;
        const MatchResultData& answer = *result.matchResult;
        SettingsDataManager::Instance()->SetUserSettings(answer.userSettings);
        // The star flags and the chests are handled only when the answer has a match; settings,
        // actions and the user do not depend on it.
        if (answer.match) {
          auto match = std::make_shared<MatchData>(*answer.match);
          match->stars = answer.stars;
          // Must run before SetUserData below: the new user's balance may already include these
          // stars, and they would then be counted twice against the chest.
          match->realStarsEarned = CountedStars(answer.stars);
          Cache().UpdateOrAddData(match);
          if (answer.starsData) Cache().UpdateOrAddData(std::make_shared<StarsData>(*answer.starsData));
          const std::string self = GetUserId();
          // The check for an empty id keeps a signed-out player from matching a record whose
          // winner id is empty too.
          const bool won = !self.empty() && match->userIdWin == self;
          auto chests = std::make_shared<ChestsData>();
          // Any match not won by this player, including one with no winner id, takes the losing
          // side's rewards.
          chests->chests = won ? match->rewardsWin : match->rewardsLost;
          ChestsDataManager::Instance()->SetChestsData(chests);
        }
        if (answer.userActions) SettingsDataManager::Instance()->SetUserActions(answer.userActions);
        if (answer.user) {
          // Against the balances of the user installed before this match.
          AnalyticsUtils::ReportCurrencyAnalytic(*answer.user, "source", "match", refId);
          SetUserData(*answer.user, answer.token);
        }
        return result;
      });
}

Async<PrebattleResult> MatchDataManager::PostPreBattleByUserID(const std::string& matchId, const std::string& userID,
                                                               const std::string& arena, const std::string& matchType,
                                                               const std::string& matchTypeDetail,
                                                               const std::string& eventId,
                                                               const std::vector<std::string>& userDeck) {
  return Provider()
      .PostPreBattleByUserID(RoutesUrl::MATCH_GET_PRE_BATTLE_BY_USER, GetToken(), matchId, userID, arena, matchType,
                             matchTypeDetail, eventId, userDeck)
      .Then([](const PrebattleResult& result) {
        // A failed request leaves the earlier pre-battle record in the cache; ClearPreBattleData
        // is what removes it.
        if (result.status != ResultType::Success || !result.preBattleData) return result;
        DebugLog::Log("Success pre battle by user endpoint");
        Cache().UpdateOrAddData(std::make_shared<PreBattleData>(*result.preBattleData));
        if (const auto& user = result.preBattleData->userData) SetUserData(*user, user->token);
        return result;
      });
}

Async<PrebattleResult> MatchDataManager::GetPreBattleByMatchID(const std::string& matchId) {
  return Provider()
      .GetPreBattleByMatchID(RoutesUrl::MATCH_GET_PRE_BATTLE, GetToken(), matchId)
      .Then([](const PrebattleResult& result) {
        if (result.status == ResultType::Success) DebugLog::Log("Success pre battle endpoint");
        return result;
      });
}

Async<DefaultResult> MatchDataManager::NotifyUserDisconnect(bool currentUser) {
  return Provider().NotifyUserDisconnect(RoutesUrl::URL_NOTIFY_USER_DISCONNECT, GetToken(), currentUser);
}

}  // namespace backend
