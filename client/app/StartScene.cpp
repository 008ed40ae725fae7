/*
 * Takes the player from launch to the first stage. Start creates the Game object if there is none,
 * while OnActivate starts ActivateRoutine, a coroutine that passes through connection, sign-in,
 * downloads, the sign-in chooser, stages, terms, analytics and settings before it starts the
 * tutorial or finishes the scene. Waits poll once per frame, so views can vanish meanwhile, and
 * several references are fetched again afterwards. A maintenance or update screen ends the
 * sequence at the points where it is checked.
 */
#include "client/app/StartScene.h"

#include <chrono>
#include <exception>

#include "client/analytics/consent/QuillonWrapperUtils.h"
#include "client/app/AssetsDownloader.h"
#include "client/app/Constants.h"
#include "client/app/ContentDownloadTool.h"
#include "client/app/Game.h"
#include "client/app/InternetConnection.h"
#include "client/backend/Analytics.h"
#include "client/backend/AnalyticsDataCollector.h"
#include "client/backend/DataManager.h"
#include "client/backend/LeaderboardsDataManager.h"
#include "client/backend/TrophyRoadDataManager.h"
#include "client/backend/LoginDataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/app/RemoteConfig.h"
#include "client/app/Services.h"
#include "client/app/StandIns.h"
#include "client/analytics/AnalyticsBridge.h"
#include "client/session/MatchManager.h"
#include "client/session/Matchmaking.h"
#include "client/session/StagesManager.h"
#include "client/app/VersionUtils.h"
#include "client/localization/Localization.h"
#include "client/backend/SaveGameManager.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentCatalog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Random.h"

