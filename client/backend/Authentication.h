#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/backend/AuthData.h"
#include "client/backend/Results.h"
#include "client/shell/IService.h"
#include "client/shell/Signal.h"
#include "platform/engine/Object.h"
#include "platform/web/Future.h"

namespace identity {
class IdentityClient;
}

namespace backend {

// The anonymous sign-in's outcome; both texts absent in the error result.
struct SignInAnonymouslyResult {
  ResultType status = ResultType::Error;
  std::optional<std::string> playerId;
  std::optional<std::string> accessToken;
};

// The application service that establishes who the player is, on the identity client. It never
// calls the game's backend: what must change there is handed to the listeners of its three
// events. No access token reaches a log.
class Authentication final : public engine::Component, public client::IService {
 public:
  using IdentityProvider = ::Authentication::IdentityProvider;
  using Completion = std::function<void()>;
  using ErrorCallback = std::function<void(ErrorData)>;

  // The device moved to another identity account; the backend only has to sign in again.
  client::Signal<Completion> EventSignIn;
  // The service signed the identity service out: the completion (may be absent), clearLocalData.
  client::Signal<Completion, bool> EventSignOut;
  // The backend must move the player: the new identity, the previous player id,
  // keepDataFromLinked, onSuccess, onError.
  client::Signal<AuthData, std::string, bool, Completion, ErrorCallback> EventSwitchPlayerId;

  // The identity service's address ("http://127.0.0.1:N"), a setting of the build.
  static std::string& IdentityUrl();
  // The credentials file's name in the persistent folder.
  static constexpr const char* CredentialsFileName = "identity-credentials";

  // Each asks the identity client when read.
  [[nodiscard]] bool IsUserSignedIn() const;
  [[nodiscard]] std::string AccessToken() const;
  [[nodiscard]] bool HasAccessToken() const;
  [[nodiscard]] bool IsUserSignedUpWithGoogle() const;
  [[nodiscard]] bool IsUserSignedUpWithApple() const;
  [[nodiscard]] bool IsUserSignedInAnyPlatform() const;
  [[nodiscard]] IdentityProvider Provider() const;

  // Starts the identity client's initialisation (creating the client for IdentityUrl() and the
  // engine clock unless one was installed) and does not wait for it.
  void Initialize(client::IServiceProvider& services) override;
  void Deinitialize() override;
  // Renews the identity client's access token before it expires.
  void Tick() override;

  // Never fails with an exception: a failure is reported to analytics and gives the error result.
  web::Future<SignInAnonymouslyResult> SignInAnonymously();
  // The provider and access token; no player id.
  web::Future<AuthData> GetAuthData();
  // Signs out clearing the credentials and raises EventSignOut(onSuccess, true).
  web::Future<web::Unit> LogOut(Completion onSuccess);
  void LogInfo() const;

  // The identity client the service works on; tests install one before Initialize.
  void SetIdentityClient(std::shared_ptr<identity::IdentityClient> client);
  [[nodiscard]] identity::IdentityClient* IdentityClient() const { return identity_.get(); }

 private:
  static SignInAnonymouslyResult CreateSuccessResult(const identity::IdentityClient& identity);
  static SignInAnonymouslyResult CreateErrorResult();
  web::Future<ResultType> SignInAnonymouslyAsync();
  web::Future<web::Unit> EnsureInitialized();

  std::shared_ptr<identity::IdentityClient> identity_;
};

}  // namespace backend
