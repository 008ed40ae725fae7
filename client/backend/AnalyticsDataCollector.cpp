/*
 * Records match results in memory and reads the star chest cycle for analytics, finding the shared
 * collector through the services hook of the backend layer.
 */
#include "client/backend/AnalyticsDataCollector.h"

#include "client/backend/ChestRecords.h"
#include "client/backend/ChestsDataManager.h"
#include "client/backend/ShellHooks.h"

namespace client {

AnalyticsDataCollector* AnalyticsDataCollector::Find() {
  const auto& services = backend::ShellHooks::Get().services;
  IServiceProvider* registry = services ? services() : nullptr;
  return registry != nullptr ? registry->GetService<AnalyticsDataCollector>() : nullptr;
}

void AnalyticsDataCollector::CountMatch(bool won) {
  hasWinLastMatch_ = won;
  hasDefeatLastMatch_ = !won;
  // Compared before the increment, so it is true for the first match counted; the second finds a
  // total of 1 and clears it.
  isFirstMatch_ = totalMatchsInSession_ == 0;
  ++totalMatchsInSession_;
}

void AnalyticsDataCollector::AddMatchWinned() { CountMatch(true); }
void AnalyticsDataCollector::AddMatchDefeated() { CountMatch(false); }

std::string AnalyticsDataCollector::NextChestOnCycleChest() {
  auto* chests = backend::ChestsDataManager::Instance();
  const auto cycle = chests != nullptr ? chests->GetChestsRewardDataByArena() : nullptr;
  if (!cycle || !cycle->currentChestReward) return "";
  const auto& current = *cycle->currentChestReward;
  std::string text = current.type.value_or("");
  // An absent open time counts as timed too: type "Gold Chest" without one gives "Gold Chest
  // timed".
  if (current.openInTime.value_or("") != backend::ChestsDataManager::RIGHT_NOW) text += " timed";
  return text;
}

}  // namespace client
