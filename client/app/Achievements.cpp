/*
 * Reports the player's progress to the platform's achievement service. Signing in starts two
 * loads, completion states and descriptions, and once both have arrived the user's counters are
 * compared with the target scores in the game data. Completion flags are keyed by an entry's index
 * in the game data list, so that list must keep its order while they are in use. Signing out drops
 * the flags, and the next sign-in loads them again.
 */
#include "client/app/Achievements.h"

#include <algorithm>

#include "client/app/SocialManager.h"
#include "client/backend/UserRecords.h"
#include "platform/engine/Logger.h"
#include "platform/gamesservice/GamesService.h"

namespace client {

// Hook shared by all instances. It is read once, in Initialize, so it must be set before then;
// unset, it leaves the data null and Init stops with an error.
std::function<const AchivementsData*()>& Achievements::GameData() {
  static std::function<const AchivementsData*()> data;
  return data;
}

// Read again at each synchronization, so a user who appears later is picked up by the next one;
// unset or null, nothing is reported.
std::function<const backend::UserData*()>& Achievements::CurrentUser() {
  static std::function<const backend::UserData*()> user;
  return user;
}

void Achievements::Initialize(IServiceProvider& provider) {
  _achivementsData = GameData() ? GameData()() : nullptr;
  achievementsCompleted.clear();
  social_ = provider.GetService<SocialManager>();
  if (auto* social = social_.Get()) {
    social->EventAuthenticate.Connect(Signal<bool>::Bind(this, &Achievements::OnPlayerAuthenticate));
    // A sign-in that finished before the Connect above would not reach the handler through the
    // signal, so it is handled here.
    if (social->IsAuthenticated()) OnPlayerAuthenticate(true);
  }
}

void Achievements::OnDestroy() {
  if (auto* social = social_.Get()) {
    social->EventAuthenticate.Disconnect(Signal<bool>::Bind(this, &Achievements::OnPlayerAuthenticate));
  }
}

void Achievements::OnPlayerAuthenticate(bool success) {
  if (!success) {
    if (_init) {
      achievementsCompleted.clear();
      _init = false;
    }
    return;
  }
  auto* platform = SocialManager::Platform();
  if (platform == nullptr) return;
  platform->LoadAchievements([this](const std::vector<gamesservice::AchievementState>& states) {
    OnLoadAchievementsCallback(&states);
  });
  platform->LoadAchievementDescriptions(
      [this](const std::vector<gamesservice::AchievementDescription>& descriptions) {
        OnLoadAchievementDescriptionsCallback(descriptions);
      });
}

// A null list counts as an empty one: Init still runs and marks every usable entry as not
// completed.
void Achievements::OnLoadAchievementsCallback(const std::vector<gamesservice::AchievementState>* states) {
  static const std::vector<gamesservice::AchievementState> none;
  if (states == nullptr) {
    engine::Logger::LogWarning("Achievements: LoadAchievements returned null array. Using empty array.");
    states = &none;
  }
  engine::Logger::Log("Achievements: Loaded " + std::to_string(states->size()) + " platform achievements.");
  Init(*states);
}

void Achievements::OnLoadAchievementDescriptionsCallback(
    const std::vector<gamesservice::AchievementDescription>& descriptions) {
  std::vector<std::string> ids;
  for (const auto& description : descriptions) ids.push_back(description.id);
  _achievementsDesc = std::move(ids);
  // The two loads may finish in either order. Both paths end in this call, and the one that comes
  // first returns early there.
  SynchronizeAchievements();
}

void Achievements::Init(const std::vector<gamesservice::AchievementState>& states) {
  // A repeated load does not overwrite flags set since the first one; only a failed authentication
  // reopens this.
  if (_init) return;
  if (_achivementsData == nullptr) {
    engine::Logger::LogError("Achievements: _achievementsData is not assigned");
    return;
  }
  if (!_achivementsData->achievements) {
    engine::Logger::LogError("Achievements: _achievementsData.achievements list is null.");
    return;
  }
  achievementsCompleted.clear();
  const auto& list = *_achivementsData->achievements;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!list[i]) {
      engine::Logger::LogWarning("Achievements: Null entry at index " + std::to_string(i) +
                                 " in AchivementsData. Skipping.");
      // Skipped entries get no flag, and UpdateScoreAchievement ignores an index without one, so
      // it can dereference the entry without a null check.
      continue;
    }
    if (list[i]->platformId.empty()) {
      engine::Logger::LogWarning("Achievements: Entry '" + list[i]->key + "' has empty id. Skipping.");
      continue;
    }
    const auto state = std::find_if(states.begin(), states.end(),
                                    [&](const gamesservice::AchievementState& s) { return s.id == list[i]->platformId; });
    // An id the platform did not return counts as not completed.
    achievementsCompleted[i] = state != states.end() && state->completed;
  }
  _init = true;
  SynchronizeAchievements();
}

