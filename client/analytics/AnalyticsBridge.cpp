/*
 * Passes analytics calls from the game to one installed service, held in a process-wide slot. The
 * forwarding methods look the service up anew on each call and do nothing when the slot is empty,
 * so callers need no check of their own. Nothing is queued here: what is reported before Install
 * does not reach a service installed later. A few methods do more than forward: they add a fresh
 * id, derive totals, strip receipts from a purchase or turn an exception into a record.
 */
#include "client/analytics/AnalyticsBridge.h"

#include <cstdio>
#include <random>
#include <typeinfo>

namespace client {
namespace {

// The static lives inside the function, so it is built on the first call and can be used from
// other static initialisers whatever their order.
std::shared_ptr<IAnalyticsService>& Slot() {
  static std::shared_ptr<IAnalyticsService> service;
  return service;
}

// Borrowed pointer, null when nothing is installed. It stays valid while the slot, or another
// owner, holds the service.
IAnalyticsService* Service() { return Slot().get(); }

}  // namespace

// The slot shares ownership. Installing a new service releases the slot's hold on the previous
// one, which is destroyed here if nobody else owns it; an empty pointer uninstalls.
void AnalyticsBridge::Install(std::shared_ptr<IAnalyticsService> service) { Slot() = std::move(service); }

// For a service owned elsewhere: the empty deleter means the slot does not delete it. The owner
// must keep it alive until another Install, with null or a different service, has replaced it.
// Null empties the slot.
void AnalyticsBridge::Install(IAnalyticsService* service) {
  Slot() = service != nullptr ? std::shared_ptr<IAnalyticsService>(service, [](IAnalyticsService*) {}) : nullptr;
}

IAnalyticsService* AnalyticsBridge::Installed() { return Service(); }

// Builds a random UUID as lowercase text from two 64-bit draws. Each thread has its own generator,
// seeded on that thread's first call, so concurrent callers share no generator state and need no
// lock.
std::string AnalyticsBridge::GenerateId() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  const std::uint64_t high = generator(), low = generator();
  // Version 4, variant 1.
  const std::uint64_t h = (high & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;
  // Forces the top two bits to 10, so the fourth group starts with 8, 9, a or b: a leading f
  // (1111) is masked to 0011 and becomes 1011, which is b.
  const std::uint64_t l = (low & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
  // Room for 32 hex digits, 4 dashes and the terminating zero.
  char buffer[37];
  // The first three groups take 32, 16 and 16 bits of h, with the version digit leading the third;
  // the last two take the top 16 and low 48 bits of l. The zero-padded widths keep the length at
  // 36 even when a group has leading zeros.
  std::snprintf(buffer, sizeof buffer, "%08llx-%04llx-%04llx-%04llx-%012llx",
                static_cast<unsigned long long>(h >> 32), static_cast<unsigned long long>((h >> 16) & 0xFFFF),
                static_cast<unsigned long long>(h & 0xFFFF), static_cast<unsigned long long>(l >> 48),
                static_cast<unsigned long long>(l & 0xFFFFFFFFFFFFull));
  return buffer;
}

// An empty slot counts as initialised, so code that waits for this to become true is not held up
// when analytics is absent.
bool AnalyticsBridge::IsInitialized() {
  IAnalyticsService* s = Service();
  return s == nullptr || s->IsInitialized();
}

void AnalyticsBridge::InitAnalyticsService() {
  if (auto* s = Service()) s->InitAnalytics();
}
void AnalyticsBridge::StartAnalyticsService(std::int32_t coins, std::int32_t gems) {
  if (auto* s = Service()) s->StartAnalytics(coins, gems);
}
// The id is not remembered here. A service installed after this call has to be told again, and the
// same goes for the language and the consent.
void AnalyticsBridge::SetUserId(const std::string& userId) {
  if (auto* s = Service()) s->SetUserId(userId);
}
void AnalyticsBridge::SetLanguage(const std::string& code) {
  if (auto* s = Service()) s->SetLanguage(code);
}
void AnalyticsBridge::AppOpenLog(const client::EventAppOpen& event) {
  if (auto* s = Service()) s->EventAppOpen(event);
}
// Both numbers lose their fraction towards zero in the casts: a rate of 66.7 is sent as 66. The
// match total is derived here, so 3 wins and 2 defeats are reported as 5 games.
void AnalyticsBridge::AppCloseLog(std::int32_t openTime, float wins, float defeats) {
  auto* s = Service();
  if (s == nullptr) return;
  const float games = wins + defeats;
  s->EventAppClose(openTime, static_cast<std::int32_t>(WinRate(wins, defeats)), static_cast<std::int32_t>(games));
}
void AnalyticsBridge::FirstRunLog() {
  if (auto* s = Service()) s->EventFirstRun();
}
void AnalyticsBridge::EventLeaderboard(const std::string& leagueId, std::int32_t userRank, std::int32_t medals,
                                       std::int32_t totalMedals, const std::string& refId) {
  if (auto* s = Service()) s->EventLeaderboard(leagueId, userRank, medals, totalMedals, refId);
}
// The fresh id goes between trophiesEarned and playerLvl, separate from the caller's refId. It is
// made per call, so logging the same progress twice yields two ids.
void AnalyticsBridge::TrophyProgressionLog(const std::string& refId, std::int32_t currentStage,
                                           const std::string& reward, std::int32_t rewardAmount,
                                           std::int32_t totalTrophies, std::int32_t trophiesEarned,
                                           std::int32_t playerLvl, const AnalyticsBalances& balances) {
  if (auto* s = Service()) {
    s->EventTrophyProgression(refId, currentStage, reward, rewardAmount, totalTrophies, trophiesEarned, GenerateId(),
                              playerLvl, balances);
  }
}
void AnalyticsBridge::FinishStageLog(const EventMatchEnd& event) {
  if (auto* s = Service()) s->EventFinishStage(event);
}
void AnalyticsBridge::FinishWaveLog(const client::EventFinishWave& event) {
  if (auto* s = Service()) s->EventFinishWave(event);
}
void AnalyticsBridge::StageDrawLog(const std::string& matchId) {
  if (auto* s = Service()) s->EventStageDraw(matchId);
}
void AnalyticsBridge::QuitStageLog(const std::string& matchId, const std::string& terrain, const std::string& stage) {
  if (auto* s = Service()) s->EventQuitStage(matchId, terrain, stage);
}
void AnalyticsBridge::ReconnectStageLog(const std::string& matchId, const std::string& terrain,
                                        const std::string& stage) {
  if (auto* s = Service()) s->EventReconnectStage(matchId, terrain, stage);
}
// The four leading strings share one type, so the compiler does not notice two of them swapped;
// keep their order the same here and in the service call.
void AnalyticsBridge::StartStageLog(const std::string& matchId, const std::string& terrain, const std::string& stage,
                                    const std::string& waveName, bool vsBot, float deckLvl, std::int32_t coins,
                                    std::int32_t userLevel, const std::vector<std::string>& cardsAvailable) {
  if (auto* s = Service()) s->EventStartStage(matchId, terrain, stage, waveName, vsBot, deckLvl, coins, userLevel, cardsAvailable);
}
void AnalyticsBridge::EquippedPowerLog(const std::string& use, const std::string& terrain, const std::string& stage,
                                       std::int32_t level, const std::string& name, std::int32_t index,
                                       bool isLocalPlayer) {
  if (auto* s = Service()) s->EventEquippedPower(use, terrain, stage, level, name, index, isLocalPlayer);
}
void AnalyticsBridge::EquippedTowerLog(const std::string& use, const std::string& terrain, const std::string& stage,
                                       std::int32_t level, const std::string& name, std::int32_t index,
                                       bool isLocalPlayer) {
  if (auto* s = Service()) s->EventEquippedTower(use, terrain, stage, level, name, index, isLocalPlayer);
}
// Unlike the power and tower variants, this one carries no index.
void AnalyticsBridge::EquippedHeroLog(const std::string& use, const std::string& terrain, const std::string& stage,
                                      std::int32_t level, const std::string& name, bool isLocalPlayer) {
  if (auto* s = Service()) s->EventEquippedHero(use, terrain, stage, level, name, isLocalPlayer);
}
void AnalyticsBridge::SelectedModifierLog(const std::string& terrain, const std::string& stage, std::int32_t level,
                                          const std::string& name) {
  if (auto* s = Service()) s->EventSelectedModifier(terrain, stage, level, name);
}
void AnalyticsBridge::SpendGoldInTowerLog(std::int32_t gold) {
  if (auto* s = Service()) s->EventSpendGoldInTower(gold);
}
void AnalyticsBridge::SpendGoldInAttackPowerLog(std::int32_t gold) {
  if (auto* s = Service()) s->EventSpendGoldInAttackPower(gold);
}
void AnalyticsBridge::TowerUpgradedLog() {
  if (auto* s = Service()) s->EventTowerUpgraded();
}
void AnalyticsBridge::TowerSkillBoughtLog() {
  if (auto* s = Service()) s->EventTowerSkillBought();
}
void AnalyticsBridge::AttackPowerCastLog() {
  if (auto* s = Service()) s->EventAttackPowerCast();
}
void AnalyticsBridge::EventFTUE(const std::string& name) {
  if (auto* s = Service()) s->EventFTUE(name);
}
void AnalyticsBridge::EventFTUECompleted() {
  if (auto* s = Service()) s->EventFTUECompleted();
}
// Inside this method the bare name EventInAppPurchase finds the method itself, hence the client::
// in front of the type.
void AnalyticsBridge::EventInAppPurchase(const client::EventInAppPurchase& event) {
  auto* s = Service();
  if (s == nullptr) return;
  // No report carries the store's receipts: they are proofs of purchase, not facts.
  client::EventInAppPurchase report = event;
  // Cleared on the copy and before the service is called; the caller's event keeps its receipts
  // for further use.
  report.receipt.clear();
  report.signedReceipt.clear();
  s->EventInAppPurchase(report);
}
void AnalyticsBridge::EventDeckTutorial(std::int32_t matchesWon) {
  if (auto* s = Service()) s->EventDeckTutorial(matchesWon);
}
// The reference keeps the dynamic type, so a std::runtime_error caught as std::exception is still
// reported under its own type. The text of name() depends on the compiler: GCC gives
// St13runtime_error.
void AnalyticsBridge::LogException(const std::exception& error) {
  if (auto* s = Service()) s->LogException({typeid(error).name(), error.what(), ""});
}
// Appends the parameter to the message: "bad value" with "count" becomes "bad value (Parameter
// 'count')". An empty name leaves the message as it was. The early return avoids building the
// string when no service would receive it.
void AnalyticsBridge::LogException(const std::exception& error, const std::string& parameterName) {
  auto* s = Service();
  if (s == nullptr) return;
  std::string message = error.what();
  if (!parameterName.empty()) message += " (Parameter '" + parameterName + "')";
  s->LogException({typeid(error).name(), message, ""});
}
// Takes a ready-made record and passes it on unchanged, for errors that do not come as a C++
// exception object.
void AnalyticsBridge::LogException(const AnalyticsException& exception) {
  if (auto* s = Service()) s->LogException(exception);
}
void AnalyticsBridge::LogError(const std::string& error) {
  if (auto* s = Service()) s->LogError(error);
}
void AnalyticsBridge::Log(const std::string& msg) {
  if (auto* s = Service()) s->Log(msg);
}
// Duration and response code are neighbours of the same type, so swapping them would compile
// unnoticed.
void AnalyticsBridge::LogNetworkRequest(const std::string& url, const std::string& method, std::int64_t durationMs,
                                        std::int64_t responseCode, std::uint64_t downloadBytes) {
  if (auto* s = Service()) s->LogNetworkRequest(url, method, durationMs, responseCode, downloadBytes);
}
void AnalyticsBridge::FinishStageCardLog(const std::string& cardName, bool win, std::int32_t levelCard,
                                         std::int32_t gamesPlayed, std::int32_t matchWins) {
  if (auto* s = Service()) s->EventFinishStageCard(cardName, win, levelCard, gamesPlayed, matchWins);
}
void AnalyticsBridge::FinishStageModifierLog(const std::string& modifierName, bool win) {
  if (auto* s = Service()) s->EventFinishStageModifier(modifierName, win);
}
void AnalyticsBridge::OnTenMatchesGoalLog() {
  if (auto* s = Service()) s->EventOnTenMatchesGoal();
}
void AnalyticsBridge::BuildTowerLog(const std::string& cardName, const std::string& stage, std::int32_t gamesPlayed,
                                    std::int32_t matchWins) {
  if (auto* s = Service()) s->EventBuildTower(cardName, stage, gamesPlayed, matchWins);
}
void AnalyticsBridge::UseSpellLog(const std::string& cardName, const std::string& stage, std::int32_t gamesPlayed,
                                  std::int32_t matchWins) {
  if (auto* s = Service()) s->EventUseSpell(cardName, stage, gamesPlayed, matchWins);
}
void AnalyticsBridge::EventSceneOpen(const std::string& scene) {
  if (auto* s = Service()) s->EventSceneOpen(scene);
}
// The id is generated inside the null check, so no random numbers are drawn when nothing is
// installed.
void AnalyticsBridge::EarnXpLog(const std::string& cardName, std::int32_t pointsEarned, std::int32_t pointsTotal,
                                std::int32_t pointsToLevelUp, const std::string& context,
                                std::int32_t levelPostMovement, const AnalyticsBalances& balances) {
  if (auto* s = Service()) {
    s->EventXpEarned(cardName, pointsEarned, pointsTotal, pointsToLevelUp, context, levelPostMovement, GenerateId(),
                     balances);
  }
}
// The argument order changes on the way: refId comes first here but goes to the service after
// context, while the new id takes the first place. Both are strings, so a mix-up would still
// compile.
void AnalyticsBridge::ItemFlowLog(const std::string& refId, const std::string& movement, const std::string& family,
                                  const std::string& subfamily, const std::string& name, std::int32_t amount,
                                  const std::string& context, const AnalyticsBalances& balances) {
  if (auto* s = Service()) s->EventItemFlow(GenerateId(), movement, family, subfamily, name, amount, context, refId, balances);
}
void AnalyticsBridge::ItemUpgradeLog(const std::string& family, const std::string& name,
                                     std::int32_t levelPostUpgrade, std::int32_t playerLevel, std::int32_t trophies) {
  if (auto* s = Service()) s->EventItemUpgrade(family, name, levelPostUpgrade, playerLevel, trophies);
}
// Reordered like the item flow, with the id first and refId after context. The wallet is passed on
// as given and is not checked against amount or balances.
void AnalyticsBridge::CurrencyFlowLog(const std::string& refId, const std::string& movement, const std::string& name,
                                      std::int32_t amount, std::int32_t wallet, const std::string& context,
                                      const AnalyticsBalances& balances) {
  if (auto* s = Service()) s->EventCurrencyFlow(GenerateId(), movement, name, amount, wallet, context, refId, balances);
}
void AnalyticsBridge::SetConsent(const ConsentMode& consent) {
  if (auto* s = Service()) s->SetConsent(consent);
}
void AnalyticsBridge::SendOpinionLog(const std::string& msg) {
  if (auto* s = Service()) s->EventSendOpinion(msg);
}
void AnalyticsBridge::PopUpOpenLog(const EventOpenPopUp& event) {
  if (auto* s = Service()) s->EventOpenPopup(event);
}
void AnalyticsBridge::ChestOpenLog(const client::EventChestOpen& event) {
  if (auto* s = Service()) s->EventChestOpen(event);
}
void AnalyticsBridge::MetagameTutorialLog(const client::EventMetagameTutorial& event) {
  if (auto* s = Service()) s->EventMetagameTutorial(event);
}
// The event structs here and below go on as received: no id is added and no field is changed.
void AnalyticsBridge::MissionsLog(const client::EventMissions& event) {
  if (auto* s = Service()) s->EventMissions(event);
}
void AnalyticsBridge::MissionsClaimedLog(const client::EventMissionsClaimed& event) {
  if (auto* s = Service()) s->EventMissionsClaimed(event);
}
void AnalyticsBridge::MissionsRewardsClaimedLog(const client::EventMissionsRewardsClaimed& event) {
  if (auto* s = Service()) s->EventMissionsRewardsClaimed(event);
}
void AnalyticsBridge::UaTrackerLog(const client::EventUaTracker& event) {
  if (auto* s = Service()) s->EventUaTracker(event);
}

}  // namespace client
