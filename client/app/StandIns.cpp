#include "client/app/StandIns.h"

#include "client/app/Game.h"
#include "client/backend/Analytics.h"
#include "client/backend/StagesData.h"
#include "client/ui/GenericMessageView.h"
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

std::function<std::optional<std::vector<StagesManager::Arena>>()>& StagesManager::ArenasSource() {
  static std::function<std::optional<std::vector<Arena>>()> source;
  return source;
}

std::optional<std::vector<StagesManager::Arena>> StagesManager::ReadArenas(const std::string& path) {
  try {
    std::vector<Arena> read;
    const auto document = engine::ReadJsonFile(path);
    for (const auto& entry : document.at("arenas")) {
      Arena arena;
      arena.arenaID = entry.at("arenaID").get<std::string>();
      if (entry.contains("downloadLabels")) arena.downloadLabels = entry.at("downloadLabels").get<std::vector<std::string>>();
      read.push_back(std::move(arena));
    }
    return read;
  } catch (const std::exception& error) {
    engine::Logger::LogError("StagesManager: the arenas asset " + path + " was not read: " + error.what());
    return std::nullopt;
  }
}

void StagesManager::Init() {
  initError_ = false;
  if (loaded_) return;
  if (!ArenasSource()) {
    loaded_ = true;
    return;
  }
  if (auto read = ArenasSource()()) {
    arenas = std::move(*read);
    loaded_ = true;
  } else {
    initError_ = true;
  }
}

engine::Routine StagesManager::WaitInit() {
  while (!InitCompleted()) {
    if (initError_) {
      initError_ = false;
      backend::AnalyticsBridge::LogError("Connection error (retry)");
      if (Game* game = Game::Instance(); game != nullptr && game->GenericMessageView() != nullptr) {
        game->GenericMessageView()->Show("ERROR_CONNECTING_SERVER_TITLE", "ERROR_CONNECTING_SERVER_DESCRIPTION", "BUTTON_RETRY",
                                       [this](GenericMessageView& view) {
                                         Init();
                                         view.Hide();
                                       },
                                       false, false);
      } else {
        Init();
      }
      engine::WaitForSeconds pause(2.0f);
      co_await &pause;
      continue;
    }
    co_await engine::NextFrame{};
  }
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

std::optional<std::vector<std::string>> StagesManager::CurrentArenaDownloadLabels() const {
  const Arena* current = GetCurrentArena();
  if (current == nullptr) return std::nullopt;
  return current->downloadLabels;
}

bool StagesManager::IsFirstTimeFlowCompleted() const {
  // No games per arena are known before the data managers; the second arena counts as begun.
  return IsTrainingArenaCompleted() && !(arenas.size() >= 2 && GetCurrentArena() == &arenas[1]);
}

void StagesManager::SetProgress(bool hasSettings, std::int32_t tutorialStage, bool hasUser, std::string arenaId) {
  hasSettings_ = hasSettings;
  tutorialStage_ = tutorialStage;
  hasUser_ = hasUser;
  arenaId_ = std::move(arenaId);
}

std::string StagesManager::GetCurrentArenaId() const { return backend::GetCurrentArenaId(); }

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
