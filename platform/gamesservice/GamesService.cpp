/*
 * Keeps achievement progress in a local JSON file behind a sign-in step. Activate must come before
 * Authenticate, and until that succeeds the loads answer with empty lists and changes are refused.
 * Every change goes through Change, which reads the whole file with States, alters one entry and
 * writes all of them back, so no copy is held in memory between calls.
 */
#include "platform/gamesservice/GamesService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

#include "platform/engine/AtomicFile.h"
#include "platform/engine/Logger.h"

namespace gamesservice {

GamesService::GamesService(std::filesystem::path persistentFolder) : file_(std::move(persistentFolder) / FileName) {}

// Returns a reference to one value shared by all instances, so callers can set the outcome of
// later sign-ins through it.
bool& GamesService::SignInSucceeds() {
  static bool succeeds = true;
  return succeeds;
}

std::vector<AchievementDescription>& GamesService::Descriptions() {
  static std::vector<AchievementDescription> descriptions;
  return descriptions;
}

void GamesService::Activate(bool debugLog) {
  activated_ = true;
  debugLog_ = debugLog;
}

void GamesService::Authenticate(const std::function<void(bool)>& answer) {
  // Worked out anew on each call, so a later failed attempt also ends an earlier sign-in.
  authenticated_ = activated_ && SignInSucceeds();
  if (debugLog_) engine::Logger::Log(authenticated_ ? "Games service: signed in" : "Games service: sign-in failed");
  if (answer) answer(authenticated_);
}

void GamesService::LoadAchievements(const std::function<void(const std::vector<AchievementState>&)>& answer) const {
  // The answer is called before this returns, and an empty callback is allowed.
  if (answer) answer(authenticated_ ? States() : std::vector<AchievementState>{});
}

void GamesService::LoadAchievementDescriptions(
    const std::function<void(const std::vector<AchievementDescription>&)>& answer) const {
  if (answer) answer(authenticated_ ? Descriptions() : std::vector<AchievementDescription>{});
}

void GamesService::ReportProgress(const std::string& id, double percent, const std::function<void(bool)>& answer) {
  // Counts every report, including those that Change then refuses.
  ++reportsReceived_;
  const double clamped = std::clamp(percent, 0.0, 100.0);
  const bool stored = Change(id, [clamped](AchievementState& state) {
    // Progress never goes down: a report of 40 after 60 leaves 60.
    state.percent = std::max(state.percent, clamped);
    if (state.percent >= 100) state.completed = true;
    state.revealed = true;
  });
  if (answer) answer(stored);
}

bool GamesService::Unlock(const std::string& id) {
  return Change(id, [](AchievementState& state) {
    state.completed = true;
    state.revealed = true;
    state.percent = 100;
  });
}

bool GamesService::IncrementSteps(const std::string& id, std::int32_t steps, std::int32_t total) {
  // A total of at least 1 also keeps the division below from dividing by zero.
  if (steps < 0 || total < 1) return false;
  return Change(id, [steps, total](AchievementState& state) {
    // Added in 64 bits so that the sum can't overflow before it is capped at the total. With 3
    // steps stored, adding 4 of 10 gives 7 steps and 70 percent.
    state.steps = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{state.steps} + steps, total));
    state.percent = std::max(state.percent, 100.0 * state.steps / total);
    if (state.steps >= total) state.completed = true;
  });
}

bool GamesService::Reveal(const std::string& id) {
  return Change(id, [](AchievementState& state) { state.revealed = true; });
}

std::vector<AchievementState> GamesService::States() const {
  std::vector<AchievementState> states;
  std::ifstream in(file_);
  // A file that can't be opened, as before the first change, means no achievements and logs
  // nothing.
  if (!in) return states;
  try {
    const auto document = nlohmann::json::parse(in);
    for (const auto& entry : document.at("achievements")) {
      AchievementState state;
      // The id is required and throws when absent, while the other fields fall back to defaults.
      state.id = entry.at("id").get<std::string>();
      state.completed = entry.value("completed", false);
      state.revealed = entry.value("revealed", false);
      state.percent = entry.value("percent", 0.0);
      state.steps = entry.value("steps", 0);
      states.push_back(std::move(state));
    }
  } catch (const std::exception& error) {
    engine::Logger::LogError(std::string("Games service: unreadable achievements file, ignored: ") + error.what());
    // Drops the entries read before the error, so the result is the whole list or nothing.
    states.clear();
  }
  return states;
}

bool GamesService::Change(const std::string& id, const std::function<void(AchievementState&)>& change) {
  if (!authenticated_ || id.empty()) return false;
  auto states = States();
  auto found = std::find_if(states.begin(), states.end(), [&](const AchievementState& s) { return s.id == id; });
  if (found == states.end()) {
    states.push_back({id});
    // Fetched again because push_back may move the elements and invalidate the old iterator.
    found = states.end() - 1;
  }
  change(*found);
  Write(states);
  return true;
}

void GamesService::Write(const std::vector<AchievementState>& states) const {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& s : states) {
    list.push_back({{"id", s.id}, {"completed", s.completed}, {"revealed", s.revealed}, {"percent", s.percent},
                    {"steps", s.steps}});
  }
  if (!engine::WriteFileAtomically(file_, nlohmann::json{{"achievements", list}}.dump(1))) {
    engine::Logger::LogError("Games service: the achievements file could not be written");
  }
}

}  // namespace gamesservice
