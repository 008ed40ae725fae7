/*
 * Passes analytics facts from a caller on to a list of providers, synchronously and on the
 * caller's thread. The list is the only state: Add fills it, and the other operations walk it from
 * the front and pass their arguments on unchanged, so providers see the same values. IsInitialized
 * alone combines answers instead of just forwarding. Nothing is queued, stored or replayed, so a
 * provider has to be added before the facts it should receive. The walks take no lock, and Add
 * must not run during one, since growing the vector invalidates the loop's iterators.
 */
#include "client/analytics/AnalyticsService.h"

namespace client {

// Taking a reference and storing its address keeps null out of the list, which is why the walks
// call through the pointers without a check. The provider must outlive its use here, as there is
// no removal. One added twice stands in the list twice and gets each fact twice.
void AnalyticsService::Add(IAnalyticsService& provider) { providers_.push_back(&provider); }

// Works as a logical AND in list order: with providers answering true, false, true, the second
// ends the walk and the third is never asked, so a provider can't count on being polled.
bool AnalyticsService::IsInitialized() {
  for (IAnalyticsService* provider : providers_) {
    if (!provider->IsInitialized()) return false;
  }
  // Also reached with an empty list, which matches the facade's answer when no service is
  // installed.
  return true;
}

// Does not look at IsInitialized first, so a second call reaches each provider again; coping with
// repeats is left to them.
void AnalyticsService::InitAnalytics() {
  for (IAnalyticsService* provider : providers_) provider->InitAnalytics();
}

// Does not check that InitAnalytics ran before; the order of the two calls is the caller's to
// keep.
void AnalyticsService::StartAnalytics(std::int32_t coins, std::int32_t gems) {
  for (IAnalyticsService* provider : providers_) provider->StartAnalytics(coins, gems);
}

// The id is not remembered here. A provider added after this call learns it only when SetUserId is
// called again.
void AnalyticsService::SetUserId(const std::string& userId) {
  for (IAnalyticsService* provider : providers_) provider->SetUserId(userId);
}

// Like the user id, the code is passed on without being kept or checked, so an empty one goes out
// as it is.
void AnalyticsService::SetLanguage(const std::string& code) {
  for (IAnalyticsService* provider : providers_) provider->SetLanguage(code);
}

// The record type needs its client:: prefix because inside the class the plain name EventAppOpen
// finds this method first. The same holds for the other records that share a name with their
// operation.
void AnalyticsService::EventAppOpen(const client::EventAppOpen& event) {
  for (IAnalyticsService* provider : providers_) provider->EventAppOpen(event);
}

// Takes whole numbers, so fractions are already cut when the facade's figures arrive: 1 win and 2
// defeats give a rate of 33.333332, which travels as 33, with 3 games played.
void AnalyticsService::EventAppClose(std::int32_t openTime, std::int32_t winrate, std::int32_t gamesPlayed) {
  for (IAnalyticsService* provider : providers_) provider->EventAppClose(openTime, winrate, gamesPlayed);
}

// Hands over the whole record, so the rate stays uncut, unlike in EventAppClose: a provider calls
// winRate() and gamesPlayed() itself, and 3 wins with 1 defeat give 75 and 4.
void AnalyticsService::EventFinishStage(const EventMatchEnd& event) {
  for (IAnalyticsService* provider : providers_) provider->EventFinishStage(event);
}

void AnalyticsService::EventFinishWave(const client::EventFinishWave& event) {
  for (IAnalyticsService* provider : providers_) provider->EventFinishWave(event);
}

// Keeps no flag of its own: whether this is the first run is the caller's decision, and two calls
// make two reports.
void AnalyticsService::EventFirstRun() {
  for (IAnalyticsService* provider : providers_) provider->EventFirstRun();
}

void AnalyticsService::EventStageDraw(const std::string& matchId) {
  for (IAnalyticsService* provider : providers_) provider->EventStageDraw(matchId);
}

void AnalyticsService::EventStartStage(const std::string& matchId, const std::string& terrain, const std::string& stage,
                                       const std::string& waveName, bool vsBot, float deckLvl, std::int32_t coins,
                                       std::int32_t userLevel, const std::vector<std::string>& cardsAvailable) {
  // The card list goes by reference to each provider in turn without a copy. It belongs to the
  // caller, so a provider that needs it after returning must copy it.
  for (IAnalyticsService* provider : providers_)
    provider->EventStartStage(matchId, terrain, stage, waveName, vsBot, deckLvl, coins, userLevel, cardsAvailable);
}

void AnalyticsService::EventQuitStage(const std::string& matchId, const std::string& terrain,
                                      const std::string& stage) {
  for (IAnalyticsService* provider : providers_) provider->EventQuitStage(matchId, terrain, stage);
}

void AnalyticsService::EventReconnectStage(const std::string& matchId, const std::string& terrain,
                                           const std::string& stage) {
  for (IAnalyticsService* provider : providers_) provider->EventReconnectStage(matchId, terrain, stage);
}

void AnalyticsService::EventEquippedPower(const std::string& use, const std::string& terrain, const std::string& stage,
                                          std::int32_t level, const std::string& name, std::int32_t index,
                                          bool localPlayer) {
  // The first three arguments are all strings, so swapping use, terrain and stage would still
  // compile; keep them in the interface's order.
  for (IAnalyticsService* provider : providers_)
    provider->EventEquippedPower(use, terrain, stage, level, name, index, localPlayer);
}

void AnalyticsService::EventEquippedTower(const std::string& use, const std::string& terrain, const std::string& stage,
                                          std::int32_t level, const std::string& name, std::int32_t index,
                                          bool localPlayer) {
  for (IAnalyticsService* provider : providers_)
    provider->EventEquippedTower(use, terrain, stage, level, name, index, localPlayer);
}

void AnalyticsService::EventEquippedHero(const std::string& use, const std::string& terrain, const std::string& stage,
                                         std::int32_t level, const std::string& name, bool localPlayer) {
  // Has no index argument, unlike the power and tower reports, so the local-player flag directly
  // follows the name.
  for (IAnalyticsService* provider : providers_)
    provider->EventEquippedHero(use, terrain, stage, level, name, localPlayer);
}

void AnalyticsService::EventSelectedModifier(const std::string& terrain, const std::string& stage, std::int32_t level,
                                             const std::string& name) {
  for (IAnalyticsService* provider : providers_) provider->EventSelectedModifier(terrain, stage, level, name);
}

// The amount is not checked: zero or a negative number reaches the providers like any other.
void AnalyticsService::EventSpendGoldInTower(std::int32_t gold) {
  for (IAnalyticsService* provider : providers_) provider->EventSpendGoldInTower(gold);
}

void AnalyticsService::EventSpendGoldInAttackPower(std::int32_t gold) {
  for (IAnalyticsService* provider : providers_) provider->EventSpendGoldInAttackPower(gold);
}

void AnalyticsService::EventTowerUpgraded() {
  for (IAnalyticsService* provider : providers_) provider->EventTowerUpgraded();
}

void AnalyticsService::EventTowerSkillBought() {
  for (IAnalyticsService* provider : providers_) provider->EventTowerSkillBought();
}

void AnalyticsService::EventAttackPowerCast() {
  for (IAnalyticsService* provider : providers_) provider->EventAttackPowerCast();
}

void AnalyticsService::EventFTUE(const std::string& stepName) {
  for (IAnalyticsService* provider : providers_) provider->EventFTUE(stepName);
}

void AnalyticsService::EventFTUECompleted() {
  for (IAnalyticsService* provider : providers_) provider->EventFTUECompleted();
}

void AnalyticsService::EventDeckTutorial(std::int32_t matchesWon) {
  for (IAnalyticsService* provider : providers_) provider->EventDeckTutorial(matchesWon);
}

void AnalyticsService::EventFinishStageCard(const std::string& cardName, bool win, std::int32_t levelCard,
                                            std::int32_t gamesPlayed, std::int32_t matchWins) {
  // The level, games and wins are neighbouring integers of one type, so only their position tells
  // them apart.
  for (IAnalyticsService* provider : providers_)
    provider->EventFinishStageCard(cardName, win, levelCard, gamesPlayed, matchWins);
}

void AnalyticsService::EventFinishStageModifier(const std::string& modifierName, bool win) {
  for (IAnalyticsService* provider : providers_) provider->EventFinishStageModifier(modifierName, win);
}

void AnalyticsService::EventOnTenMatchesGoal() {
  for (IAnalyticsService* provider : providers_) provider->EventOnTenMatchesGoal();
}

void AnalyticsService::EventBuildTower(const std::string& cardName, const std::string& stage, std::int32_t gamesPlayed,
                                       std::int32_t matchWins) {
  for (IAnalyticsService* provider : providers_) provider->EventBuildTower(cardName, stage, gamesPlayed, matchWins);
}

void AnalyticsService::EventUseSpell(const std::string& cardName, const std::string& stage, std::int32_t gamesPlayed,
                                     std::int32_t matchWins) {
  for (IAnalyticsService* provider : providers_) provider->EventUseSpell(cardName, stage, gamesPlayed, matchWins);
}

void AnalyticsService::LogException(const AnalyticsException& exception) {
  // Providers get the failure as text fields, not as a live exception object. A provider that
  // throws while handling it keeps the later ones from seeing this report.
  for (IAnalyticsService* provider : providers_) provider->LogException(exception);
}

void AnalyticsService::LogError(const std::string& error) {
  for (IAnalyticsService* provider : providers_) provider->LogError(error);
}

void AnalyticsService::Log(const std::string& msg) {
  for (IAnalyticsService* provider : providers_) provider->Log(msg);
}

void AnalyticsService::LogNetworkRequest(const std::string& url, const std::string& method, std::int64_t durationMs,
                                         std::int64_t responseCode, std::uint64_t downloadedBytes) {
  // Duration and response code are both signed 64-bit and adjacent, so a swap would go unnoticed
  // by the compiler.
  for (IAnalyticsService* provider : providers_)
    provider->LogNetworkRequest(url, method, durationMs, responseCode, downloadedBytes);
}

void AnalyticsService::EventXpEarned(const std::string& refId, std::int32_t pointsEarned, std::int32_t pointsTotal,
                                     std::int32_t pointsToLevelUp, const std::string& context,
                                     std::int32_t levelPostMovement, const std::string& xpId,
                                     const AnalyticsBalances& balances) {
  // The facade documents that refId holds the card name here, while xpId holds the newly made flow
  // id.
  for (IAnalyticsService* provider : providers_)
    provider->EventXpEarned(refId, pointsEarned, pointsTotal, pointsToLevelUp, context, levelPostMovement, xpId,
                            balances);
}

void AnalyticsService::EventTrophyProgression(const std::string& refId, std::int32_t currentStage,
                                              const std::string& reward, std::int32_t rewardAmount,
                                              std::int32_t totalTrophies, std::int32_t trophiesEarned,
                                              const std::string& trophyId, std::int32_t playerLevel,
                                              const AnalyticsBalances& balances) {
  // The trophy id is made before the walk begins, so providers receive the same id for one report
  // and their records can be matched by it.
  for (IAnalyticsService* provider : providers_)
    provider->EventTrophyProgression(refId, currentStage, reward, rewardAmount, totalTrophies, trophiesEarned, trophyId,
                                     playerLevel, balances);
}

void AnalyticsService::EventItemFlow(const std::string& refId, const std::string& movement, const std::string& family,
                                     const std::string& subfamily, const std::string& name, std::int32_t amount,
                                     const std::string& context, const std::string& itemId,
                                     const AnalyticsBalances& balances) {
  // The ids change places on the way from the facade: its caller's refId arrives here as itemId,
  // and refId is the new flow id.
  for (IAnalyticsService* provider : providers_)
    provider->EventItemFlow(refId, movement, family, subfamily, name, amount, context, itemId, balances);
}

void AnalyticsService::EventItemUpgrade(const std::string& family, const std::string& name,
                                        std::int32_t levelPostUpgrade, std::int32_t playerLevel,
                                        std::int32_t trophies) {
  for (IAnalyticsService* provider : providers_)
    provider->EventItemUpgrade(family, name, levelPostUpgrade, playerLevel, trophies);
}

void AnalyticsService::EventCurrencyFlow(const std::string& refId, const std::string& movement, const std::string& name,
                                         std::int32_t amount, std::int32_t wallet, const std::string& context,
                                         const std::string& currencyId, const AnalyticsBalances& balances) {
  // Follows the same id scheme as the item flow, with the facade caller's refId arriving as
  // currencyId.
  for (IAnalyticsService* provider : providers_)
    provider->EventCurrencyFlow(refId, movement, name, amount, wallet, context, currencyId, balances);
}

void AnalyticsService::EventLeaderboard(const std::string& leagueId, std::int32_t userRank, std::int32_t userPoints,
                                        std::int32_t totalPoints, const std::string& refId) {
  // The two point counts stand where the facade has medals and totalMedals.
  for (IAnalyticsService* provider : providers_)
    provider->EventLeaderboard(leagueId, userRank, userPoints, totalPoints, refId);
}

void AnalyticsService::EventOpenPopup(const EventOpenPopUp& event) {
  for (IAnalyticsService* provider : providers_) provider->EventOpenPopup(event);
}

void AnalyticsService::EventChestOpen(const client::EventChestOpen& event) {
  for (IAnalyticsService* provider : providers_) provider->EventChestOpen(event);
}

void AnalyticsService::SetConsent(const ConsentMode& consent) {
  // The choices take effect only in providers already in the list; they are not kept for one added
  // later, nor do they filter what this class forwards.
  for (IAnalyticsService* provider : providers_) provider->SetConsent(consent);
}

void AnalyticsService::EventSceneOpen(const std::string& name) {
  for (IAnalyticsService* provider : providers_) provider->EventSceneOpen(name);
}

void AnalyticsService::EventInAppPurchase(const client::EventInAppPurchase& event) {
  // The whole record goes out, receipts included; choosing which fields to use is up to each
  // provider.
  for (IAnalyticsService* provider : providers_) provider->EventInAppPurchase(event);
}

void AnalyticsService::EventSendOpinion(const std::string& msg) {
  for (IAnalyticsService* provider : providers_) provider->EventSendOpinion(msg);
}

void AnalyticsService::EventMetagameTutorial(const client::EventMetagameTutorial& event) {
  for (IAnalyticsService* provider : providers_) provider->EventMetagameTutorial(event);
}

void AnalyticsService::EventMissions(const client::EventMissions& event) {
  for (IAnalyticsService* provider : providers_) provider->EventMissions(event);
}

void AnalyticsService::EventMissionsClaimed(const client::EventMissionsClaimed& event) {
  for (IAnalyticsService* provider : providers_) provider->EventMissionsClaimed(event);
}

void AnalyticsService::EventMissionsRewardsClaimed(const client::EventMissionsRewardsClaimed& event) {
  for (IAnalyticsService* provider : providers_) provider->EventMissionsRewardsClaimed(event);
}

void AnalyticsService::EventUaTracker(const client::EventUaTracker& event) {
  for (IAnalyticsService* provider : providers_) provider->EventUaTracker(event);
}

}  // namespace client
