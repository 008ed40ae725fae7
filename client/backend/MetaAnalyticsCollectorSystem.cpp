/*
 * Turns changes in the rewards waiting for the player into analytics reports. Each check compares
 * what the road and chest managers offer now with what the save game recorded at the last check,
 * reports the difference and then saves the new state, so a reward is not reported again on the
 * next check. The other two methods pass chest and experience events to the analytics collector,
 * and do nothing when there is none.
 */
#include "client/backend/MetaAnalyticsCollectorSystem.h"

#include <algorithm>

#include "client/backend/Analytics.h"
#include "client/backend/AnalyticsDataCollector.h"
#include "client/backend/ChestRecords.h"
#include "client/backend/ChestsDataManager.h"
#include "client/backend/DataManager.h"
#include "client/backend/RoadRecords.h"
#include "client/backend/SaveGameManager.h"
#include "client/backend/TrophyRoadDataManager.h"
#include "client/backend/XpRoadDataManager.h"

namespace backend {
namespace {

bool Contains(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// One trophy-road reward entering ("source", with its cards) or leaving the inventory.
void ReportTrophyReward(const TrophyRoadRewardData& reward, const UserData* user, bool isSource) {
  // A missing or unlisted type reports nothing.
  const std::string type = reward.Type.value_or("");
  if (type == "CardChoice") {
    AnalyticsUtils::ReportItemCardChoiceAnalytics(nullptr, user, "trophy_road", isSource, isSource);
  } else if (type == "ChestsRewards") {
    AnalyticsUtils::ReportItemChestAnalytics(reward.ChestType.value_or(""), nullptr, user, "trophy_road", isSource,
                                             isSource);
  } else if (type == "CardReward") {
    AnalyticsUtils::ReportItemCardRewardAnalytics(nullptr, user, "trophy_road", isSource, isSource);
  }
}

}  // namespace

void MetaAnalyticsCollectorSystem::OnChestViewClosed() {
  if (auto* collector = client::AnalyticsDataCollector::Find()) collector->IncreaseNumberOfChestsOpened();
}

void MetaAnalyticsCollectorSystem::OnXpAdded(std::int32_t amount) {
  if (auto* collector = client::AnalyticsDataCollector::Find()) collector->SetXpEarned(amount);
}

void MetaAnalyticsCollectorSystem::CheckTrophyRoad() {
  auto* road = TrophyRoadDataManager::Instance();
  road->GetTrophyRoadAvailableRewards(_trophyRoadAvailableChests);
  SaveGameManager::GetTrophyRoadAvailableRewards(_trophyRoadSavedChests);
  // Held for the whole check because the reports get only the raw pointer, which is null when no
  // user is installed.
  const auto user = DataManagerBase::GetUserData();
  // A report that throws leaves the saved list as it was: the next check reports the same again.
  for (const std::string& id : _trophyRoadAvailableChests) {
    // With a and b saved and b and c available, this loop reports c as gained, the next reports a
    // as gone, and b is passed over.
    if (Contains(_trophyRoadSavedChests, id)) continue;
    if (const auto reward = road->GetTrophyRoadReward(id)) ReportTrophyReward(*reward, user.get(), true);
  }
  for (const std::string& id : _trophyRoadSavedChests) {
    if (Contains(_trophyRoadAvailableChests, id)) continue;
    if (const auto reward = road->GetTrophyRoadReward(id)) ReportTrophyReward(*reward, user.get(), false);
  }
  // Saved only after both loops, since the saved list is what they compare against.
  SaveGameManager::SetTrophyRoadAvailableChests(_trophyRoadAvailableChests);
}

void MetaAnalyticsCollectorSystem::CheckXpRoad() {
  auto* road = XpRoadDataManager::Instance();
  road->GetXpRoadAvailableRewards(_xpRoadAvailableRewards);
  SaveGameManager::GetXpRoadAvailableRewards(_xpRoadSavedRewards);
  const auto user = DataManagerBase::GetUserData();
  for (const std::string& id : _xpRoadAvailableRewards) {
    if (Contains(_xpRoadSavedRewards, id)) continue;
    const auto reward = road->GetXpRoadReward(id);
    // Other reward types are not reported but still enter the saved list below. Unlike the trophy
    // road, rewards that have left are not reported here.
    if (!reward || reward->Type.value_or("") != "ChestsRewards") continue;
    AnalyticsUtils::ReportItemChestAnalytics("Level Up Chest", nullptr, user.get(), "xp_road", true, true);
  }
  SaveGameManager::SetXpRoadAvailableRewards(_xpRoadAvailableRewards);
}

// Tracks a single chest id instead of a list; with nothing saved, the id compares as empty.
void MetaAnalyticsCollectorSystem::CheckStarCycle() {
  _starSystemSavedChest = SaveGameManager::GetStarSystemAvailableChest().value_or("");
  const auto chest = ChestsDataManager::Instance()->GetAvailableChestsStarSystem();
  // The saved id stays when no chest is available, so the same chest showing up again is not
  // reported twice.
  if (!chest) return;
  const std::string id = chest->_id.value_or("");
  // A chest without an id could not be recognised next time and would be reported at every check,
  // so it is skipped.
  if (id.empty() || id == _starSystemSavedChest) return;
  const auto user = DataManagerBase::GetUserData();
  AnalyticsUtils::ReportItemChestAnalytics(chest->type.value_or(""), nullptr, user.get(), "star_system", true, true);
  _starSystemSavedChest = id;
  SaveGameManager::SetStarSystemAvailableChest(id);
}

}  // namespace backend
