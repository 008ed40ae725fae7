#include "client/backend/Authentication.h"

#include <exception>
#include <string>
#include <utility>

#include "client/backend/Analytics.h"
#include "client/backend/DataManager.h"
#include "client/backend/WebRequests.h"
#include "client/shell/Extensions.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/identity/IdentityClient.h"

namespace backend {
namespace {

using Identity = std::shared_ptr<identity::IdentityClient>;

std::string Message(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// `future`'s value, or on failure what `recover` makes of its error.
template <class T, class Recover>
web::Future<T> Recovered(const web::Future<T>& future, Recover recover) {
  web::Future<T> out;
  future.OnDone([out, recover = std::move(recover)](const web::Future<T>& done) {
    if (done.HasError()) out.Set(recover(done.Error()));
    else out.Set(done.Get());
  });
  return out;
}

bool SignedIn(const Identity& identity) { return identity && identity->IsSignedIn(); }

bool Linked(const Identity& identity, std::string identity::PlayerInfo::*id) {
  return SignedIn(identity) && identity->PlayerInfo() && !((*identity->PlayerInfo()).*id).empty();
}

Authentication::IdentityProvider ProviderOf(const Identity& identity) {
  if (Linked(identity, &identity::PlayerInfo::GoogleId)) return Authentication::IdentityProvider::Google;
  if (Linked(identity, &identity::PlayerInfo::AppleId)) return Authentication::IdentityProvider::Apple;
  return Authentication::IdentityProvider::Guest;
}

bool SessionUsable(const identity::IdentityClient& identity) {
  return identity.IsSignedIn() && identity.IsAuthorized() && !identity.IsExpired();
}

}  // namespace

std::string& Authentication::IdentityUrl() {
  static std::string url;
  return url;
}

bool Authentication::IsUserSignedIn() const { return SignedIn(identity_); }
std::string Authentication::AccessToken() const { return identity_ ? identity_->AccessToken() : std::string(); }
bool Authentication::HasAccessToken() const { return !AccessToken().empty(); }
bool Authentication::IsUserSignedUpWithGoogle() const { return Linked(identity_, &identity::PlayerInfo::GoogleId); }
bool Authentication::IsUserSignedUpWithApple() const { return Linked(identity_, &identity::PlayerInfo::AppleId); }
bool Authentication::IsUserSignedInAnyPlatform() const { return IsUserSignedUpWithApple() || IsUserSignedUpWithGoogle(); }
Authentication::IdentityProvider Authentication::Provider() const { return ProviderOf(identity_); }

void Authentication::SetIdentityClient(std::shared_ptr<identity::IdentityClient> client) { identity_ = std::move(client); }

void Authentication::Initialize(client::IServiceProvider&) { EnsureInitialized(); }

void Authentication::Deinitialize() {}

void Authentication::Tick() {
  if (identity_) identity_->Tick();
}

web::Future<web::Unit> Authentication::EnsureInitialized() {
  if (!identity_) {
    identity::IdentitySettings settings;
    settings.BaseUrl = IdentityUrl();
    settings.CredentialsFile = client::PathUtils::GetPersistentPath(CredentialsFileName);
    identity_ = std::make_shared<identity::IdentityClient>(WebRequests::Client(), engine::Engine::Get().GetClock(), std::move(settings));
  }
  if (identity_->IsInitialized()) return web::Future<web::Unit>::FromValue({});
  return identity_->InitializeAsync();
}

SignInAnonymouslyResult Authentication::CreateSuccessResult(const identity::IdentityClient& identity) {
  return {ResultType::Success, identity.PlayerId(), identity.AccessToken()};
}

SignInAnonymouslyResult Authentication::CreateErrorResult() { return {}; }

web::Future<ResultType> Authentication::SignInAnonymouslyAsync() {
  return Recovered(identity_->SignInAnonymouslyAsync().Then([](const web::Unit&) {
    engine::Logger::Log("Sign in anonymously succeeded!");
    return ResultType::Success;
  }),
                   [](const std::exception_ptr& error) {
                     AnalyticsBridge::LogException(Message(error));
                     return ResultType::Error;
                   });
}

web::Future<SignInAnonymouslyResult> Authentication::SignInAnonymously() {
  web::Future<SignInAnonymouslyResult> signedIn;
  try {
    signedIn = EnsureInitialized().Then([this, identity = identity_](const web::Unit&) -> web::Future<SignInAnonymouslyResult> {
      if (SessionUsable(*identity)) return web::Future<SignInAnonymouslyResult>::FromValue(CreateSuccessResult(*identity));
      // An expired or unauthorized session is ended, keeping the credentials it resumes with.
      if (identity->IsSignedIn()) identity->SignOut(false);
      return SignInAnonymouslyAsync().Then([identity](const ResultType& status) {
        return status == ResultType::Success ? CreateSuccessResult(*identity) : CreateErrorResult();
      });
    });
  } catch (...) {
    signedIn = web::Future<SignInAnonymouslyResult>::FromError(std::current_exception());
  }
  return Recovered(signedIn, [](const std::exception_ptr& error) {
    AnalyticsBridge::LogException(Message(error));
    return CreateErrorResult();
  });
}

web::Future<AuthData> Authentication::GetAuthData() {
  // What the identity client reports when it is read; never a player id.
  const auto read = [](const Identity& identity) {
    AuthData data;
    data.provider = ProviderOf(identity);
    data.accessToken = identity->AccessToken();
    return data;
  };
  web::Future<AuthData> taken;
  try {
    EnsureInitialized();
    const Identity identity = identity_;
    if (SessionUsable(*identity)) {
      taken = web::Future<AuthData>::FromValue(read(identity));
    } else {
      // The sign-in's outcome is not looked at: the record carries what the client has after it.
      taken = SignInAnonymouslyAsync().Then([identity, read](const ResultType&) { return read(identity); });
    }
  } catch (...) {
    taken = web::Future<AuthData>::FromError(std::current_exception());
  }
  return Recovered(taken, [](const std::exception_ptr& error) {
    AnalyticsBridge::LogException(Message(error));
    return AuthData{};
  });
}

web::Future<web::Unit> Authentication::LogOut(Completion onSuccess) {
  EnsureInitialized();
  identity_->SignOut(true);
  identity_->ClearSessionToken();
  // The Google component is not created by this service yet, so there is nothing to sign out.
  EventSignOut.Emit(std::move(onSuccess), true);
  return web::Future<web::Unit>::FromValue({});
}

void Authentication::LogInfo() const {
  const auto user = DataManagerBase::GetUserData();
  const auto text = [](const std::optional<std::string>& value) { return value.value_or(""); };
  const auto flag = [](bool value) { return std::string(value ? "True" : "False"); };
  engine::Logger::Log("*** AUTH INFO ****************************************");
  engine::Logger::Log("User.appleId: " + (user ? text(user->appleId) : std::string()));
  engine::Logger::Log("IsUserSignedUpWithApple: " + flag(IsUserSignedUpWithApple()));
  engine::Logger::Log("User.googleId: " + (user ? text(user->googleId) : std::string()));
  engine::Logger::Log("IsUserSignedUpWithGoogle: " + flag(IsUserSignedUpWithGoogle()));
  engine::Logger::Log("User._id: " + (user ? text(user->_id) : std::string()));
  engine::Logger::Log("IsUserSignedIn: " + flag(IsUserSignedIn()));
  engine::Logger::Log("PlayerId: " + (identity_ ? identity_->PlayerId() : std::string()));
  engine::Logger::Log("Bundle version: 28");
  engine::Logger::Log("******************************************************");
}

}  // namespace backend
