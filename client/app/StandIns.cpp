#include "client/app/StandIns.h"

#include "client/app/Game.h"
#include "client/localization/SaveGameManager.h"
#include "client/shell/Scene.h"
#include "platform/engine/Logger.h"
#include "platform/engine/Preferences.h"

namespace client {

void ServicesLog::Write(Severity severity, const std::string& group, const std::string& text) const {
  if (severity < minimum) return;
  const std::string line = "[" + group + "] " + text;
  if (severity == Severity::Error) {
    engine::Logger::LogError(line);
  } else if (severity == Severity::Warning) {
    engine::Logger::LogWarning(line);
  } else {
    engine::Logger::Log(line);
  }
}

void Network::Pause() {
  if (paused_) return;
  paused_ = true;
  ++pauses_;
}

void Matchmaking::FindBestRegion() {
  engine::Logger::Log("FindBestRegion");
  ++probes_;
}

bool AnalyticsService::IsInitialized() const {
  for (const auto* p : providers_) {
    if (!p->IsInitialized()) return false;
  }
  return true;
}

void AnalyticsService::InitAnalyticsService() {
  for (auto* p : providers_) p->InitSdk();
}

void AnalyticsService::Log(const std::string& message) {
  for (auto* p : providers_) p->Log(message);
}

engine::Routine StagesManager::WaitInit() {
  // Both assets are authored fields here, so there is nothing to wait for.
  co_return;
}

const StagesManager::Arena* StagesManager::GetCurrentArena() const {
  if (arenas.empty() || !hasUser_) return nullptr;
  for (const auto& arena : arenas) {
    if (arena.arenaID == arenaId_) return &arena;
  }
  return &arenas.back();
}

bool StagesManager::IsTrainingArenaCompleted() const {
  const Arena* current = GetCurrentArena();
  return current != nullptr && current != &arenas.front();
}

void StagesManager::SetProgress(bool hasSettings, std::int32_t tutorialStage, bool hasUser, std::int32_t arenaId) {
  hasSettings_ = hasSettings;
  tutorialStage_ = tutorialStage;
  hasUser_ = hasUser;
  arenaId_ = arenaId;
}

void MatchManager::QuitToStartScene() {
  Scene* scene = Game::CurrentScene();
  if (scene == nullptr) return;
  scene->SetNextStage(Game::START_SCENE_NAME);
  scene->FinishScene();
}

void MatchManager::StartTutorialMatch(bool /*allowDelay*/, std::function<void()> /*started*/) {
  ++tutorialRequests_;
  engine::Logger::Log("MatchManager: tutorial match requested (no match session yet)");
}

std::shared_ptr<SoundPlay> UtilsAudio::PlaySound(const std::string& name) {
  Requested().push_back(name);
  return nullptr;
}

std::vector<std::string>& UtilsAudio::Requested() {
  static std::vector<std::string> requested;
  return requested;
}

int& UserInputLock::ReleaseCount() {
  static int count = 0;
  return count;
}

void ReconnectInformation::Reset() {
  ++ResetCount();
  if (engine::Preferences* store = SaveGameManager::Store()) {
    store->SetString(PREFS_KEY, "");
    store->Save();
  }
}

int& ReconnectInformation::ResetCount() {
  static int count = 0;
  return count;
}

}  // namespace client
