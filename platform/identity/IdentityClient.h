#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/engine/CredentialStore.h"
#include "platform/engine/Time.h"
#include "platform/web/Future.h"
#include "platform/web/HttpClient.h"

namespace identity {

// A failure of the identity service (refused, unreachable, an answer that cannot be read). Its
// message never holds a credential or a token.
struct IdentityError : std::runtime_error {
  IdentityError(int status, const std::string& message, std::string code = {})
      : std::runtime_error(message), Status(status), Code(std::move(code)) {}
  int Status;        // the HTTP status; 0 when no answer arrived
  std::string Code;  // the service's reason, e.g. AlreadyLinkedCode; empty when none was given
};

// The code of a link refused because another identity account owns the provider account.
inline constexpr const char* AlreadyLinkedCode = "already-linked";

// What the identity service knows of the signed-in player; the ids are empty when not linked.
struct PlayerInfo {
  std::string PlayerId;
  std::string GoogleId;
  std::string AppleId;
};

struct IdentitySettings {
  std::string BaseUrl;                     // "http://127.0.0.1:N", no trailing slash
  std::filesystem::path CredentialsFile;   // kept 0600 through engine::CredentialStore
  double RefreshMarginSeconds = 300;       // Tick() renews a token this long before it expires
  int TimeoutSeconds = 15;
};

// The client of the identity service over platform/web: an anonymous account whose credential
// is kept in a private file (a later sign-in resumes it), a short-lived access token whose expiry
// is read on the given clock, and the player's information. Completes its futures on the thread
// that polls the HTTP client. Tokens and credentials never reach a log.
class IdentityClient {
 public:
  IdentityClient(web::HttpClient& http, const engine::Clock& clock, IdentitySettings settings);
  ~IdentityClient();
  IdentityClient(const IdentityClient&) = delete;
  IdentityClient& operator=(const IdentityClient&) = delete;

  // Reads the credentials file; the future is done at once.
  [[nodiscard]] bool IsInitialized() const { return initialized_; }
  web::Future<web::Unit> InitializeAsync();

  // Three independent flags of the current session.
  [[nodiscard]] bool IsSignedIn() const { return signedIn_; }
  [[nodiscard]] bool IsAuthorized() const { return signedIn_ && !accessToken_.empty(); }
  [[nodiscard]] bool IsExpired() const;
  // When the token expires, in the clock's seconds; 0 without one.
  [[nodiscard]] double ExpiresAt() const { return expiresAt_; }
  // When Tick() renews the token, in the clock's seconds.
  [[nodiscard]] double RenewsAt() const { return renewAt_; }

  [[nodiscard]] const std::string& AccessToken() const { return accessToken_; }
  [[nodiscard]] const std::string& PlayerId() const { return playerId_; }
  [[nodiscard]] const std::optional<identity::PlayerInfo>& PlayerInfo() const { return info_; }
  // A credential is stored: the next anonymous sign-in resumes its account.
  [[nodiscard]] bool HasCredential() const;

  // Resumes the stored credential's account, or creates an account and stores its credential.
  // Fails with IdentityError; a refused credential stays stored, so nothing is lost. A call while
  // one is under way shares its future.
  web::Future<web::Unit> SignInAnonymouslyAsync();
  // Links the signed-in account with the provider account ("google" or "apple") of `idToken`;
  // the answer's token and player information are installed. Fails with IdentityError, whose
  // Code is AlreadyLinkedCode when another account owns the provider account.
  web::Future<web::Unit> LinkAsync(const std::string& provider, const std::string& idToken);
  // Signs in as the account that owns the provider account of `idToken`. With `storeCredential`
  // the credential the service answers replaces the stored one, so the next anonymous sign-in
  // resumes that account; without, the stored account stays the one resumed.
  web::Future<web::Unit> SignInWithIdTokenAsync(const std::string& provider, const std::string& idToken, bool storeCredential = true);
  // Ends the session; `clearCredentials` also forgets the stored account.
  void SignOut(bool clearCredentials);
  // Forgets the session token (the access token); the credential stays.
  void ClearSessionToken();
  // Renews the access token shortly before it expires; call once a frame.
  void Tick();

 private:
  // One request to the identity service; its answer is installed unless the session ended
  // (sign-out, destruction) meanwhile.
  web::Future<web::Unit> Exchange(const std::string& route, const std::string& body, int expectedStatus, bool storesCredential,
                                  const std::string& accessToken = {}, bool readsCredential = false);
  void Install(const std::string& answerBody, int status, bool storesCredential, bool readsCredential);

  web::HttpClient& http_;
  const engine::Clock& clock_;
  IdentitySettings settings_;
  std::unique_ptr<engine::CredentialStore> store_;
  bool initialized_ = false;
  bool signedIn_ = false;
  std::string accessToken_;
  std::string playerId_;
  double expiresAt_ = 0;
  double renewAt_ = 0;
  std::optional<identity::PlayerInfo> info_;
  // Bumped by each sign-out; an answer that finds another value, or none, is dropped.
  std::shared_ptr<std::uint64_t> generation_ = std::make_shared<std::uint64_t>(0);
  std::optional<web::Future<web::Unit>> pending_;
  bool renewing_ = false;
};

}  // namespace identity
