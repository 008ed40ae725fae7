#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/shell/IService.h"
#include "platform/engine/Object.h"

namespace backend {
struct UserData;
}
namespace gamesservice {
struct AchievementState;
struct AchievementDescription;
}

namespace client {

class SocialManager;

enum class EAchievement : std::int32_t { CHEST = 0, COIN = 1, GEM = 2, TICKET = 3, SCROLL = 4, CREEP = 5, LEVEL = 6 };

// One authored achievement: the counter that feeds it and the score at which it completes.
struct AchievementData {
  std::string key;  // entries with the same key share the first one's score
  std::string platformId;
  EAchievement type = EAchievement::CHEST;
  std::int32_t score = 0;
  [[nodiscard]] const std::string& StoreId() const { return platformId; }
};

// The achievements asset; a null entry is an authoring fault.
struct AchivementsData {
  std::optional<std::vector<std::optional<AchievementData>>> achievements;
};

// Mirrors five counters of the player's backend record into the games service's score
// achievements.
class Achievements : public engine::Component, public IService {
 public:
  // The asset Game holds; Game wires it. Unset or null: none.
  static std::function<const AchivementsData*()>& GameData();
  // The current backend user record; the data managers wire it. Unset or null: none.
  static std::function<const backend::UserData*()>& CurrentUser();

  void Initialize(IServiceProvider& provider) override;
  void Deinitialize() override {}
  void Tick() override {}

  void OnPlayerAuthenticate(bool success);
  void OnLoadAchievementsCallback(const std::vector<gamesservice::AchievementState>* states);
  void OnLoadAchievementDescriptionsCallback(const std::vector<gamesservice::AchievementDescription>& descriptions);
  // Called whenever a new user record is installed.
  void SynchronizeAchievements();
  void ShowAchievementsUI();
  void ResetAchievements(const std::function<void()>&) {}
  void OnCompleteAchievement(bool) {}

  // The progress in percent reported for a counter value against a target score.
  [[nodiscard]] static double Progress(std::int32_t value, std::int32_t target);
  [[nodiscard]] bool IsInitialized() const { return _init; }
  // The entry at this index of the asset list is known completed; none when it was skipped.
  [[nodiscard]] std::optional<bool> Completed(std::size_t index) const;

 protected:
  void OnDestroy() override;

 private:
  void Init(const std::vector<gamesservice::AchievementState>& states);
  void UpdateAchievements(EAchievement type, std::int32_t value);
  void UpdateScoreAchievement(std::size_t index, std::int32_t value);

  engine::Ref<SocialManager> social_;
  const AchivementsData* _achivementsData = nullptr;
  std::optional<std::vector<std::string>> _achievementsDesc;  // ids of the loaded descriptions
  std::map<std::size_t, bool> achievementsCompleted;  // by index into the asset list
  bool _init = false;
};

}  // namespace client