void Achievements::SynchronizeAchievements() {
  if (!_init || !_achievementsDesc) return;
  auto* social = social_.Get();
  if (social == nullptr || !social->IsAuthenticated()) return;
  const backend::UserData* user = CurrentUser() ? CurrentUser()() : nullptr;
  if (user == nullptr) return;
  UpdateAchievements(EAchievement::COIN, user->gold);
  UpdateAchievements(EAchievement::GEM, user->gems);
  UpdateAchievements(EAchievement::CHEST, user->totalChestOpened);
  UpdateAchievements(EAchievement::LEVEL, user->playerLevel);
  UpdateAchievements(EAchievement::CREEP, user->totalCreepsKilled);
}

void Achievements::ShowAchievementsUI() {
  auto* social = social_.Get();
  auto* platform = SocialManager::Platform();
  if (social != nullptr && social->IsAuthenticated() && platform != nullptr) platform->ShowAchievementsUI();
  else if (social != nullptr) social->Login();
}

// Percentage from 0 to 100: 30 of 40 gives 75, 50 of 40 is cut to 100, and a negative value gives
// 0. The check on target also prevents a division by zero.
double Achievements::Progress(std::int32_t value, std::int32_t target) {
  if (target < 1) return 0;
  const float percent = static_cast<float>(value) / static_cast<float>(target) * 100.0f;
  return std::clamp(percent, 0.0f, 100.0f);
}

std::optional<bool> Achievements::Completed(std::size_t index) const {
  const auto found = achievementsCompleted.find(index);
  if (found == achievementsCompleted.end()) return std::nullopt;
  return found->second;
}

void Achievements::UpdateAchievements(EAchievement type, std::int32_t value) {
  if (_achivementsData == nullptr || !_achivementsData->achievements) return;
  const auto& list = *_achivementsData->achievements;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] && list[i]->type == type) UpdateScoreAchievement(i, value);
  }
}

void Achievements::UpdateScoreAchievement(std::size_t index, std::int32_t value) {
  if (!_init) return;
  const auto known = achievementsCompleted.find(index);
  if (known == achievementsCompleted.end() || known->second) return;
  const auto& list = *_achivementsData->achievements;
  const AchievementData& entry = *list[index];
  std::int32_t target = 0;
  // The target is the score of the first entry with the same key, so entries sharing a key share
  // that score.
  for (const auto& other : list) {
    if (other && other->key == entry.key) {
      target = other->score;
      break;
    }
  }
  auto* platform = SocialManager::Platform();
  if (platform == nullptr) return;
  if (value < target) {
    platform->ReportProgress(entry.platformId, Progress(value, target), {});
    return;
  }
  platform->ReportProgress(entry.platformId, 100, [this](bool completed) { OnCompleteAchievement(completed); });
  // Set without waiting for the callback, so later synchronizations do not report this entry
  // again.
  known->second = true;
}

}  // namespace client