namespace client {

namespace {

constexpr const char* START_SCENE = "StartScene";
constexpr const char* CommonLabel = "Common";

}  // namespace

int& StartScene::SettingsEditsSent() {
  static int sent = 0;
  return sent;
}

// Consulted by InstantiateTemplate only when there is no content catalogue.
engine::PrefabLibrary*& StartScene::Prefabs() {
  static engine::PrefabLibrary* prefabs = nullptr;
  return prefabs;
}

std::function<std::optional<PlayerNameList>()>& StartScene::NameList() {
  static std::function<std::optional<PlayerNameList>()> load;
  return load;
}

bool StartScene::ShouldShowUserAccessView() const { return UserAccessView::ShouldShow(); }

// The result comes back through a reference, so the caller's variable must stay alive until the
// routine ends; ActivateRoutine keeps it in its own frame while awaiting.
engine::Routine StartScene::UserAccessRoutine(bool& reloading) {
  reloading = false;
  if (!ShouldShowUserAccessView()) co_return;
  // The chooser is built once and kept in userAccess_, so a later call shows the same view again.
  if (!userAccess_) {
    engine::SceneObject* made = nullptr;
    std::string failure;
    co_await InstantiateTemplate(userAccessTemplate, canvas.Get() != nullptr ? canvas.Get() : Owner(), made, failure);
    if (made == nullptr) {
      engine::Logger::LogError("StartScene: the sign-in chooser not created: " + failure);
      co_return;
    }
    userAccess_ = made->GetComponentInChildren<UserAccessView>(true);
    if (auto* chooser = userAccess_.Get()) chooser->Init(nullptr);
  }
  if (!userAccess_) co_return;
  if (auto* view = loadingView.Get()) view->HideText();
  userAccess_->Show();
  while (userAccess_ && !userAccess_->IsCompleted()) co_await engine::NextFrame{};
  // The wait also ends when the view has been destroyed. In that case reloading stays false and
  // the caller carries on as if the chooser had completed.
  if (auto* chooser = userAccess_.Get()) {
    chooser->Hide();
    reloading = chooser->IsReloading();
  }
  Services* services = Game::Services();
  // ActivateRoutine turned this message off before the downloads; it is allowed again from here
  // until activation ends.
  if (services != nullptr && services->InternetConnection != nullptr) services->InternetConnection->AllowSlowConnectionMessage(true);
  ShowText("LOADING");
}

// Returns true when it changed the record, which tells the caller to send it. An existing
// non-empty name is kept and the list is then not loaded at all.
bool StartScene::NameNewPlayer(backend::UserSettingsData& settings, const std::function<std::optional<PlayerNameList>()>& load,
                               engine::Random& random) {
  if (settings.userName && !settings.userName->empty()) return false;
  std::optional<std::string> name;
  if (load) {
    if (auto list = load()) name = list->GetRandomName(random);
  }
  // A missing loader, a missing list and an empty drawn name all end in the default name.
  settings.userName = name && !name->empty() ? *name : Constants::DEFAULT_USERNAME;
  settings.changeName = true;
  return true;
}

void StartScene::ShowText(const std::string& key) {
  if (auto* view = loadingView.Get()) view->ShowText(Localization::GetLocalizedString(key));
}

void StartScene::Start() {
  if (auto* view = loadingView.Get()) {
    view->Show();
    view->ShowVersion();
  }
  ShowText("LOADING");
  // When the scene is entered again with Game already alive, only the loading view is refreshed
  // here.
  if (Game::Instance() == nullptr) engine::Engine::Get().Routines().Start(this, InstantiateGameRoutine());
}

engine::Routine StartScene::InstantiateGameRoutine() {
  // The common content first, retried behind the download error until it is on the device.
  for (;;) {
    if (Game::Instance() != nullptr) co_return;  // created meanwhile
    bool downloaded = false;
    ContentDownloadTool tool;
    std::vector<std::string> common{CommonLabel};
    // The callback writes to a local of this coroutine, which stays alive across the co_await
    // below; the flag is reset on each round.
    auto done = [&downloaded](bool ok) { downloaded = ok; };
    co_await tool.DownloadAssets(loadingView.Get(), std::move(common), done);
    if (downloaded) break;
    co_await tool.ShowDownloadError();
  }
  ShowText("LOADING");
  for (;;) {
    if (Game::Instance() != nullptr) co_return;
    engine::SceneObject* made = nullptr;
    std::string failure;
    co_await InstantiateTemplate(gameTemplate, nullptr, made, failure);
    // Either sign ends the loop: an object made here, or a Game that has come into being by now.
    if (made != nullptr || Game::Instance() != nullptr) co_return;
    engine::Logger::LogError("StartScene: Game not created: " + failure);
    ContentDownloadTool tool;
    co_await tool.ShowDownloadError();
  }
}

// Reports through its two references: on success made is set, otherwise made is null and failure
// holds the text to log. Both must outlive the routine, so callers pass their own locals and await
// it.
engine::Routine StartScene::InstantiateTemplate(const std::string& name, engine::SceneObject* parent, engine::SceneObject*& made,
                                                std::string& failure) {
  made = nullptr;
  // Once a catalogue exists its answer is final; a failed build there does not fall back to the
  // template library.
  if (engine::ContentCatalog* catalog = ContentDownloadTool::Catalog()) {
    // The template comes with the downloaded content ("prefabs/<name>"); a failed build's hold
    // is released before the next try.
    const auto op = catalog->InstantiateAsync(std::string(TemplateFolder) + name, parent);
    while (!op->IsDone()) co_await engine::NextFrame{};
    // Success without an instance is handled as a failure. Only the failing path releases the
    // operation.
    if (op->status == engine::ContentOperation::Status::Succeeded && op->instance != nullptr) {
      made = op->instance;
      co_return;
    }
    failure = "\"" + std::string(TemplateFolder) + name + "\": " + op->error;
    catalog->Release(op);
    co_return;
  }
  // Without a content catalogue (the screen tests), the template library stands for it.
  const engine::SceneObject* templateObject = Prefabs() != nullptr ? Prefabs()->Find(name) : nullptr;
  if (templateObject == nullptr) {
    failure = "no template \"" + name + "\"";
    co_return;
  }
  // An exception from building the object becomes the failure text, so callers handle a single
  // form of error.
  try {
    made = engine::Engine::Get().Instantiate(*templateObject, parent);
  } catch (const std::exception& error) {
    failure = error.what();
  }
}

void StartScene::OnActivate() {
  ShowText("LOADING");
  // Cleared on each activation, because the terms step waits for this flag to turn true.
  termsAccepted_ = false;
  backend::SaveGameManager::Init();
  Services* services = Game::Services();
  // subscribed_ keeps a repeated activation from connecting the handler twice.
  if (services != nullptr && services->RemoteConfig != nullptr && !subscribed_) {
    services->RemoteConfig->EventConfigReady.Connect(Signal<>::Bind(this, &StartScene::OnRemoteConfigReady));
    subscribed_ = true;
  }
  // The handle is kept so that OnDeactivate can stop the routine in the middle of a wait.
  activation_ = engine::Engine::Get().Routines().Start(this, ActivateRoutine());
}

void StartScene::OnRemoteConfigReady() {
  // A screen already up is left alone. Otherwise the version is checked first, and maintenance
  // only if the version passes.
  if (VersionUtils::ShowingMaintenanceOrUpdate()) return;
  if (VersionUtils::CheckGameVersion()) VersionUtils::CheckMaintenanceMode();
}

// The order matters: the connection comes before sign-in, sign-in before the user's settings are
// read, and analytics start only after the terms and consent steps.
engine::Routine StartScene::ActivateRoutine() {
  Services* services = Game::Services();
  if (services == nullptr) co_return;
  InternetConnection* connection = services->InternetConnection;
  LoadingView* view = loadingView.Get();
  while (view != nullptr && !view->FullyVisible()) co_await engine::NextFrame{};
  if (view != nullptr) {
    view->ShowVersion();
    view->ShowUserId();
  }
  if (connection != nullptr) connection->AllowSlowConnectionMessage(true);
  ShowText("CONNECTING");
  if (connection != nullptr) {
    // Checking is switched on before the loop that waits for its result.
    connection->SetCheckConnection(true);
    while (!connection->IsConnected()) co_await engine::NextFrame{};
  }
  if (services->Matchmaking != nullptr) services->Matchmaking->FindBestRegion();
  // A failed check ends this activation here, before sign-in; the version is not checked when
  // maintenance already failed.
  if (!VersionUtils::CheckMaintenanceMode() || !VersionUtils::CheckGameVersion()) co_return;

  {
    // Kept in a local: a temporary inside a co_await is mis-built by GCC 12.
    const web::Future<web::Unit> signIn = backend::LoginDataManager::Instance()->TrySignIn();
    while (!signIn.IsDone()) co_await engine::NextFrame{};
    // A sign-in error is logged but does not stop the sequence, so the steps below must cope with
    // missing user data.
    if (signIn.HasError()) engine::Logger::LogException(signIn.Error());
  }
  auto* settingsManager = backend::SettingsDataManager::Instance();
  // Shown a second time because sign-in may have changed the id since the first.
  if (view != nullptr) view->ShowUserId();
  if (connection != nullptr) connection->AllowSlowConnectionMessage(false);
  ShowText("CHECKING_UPDATES");
  engine::Logger::Log("Start downloading assets");
  if (services->AssetsDownloader != nullptr) co_await services->AssetsDownloader->CheckDownloadAssets(START_SCENE, view);
  engine::Logger::Log("Finish downloading assets");
  {
    bool reloading = false;
    co_await UserAccessRoutine(reloading);
    // The sign-in's scene change restarts the start scene, which signs in again.
    if (reloading) co_return;
  }

  StagesManager* stages = services->StagesManager;
  if (stages != nullptr) {
    stages->Init();
    co_await stages->WaitInit();
  }

  ShowText("LOADING");
  SetState(EState::Active);
  // The config handler can raise a maintenance or update screen during any of the waits above, so
  // this is asked again before the player is shown terms.
  if (VersionUtils::ShowingMaintenanceOrUpdate()) co_return;

  const auto cachedSettings = settingsManager->GetUserSettingsData();
  std::optional<backend::UserSettingsData> settings;
  // Works on a copy: the changes below reach the cached record only in the settingsChanged block,
  // all at once.
  if (cachedSettings) settings = *cachedSettings;
  bool settingsChanged = false;
  // The else branch is reached only with a loaded record that has not accepted the terms, so
  // settings holds a value throughout it.
  if (!settings || settings->acceptedTerms) {
    AnalyticsBridge::InitAnalyticsService();
  } else {
    if (!terms_) {
      engine::SceneObject* made = nullptr;
      std::string failure;
      co_await InstantiateTemplate(termsTemplate, canvas.Get() != nullptr ? canvas.Get() : Owner(), made, failure);
      if (made != nullptr) {
        terms_ = made->GetComponentInChildren<TermsAndConditionsView>(true);
      } else {
        engine::Logger::LogError("StartScene: the terms pop-up not created: " + failure);
      }
      co_await engine::NextFrame{};
    }
    if (view != nullptr) view->HideText();
    if (auto* t = terms_.Get()) {
      // The routine waits on termsAccepted_, not on the view, so it goes on even if the pop-up is
      // destroyed after the flag is set; the reference is therefore read again before hiding.
      t->Show([this] { OnAcceptClicked(); });
      while (!termsAccepted_) co_await engine::NextFrame{};
      if (auto* still = terms_.Get()) still->Hide(true);
    } else {
      engine::Logger::LogError("StartScene: no terms pop-up \"" + termsTemplate + "\"; the terms wait for it");
      while (!termsAccepted_) co_await engine::NextFrame{};
    }
    settings->acceptedTerms = true;
    settingsChanged = true;
    ShowText("LOADING");
    AnalyticsBridge::InitAnalyticsService();
  }
  while (!AnalyticsBridge::IsInitialized()) co_await engine::NextFrame{};
  {
    // Nothing the outside SDKs receive leaves before the consent step has ended.
    engine::Routine consentStep = QuillonWrapperUtils::CheckAndAskForContentRoutine();
    co_await std::move(consentStep);
  }
  {
    const auto user = backend::DataManagerBase::GetUserData();
    // Missing user data is reported as zero gold and zero gems.
    AnalyticsBridge::StartAnalyticsService(user ? user->gold : 0, user ? user->gems : 0);
    if (settings && settings->userId) AnalyticsBridge::SetUserId(*settings->userId);
    const std::string& language = Localization::GetCurrentLocale().language;
    AnalyticsBridge::SetLanguage(language.empty() ? "none" : language);
  }
  OnAppOpen();
  ReportQuittedLastMatch();

  if (settings) {
    if (settings->firstRun) {
      AnalyticsBridge::FirstRunLog();
      // Cleared and marked as changed, so the first run is not logged again once the record is
      // saved.
      settings->firstRun = false;
      settingsChanged = true;
    }
    if (NameNewPlayer(*settings, NameList(), engine::Engine::Get().GetRandom())) settingsChanged = true;
  }
  if (settingsChanged && settings) {
    // The cached record takes the values and is sent; the answer's settings replace it.
    auto edited = settingsManager->GetUserSettingsData();
    // An existing record is overwritten in place, so others sharing the pointer see the new
    // values; without one, a new record is installed in the manager first.
    if (edited) {
      *edited = *settings;
    } else {
      edited = std::make_shared<backend::UserSettingsData>(*settings);
      settingsManager->SetUserSettings(edited);
    }
    ++SettingsEditsSent();
    settingsManager->EditUserSettingsAsync(edited, false);
    co_await engine::NextFrame{};
  }
  backend::SaveGameManager::SetBuildVersion(VersionSettings::ApplicationVersion());
  if (VersionUtils::ShowingMaintenanceOrUpdate()) co_return;
  // An unfinished tutorial goes straight into its match without FinishScene. A missing
  // StagesManager takes the other branch, unlike in StandInBattleButton.
  if (stages != nullptr && !stages->IsTutorialCompleted()) {
    if (services->MatchManager != nullptr) services->MatchManager->StartTutorialMatch(nullptr, false, nullptr);
  } else {
    SetNextStage("");
    FinishScene();
  }
  if (connection != nullptr) connection->AllowSlowConnectionMessage(false);
}

void StartScene::OnAppOpen() {
  try {
    const auto user = backend::DataManagerBase::GetUserData();
    if (!user) return;
    Services* services = Game::Services();
    StagesManager* stages = services != nullptr ? services->StagesManager : nullptr;
    const Arena* arena = stages != nullptr ? stages->GetCurrentArena() : nullptr;
    if (arena == nullptr) return;
    const auto record = backend::TrophyRoadDataManager::Instance()->GetArena(arena->arenaID);
    // Each missing piece of data returns before the counters below, so such an opening is not
    // counted.
    if (!record) return;
    EventAppOpen event;
    event.dateTime = std::chrono::system_clock::now();
    // With 4 sessions stored, this opening is reported as session 5, and 5 is stored after the log
    // call. If logging throws, the stored counts stay as they were.
    event.session = backend::SaveGameManager::GetSessionsCount() + 1;
    event.currentArena = record->Name.value_or("");
    AnalyticsBridge::AppOpenLog(event);
    backend::SaveGameManager::SetSessionsInDay(backend::SaveGameManager::GetSessionsInDay() + 1);
    backend::SaveGameManager::SetSessionsCount(event.session);
    backend::SaveGameManager::SetHasRateUs(false);
  } catch (const std::exception& error) {
    AnalyticsBridge::LogException(error);
  }
}

void StartScene::ReportQuittedLastMatch() {
  const AnalyticsDataCollector* collector = AnalyticsDataCollector::Find();
  if (collector == nullptr || !collector->UserQuittedLastMatch()) return;
  const auto user = backend::DataManagerBase::GetUserData();
  // Without user data a default account is reported, so the quitted match is still logged.
  const backend::UserData account = user ? *user : backend::UserData{};
  AnalyticsBridge::TrophyProgressionLog(collector->QuittedMatchId(),
                                        backend::TrophyRoadDataManager::Instance()->GetNextTrophiesNeededForReward(),
                                        backend::AnalyticsUtils::TROPHIES_REWARD_KEY, 0, account.trophies,
                                        collector->QuittedMatchTrophies(), account.playerLevel,
                                        backend::AnalyticsUtils::BalancesOf(account));
  Services* services = Game::Services();
  StagesManager* stages = services != nullptr ? services->StagesManager : nullptr;
  // The leaderboard event is added only for a player in the coliseum; elsewhere the trophy event
  // stands alone.
  if (stages == nullptr || !stages->InColiseum()) return;
  const auto admin = backend::SettingsDataManager::Instance()->GetAdminSettings();
  // The name carries the trophy cap: a cap of 5000 gives "stadium5000", and missing admin settings
  // give "stadium0".
  AnalyticsBridge::EventLeaderboard("stadium" + std::to_string(admin ? admin->capTrophies : 0),
                                    backend::LeaderboardsDataManager::Instance()->GetGlobalRankForPlayer(account),
                                    collector->QuittedMedalsTrophies(), account.medals, collector->QuittedMatchId());
}

void StartScene::OnDeactivate() {
  // Activation is stopped before the fade-out starts, so it cannot show texts or change the state
  // while the view is hiding.
  if (activation_) engine::RoutineScheduler::Stop(activation_);
  engine::Engine::Get().Routines().Start(this, DeactivateRoutine());
  Services* services = Game::Services();
  if (subscribed_ && services != nullptr && services->RemoteConfig != nullptr) {
    // Uses the same object and method pair as the Connect in OnActivate, which is what identifies
    // the handler.
    services->RemoteConfig->EventConfigReady.Disconnect(Signal<>::Bind(this, &StartScene::OnRemoteConfigReady));
  }
  // Cleared even when the registry is already gone, so the next activation connects again.
  subscribed_ = false;
}

engine::Routine StartScene::DeactivateRoutine() {
  if (LoadingView* view = loadingView.Get()) {
    view->Hide();
    engine::Ref<LoadingView> ref(view);
    while (ref && !ref->FullyHidden()) co_await engine::NextFrame{};
  }
  // Finished is set only after the view is fully hidden, or at once when there is no view; a view
  // destroyed during the fade also ends the wait.
  SetState(EState::Finished);
}

}  // namespace client
