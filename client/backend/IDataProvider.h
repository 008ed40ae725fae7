/*
 * Declares the asynchronous requests the data managers send to the backend, as pure virtual
 * methods that hide how an answer is fetched. A manager passes a route, usually its session token
 * and the request's values, gets a future back, and chains a step that stores the answer; the
 * interface itself keeps no state. Many arguments share one string type, so the compiler accepts
 * two of them swapped and the order in each signature has to be followed with care. Strings arrive
 * by reference and may be temporaries, so an implementation that works on after returning must
 * copy what it needs.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/backend/AuthData.h"
#include "client/backend/Results.h"
#include "platform/web/Future.h"

namespace backend {

// Results travel in the platform's future, so a caller can chain a step with Then or wait for the
// answer in a coroutine.
template <class T>
using Async = web::Future<T>;

// One asynchronous operation per backend endpoint. The first argument is the route (a
// RoutesUrl constant); `token` is the stored session token, sent as authorization. Failures
// come back as result records with status Error; only SetUserSettings (an answer that cannot
// be read) and a request body that cannot be written end the future with an exception.
class IDataProvider {
 public:
  // Virtual so that deleting an implementation through this interface runs the implementation's
  // own destructor.
  virtual ~IDataProvider() = default;
  using Ids = std::vector<std::string>;
  using S = const std::string&;

  // Takes no token: it is sent when no session is stored, and a usable answer brings the first
  // one. It is also the way back after a refused session, once the old token is cleared.
  virtual Async<LoginResult> SignUpByPlayerId(S path, const AuthData& authData) = 0;
  // Sent when a session token is stored. An InvalidSession error in the answer means that token
  // was refused.
  virtual Async<LoginResult> LoginByPlayerId(S path, const AuthData& authData, S token) = 0;
  // Authorised by the session already on the device, while `authData` describes the identity to
  // switch to. The answer has the shape of a log-in, so the caller replaces the whole account from
  // it.
  virtual Async<LoginResult> SetPlayerId(S path, S token, const AuthData& authData, S previousPlayerId,
                                         bool keepDataFromLinked) = 0;
  virtual Async<SetDeckResult> CreateNewDeck(S path, S token, const DeckData& deckToCreate) = 0;
  virtual Async<UserSettingsResult> SetUserSettings(S path, S token, const UserSettingsData& newUserSettings) = 0;
  virtual Async<SetDeckResult> SetDeck(S path, S token, const DeckData& deckToSave) = 0;
  virtual Async<GetDecksResult> GetDeckByPlayerId(S path, S token, S id) = 0;
  virtual Async<PrebattleResult> GetPreBattleByMatchID(S path, S token, S id) = 0;
  // Eight strings stand in a row here, route and token included; a swapped pair still compiles.
  virtual Async<PrebattleResult> PostPreBattleByUserID(S path, S token, S matchId, S id, S arena, S matchType,
                                                       S matchTypeDetail, S eventId, const Ids& userDeck) = 0;
  virtual Async<CardReferencesResult> GetCardReferences(S path, S token) = 0;
  virtual Async<CardRewardsResult> GetCardRewards(S path, S token) = 0;
  virtual Async<ChestRewardsDataResult> GetChestRewards(S path, S token) = 0;
  virtual Async<CardsRequirementsResult> GetAllCardsRequirements(S path, S token) = 0;
  virtual Async<CardRequirementConfigResult> GetAllCardRequirementConfig(S path, S token) = 0;
  virtual Async<TrophyRoadUiResult> GetArenaTrophyRoad(S path, S token) = 0;
  virtual Async<TrophyClaimedRewardsResult> GetTrophiesRewardsClaimed(S path, S token) = 0;
  virtual Async<LevelUpResult> LevelUpCardById(S path, S token, S id) = 0;
  // The overloads of this name differ in the number of arguments: this one names a chest and a
  // user, the other takes just route and token. An implementation has to override both or it stays
  // abstract.
  virtual Async<OpenChestResult> OpenChest(S path, S token, S chestId, S userId) = 0;
  virtual Async<ClaimRewardResult> ClaimReward(S path, S token, S rewardId, S cardChoice) = 0;
  // Leaving out the card choice selects this overload, which is a different call from passing an
  // empty `cardChoice`.
  virtual Async<ClaimRewardResult> ClaimReward(S path, S token, S rewardId) = 0;
  virtual Async<ClaimRewardResult> ClaimRewardMissionRoad(S path, S token, S rewardId, S cardChoice,
                                                          S missionRoadType) = 0;
  virtual Async<ClaimAllResult> ClaimAllRewardMissionRoad(S path, S token, const Ids& rewardsIds,
                                                          S missionRoadType) = 0;
  virtual Async<ClaimManyMissionsResult> ClaimManyMissionTokens(S path, S token, const Ids& missionsIds) = 0;
  virtual Async<OpenChestResult> OpenChest(S path, S token) = 0;
  virtual Async<FormChestToUserResult> FormChestsToUser(S path, S token, S userId) = 0;
  // `typeDetail` and `eventId` may be absent (written as null).
  virtual Async<StartMatchResult> StartNewMatch(S path, S idPhoton, S userId1, const Ids& userDeck1, S arenaName,
                                                bool isBot, std::int32_t trophiesBot, std::int32_t medalsBot, S type,
                                                const Text& typeDetail, const Text& eventId, S token) = 0;
  // The token goes last here, as in LoginByPlayerId and StartNewMatch, not second.
  virtual Async<EndMatchResult> EndMatch(S path, const EndMatchData& endMatchData, S token) = 0;
  virtual Async<ChestsRewardByArenaResult> GetChestsRewardByArena(S path, S token) = 0;
  virtual Async<RoadUiResult> GetRoad(S path, S token) = 0;
  virtual Async<XpClaimedRewardsResult> GetXpRewardsClaimed(S path, S token) = 0;
  virtual Async<OpenChestResult> UnlockChestCycle(S path, S token) = 0;
  virtual Async<DefaultResult> NotifyUserDisconnect(S path, S token, bool currentUser) = 0;
  virtual Async<DefaultResult> DeletePrivacyFrameworkAllInfo(S path, S token) = 0;
  virtual Async<UserStatusPrivacyFrameworkResult> GetPrivacyFrameworkUserStatus(S path, S token) = 0;
  virtual Async<DefaultResult> PostPrivacyFrameworkCancelDeletion(S path, S token) = 0;
  virtual Async<AdminSettingsResult> GetAdminSettings(S path, S token) = 0;
  virtual Async<UserSettingsResult> GetUserSettings(S path, S token, S userId) = 0;
  virtual Async<InAppPurchasesResult> PostInAppPurchases(S path, S token) = 0;
  virtual Async<PurchaseConfirmationResult> PostPurchaseConfirmation(S path, S token, S id, S store, S receipt,
                                                                     S userPurchaseId) = 0;
  virtual Async<PurchaseReloadResult> PostPurchaseReload(S path, S token) = 0;
  virtual Async<LeaderboardUiResult> GetLeaderboardUi(S path, S token, S userId) = 0;
  virtual Async<LeaderboardRewardsUiResult> GetLeaderboardRewardsUi(S path, S token, S userId) = 0;
  // The answer nests one optional record in another, so a caller has to test both before reading
  // what the claim gave.
  virtual Async<LeaderboardClaimedUiResult> ClaimLeaderboardRewards(S path, S token) = 0;
  virtual Async<InAppPurchaseResult> GetInAppPurchaseById(S path, S token, S id) = 0;
  // The refresh flow passes an empty token, so the request rests on `authData` alone.
  virtual Async<RefreshTokenResult> PostRefreshToken(S path, S token, const AuthData& authData) = 0;
  virtual Async<CardRewardResult> GetCardRewardById(S path, S token, S id) = 0;
  virtual Async<ChestResult> GetChestById(S path, S token, S id) = 0;
  virtual Async<ChestRewardDataResult> GetChestRewardById(S path, S token, S id) = 0;
  virtual Async<UserActionsResult> GetUserActionsByUser(S path, S token) = 0;
  virtual Async<DailyMissionsUiResult> GetDailyMissions(S path, S token) = 0;
  virtual Async<ClaimMissionResult> PostClaimMission(S path, S token, S missionId) = 0;
  virtual Async<DefaultResult> PostRateUs(S path, S token, S message) = 0;
  virtual Async<EventsUiResult> GetEventsUi(S path, S token, S userId) = 0;
  virtual Async<PlaySummonResult> PostPlaySummon(S path, S token, S eventId, std::int32_t playAmount) = 0;
  virtual Async<UserCompareByPlayerIdResult> PostUserCompareByPlayerId(S path, S token, S playerId1,
                                                                       S playerId2) = 0;
};

}  // namespace backend
