/*
 * Defines the result types in which backend calls hand back their outcome: a status, an error and,
 * for most of them, one optional payload. ResultData is the raw web answer, ErrorData the error
 * derived from it, and IResult the common view that lets code handle results without knowing their
 * payload. The record types at the end are generated from one macro, so they share the same shape
 * and differ only in the payload's type and member name. Callers check the status and the payload,
 * because the types do not tie the two together.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "client/backend/ChestRecords.h"
#include "client/backend/LoginData.h"
#include "client/backend/MatchRecords.h"
#include "client/backend/MissionRecords.h"
#include "client/backend/RoadRecords.h"
#include "client/backend/ShopRecords.h"
#include "client/backend/UserRecords.h"

namespace backend {

// Results start as Error, so one that nobody filled in is not taken for a success.
enum class ResultType : std::int32_t { Error = 0, Success = 1 };

// These numbers are the client's own, not HTTP statuses; an HTTP status is translated in the
// ErrorData constructor that takes a ResultData.
enum class ErrorCode : std::int32_t {
  Unknown = 0,
  Canceled = 1,
  InvalidSession = 2,   // HTTP 401
  NotEnoughGems = 3,    // HTTP 421
  ValidationError = 4,  // HTTP 422
};

// The raw outcome of one web request: on failure `response` is the client's error text, a
// blank and the body; `responseCode` is set only for failed responses.
struct ResultData {
  ResultType status = ResultType::Error;
  std::optional<std::string> response;
  std::int64_t responseCode = 0;
};

struct ErrorData {
  ErrorCode code = ErrorCode::Unknown;
  std::string response;
  std::string context;  // the route alone, without base address or appended ids

  // Has to be spelled out because the other constructors suppress the implicit one, and the result
  // types below rely on it for their error member.
  ErrorData() = default;
  // Leaves code at Unknown, so an error built from text alone carries no specific kind.
  ErrorData(std::string text, std::string where) : response(std::move(text)), context(std::move(where)) {}
  // Explicit, so a bare ErrorCode does not silently turn into an ErrorData without text or
  // context.
  explicit ErrorData(ErrorCode kind) : code(kind) {}
  // The one mapping of HTTP statuses to error kinds.
  ErrorData(const ResultData& result, std::string where);

  // Compares all three members: two errors of the same code but from different routes are not
  // equal. Compare code alone to test for a kind of error.
  friend bool operator==(const ErrorData&, const ErrorData&) = default;
};

class IResult {
 public:
  // Lets a result be destroyed correctly through a pointer to IResult.
  virtual ~IResult() = default;
  [[nodiscard]] virtual ResultType GetStatus() const = 0;
  // Returns a copy. The types below return their error member whatever the status is, so check
  // GetStatus first.
  [[nodiscard]] virtual ErrorData GetError() const = 0;
};

// The result without a payload, for calls where only success or failure matters.
struct DefaultResult : IResult {
  ResultType status = ResultType::Error;
  ErrorData error;
  [[nodiscard]] ResultType GetStatus() const override { return status; }
  [[nodiscard]] ErrorData GetError() const override { return error; }
};

// A result record with one payload member, absent unless the call succeeded.
#define BACKEND_RESULT(Name, PayloadType, member)                          \
  struct Name : IResult {                                                  \
    using Payload = ::backend::PayloadType;                                \
    ResultType status = ResultType::Error;                                 \
    ErrorData error;                                                       \
    std::optional<Payload> member;                                         \
    [[nodiscard]] ResultType GetStatus() const override { return status; } \
    [[nodiscard]] ErrorData GetError() const override { return error; }    \
    std::optional<Payload>& PayloadSlot() { return member; }               \
  };

// Each line creates a separate type, even where payloads match: OpenChestResult and
// ClaimRewardResult both carry RewardData but do not convert into each other. PayloadSlot reaches
// the payload without knowing its name, so for InAppPurchasesResult it returns inAppPurchasesData.
// The alias with the full ::backend:: name allows a member to be named like its type, as
// CardsRewardsData in CardRewardsResult. The payload is stored by value and its type must be
// complete here, hence the record headers above. New results go before the #undef.
BACKEND_RESULT(AdminSettingsResult, AdminSettingsData, adminSettings)
BACKEND_RESULT(CardReferencesResult, CardsReferencesData, cardsReferencesData)
BACKEND_RESULT(CardRequirementConfigResult, CardsRequirementConfigData, cardsRequirementConfig)
BACKEND_RESULT(CardRewardResult, CardsRewards, CardRewardsData)
BACKEND_RESULT(CardRewardsResult, CardsRewardsData, CardsRewardsData)
BACKEND_RESULT(CardsRequirementsResult, CardsRequirementsData, cardsRequirements)
BACKEND_RESULT(ChestResult, ChestData, chestData)
BACKEND_RESULT(ChestRewardDataResult, ChestRewardData, chestRewardData)
BACKEND_RESULT(ChestRewardsDataResult, ChestsRewardsData, ChestsRewardsData)
BACKEND_RESULT(ChestsRewardByArenaResult, ChestsRewardResultData, chestsRewardResult)
BACKEND_RESULT(ClaimAllResult, RewardsData, rewardsClaimed)
BACKEND_RESULT(ClaimManyMissionsResult, ClaimManyMissionsData, user)
BACKEND_RESULT(ClaimMissionResult, ClaimMissionData, claimMissionData)
BACKEND_RESULT(ClaimRewardResult, RewardData, rewardData)
BACKEND_RESULT(XpClaimedRewardsResult, ClaimedRewardsData, Reward)
BACKEND_RESULT(DailyMissionsUiResult, DailyMissionsUiData, dailyMissionsUiData)
BACKEND_RESULT(EndMatchResult, MatchResultData, matchResult)
BACKEND_RESULT(EventsUiResult, EventsUiData, eventsUiData)
BACKEND_RESULT(FormChestToUserResult, FormToUserData, formToUserData)
BACKEND_RESULT(GetDecksResult, DecksData, decksData)
BACKEND_RESULT(InAppPurchaseResult, InAppPurchaseGetByIdData, inAppPurchaseData)
BACKEND_RESULT(InAppPurchasesResult, InAppPurchasesData, inAppPurchasesData)
BACKEND_RESULT(LeaderboardClaimedUiResult, LeaderboardClaimedData, result)
BACKEND_RESULT(LeaderboardRewardsUiResult, LeaderboardsRewardsListData, leaderboardRewardsData)
BACKEND_RESULT(LeaderboardUiResult, LeaderboardUiData, leaderboardUiData)
BACKEND_RESULT(LevelUpResult, LevelUpData, levelUpData)
BACKEND_RESULT(LoginResult, LoginData, loginData)
BACKEND_RESULT(OpenChestResult, RewardData, rewardData)
BACKEND_RESULT(PlaySummonResult, PlaySummonData, playSummonData)
BACKEND_RESULT(PrebattleResult, PreBattleData, preBattleData)
BACKEND_RESULT(PurchaseConfirmationResult, PurchaseConfirmationData, purchaseConfirmationData)
BACKEND_RESULT(PurchaseReloadResult, InAppPurchasesData, purchaseReloadData)
BACKEND_RESULT(RefreshTokenResult, RefreshTokenData, refreshTokenData)
BACKEND_RESULT(RoadUiResult, RoadData, roadData)
BACKEND_RESULT(SetDeckResult, DeckData, userDeck)
BACKEND_RESULT(StartMatchResult, MatchResultData, matchData)
BACKEND_RESULT(TrophyClaimedRewardsResult, TrophyClaimedRewardsData, reward)
BACKEND_RESULT(TrophyRoadUiResult, ArenasTrophyRoadData, arenasTrophyRoadData)
BACKEND_RESULT(UserActionsResult, UserActionsData, userActionsData)
BACKEND_RESULT(UserCompareByPlayerIdResult, UserCompareByPlayerIdData, userCompareData)
BACKEND_RESULT(UserSettingsResult, UserSettingsContainer, userSettings)
BACKEND_RESULT(UserStatusPrivacyFrameworkResult, UserPrivacyFrameworkData, userData)

#undef BACKEND_RESULT

}  // namespace backend
