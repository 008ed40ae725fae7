/*
 * Runs the account-linking flow behind both provider buttons, from the loading overlay to the
 * final callback. Start asks the identity service to link; success ends the flow, while an account
 * conflict goes to Conflict, which has the backend compare the two players and then offers the
 * chooser. The chooser's buttons lead to SwitchLocalRemoteUser or, for the local save, may end the
 * flow without a switch. One Flow object, shared by the lambdas of these steps, carries the
 * provider, the callbacks and the link state read at the start, so it lives until the last pending
 * lambda is gone.
 */
#include "client/backend/AuthenticationHelper.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "client/backend/Analytics.h"
#include "client/backend/Authentication.h"
#include "client/backend/DataManagerUtils.h"
#include "client/backend/LoginDataManager.h"
#include "client/backend/ShellHooks.h"
#include "client/shell/IService.h"

namespace backend {
namespace {

using Provider = Authentication::IdentityProvider;

// Looks the service up afresh on each use and gives null when the hook, the registry or the
// service is absent. The dialog buttons run long after Start has returned, so a pointer kept from
// there could have gone stale.
Authentication* Identity() {
  const auto& services = ShellHooks::Get().services;
  client::IServiceProvider* registry = services ? services() : nullptr;
  return registry != nullptr ? registry->GetService<Authentication>() : nullptr;
}

void Run(const std::function<void()>& hook) {
  if (hook) hook();
}

void ShowLoading() { Run(ShellHooks::Get().showLoading); }
void HideLoading() { Run(ShellHooks::Get().hideLoading); }

void Invoke(const AuthenticationHelper::Callback& callback) {
  if (callback) callback();
}

}  // namespace

struct AuthenticationHelper::Flow {
  Provider provider = Provider::Google;
  Callback onSuccess;
  Callback onError;
  bool otherProviderLinked = false;

