#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/analytics/IAnalyticsService.h"
#include "client/analytics/publisher/EnvironmentsDefinition.h"
#include "client/analytics/publisher/Telvarn.h"
#include "client/analytics/publisher/TelvarnBusinessLayer.h"
#include "client/shell/IService.h"
#include "platform/engine/Object.h"

namespace client {

class TelvarnBusinessLayerDelegate;
class TelvarnPauseRelay;

// The provider that feeds the publisher's analytics library: each contract operation becomes a
// typed event record, queued or sent at once; it keeps the per-match tallies of the match event
// and the global parameters the library attaches to every event.
//
// Consent: once the player has denied analytics storage, nothing is queued or sent (the library is
// stopped, or not set up until consent is given); with ad storage or ad user data denied, no
// user-acquisition record goes out.
class TelvarnService final : public IService, public IAnalyticsService {
 public:
  // One entry of the match event's modifier list (on the wire: name, level, terrain, stage).
  struct ModifiersEventData {
    std::string name;
    std::int32_t level = 0;
    std::string terrain;
    std::string stage;
  };
  // What the provider reads from outside the analytics layer; each unset hook gives the neutral
  // value (training arena not completed; notifications off, "android", no notification id/type).
  struct Hooks {
    std::function<bool()> trainingArenaCompleted;
    std::function<bool()> notificationsEnabled;
    std::function<std::string()> osName;
    std::function<std::string()> notificationId;
    std::function<std::string()> notificationType;
  };
  using Card = std::pair<std::string, std::int32_t>;  // name, level

  // library: the library to set up and feed; none: the installed ITelvarn instance, else one of
  // the provider's own in the engine's persistent data folder.
  explicit TelvarnService(telvarn::ITelvarn* library = nullptr);
  ~TelvarnService() override;
  TelvarnService(const TelvarnService&) = delete;
  TelvarnService& operator=(const TelvarnService&) = delete;

  Hooks hooks;

  // IService
  void Initialize(IServiceProvider& provider) override;
  void Deinitialize() override {}
  void Tick() override {}

  // IAnalyticsService
  bool IsInitialized() override { return isInitialized_; }
  void InitAnalytics() override {}
  void StartAnalytics(std::int32_t coins, std::int32_t gems) override;
  void SetUserId(const std::string& userId) override;
  void SetLanguage(const std::string&) override {}
  void EventAppOpen(const client::EventAppOpen& event) override;
  void EventAppClose(std::int32_t, std::int32_t, std::int32_t) override {}
  void EventFinishStage(const EventMatchEnd& event) override;
  void EventFinishWave(const client::EventFinishWave& event) override;
  void EventFirstRun() override {}
  void EventStageDraw(const std::string&) override {}
  void EventStartStage(const std::string& matchId, const std::string& terrain, const std::string& stage,
                       const std::string& waveName, bool vsBot, float deckLvl, std::int32_t coins,
                       std::int32_t userLevel, const std::vector<std::string>& cardsAvailable) override;
  void EventQuitStage(const std::string&, const std::string&, const std::string&) override {}
  void EventReconnectStage(const std::string&, const std::string&, const std::string&) override {}
  void EventEquippedPower(const std::string& use, const std::string& terrain, const std::string& stage,
                          std::int32_t level, const std::string& name, std::int32_t index, bool localPlayer) override;
  void EventEquippedTower(const std::string& use, const std::string& terrain, const std::string& stage,
                          std::int32_t level, const std::string& name, std::int32_t index, bool localPlayer) override;
  void EventEquippedHero(const std::string& use, const std::string& terrain, const std::string& stage,
                         std::int32_t level, const std::string& name, bool localPlayer) override;
  void EventSelectedModifier(const std::string& terrain, const std::string& stage, std::int32_t level,
                             const std::string& name) override;
  void EventSpendGoldInTower(std::int32_t gold) override { goldSpendInTowers_ += gold; }
  void EventSpendGoldInAttackPower(std::int32_t gold) override { goldSpendInAttackPowers_ += gold; }
  void EventTowerUpgraded() override { ++towerUpgrades_; }
  void EventTowerSkillBought() override { ++towerUpgrades_; }
  void EventAttackPowerCast() override { ++attacksUsed_; }
  void EventFTUE(const std::string& stepName) override;
  void EventFTUECompleted() override {}
  void EventDeckTutorial(std::int32_t) override {}
  void EventFinishStageCard(const std::string&, bool, std::int32_t, std::int32_t, std::int32_t) override {}
  void EventFinishStageModifier(const std::string&, bool) override {}
  void EventOnTenMatchesGoal() override {}
  void EventBuildTower(const std::string& cardName, const std::string& stage, std::int32_t gamesPlayed,
                       std::int32_t matchWins) override;
  void EventUseSpell(const std::string& cardName, const std::string& stage, std::int32_t gamesPlayed,
                     std::int32_t matchWins) override;
  void LogException(const AnalyticsException&) override {}
  void LogError(const std::string&) override {}
  void Log(const std::string&) override {}
  void LogNetworkRequest(const std::string&, const std::string&, std::int64_t, std::int64_t, std::uint64_t) override {}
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
  void EventLeaderboard(const std::string& leagueId, std::int32_t userRank, std::int32_t userPoints,
                        std::int32_t totalPoints, const std::string& refId) override;
  void EventOpenPopup(const EventOpenPopUp& event) override;
  void EventChestOpen(const client::EventChestOpen& event) override;
  void SetConsent(const ConsentMode& consent) override;
  void EventSceneOpen(const std::string&) override {}
  void EventInAppPurchase(const client::EventInAppPurchase& event) override;
  void EventSendOpinion(const std::string&) override {}
  void EventMetagameTutorial(const client::EventMetagameTutorial& event) override;
  void EventMissions(const client::EventMissions& event) override;
  void EventMissionsClaimed(const client::EventMissionsClaimed& event) override;
  void EventMissionsRewardsClaimed(const client::EventMissionsRewardsClaimed& event) override;
  void EventUaTracker(const client::EventUaTracker& event) override;

