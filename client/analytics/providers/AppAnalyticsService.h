/*
 * Declares the provider that stands between the game's analytics interface and the app-analytics
 * SDK. It overrides the calls it forwards and inherits the rest from EmptyAnalyticsService. The
 * service life-cycle hooks do nothing, so start-up depends on InitAnalytics being called. The SDKs
 * and the ready flag are held by shared pointers, which the dependency check's callback copies so
 * that it does not need this object.
 */
#pragma once

#include <atomic>
#include <memory>

#include "client/analytics/IAnalyticsService.h"
#include "client/shell/IService.h"
#include "platform/appanalytics/AppAnalyticsSdk.h"
#include "platform/crashreport/CrashReportSdk.h"

namespace client {

// The app-analytics provider: named events with text parameters, and the only provider that
// applies the player's consent (to the SDK's four consent types).
class AppAnalyticsService : public IService, public EmptyAnalyticsService {
 public:
  AppAnalyticsService();
  // Takes SDKs chosen by the caller. sdk must not be null, since the methods use it unchecked;
  // crashReporting may be null, and then fatal reporting is not switched on.
  AppAnalyticsService(std::shared_ptr<appanalytics::AppAnalyticsSdk> sdk,
                      std::shared_ptr<crashreport::CrashReportSdk> crashReporting);

  void Initialize(IServiceProvider&) override {}
  void Deinitialize() override {}
  void Tick() override {}

  // True means that the check has completed, not that the dependencies were available: the flag is
  // raised for every status.
  bool IsInitialized() override { return isInitialized_->load(); }
  void InitAnalytics() override;
  void SetUserId(const std::string& userId) override;
  void SetConsent(const ConsentMode& consent) override;
  void EventAppOpen(const client::EventAppOpen& event) override;
  void EventAppClose(std::int32_t openTime, std::int32_t winrate, std::int32_t gamesPlayed) override;
  void EventFinishStage(const EventMatchEnd& event) override;
  void EventFirstRun() override;
  void EventStageDraw(const std::string& matchId) override;
  void EventStartStage(const std::string& matchId, const std::string& terrain, const std::string& stage,
                       const std::string& waveName, bool vsBot, float deckLvl, std::int32_t coins,
                       std::int32_t userLevel, const std::vector<std::string>& cardsAvailable) override;
  void EventQuitStage(const std::string& matchId, const std::string& terrain, const std::string& stage) override;
  void EventReconnectStage(const std::string& matchId, const std::string& terrain, const std::string& stage) override;
  // use becomes part of the event name, index is not sent, and nothing is sent when localPlayer is
  // false. The tower and hero events follow the same path.
  void EventEquippedPower(const std::string& use, const std::string& terrain, const std::string& stage,
                          std::int32_t level, const std::string& name, std::int32_t index, bool localPlayer) override;
  void EventEquippedTower(const std::string& use, const std::string& terrain, const std::string& stage,
                          std::int32_t level, const std::string& name, std::int32_t index, bool localPlayer) override;
  void EventEquippedHero(const std::string& use, const std::string& terrain, const std::string& stage,
                         std::int32_t level, const std::string& name, bool localPlayer) override;
  void EventSelectedModifier(const std::string& terrain, const std::string& stage, std::int32_t level,
                             const std::string& name) override;
  void EventFTUE(const std::string& stepName) override;
  void EventDeckTutorial(std::int32_t matchesWon) override;
  void EventFinishStageCard(const std::string& cardName, bool win, std::int32_t levelCard, std::int32_t gamesPlayed,
                            std::int32_t matchWins) override;
  void EventFinishStageModifier(const std::string& modifierName, bool win) override;
  void EventOnTenMatchesGoal() override;
  void EventBuildTower(const std::string& cardName, const std::string& stage, std::int32_t gamesPlayed,
                       std::int32_t matchWins) override;
  void EventSendOpinion(const std::string& msg) override;

  // The reference stays valid only while this service or another owner holds the SDK.
  [[nodiscard]] appanalytics::AppAnalyticsSdk& Sdk() { return *sdk_; }

 private:
  // Common path of the three equipped events. kind must be non-empty and start with a lower-case
  // ASCII letter, because that letter is capitalised by arithmetic.
  void LogEquipped(const std::string& use, const char* kind, const std::string& terrain, const std::string& stage,
                   std::int32_t level, const std::string& name, bool localPlayer);

  std::shared_ptr<appanalytics::AppAnalyticsSdk> sdk_;
  // May be null; used only when InitAnalytics sets up fatal reporting.
  std::shared_ptr<crashreport::CrashReportSdk> crashReporting_;
  // Set by the dependency check on the SDK's thread; the main thread polls it.
  std::shared_ptr<std::atomic<bool>> isInitialized_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace client
