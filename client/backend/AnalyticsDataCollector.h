#pragma once

#include <cstdint>
#include <string>

#include "client/backend/DateTime.h"
#include "client/shell/IService.h"

namespace client {

// In-memory facts for analytics that outlive a scene; kept for the life of the process, never
// saved. It reports nothing itself.
class AnalyticsDataCollector : public IService {
 public:
  void Initialize(IServiceProvider&) override {}
  void Deinitialize() override {}
  void Tick() override {}

  // The registry's collector, found through the backend layer's services hook; null without one.
  static AnalyticsDataCollector* Find();

  void SetLivesAtSixthWave(std::int32_t lives) { livesAtSixthWave_ = lives; }
  [[nodiscard]] std::int32_t LivesAtSixthWave() const { return livesAtSixthWave_; }
  void IncreaseNumberOfChestsOpened() { ++chestsOpened_; }
  [[nodiscard]] std::int32_t NumberOfChestsOpened() const { return chestsOpened_; }
  void SetXpEarned(std::int32_t xp) { xpEarned_ = xp; }
  [[nodiscard]] std::int32_t GetXpEarned() const { return xpEarned_; }
  void SetUserQuittedLastMatch(bool quitted) { userQuittedLastMatch_ = quitted; }
  [[nodiscard]] bool UserQuittedLastMatch() const { return userQuittedLastMatch_; }
  void SetQuittedMatchId(const std::string& id) { quittedMatchId_ = id; }
  [[nodiscard]] const std::string& QuittedMatchId() const { return quittedMatchId_; }
  void SetQuittedMatchVsBot(bool vsBot) { quittedMatchVsBot_ = vsBot; }
  [[nodiscard]] bool QuittedMatchVsBot() const { return quittedMatchVsBot_; }
  void SetQuittedMatchStartTime(const backend::DateTime& time) { quittedMatchStartTime_ = time; }
  [[nodiscard]] const backend::DateTime& QuittedMatchStartTime() const { return quittedMatchStartTime_; }
  void SetQuittedMatchTrophies(std::int32_t trophies) { quittedMatchTrophies_ = trophies; }
  [[nodiscard]] std::int32_t QuittedMatchTrophies() const { return quittedMatchTrophies_; }
  void SetQuittedMedalsTrophies(std::int32_t medals) { quittedMatchMedals_ = medals; }
  [[nodiscard]] std::int32_t QuittedMedalsTrophies() const { return quittedMatchMedals_; }
  [[nodiscard]] bool GetHasWinLastMatch() const { return hasWinLastMatch_; }
  [[nodiscard]] bool GetHasDefeatLastMatch() const { return hasDefeatLastMatch_; }
  [[nodiscard]] bool GetHasFirstMatch() const { return isFirstMatch_; }
  void SetHasShowShopPopUpInSession(bool shown) { hasShowShopPopUpInSession_ = shown; }
  [[nodiscard]] bool GetHasShowShopPopUpInSession() const { return hasShowShopPopUpInSession_; }
  void SetHasShowShopPopUp(bool shown) { hasShowShopPopUp_ = shown; }
  [[nodiscard]] bool GetHasShowShopPopUp() const { return hasShowShopPopUp_; }
  void SetHasInteractedWithSummonButtonInSession(bool used) { interactedWithSummonMainMenuButton_ = used; }
  [[nodiscard]] bool GetHasInteractedWithSummonButtonInSession() const { return interactedWithSummonMainMenuButton_; }

  // A finished match: won (or the opponent left before the battle), or lost (a draw too).
  void AddMatchWinned();
  void AddMatchDefeated();
  // The current chest of the star chest cycle: its type, with " timed" unless it opens
  // "Right now"; empty without a cycle or a current chest.
  [[nodiscard]] static std::string NextChestOnCycleChest();

 private:
  void CountMatch(bool won);

  std::int32_t livesAtSixthWave_ = 0;
  std::int32_t chestsOpened_ = 0;
  std::int32_t xpEarned_ = 0;
  bool userQuittedLastMatch_ = false;
  std::string quittedMatchId_;
  bool quittedMatchVsBot_ = false;
  backend::DateTime quittedMatchStartTime_;
  std::int32_t quittedMatchTrophies_ = 0;
  std::int32_t quittedMatchMedals_ = 0;
  std::int32_t totalMatchsInSession_ = 0;
  bool hasWinLastMatch_ = false;
  bool hasDefeatLastMatch_ = false;
  bool isFirstMatch_ = false;
  bool hasShowShopPopUpInSession_ = false;
  bool hasShowShopPopUp_ = false;
  bool interactedWithSummonMainMenuButton_ = false;
};

}  // namespace client