  // The provider's error box; done when it is closed.
  web::Future<web::Unit> ShowError(const std::string& description) const {
    Authentication* identity = Identity();
    // With no service there is no box to wait for; a completed future lets a caller that chains
    // OnDone, as Conflict does to hide the overlay, go on.
    if (identity == nullptr) return web::Future<web::Unit>::FromValue({});
    if (provider == Provider::Apple) return identity->AppleShowErrorMessage(description);
    if (provider == Provider::Google) return identity->GoogleShowErrorMessage(description);
    return web::Future<web::Unit>::FromValue({});
  }
};

void AuthenticationHelper::SignInWithGoogle(Callback onSuccessCallback, Callback onErrorCallback) {
  Start(Provider::Google, std::move(onSuccessCallback), std::move(onErrorCallback));
}

void AuthenticationHelper::SignInWithApple(Callback onSuccessCallback, Callback onErrorCallback) {
  Start(Provider::Apple, std::move(onSuccessCallback), std::move(onErrorCallback));
}

void AuthenticationHelper::Start(Provider provider, Callback onSuccessCallback, Callback onErrorCallback) {
  auto flow = std::make_shared<Flow>();
  flow->provider = provider;
  flow->onSuccess = std::move(onSuccessCallback);
  flow->onError = std::move(onErrorCallback);
  ShowLoading();
  // Covers the lookup and the link call itself; later failures arrive through onError. The handler
  // below lowers the overlay and reports, and calls neither callback.
  try {
    Authentication* identity = Identity();
    if (identity == nullptr) throw std::runtime_error("the identity service is not running");
    // Read while the device's account is still signed in: after a conflict the identity
    // service is signed out and would report no link at all.
    flow->otherProviderLinked = provider == Provider::Google ? identity->IsUserSignedUpWithApple() : identity->IsUserSignedUpWithGoogle();
    const auto onSuccess = [flow] {
      HideLoading();
      Invoke(flow->onSuccess);
    };
    const auto onAlreadyLinked = [flow](const std::string& local, const std::string& remote) { Conflict(flow, local, remote); };
    // A cancelled sign-in still runs the caller's error callback; only the error box is left out.
    const auto onError = [flow](const ErrorData& error) {
      Invoke(flow->onError);
      HideLoading();
      // The Google box is awaited, the Apple one not; here nothing follows either.
      if (error.code != ErrorCode::Canceled) flow->ShowError(error.response);
    };
    if (provider == Provider::Google) identity->GoogleAccess(onSuccess, onAlreadyLinked, onError);
    else identity->AppleAccess(onSuccess, onAlreadyLinked, onError);
  } catch (const std::exception& error) {
    HideLoading();
    AnalyticsBridge::LogException(error.what());
  }
}

void AuthenticationHelper::Conflict(const std::shared_ptr<Flow>& flow, const std::string& localPlayerId, const std::string& remotePlayerId) {
  // The loading overlay stays while the backend compares the two players.
  LoginDataManager::Instance()->PostUserCompareByPlayerId(localPlayerId, remotePlayerId).OnDone([flow](const web::Future<UserCompareByPlayerIdResult>& done) {
    // The order matters: && stops at the first miss, so the value of a failed future is not read
    // and an absent user record is not dereferenced.
    const bool compared = !done.HasError() && done.Get().status == ResultType::Success && done.Get().userCompareData &&
                          done.Get().userCompareData->user1 && done.Get().userCompareData->user2;
    if (!compared) {
      Invoke(flow->onError);
      // The overlay raised in Start is still up on this path, so it has to be lowered here, once
      // the box is closed.
      flow->ShowError(flow->provider == Provider::Google ? "ERROR_GOOGLE_SIGN_IN_DESCRIPTION" : "ERROR_APPLE_SIGN_IN_DESCRIPTION")
          .OnDone([](const web::Future<web::Unit>&) { HideLoading(); });
      return;
    }
    HideLoading();
    // The ids were sent local first, so user1 is the local player and user2 the cloud one;
    // swapping them would put each save under the other's title. Both references point into the
    // finished result, which is why the button lambdas capture only `flow`.
    const UserData& local = *done.Get().userCompareData->user1;
    const UserData& cloud = *done.Get().userCompareData->user2;
    SwitchAccountChoice choice;
    choice.titleKey = "ACCOUNT_CONFLICT_TITLE";
    choice.descriptionKey = "ACCOUNT_CONFLICT_DESC";
    choice.cloudSaveTitleKey = "ACCOUNT_CONFLICT_CLOUD_SAVE_TITLE";
    choice.localSaveTitleKey = "ACCOUNT_CONFLICT_LOCAL_SAVE_TITLE";
    choice.cloudXp = cloud.playerXP;
    choice.cloudLevel = cloud.playerLevel;
    choice.cloudTrophies = cloud.trophies;
    choice.localXp = local.playerXP;
    choice.localLevel = local.playerLevel;
    choice.localTrophies = local.trophies;
    choice.firstButtonKey = "BUTTON_KEEP_CLOUD";
    choice.secondButtonKey = "BUTTON_KEEP_LOCAL";
    // Example: a Google flow on a device already linked with Apple has otherProviderLinked true,
    // so doSwitchInBackEnd is false; without the Apple link it is true.
    choice.firstButton = [flow] {
      SwitchLocalRemoteUser(flow, true, !flow->otherProviderLinked).OnDone([](const web::Future<web::Unit>&) { Run(ShellHooks::Get().hidePlayerSwitchAccount); });
    };
    choice.secondButton = [flow] {
      // With the other provider linked, the local save is kept by not switching at all: the
      // chooser closes and neither callback runs.
      if (flow->otherProviderLinked) {
        if (Authentication* identity = Identity()) identity->GoogleSignOut();
        Run(ShellHooks::Get().hidePlayerSwitchAccount);
        return;
      }
      SwitchLocalRemoteUser(flow, false, true).OnDone([](const web::Future<web::Unit>&) { Run(ShellHooks::Get().hidePlayerSwitchAccount); });
    };
    if (const auto& show = ShellHooks::Get().showPlayerSwitchAccount) show(choice);
  });
}

web::Future<web::Unit> AuthenticationHelper::SwitchLocalRemoteUser(const std::shared_ptr<Flow>& flow, bool keepDataFromLinked,
                                                                   bool doSwitchInBackEnd) {
  // Conflict lowered the overlay to show the chooser, so it is raised again here, and each way out
  // must lower it: the missing service, onSuccess and onError.
  ShowLoading();
  Authentication* identity = Identity();
  if (identity == nullptr) {
    HideLoading();
    return web::Future<web::Unit>::FromValue({});
  }
  const auto onSuccess = [flow] {
    HideLoading();
    Invoke(flow->onSuccess);
  };
  const auto onError = [flow](const ErrorData& error) {
    HideLoading();
    DataManagerUtils::LogException(error);
    flow->ShowError(error.response);
  };
  return identity->SwitchLocalRemoteUser(flow->provider, keepDataFromLinked, onSuccess, onError, doSwitchInBackEnd);
}

}  // namespace backend
