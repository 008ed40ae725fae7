/*
 * Sets the boundary between code that reports analytics facts and the code that delivers them.
 * IAnalyticsService is purely abstract, and EmptyAnalyticsService implements it with steps that do
 * nothing, so a provider derived from the latter overrides just the facts it cares about. A
 * composite can implement the same interface and forward to several such providers, as
 * AnalyticsService does. Adding an operation therefore means touching the interface, the empty
 * base and the composite together; without the empty step, providers built on that base would turn
 * abstract.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/analytics/AnalyticsRecords.h"

namespace client {

// The one contract every analytics fact leaves through, one operation per kind of fact, in slot
// order. Fire-and-forget: only IsInitialized answers.
class IAnalyticsService {
 public:
  // Lets an implementation be destroyed through a pointer to this interface.
  virtual ~IAnalyticsService() = default;
  // Not const, so an implementation may update its own state while answering. In the composite one
  // provider that keeps answering false holds the whole answer at false.
  virtual bool IsInitialized() = 0;
  // Returns nothing, so a caller learns whether setup is finished by asking IsInitialized, not
  // from this call.
  virtual void InitAnalytics() = 0;
  // The balances are passed as plain numbers at the moment of the call; later changes arrive with
  // the reports that carry AnalyticsBalances.
  virtual void StartAnalytics(std::int32_t coins, std::int32_t gems) = 0;
  virtual void SetUserId(const std::string& userId) = 0;
  virtual void SetLanguage(const std::string& code) = 0;
  // The client:: prefix is required: the method's name hides the record of the same name inside
  // the class. EventMatchEnd below does without it because no method is called that.
  virtual void EventAppOpen(const client::EventAppOpen& event) = 0;
  // Both figures are whole numbers. The rate is a percentage, so 3 wins and 1 defeat arrive as 75
  // and 4, not as 0.75.
  virtual void EventAppClose(std::int32_t openTime, std::int32_t winrate, std::int32_t gamesPlayed) = 0;
  virtual void EventFinishStage(const EventMatchEnd& event) = 0;
  virtual void EventFinishWave(const client::EventFinishWave& event) = 0;
  virtual void EventFirstRun() = 0;
  virtual void EventStageDraw(const std::string& matchId) = 0;
  // Strings and the card list are passed by reference and are only certain to exist during the
  // call. An implementation that sends later or on another thread must copy what it needs.
  virtual void EventStartStage(const std::string& matchId, const std::string& terrain, const std::string& stage,
                               const std::string& waveName, bool vsBot, float deckLvl, std::int32_t coins,
                               std::int32_t userLevel, const std::vector<std::string>& cardsAvailable) = 0;
  virtual void EventQuitStage(const std::string& matchId, const std::string& terrain, const std::string& stage) = 0;
  virtual void EventReconnectStage(const std::string& matchId, const std::string& terrain, const std::string& stage) = 0;
  // The power and tower reports share one parameter list, so the method called is the only thing
  // that tells the two kinds apart.
  virtual void EventEquippedPower(const std::string& use, const std::string& terrain, const std::string& stage,
                                  std::int32_t level, const std::string& name, std::int32_t index, bool localPlayer) = 0;
  virtual void EventEquippedTower(const std::string& use, const std::string& terrain, const std::string& stage,
                                  std::int32_t level, const std::string& name, std::int32_t index, bool localPlayer) = 0;
  // Differs from the two above by having no index.
  virtual void EventEquippedHero(const std::string& use, const std::string& terrain, const std::string& stage,
                                 std::int32_t level, const std::string& name, bool localPlayer) = 0;
  virtual void EventSelectedModifier(const std::string& terrain, const std::string& stage, std::int32_t level,
                                     const std::string& name) = 0;
  virtual void EventSpendGoldInTower(std::int32_t gold) = 0;
  virtual void EventSpendGoldInAttackPower(std::int32_t gold) = 0;
  virtual void EventTowerUpgraded() = 0;
  virtual void EventTowerSkillBought() = 0;
  virtual void EventAttackPowerCast() = 0;
  virtual void EventFTUE(const std::string& stepName) = 0;
  virtual void EventFTUECompleted() = 0;
  virtual void EventDeckTutorial(std::int32_t matchesWon) = 0;
  // Reports one card per call, so a deck of several cards takes several calls.
  virtual void EventFinishStageCard(const std::string& cardName, bool win, std::int32_t levelCard,
                                    std::int32_t gamesPlayed, std::int32_t matchWins) = 0;
  virtual void EventFinishStageModifier(const std::string& modifierName, bool win) = 0;
  virtual void EventOnTenMatchesGoal() = 0;
  virtual void EventBuildTower(const std::string& cardName, const std::string& stage, std::int32_t gamesPlayed,
                               std::int32_t matchWins) = 0;
  virtual void EventUseSpell(const std::string& cardName, const std::string& stage, std::int32_t gamesPlayed,
                             std::int32_t matchWins) = 0;
  // Receives type, message and stack as ready text, so an implementation needs no access to the
  // original exception and can keep a copy of the record.
  virtual void LogException(const AnalyticsException& exception) = 0;
  virtual void LogError(const std::string& error) = 0;
  virtual void Log(const std::string& msg) = 0;
  // The duration is in milliseconds. The byte count is unsigned, while duration and response code
  // are signed, so take care when converting or comparing them.
  virtual void LogNetworkRequest(const std::string& url, const std::string& method, std::int64_t durationMs,
                                 std::int64_t responseCode, std::uint64_t downloadedBytes) = 0;
  // Carries two ids with different roles: refId says what the points relate to, and xpId
  // identifies this one movement. Through the facade they are the card name and a fresh GUID.
  virtual void EventXpEarned(const std::string& refId, std::int32_t pointsEarned, std::int32_t pointsTotal,
                             std::int32_t pointsToLevelUp, const std::string& context, std::int32_t levelPostMovement,
                             const std::string& xpId, const AnalyticsBalances& balances) = 0;
  // Here trophyId is the fresh id, while refId is the caller's.
  virtual void EventTrophyProgression(const std::string& refId, std::int32_t currentStage, const std::string& reward,
                                      std::int32_t rewardAmount, std::int32_t totalTrophies,
                                      std::int32_t trophiesEarned, const std::string& trophyId,
                                      std::int32_t playerLevel, const AnalyticsBalances& balances) = 0;
  // Here it is the other way round from the trophy report: through the facade refId is the fresh
  // id and itemId is the one the caller gave.
  virtual void EventItemFlow(const std::string& refId, const std::string& movement, const std::string& family,
                             const std::string& subfamily, const std::string& name, std::int32_t amount,
                             const std::string& context, const std::string& itemId,
                             const AnalyticsBalances& balances) = 0;
  virtual void EventItemUpgrade(const std::string& family, const std::string& name, std::int32_t levelPostUpgrade,
                                std::int32_t playerLevel, std::int32_t trophies) = 0;
  // The amount moved and the wallet figure are adjacent integers, and the direction is given
  // separately as text in movement.
  virtual void EventCurrencyFlow(const std::string& refId, const std::string& movement, const std::string& name,
                                 std::int32_t amount, std::int32_t wallet, const std::string& context,
                                 const std::string& currencyId, const AnalyticsBalances& balances) = 0;
  virtual void EventLeaderboard(const std::string& leagueId, std::int32_t userRank, std::int32_t userPoints,
                                std::int32_t totalPoints, const std::string& refId) = 0;
  // The method and the record differ only in the case of one letter, Popup against PopUp, so no
  // prefix is needed to name the type.
  virtual void EventOpenPopup(const EventOpenPopUp& event) = 0;
  virtual void EventChestOpen(const client::EventChestOpen& event) = 0;
  // A default-made record has all four choices off, so a field the caller leaves unset reads as
  // refused.
  virtual void SetConsent(const ConsentMode& consent) = 0;
  virtual void EventSceneOpen(const std::string& name) = 0;
  // The purchase value is a double, while the local price is text, so only the former can be used
  // in sums without parsing.
  virtual void EventInAppPurchase(const client::EventInAppPurchase& event) = 0;
  virtual void EventSendOpinion(const std::string& msg) = 0;
  virtual void EventMetagameTutorial(const client::EventMetagameTutorial& event) = 0;
  virtual void EventMissions(const client::EventMissions& event) = 0;
  virtual void EventMissionsClaimed(const client::EventMissionsClaimed& event) = 0;
  virtual void EventMissionsRewardsClaimed(const client::EventMissionsRewardsClaimed& event) = 0;
  virtual void EventUaTracker(const client::EventUaTracker& event) = 0;
};

// Every operation an empty step, ready at once: the base of providers that act on a few.
class EmptyAnalyticsService : public IAnalyticsService {
 public:
  // Must be true by default: a provider that overrides only a few reports would otherwise keep the
  // composite from ever counting as ready. One with real setup work should override this together
  // with InitAnalytics.
  bool IsInitialized() override { return true; }
  // The override keyword matters in derived providers too. Without it, a method with a slightly
  // different parameter list would compile as a new one, and the empty step would still run in its
  // place.
  void InitAnalytics() override {}
  void StartAnalytics(std::int32_t, std::int32_t) override {}
  void SetUserId(const std::string&) override {}
  void SetLanguage(const std::string&) override {}
  void EventAppOpen(const client::EventAppOpen&) override {}
  void EventAppClose(std::int32_t, std::int32_t, std::int32_t) override {}
  void EventFinishStage(const EventMatchEnd&) override {}
  void EventFinishWave(const client::EventFinishWave&) override {}
  void EventFirstRun() override {}
  void EventStageDraw(const std::string&) override {}
  // Parameters are left unnamed because the bodies don't use them, which avoids unused-parameter
  // warnings.
  void EventStartStage(const std::string&, const std::string&, const std::string&, const std::string&, bool, float,
                       std::int32_t, std::int32_t, const std::vector<std::string>&) override {}
  void EventQuitStage(const std::string&, const std::string&, const std::string&) override {}
  void EventReconnectStage(const std::string&, const std::string&, const std::string&) override {}
  void EventEquippedPower(const std::string&, const std::string&, const std::string&, std::int32_t, const std::string&,
                          std::int32_t, bool) override {}
  void EventEquippedTower(const std::string&, const std::string&, const std::string&, std::int32_t, const std::string&,
                          std::int32_t, bool) override {}
  void EventEquippedHero(const std::string&, const std::string&, const std::string&, std::int32_t, const std::string&,
                         bool) override {}
  void EventSelectedModifier(const std::string&, const std::string&, std::int32_t, const std::string&) override {}
  void EventSpendGoldInTower(std::int32_t) override {}
  void EventSpendGoldInAttackPower(std::int32_t) override {}
  void EventTowerUpgraded() override {}
  void EventTowerSkillBought() override {}
  void EventAttackPowerCast() override {}
  void EventFTUE(const std::string&) override {}
  void EventFTUECompleted() override {}
  void EventDeckTutorial(std::int32_t) override {}
  void EventFinishStageCard(const std::string&, bool, std::int32_t, std::int32_t, std::int32_t) override {}
  void EventFinishStageModifier(const std::string&, bool) override {}
  void EventOnTenMatchesGoal() override {}
  void EventBuildTower(const std::string&, const std::string&, std::int32_t, std::int32_t) override {}
  void EventUseSpell(const std::string&, const std::string&, std::int32_t, std::int32_t) override {}
  // A provider that leaves the four logging operations alone drops failures silently; nothing
  // tells the caller that a report went nowhere.
  void LogException(const AnalyticsException&) override {}
  void LogError(const std::string&) override {}
  void Log(const std::string&) override {}
  void LogNetworkRequest(const std::string&, const std::string&, std::int64_t, std::int64_t, std::uint64_t) override {}
  void EventXpEarned(const std::string&, std::int32_t, std::int32_t, std::int32_t, const std::string&, std::int32_t,
                     const std::string&, const AnalyticsBalances&) override {}
  void EventTrophyProgression(const std::string&, std::int32_t, const std::string&, std::int32_t, std::int32_t,
                              std::int32_t, const std::string&, std::int32_t, const AnalyticsBalances&) override {}
  void EventItemFlow(const std::string&, const std::string&, const std::string&, const std::string&, const std::string&,
                     std::int32_t, const std::string&, const std::string&, const AnalyticsBalances&) override {}
  void EventItemUpgrade(const std::string&, const std::string&, std::int32_t, std::int32_t, std::int32_t) override {}
  void EventCurrencyFlow(const std::string&, const std::string&, const std::string&, std::int32_t, std::int32_t,
                         const std::string&, const std::string&, const AnalyticsBalances&) override {}
  void EventLeaderboard(const std::string&, std::int32_t, std::int32_t, std::int32_t, const std::string&) override {}
  void EventOpenPopup(const EventOpenPopUp&) override {}
  void EventChestOpen(const client::EventChestOpen&) override {}
  // Consent is dropped as well unless overridden, so a provider whose behaviour depends on it has
  // to override this and keep the choices itself.
  void SetConsent(const ConsentMode&) override {}
  void EventSceneOpen(const std::string&) override {}
  void EventInAppPurchase(const client::EventInAppPurchase&) override {}
  void EventSendOpinion(const std::string&) override {}
  void EventMetagameTutorial(const client::EventMetagameTutorial&) override {}
  void EventMissions(const client::EventMissions&) override {}
  void EventMissionsClaimed(const client::EventMissionsClaimed&) override {}
  void EventMissionsRewardsClaimed(const client::EventMissionsRewardsClaimed&) override {}
  // Each step here does nothing and keeps nothing, so a derived override has no need to call the
  // base version.
  void EventUaTracker(const client::EventUaTracker&) override {}
};

}  // namespace client
