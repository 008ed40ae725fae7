#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "client/analytics/IAnalyticsService.h"

namespace client {

// The static analytics facade: one operation per kind of fact, each handed once to the installed
// analytics service (the registry's composite). With none installed every operation does nothing
// and IsInitialized answers true. Nothing is caught.
class AnalyticsBridge {
 public:
  // Shares ownership; null removes it.
  static void Install(std::shared_ptr<IAnalyticsService> service);
  // Not owned: the caller removes it (Install(nullptr)) before it goes.
  static void Install(IAnalyticsService* service);
  [[nodiscard]] static IAnalyticsService* Installed();

  // A new flow id: a random GUID in its 36-character lower-case form.
  static std::string GenerateId();

  static bool IsInitialized();
  static void InitAnalyticsService();
  static void StartAnalyticsService(std::int32_t coins, std::int32_t gems);
  static void SetUserId(const std::string& userId);
  static void SetLanguage(const std::string& code);
  static void AppOpenLog(const EventAppOpen& event);
  // Reports the win rate cut toward zero and wins + defeats cut toward zero.
  static void AppCloseLog(std::int32_t openTime, float wins, float defeats);
  static void FirstRunLog();
  static void EventLeaderboard(const std::string& leagueId, std::int32_t userRank, std::int32_t medals,
                               std::int32_t totalMedals, const std::string& refId);
  // Gives the report a new flow id as its trophy id.
  static void TrophyProgressionLog(const std::string& refId, std::int32_t currentStage, const std::string& reward,
                                   std::int32_t rewardAmount, std::int32_t totalTrophies, std::int32_t trophiesEarned,
                                   std::int32_t playerLvl, const AnalyticsBalances& balances);
  static void FinishStageLog(const EventMatchEnd& event);
  static void FinishWaveLog(const EventFinishWave& event);
  static void StageDrawLog(const std::string& matchId);
  static void QuitStageLog(const std::string& matchId, const std::string& terrain, const std::string& stage);
  static void ReconnectStageLog(const std::string& matchId, const std::string& terrain, const std::string& stage);
  static void StartStageLog(const std::string& matchId, const std::string& terrain, const std::string& stage,
                            const std::string& waveName, bool vsBot, float deckLvl, std::int32_t coins,
                            std::int32_t userLevel, const std::vector<std::string>& cardsAvailable);
  static void EquippedPowerLog(const std::string& use, const std::string& terrain, const std::string& stage,
                               std::int32_t level, const std::string& name, std::int32_t index, bool isLocalPlayer);
  static void EquippedTowerLog(const std::string& use, const std::string& terrain, const std::string& stage,
                               std::int32_t level, const std::string& name, std::int32_t index, bool isLocalPlayer);
  static void EquippedHeroLog(const std::string& use, const std::string& terrain, const std::string& stage,
                              std::int32_t level, const std::string& name, bool isLocalPlayer);
  static void SelectedModifierLog(const std::string& terrain, const std::string& stage, std::int32_t level,
                                  const std::string& name);
  static void SpendGoldInTowerLog(std::int32_t gold);
  static void SpendGoldInAttackPowerLog(std::int32_t gold);
  static void TowerUpgradedLog();
  static void TowerSkillBoughtLog();
  static void AttackPowerCastLog();
  static void EventFTUE(const std::string& name);
  static void EventFTUECompleted();
  static void EventInAppPurchase(const client::EventInAppPurchase& event);
  static void EventDeckTutorial(std::int32_t matchesWon);
  static void LogException(const std::exception& error);
  // An argument's failure: its name follows the message as " (Parameter 'name')".
  static void LogException(const std::exception& error, const std::string& parameterName);
  static void LogException(const AnalyticsException& exception);
  static void LogError(const std::string& error);
  static void Log(const std::string& msg);
  static void LogNetworkRequest(const std::string& url, const std::string& method, std::int64_t durationMs,
                                std::int64_t responseCode, std::uint64_t downloadBytes);
  static void FinishStageCardLog(const std::string& cardName, bool win, std::int32_t levelCard,
                                 std::int32_t gamesPlayed, std::int32_t matchWins);
  static void FinishStageModifierLog(const std::string& modifierName, bool win);
  static void OnTenMatchesGoalLog();
  static void BuildTowerLog(const std::string& cardName, const std::string& stage, std::int32_t gamesPlayed,
                            std::int32_t matchWins);
  static void UseSpellLog(const std::string& cardName, const std::string& stage, std::int32_t gamesPlayed,
                          std::int32_t matchWins);
  static void EventSceneOpen(const std::string& scene);
  // cardName travels as the report's reference; a new flow id as its experience id.
  static void EarnXpLog(const std::string& cardName, std::int32_t pointsEarned, std::int32_t pointsTotal,
                        std::int32_t pointsToLevelUp, const std::string& context, std::int32_t levelPostMovement,
                        const AnalyticsBalances& balances);
  // A new flow id as the reference; the caller's refId as the item id.
  static void ItemFlowLog(const std::string& refId, const std::string& movement, const std::string& family,
                          const std::string& subfamily, const std::string& name, std::int32_t amount,
                          const std::string& context, const AnalyticsBalances& balances);
  static void ItemUpgradeLog(const std::string& family, const std::string& name, std::int32_t levelPostUpgrade,
                             std::int32_t playerLevel, std::int32_t trophies);
  // A new flow id as the reference; the caller's refId as the currency id.
  static void CurrencyFlowLog(const std::string& refId, const std::string& movement, const std::string& name,
                              std::int32_t amount, std::int32_t wallet, const std::string& context,
                              const AnalyticsBalances& balances);
  static void SetConsent(const ConsentMode& consent);
  static void SendOpinionLog(const std::string& msg);
  static void PopUpOpenLog(const EventOpenPopUp& event);
  static void ChestOpenLog(const EventChestOpen& event);
  static void MetagameTutorialLog(const EventMetagameTutorial& event);
  static void MissionsLog(const EventMissions& event);
  static void MissionsClaimedLog(const EventMissionsClaimed& event);
  static void MissionsRewardsClaimedLog(const EventMissionsRewardsClaimed& event);
  static void UaTrackerLog(const EventUaTracker& event);
};

}  // namespace client