  // Global parameters; skipped before the first StartAnalytics.
  void SetPlayerLevel(std::int32_t level);  // below 2: 1
  void SetArena(const std::string& arena);
  void SetWalletCoin(std::int32_t coins);
  void SetWalletGem(std::int32_t gems);
  void SetWalletScrolls(std::int32_t scrolls);
  void SetWalletTickets(std::int32_t tickets);
  void SetSessionCount(std::int32_t count);

  // The sessions that follow the app's foreground and background: the app's pause notification
  // (and, in the editor, quit) goes to it. None before StartAnalytics.
  [[nodiscard]] telvarn::TelvarnBusinessLayer* BusinessLayer() { return businessLayer_.get(); }
  // The app going to the background (true) or back (false), from the persistent relay object
  // that the library's start creates; nothing before the start or while consent keeps the
  // library stopped.
  void OnApplicationPause(bool paused);
  // The relay of the running engine; none before the library started or without an engine.
  [[nodiscard]] TelvarnPauseRelay* PauseRelay() const;
  [[nodiscard]] std::shared_ptr<const telvarn::CustomGlobalParameters> GlobalParameters() const { return globalParameters_; }

 private:
  friend class TelvarnBusinessLayerDelegate;

  [[nodiscard]] bool MaySend() const;
  void Setup();
  void SetWallets(const AnalyticsBalances& balances);
  [[nodiscard]] bool TrainingArenaCompleted() const;
  void ReportInitEvent(std::int32_t coins, std::int32_t gems);
  void ReportClientInitEvent();
  void ReportSessionEvent(std::int64_t seconds);
  void CreatePauseRelay();

  telvarn::ITelvarn* library_ = nullptr;
  std::unique_ptr<telvarn::TelvarnBusinessLayer> businessLayer_;
  std::unique_ptr<TelvarnBusinessLayerDelegate> delegate_;
  engine::Ref<TelvarnPauseRelay> pauseRelay_;
  std::shared_ptr<telvarn::CustomGlobalParameters> globalParameters_;
  std::optional<ConsentMode> consent_;
  bool startPending_ = false;
  std::optional<std::string> pendingUserId_;
  bool stoppedForConsent_ = false;

  bool isInitialized_ = false;
  std::optional<Card> equippedHero_;
  std::array<std::optional<Card>, 3> equippedSpells_{};
  std::array<std::optional<Card>, 4> equippedTowers_{};
  // Name-to-count tallies in the order the names first came.
  std::vector<std::pair<std::string, std::int32_t>> spellUses_, towerUses_, usedModifiers_;
  std::shared_ptr<const Json::List> cardsAvailable_ = std::make_shared<const Json::List>();
  float deckLevel_ = 0;
  std::int32_t currentArenaWins_ = 0;
  bool trainingArenaCompleted_ = false;
  std::int32_t goldSpendInTowers_ = 0, goldSpendInAttackPowers_ = 0, attacksUsed_ = 0, towerUpgrades_ = 0;
};

// The library's game callbacks: the init, client-init and session reports.
class TelvarnBusinessLayerDelegate final : public telvarn::ITelvarnBusinessLayerDelegate {
 public:
  TelvarnBusinessLayerDelegate(TelvarnService& service, std::int32_t coins, std::int32_t gems)
      : service_(service), coins_(coins), gems_(gems) {}
  void ReportInitEvent() override { service_.ReportInitEvent(coins_, gems_); }
  void ReportClientInitEvent() override { service_.ReportClientInitEvent(); }
  void ReportSessionEvent(std::int64_t lengthSeconds) override { service_.ReportSessionEvent(lengthSeconds); }

 private:
  TelvarnService& service_;
  std::int32_t coins_;
  std::int32_t gems_;
};

}  // namespace client
