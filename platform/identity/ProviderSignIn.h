#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/identity/IdTokenCheck.h"
#include "platform/web/HttpClient.h"

namespace identity {

// What a scripted provider sign-in does next: sign in as an account, be cancelled by the user,
// or fail with an error text.
struct ScriptedOutcome {
  enum class Kind { Account, Cancel, Error };
  Kind Outcome = Kind::Cancel;
  std::string Account;  // Kind::Account: the provider account id
  std::string Error;    // Kind::Error: its text

  // A setting's text: "account:ID", "cancel" or "error:TEXT"; none for any other text.
  static std::optional<ScriptedOutcome> Parse(const std::string& text);
};

// Where the scripted sign-ins get their ID tokens: the identity service's stand-in token source
// (POST /v1/stand-in/id-token), which only a service started with it turned on answers.
struct ProviderSettings {
  std::string IdentityUrl;  // "http://127.0.0.1:N"
  std::string ClientId;
  int TimeoutSeconds = 15;
};

// The Google sign-in component, scripted: an access-token request ends as its outcome says; an
// account's ID token comes from the identity service and is checked by IdTokenCheck, which holds
// the public key only. Handlers run on the thread that polls the HTTP client.
class GoogleSignIn {
 public:
  struct TokenResponse {
    std::string AccessToken;
    std::string IdToken;
  };
  using SignInHandler = std::function<void(bool success, const std::string& error, const std::string& userInfo)>;
  using AccessTokenHandler = std::function<void(bool success, const std::string& error, const TokenResponse& response)>;
  using CheckHandler = std::function<void(bool success, const std::string& error)>;

  GoogleSignIn(web::HttpClient& http, ProviderSettings settings, IdTokenCheck check);

  void SetScript(ScriptedOutcome outcome) { script_ = std::move(outcome); }
  // Nothing to resume: this component keeps no sign-in between runs, so neither handler is called.
  void Resume(SignInHandler signIn, AccessTokenHandler accessToken);
  // Calls `handler` once, as the script says; "User cancelled" is in a cancel's error text.
  void GetAccessToken(AccessTokenHandler handler);
  void SignOut(bool revokeAccessToken);
  [[nodiscard]] const std::string& ClientId() const { return settings_.ClientId; }
  // Calls `handler` once: success when the token's signature, audience and expiry hold.
  void ValidateIdToken(const std::string& idToken, const std::string& clientId, CheckHandler handler) const;

  [[nodiscard]] bool IsSignedIn() const { return signedIn_; }
  [[nodiscard]] int SignOutCount() const { return signOuts_; }

 private:
  web::HttpClient& http_;
  ProviderSettings settings_;
  IdTokenCheck check_;
  ScriptedOutcome script_;
  bool signedIn_ = false;
  int signOuts_ = 0;
};

// The Apple sign-in component, scripted. Handlers are delivered from Update(), called once a
// frame; a cancel carries authorization code 1001.
class AppleSignIn {
 public:
  static constexpr int CanceledCode = 1001;
  struct Credential {
    bool IsAppleId = true;         // an Apple-ID credential, which carries the identity token
    std::string IdentityToken;     // UTF-8 bytes
  };
  struct Error {
    int Code = 0;
    std::string Text;
  };
  using SuccessHandler = std::function<void(const Credential&)>;
  using ErrorHandler = std::function<void(const Error&)>;

  AppleSignIn(web::HttpClient& http, ProviderSettings settings);

  void SetScript(ScriptedOutcome outcome) { script_ = std::move(outcome); }
  // Starts a sign-in asking for the e-mail address only (no nonce, no state); the outcome is
  // delivered by a later Update().
  void SignIn(SuccessHandler onSuccess, ErrorHandler onError);
  void Update();

 private:
  web::HttpClient& http_;
  ProviderSettings settings_;
  ScriptedOutcome script_;
  std::shared_ptr<std::deque<std::function<void()>>> ready_ = std::make_shared<std::deque<std::function<void()>>>();
};

}  // namespace identity
