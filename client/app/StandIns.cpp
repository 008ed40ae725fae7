#include "client/app/StandIns.h"

#include "client/app/Game.h"
#include "client/backend/AppPreferences.h"
#include "client/shell/Scene.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/engine/Preferences.h"

namespace client {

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

bool MatchManager::QuittingToStartScene() const {
  const Scene* scene = Game::CurrentScene();
  return scene != nullptr && scene->NextStage() == Game::START_SCENE_NAME;
}

void MatchManager::QuitToStartScene() {
  // No match callbacks and no match request exist in this stand-in: nothing to clear or cancel.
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
  backend::AppPreferences::SetString(PREFS_KEY, "");
}

int& ReconnectInformation::ResetCount() {
  static int count = 0;
  return count;
}

}  // namespace client
