/*
 * Declares the web-backed provider through which data managers reach the backend. A caller passes
 * the route first, then the token and the call's own arguments in most cases, and gets an Async of
 * the endpoint's result; XpRoadDataManager, for one, passes RoutesUrl constants and checks the
 * status before it touches the record. The class is final and its request methods override
 * IDataProvider, so a signature can change only together with the interface. Neighbouring
 * parameters often share one type, so the compiler does not notice when two of them are swapped.
 */
#pragma once

#include <string>

#include "client/backend/IDataProvider.h"

namespace backend {

// The one implementation of IDataProvider: one request per call through WebRequests, the
// success body parsed into the endpoint's record, every failure an ErrorData whose context is
// the route. It keeps no state; each data manager owns one.
class WebRequestsDataProvider final : public IDataProvider {
 public:
  // Seconds handed to the transport on every call.
  static std::int32_t& TIMEOUT();
  // The backend base address, a setting of the build: an address ending in "/". Loopback runs
  // use an http address; a shipped build an https one.
  static std::string& URL_BASE();
  // The part of `text` from its first "{" to its end; empty when it holds none.
  static std::string ExtractJSONFromString(const std::string& text);

  // The only request here that takes no token. The two calls after it need one, yet return the
  // same LoginResult.
  Async<LoginResult> SignUpByPlayerId(S path, const AuthData& authData) override;
  // The token comes last here, after the auth data, whereas SetPlayerId and PostRefreshToken take
  // it second.
  Async<LoginResult> LoginByPlayerId(S path, const AuthData& authData, S token) override;
  Async<LoginResult> SetPlayerId(S path, S token, const AuthData& authData, S previousPlayerId,
                                         bool keepDataFromLinked) override;
  // Has the same parameter and result types as SetDeck, so a call to the wrong one of the two
  // still compiles.
  Async<SetDeckResult> CreateNewDeck(S path, S token, const DeckData& deckToCreate) override;
  Async<UserSettingsResult> SetUserSettings(S path, S token, const UserSettingsData& newUserSettings) override;
  Async<SetDeckResult> SetDeck(S path, S token, const DeckData& deckToSave) override;
  Async<GetDecksResult> GetDeckByPlayerId(S path, S token, S id) override;
  Async<PrebattleResult> GetPreBattleByMatchID(S path, S token, S id) override;
  // Seven parameters of one type follow the route, so check their order by hand. matchTypeDetail
  // and eventId are not optional here, unlike typeDetail and eventId in StartNewMatch.
  Async<PrebattleResult> PostPreBattleByUserID(S path, S token, S matchId, S id, S arena, S matchType,
                                                       S matchTypeDetail, S eventId, const Ids& userDeck) override;
  Async<CardReferencesResult> GetCardReferences(S path, S token) override;
  Async<CardRewardsResult> GetCardRewards(S path, S token) override;
  Async<ChestRewardsDataResult> GetChestRewards(S path, S token) override;
  Async<CardsRequirementsResult> GetAllCardsRequirements(S path, S token) override;
  Async<CardRequirementConfigResult> GetAllCardRequirementConfig(S path, S token) override;
  Async<TrophyRoadUiResult> GetArenaTrophyRoad(S path, S token) override;
  Async<TrophyClaimedRewardsResult> GetTrophiesRewardsClaimed(S path, S token) override;
  Async<LevelUpResult> LevelUpCardById(S path, S token, S id) override;
  // This overload names the chest and the user; the one further down takes neither. Leaving out
  // both arguments therefore still compiles, but makes the other request.
  Async<OpenChestResult> OpenChest(S path, S token, S chestId, S userId) override;
  // XpRoadDataManager calls this overload and the next with the same route, so passing a card
  // choice or not is all that separates its two kinds of claim.
  Async<ClaimRewardResult> ClaimReward(S path, S token, S rewardId, S cardChoice) override;
  Async<ClaimRewardResult> ClaimReward(S path, S token, S rewardId) override;
  Async<ClaimRewardResult> ClaimRewardMissionRoad(S path, S token, S rewardId, S cardChoice,
                                                          S missionRoadType) override;
  Async<ClaimAllResult> ClaimAllRewardMissionRoad(S path, S token, const Ids& rewardsIds,
                                                          S missionRoadType) override;
  Async<ClaimManyMissionsResult> ClaimManyMissionTokens(S path, S token, const Ids& missionsIds) override;
  Async<OpenChestResult> OpenChest(S path, S token) override;
  Async<FormChestToUserResult> FormChestsToUser(S path, S token, S userId) override;
  // The token is last, and idPhoton stands where most methods take the token, so an argument order
  // copied from another call compiles with the two mixed up. trophiesBot and medalsBot are
  // neighbouring integers with the same risk. typeDetail and eventId are optional: std::nullopt
  // means absent, which is not the same as an empty text.
  Async<StartMatchResult> StartNewMatch(S path, S idPhoton, S userId1, const Ids& userDeck1, S arenaName,
                                                bool isBot, std::int32_t trophiesBot, std::int32_t medalsBot, S type,
                                                const Text& typeDetail, const Text& eventId, S token) override;
  Async<EndMatchResult> EndMatch(S path, const EndMatchData& endMatchData, S token) override;
  Async<ChestsRewardByArenaResult> GetChestsRewardByArena(S path, S token) override;
  // XpRoadDataManager fetches the XP road with this; storing the result there also recomputes the
  // player's progress within the level.
  Async<RoadUiResult> GetRoad(S path, S token) override;
  Async<XpClaimedRewardsResult> GetXpRewardsClaimed(S path, S token) override;
  Async<OpenChestResult> UnlockChestCycle(S path, S token) override;
  Async<DefaultResult> NotifyUserDisconnect(S path, S token, bool currentUser) override;
  Async<DefaultResult> DeletePrivacyFrameworkAllInfo(S path, S token) override;
  Async<UserStatusPrivacyFrameworkResult> GetPrivacyFrameworkUserStatus(S path, S token) override;
  Async<DefaultResult> PostPrivacyFrameworkCancelDeletion(S path, S token) override;
  Async<AdminSettingsResult> GetAdminSettings(S path, S token) override;
  Async<UserSettingsResult> GetUserSettings(S path, S token, S userId) override;
  Async<InAppPurchasesResult> PostInAppPurchases(S path, S token) override;
  // Four parameters of one type follow the token. Keep id, the first, apart from userPurchaseId,
  // the last.
  Async<PurchaseConfirmationResult> PostPurchaseConfirmation(S path, S token, S id, S store, S receipt,
                                                                     S userPurchaseId) override;
  Async<PurchaseReloadResult> PostPurchaseReload(S path, S token) override;
  Async<LeaderboardUiResult> GetLeaderboardUi(S path, S token, S userId) override;
  Async<LeaderboardRewardsUiResult> GetLeaderboardRewardsUi(S path, S token, S userId) override;
  Async<LeaderboardClaimedUiResult> ClaimLeaderboardRewards(S path, S token) override;
  // The by-id calls return singular results whose names differ little from the list ones:
  // InAppPurchaseResult here, InAppPurchasesResult from PostInAppPurchases.
  Async<InAppPurchaseResult> GetInAppPurchaseById(S path, S token, S id) override;
  Async<RefreshTokenResult> PostRefreshToken(S path, S token, const AuthData& authData) override;
  Async<CardRewardResult> GetCardRewardById(S path, S token, S id) override;
  Async<ChestResult> GetChestById(S path, S token, S id) override;
  Async<ChestRewardDataResult> GetChestRewardById(S path, S token, S id) override;
  Async<UserActionsResult> GetUserActionsByUser(S path, S token) override;
  Async<DailyMissionsUiResult> GetDailyMissions(S path, S token) override;
  Async<ClaimMissionResult> PostClaimMission(S path, S token, S missionId) override;
  Async<DefaultResult> PostRateUs(S path, S token, S message) override;
  Async<EventsUiResult> GetEventsUi(S path, S token, S userId) override;
  Async<PlaySummonResult> PostPlaySummon(S path, S token, S eventId, std::int32_t playAmount) override;
  Async<UserCompareByPlayerIdResult> PostUserCompareByPlayerId(S path, S token, S playerId1,
                                                                       S playerId2) override;
};

}  // namespace backend
