#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace gamesservice {

// One achievement of the player as the service keeps it.
struct AchievementState {
  std::string id;
  bool completed = false;
  bool revealed = false;
  double percent = 0;       // progress, 0..100
  std::int32_t steps = 0;   // incremental achievements
};

struct AchievementDescription {
  std::string id;
  std::string title;
};

// The games service of the device: sign-in (its outcome a setting) and the player's achievement
// states, kept in one JSON file in the persistent folder. Answers arrive through the callbacks
// at once. A state file that cannot be read counts as empty (and is logged).
class GamesService {
 public:
  static constexpr const char* FileName = "gamesservice.json";

  explicit GamesService(std::filesystem::path persistentFolder);

  // Whether a sign-in succeeds, a setting of the device (default true).
  static bool& SignInSucceeds();
  // The achievements the service describes (what a load of the descriptions answers).
  static std::vector<AchievementDescription>& Descriptions();

  void Activate(bool debugLog);
  [[nodiscard]] bool IsActivated() const { return activated_; }
  [[nodiscard]] bool IsAuthenticated() const { return authenticated_; }
  // Not activated: fails.
  void Authenticate(const std::function<void(bool)>& answer);
  void SignOut() { authenticated_ = false; }

  // Not signed in: an empty list.
  void LoadAchievements(const std::function<void(const std::vector<AchievementState>&)>& answer) const;
  void LoadAchievementDescriptions(const std::function<void(const std::vector<AchievementDescription>&)>& answer) const;

  // Progress in percent, clamped to 0..100; 100 completes it. Progress never goes back. The
  // answer (may be empty) tells whether it was stored: not signed in or an empty id is false.
  void ReportProgress(const std::string& id, double percent, const std::function<void(bool)>& answer);
  bool Unlock(const std::string& id);
  // Adds steps; completes it once `total` steps are reached (total 1 or more).
  bool IncrementSteps(const std::string& id, std::int32_t steps, std::int32_t total);
  bool Reveal(const std::string& id);

  // Progress reports received, stored or not (the device's record of calls).
  [[nodiscard]] int ReportsReceived() const { return reportsReceived_; }

  void ShowAchievementsUI() { ++achievementsUiShown_; }
  [[nodiscard]] int AchievementsUiShown() const { return achievementsUiShown_; }

  // The stored states, read back from the file.
  [[nodiscard]] std::vector<AchievementState> States() const;

 private:
  bool Change(const std::string& id, const std::function<void(AchievementState&)>& change);
  void Write(const std::vector<AchievementState>& states) const;

  std::filesystem::path file_;
  bool activated_ = false;
  bool debugLog_ = false;
  bool authenticated_ = false;
  int achievementsUiShown_ = 0;
  int reportsReceived_ = 0;
};

}  // namespace gamesservice
