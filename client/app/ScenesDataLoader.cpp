/*
 * Loads the main scene's backend data in a coroutine: sign-in when there is no login data, then
 * the menu calls as one retried group, then a token refresh and the user actions one after the
 * other. BeginDataLoad clears the error and starts the routine, and the two flags carry its state
 * to whoever waits. A failure in the menu group ends the load early, while a failure in a later
 * step is only recorded.
 */
#include "client/app/ScenesDataLoader.h"

#include <functional>

#include "client/app/MainSceneDataStandIn.h"
#include "client/backend/LoginDataManager.h"
#include "client/backend/ChestsDataManager.h"
#include "client/backend/DailyMissionsDataManager.h"
#include "client/backend/LeaderboardsDataManager.h"
#include "client/backend/PurchasesDataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/SpecialEventsDataManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/engine/Task.h"

namespace client {
namespace {

// Waits one frame at a time until the future is done.
template <class T>
engine::Routine Await(web::Future<T> future) {
  while (!future.IsDone()) co_await engine::NextFrame{};
}

}  // namespace

void ScenesDataLoader::Initialize(IServiceProvider&) {
  _loadingData = false;
  _error = false;
}

void ScenesDataLoader::BeginDataLoad(const std::string& sceneName) {
  _error = false;
  // Other scenes start no routine, so a wait begun while nothing is loading finishes at once, with
  // the error already cleared.
  if (sceneName != MainSceneName) return;
  engine::Engine::Get().Routines().Start(this, LoadMainSceneData());
}

engine::Routine ScenesDataLoader::WaitForDataLoad() {
  while (_loadingData) co_await engine::NextFrame{};
}

std::vector<backend::TaskData> ScenesDataLoader::AddMainMenuDataCalls() {
  auto& data = MainSceneDataStandIn::Get();
  // Each entry is a callable, so building the list sends no request; a request starts when the
  // entry is invoked. The flag marks whether the call is required.
  std::vector<backend::TaskData> calls = {
      {[] { return backend::SettingsDataManager::Instance()->GetAdminSettingsAsync(); }, true},
      {[] { return backend::PurchasesDataManager::Instance()->GetInAppPurchasesDataAsync(); }, true},
      {[] { return backend::ChestsDataManager::Instance()->GetChestsRewardByArenaAsync(); }, true},
      {[] { return backend::DailyMissionsDataManager::Instance()->GetDailyMissionAsync(); }, true},
      {[] { return backend::SpecialEventsDataManager::Instance()->GetEventsAsync(); }, true},
  };
  using backend::LeaderboardsDataManager;
  // The cached interface document decides for both calls: when it is present, the rewards document
  // is not requested either.
  if (data.InColiseum() && !LeaderboardsDataManager::Instance()->GetLeaderboardUiData()) {
    calls.emplace_back([] { return LeaderboardsDataManager::Instance()->GetLeaderboardsUIDataAsync(); }, false);
    calls.emplace_back([] { return LeaderboardsDataManager::Instance()->GetLeaderboardsRewardsUIDataAsync(); }, false);
  }
  return calls;
}

engine::Routine ScenesDataLoader::LoadMainSceneData() {
  _loadingData = true;
  // The sign-in outcome is not examined here; the menu calls follow either way.
  if (!MainSceneDataStandIn::HaveLoginData()) {
    // Kept in a local: a conditional temporary inside a co_await is mis-built by GCC 12 (both
    // arms run, the temporary is destroyed twice).
    const web::Future<web::Unit> signIn = backend::LoginDataManager::Instance()->TrySignIn();
    co_await Await(signIn);
  }

  // The function itself is passed, not a finished list, so the helper obtains the call set from
  // it.
  auto all = backend::DataManagerUtils::InvokeWithRetryMultiple(&ScenesDataLoader::AddMainMenuDataCalls);
  co_await Await(all);
  if (all.HasError()) engine::Logger::LogException(all.Error());
  // HasError is tested first so that Get is not called on a failed future. Both flags must be
  // settled before leaving: with _loadingData still true, WaitForDataLoad would never finish.
  if (all.HasError() || all.Get() != backend::ResultType::Success) {
    _error = true;
    _loadingData = false;
    co_return;
  }

  // Each failure is noted and the next step still runs.
  const std::function<MainSceneDataStandIn::Call()> steps[] = {
      [] {
        // The result is wrapped as a shared IResult so that both steps have the same return type
        // and one loop can check them.
        return backend::LoginDataManager::Instance()->RefreshTokenAsync().Then(
            [](const backend::RefreshTokenResult& result) -> std::shared_ptr<const backend::IResult> {
              return std::make_shared<const backend::RefreshTokenResult>(result);
            });
      },
      [] { return backend::SettingsDataManager::Instance()->GetUserActionsAsync(); }};
  for (const auto& step : steps) {
    auto call = step();
    co_await Await(call);
    if (call.HasError()) {
      engine::Logger::LogException(call.Error());
      // OnLoadError sets the flag without stopping the loop, so the user actions are still
      // requested after a failed refresh.
      OnLoadError(backend::ErrorData("exception", ""));
    } else if (call.Get() == nullptr || call.Get()->GetStatus() != backend::ResultType::Success) {
      OnLoadError(call.Get() ? call.Get()->GetError() : backend::ErrorData());
    }
  }
  _loadingData = false;
}

}  // namespace client
