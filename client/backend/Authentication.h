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
class GoogleSignIn;
class AppleSignIn;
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
  // The local player id, then the remote one, of an account conflict.
  using AlreadyLinkedCallback = std::function<void(const std::string& localPlayerId, const std::string& remotePlayerId)>;

  // The device moved to another identity account; the backend only has to sign in again.
  client::Signal<Completion> EventSignIn;
  // The service signed the identity service out: the completion (may be absent), clearLocalData.
  client::Signal<Completion, bool> EventSignOut;
  // The backend must move the player: the new identity, the previous player id,
  // keepDataFromLinked, onSuccess, onError.
  client::Signal<AuthData, std::string, bool, Completion, ErrorCallback> EventSwitchPlayerId;

  // The identity service's address ("http://127.0.0.1:N"), a setting of the build.
  static std::string& IdentityUrl();
  // Settings of the build for the Google and Apple sign-in components: the scripted outcome of
  // each ("account:ID", "cancel" or "error:TEXT"; empty: cancel), the public key (hexadecimal)
  // the Google ID-token check holds, and the Google client id.
  static std::string& GoogleScript();
  static std::string& AppleScript();
  static std::string& IdTokenPublicKey();
  static std::string& GoogleClientId();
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
  ~Authentication() override;
  // Renews the identity client's access token before it expires.
  void Tick() override;

  // Never fails with an exception: a failure is reported to analytics and gives the error result.
  web::Future<SignInAnonymouslyResult> SignInAnonymously();
  // The provider and access token; no player id.
  web::Future<AuthData> GetAuthData();
  // Signs out clearing the credentials and raises EventSignOut(onSuccess, true).
  web::Future<web::Unit> LogOut(Completion onSuccess);
  void LogInfo() const;

  // Links with Google: an access token, its ID token checked, then LinkAsync. A second call
  // takes over the pending callbacks of the first.
  void GoogleAccess(Completion onSuccess, AlreadyLinkedCallback onAlreadyLinked, ErrorCallback onError);
  // Links with Apple: a sign-in with Apple (e-mail scope, no nonce), then LinkAsync.
  void AppleAccess(Completion onSuccess, AlreadyLinkedCallback onAlreadyLinked, ErrorCallback onError);
  // Links the signed-in identity account with the provider account of `idToken`; when another
  // account owns it, signs in as that account to learn its player id, signs out again, raises
  // EventSignOut(nothing, false) and calls onAlreadyLinked(local, remote).
  web::Future<web::Unit> LinkAsync(IdentityProvider provider, const std::optional<std::string>& idToken, Completion onSuccess,
                                   AlreadyLinkedCallback onAlreadyLinked, ErrorCallback onError, bool forceLink);
  // Moves the device to the provider's account: sign-out (credentials cleared), EventSignOut(nothing,
  // keepDataFromLinked), the provider sign-in, then EventSwitchPlayerId or EventSignIn.
  web::Future<web::Unit> SwitchLocalRemoteUser(IdentityProvider provider, bool keepDataFromLinked, Completion onSuccess,
                                               ErrorCallback onError, bool doSwitchInBackEnd);
  // Signs the Google component out, revoking its access token.
  void GoogleSignOut();
  // The shared one-button message box under the provider's title; done when it is closed.
  web::Future<web::Unit> AppleShowErrorMessage(const std::string& description);
  web::Future<web::Unit> GoogleShowErrorMessage(const std::string& description);

  [[nodiscard]] identity::GoogleSignIn* GoogleSignInComponent() const { return googleSignIn_.get(); }
  [[nodiscard]] identity::AppleSignIn* AppleSignInComponent() const { return appleSignIn_.get(); }
  [[nodiscard]] const std::string& StoredPlayerIdBeforeSwitch() const { return storedPlayerIdBeforeSwitch_; }

  // The identity client the service works on; tests install one before Initialize.
  void SetIdentityClient(std::shared_ptr<identity::IdentityClient> client);
  [[nodiscard]] identity::IdentityClient* IdentityClient() const { return identity_.get(); }

 private:
  static SignInAnonymouslyResult CreateSuccessResult(const identity::IdentityClient& identity);
  static SignInAnonymouslyResult CreateErrorResult();
  web::Future<ResultType> SignInAnonymouslyAsync();
  web::Future<web::Unit> EnsureInitialized();
  std::string GetIdToken(IdentityProvider provider) const;
  web::Future<ResultType> SignInProviderAsync(IdentityProvider provider, const std::string& idToken);
  void AppleAccessCallback(bool isAppleIdCredential, const std::string& identityToken, Completion onSuccess,
                           AlreadyLinkedCallback onAlreadyLinked, ErrorCallback onError);
  void GoogleSignInCallback(bool success, const std::string& error);
  void GoogleAccessCallback(bool success, const std::string& error, const std::string& idToken);
  void GoogleValidateSignatureCallback(bool success, const std::string& error);
  void CreateGoogleSignIn();

  std::shared_ptr<identity::IdentityClient> identity_;
  std::optional<std::string> appleIdToken_;
  std::optional<std::string> googleIdToken_;
  std::shared_ptr<identity::AppleSignIn> appleSignIn_;
  std::shared_ptr<identity::GoogleSignIn> googleSignIn_;
  Completion onGoogleLinkedSuccess_;
  AlreadyLinkedCallback onAlreadyLinked_;
  ErrorCallback onGoogleError_;
  std::string storedPlayerIdBeforeSwitch_;
  // Ends with the service, so an answer arriving after it touches nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace backend
