#include "client/app/StandIns.h"

#include "client/app/Game.h"
#include "client/app/MainSceneDataStandIn.h"
#include "client/backend/Analytics.h"
#include "client/backend/DataManager.h"
#include "client/backend/RoutesUrl.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/StagesData.h"
#include "client/backend/WebRequestsDataProvider.h"
#include "client/ui/GenericMessageView.h"
#include "client/backend/AppPreferences.h"
#include "client/shell/Scene.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/engine/Preferences.h"

namespace client {

namespace {

// Waits for a backend answer, one test per frame.
template <typename T>
engine::Routine AwaitFuture(web::Future<T> future) {
  while (!future.IsDone()) co_await engine::NextFrame{};
}

std::string GuestPlayerId() {
  std::string id = backend::AppPreferences::GetString(Authentication::PlayerIdKey);
  if (id.empty()) {
    id = backend::AnalyticsUtils::GenerateId();
    backend::AppPreferences::SetString(Authentication::PlayerIdKey, id);
  }
  return id;
}

}  // namespace

engine::Routine Authentication::TrySignIn(std::function<GenericMessageView*()> messageView) {
  signedIn_ = false;
  backend::WebRequestsDataProvider provider;
  for (;;) {
    ++attempts_;
    const std::string playerId = GuestPlayerId();
    const backend::AuthData auth{playerId, "identity:" + playerId, ::Authentication::IdentityProvider::Guest};
    const bool haveToken = backend::DataManagerBase::HasToken();
    auto call = haveToken ? provider.LoginByPlayerId(backend::RoutesUrl::USERS_POST_BY_PLAYER_ID, auth,
                                                     backend::DataManagerBase::GetToken())
                          : provider.SignUpByPlayerId(backend::RoutesUrl::USERS_POST_NEW_GUEST, auth);
    co_await AwaitFuture(call);
    const backend::LoginResult* result = call.HasError() ? nullptr : &call.Get();
    if (result != nullptr && result->status == backend::ResultType::Success && result->loginData &&
        result->loginData->user && result->loginData->user->token) {
      const auto& data = *result->loginData;
      MainSceneDataStandIn::Get().authData = auth;
      backend::DataManagerBase::SetUserData(*data.user, std::nullopt);
      backend::SettingsDataManager::Instance()->SetUserSettings(data.userSettings);
      signedUp_ = signedUp_ || !haveToken;
      signedIn_ = true;
      engine::Logger::Log("Authentication: signed in");
      co_return;
    }
    // A refused stored session signs up again, which signs a known player id in.
    backend::DataManagerBase::ClearToken();
    engine::Logger::LogWarning("Connection error (retry)");
    GenericMessageView* box = messageView ? messageView() : nullptr;
    if (box != nullptr) {
      bool pressed = false;
      box->Show("ERROR_CONNECTING_SERVER_TITLE", "ERROR_CONNECTING_SERVER_DESCRIPTION", "BUTTON_RETRY",
                [&pressed](GenericMessageView& view) {
                  pressed = true;
                  view.Hide();
                },
                false, false);
      while (!pressed) co_await engine::NextFrame{};
    }
    engine::WaitForSecondsRealtime wait(retrySeconds);
    co_await &wait;
  }
}

void Authentication::Initialize(IServiceProvider&) {
  engine::Ref<Authentication> self(this);
  MainSceneDataStandIn::Get().trySignIn = [self]() {
    web::Future<web::Unit> done;
    if (!self) {
      done.Set(web::Unit{});
      return done;
    }
    engine::Engine::Get().Routines().Start(self.Get(), self->SignInAndSignal(done));
    return done;
  };
}

engine::Routine Authentication::SignInAndSignal(web::Future<web::Unit> done) {
  co_await TrySignIn([] { return Game::Instance() != nullptr ? Game::Instance()->GenericMessageView() : nullptr; });
  done.Set(web::Unit{});
}

void Authentication::Deinitialize() { MainSceneDataStandIn::Get().trySignIn = nullptr; }

std::shared_ptr<backend::UserSettingsData> Authentication::Settings() const {
  return backend::SettingsDataManager::Instance()->GetUserSettingsData();
}

void Authentication::EditUserSettings(const backend::UserSettingsData& settings) {
  ++settingsUpdates_;
  // The cached record takes the values and is sent; the answer's settings replace it.
  auto* manager = backend::SettingsDataManager::Instance();
  auto cached = manager->GetUserSettingsData();
  if (cached) {
    *cached = settings;
  } else {
    cached = std::make_shared<backend::UserSettingsData>(settings);
    manager->SetUserSettings(cached);
  }
  manager->EditUserSettingsAsync(cached, false);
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
