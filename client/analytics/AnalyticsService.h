/*
 * Joins two roles in one object: a service the registry can hold through IService, and an
 * IAnalyticsService that callers, such as the static facade, can report to. Facts come in through
 * the second interface and go out through the same interface to each stored provider, so a
 * provider can't tell whether the facade or this class is calling it. Setup is done with Add, not
 * with the service lifecycle, whose three hooks are empty. Because the class derives straight from
 * the interface and not from the empty base, an operation added there without a forwarder here
 * leaves this class abstract and fails to compile where it is created.
 */
#pragma once

#include <vector>

#include "client/analytics/IAnalyticsService.h"
#include "client/shell/IService.h"

namespace client {

// The analytics service of the services registry: hands every fact to each provider in the order
// they were added. It owns none of them and catches nothing: a provider that throws ends that
// one walk and the exception reaches the caller.
class AnalyticsService : public IService, public IAnalyticsService {
 public:
  // Takes nothing from the service provider: the analytics providers come in through Add, which
  // may be called before or after this.
  void Initialize(IServiceProvider&) override {}
  // Leaves the list as it is, so facts reported after this call still reach the providers; they
  // must stay alive until reports stop, not just until here.
  void Deinitialize() override {}
  // There is nothing to do per tick, since facts are forwarded within the call that reports them
  // and none wait here.
  void Tick() override {}

  // Appends a provider (not owned); the same one may be added again.
  void Add(IAnalyticsService& provider);
  // Returns a view of the live list, not a copy: later additions show in it, and an Add may
  // invalidate iterators taken from it. The vector is const but the pointed-to providers are not,
  // so a caller can report to one of them directly.
  [[nodiscard]] const std::vector<IAnalyticsService*>& Providers() const { return providers_; }

  // False at the first provider that is not ready, asking no further; true for none.
  bool IsInitialized() override;
  // From here down each operation is one walk over the list, with no regard for whether
  // IsInitialized is true. Facts sent early still go out, and each provider must decide what to do
  // with them.
  void InitAnalytics() override;
  void StartAnalytics(std::int32_t coins, std::int32_t gems) override;
  void SetUserId(const std::string& userId) override;
  void SetLanguage(const std::string& code) override;
  void EventAppOpen(const client::EventAppOpen& event) override;
  void EventAppClose(std::int32_t openTime, std::int32_t winrate, std::int32_t gamesPlayed) override;
  void EventFinishStage(const EventMatchEnd& event) override;
  void EventFinishWave(const client::EventFinishWave& event) override;
  void EventFirstRun() override;
  void EventStageDraw(const std::string& matchId) override;
  void EventStartStage(const std::string& matchId, const std::string& terrain, const std::string& stage,
                       const std::string& waveName, bool vsBot, float deckLvl, std::int32_t coins,
                       std::int32_t userLevel, const std::vector<std::string>& cardsAvailable) override;
  void EventQuitStage(const std::string& matchId, const std::string& terrain, const std::string& stage) override;
  void EventReconnectStage(const std::string& matchId, const std::string& terrain, const std::string& stage) override;
  void EventEquippedPower(const std::string& use, const std::string& terrain, const std::string& stage,
                          std::int32_t level, const std::string& name, std::int32_t index, bool localPlayer) override;
  void EventEquippedTower(const std::string& use, const std::string& terrain, const std::string& stage,
                          std::int32_t level, const std::string& name, std::int32_t index, bool localPlayer) override;
  void EventEquippedHero(const std::string& use, const std::string& terrain, const std::string& stage,
                         std::int32_t level, const std::string& name, bool localPlayer) override;
  void EventSelectedModifier(const std::string& terrain, const std::string& stage, std::int32_t level,
                             const std::string& name) override;
  void EventSpendGoldInTower(std::int32_t gold) override;
  void EventSpendGoldInAttackPower(std::int32_t gold) override;
  void EventTowerUpgraded() override;
  void EventTowerSkillBought() override;
  void EventAttackPowerCast() override;
  void EventFTUE(const std::string& stepName) override;
  void EventFTUECompleted() override;
  void EventDeckTutorial(std::int32_t matchesWon) override;
  void EventFinishStageCard(const std::string& cardName, bool win, std::int32_t levelCard, std::int32_t gamesPlayed,
                            std::int32_t matchWins) override;
  void EventFinishStageModifier(const std::string& modifierName, bool win) override;
  void EventOnTenMatchesGoal() override;
  void EventBuildTower(const std::string& cardName, const std::string& stage, std::int32_t gamesPlayed,
                       std::int32_t matchWins) override;
  void EventUseSpell(const std::string& cardName, const std::string& stage, std::int32_t gamesPlayed,
                     std::int32_t matchWins) override;
  // Takes the record form only; the facade's overloads for std::exception have no counterpart
  // here.
  void LogException(const AnalyticsException& exception) override;
  void LogError(const std::string& error) override;
  void Log(const std::string& msg) override;
  void LogNetworkRequest(const std::string& url, const std::string& method, std::int64_t durationMs,
                         std::int64_t responseCode, std::uint64_t downloadedBytes) override;
  void EventXpEarned(const std::string& refId, std::int32_t pointsEarned, std::int32_t pointsTotal,
                     std::int32_t pointsToLevelUp, const std::string& context, std::int32_t levelPostMovement,
                     const std::string& xpId, const AnalyticsBalances& balances) override;
  void EventTrophyProgression(const std::string& refId, std::int32_t currentStage, const std::string& reward,
                              std::int32_t rewardAmount, std::int32_t totalTrophies, std::int32_t trophiesEarned,
                              const std::string& trophyId, std::int32_t playerLevel,
                              const AnalyticsBalances& balances) override;
  void EventItemFlow(const std::string& refId, const std::string& movement, const std::string& family,
                     const std::string& subfamily, const std::string& name, std::int32_t amount,
                     const std::string& context, const std::string& itemId, const AnalyticsBalances& balances) override;
  void EventItemUpgrade(const std::string& family, const std::string& name, std::int32_t levelPostUpgrade,
                        std::int32_t playerLevel, std::int32_t trophies) override;
  void EventCurrencyFlow(const std::string& refId, const std::string& movement, const std::string& name,
                         std::int32_t amount, std::int32_t wallet, const std::string& context,
                         const std::string& currencyId, const AnalyticsBalances& balances) override;
  // Shares its name with the facade's operation, and the arguments line up by position.
  void EventLeaderboard(const std::string& leagueId, std::int32_t userRank, std::int32_t userPoints,
                        std::int32_t totalPoints, const std::string& refId) override;
  void EventOpenPopup(const EventOpenPopUp& event) override;
  void EventChestOpen(const client::EventChestOpen& event) override;
  void SetConsent(const ConsentMode& consent) override;
  void EventSceneOpen(const std::string& name) override;
  void EventInAppPurchase(const client::EventInAppPurchase& event) override;
  void EventSendOpinion(const std::string& msg) override;
  void EventMetagameTutorial(const client::EventMetagameTutorial& event) override;
  void EventMissions(const client::EventMissions& event) override;
  void EventMissionsClaimed(const client::EventMissionsClaimed& event) override;
  void EventMissionsRewardsClaimed(const client::EventMissionsRewardsClaimed& event) override;
  void EventUaTracker(const client::EventUaTracker& event) override;

 private:
  // Holds plain pointers in call order. Add is the only writer, so entries are never null,
  // duplicates are kept, and destroying this object leaves the providers untouched.
  std::vector<IAnalyticsService*> providers_;
};

}  // namespace client
