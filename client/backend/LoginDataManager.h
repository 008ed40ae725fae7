#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/backend/AuthData.h"
#include "client/backend/DataManager.h"
#include "client/backend/Results.h"
#include "platform/engine/Object.h"
#include "platform/web/Future.h"

namespace backend {

class Authentication;

// The backend session: the start-up sign-in (identity service, log-in with the stored token or
// sign-up as a guest, the default records and the static catalogues), the token refresh, the
// log-out, the signed-in flag the retried calls test, the account switch after linking, the
// privacy requests and the rate-us message.
class LoginDataManager : public DataManager<LoginDataManager> {
 public:
  static constexpr const char* PlayerIdKey = "playerId";
  static constexpr const char* ShowSignInAtStartKey = "showSignInAtStart";
  using Tasks = std::vector<web::Future<std::shared_ptr<const IResult>>>;
  using ErrorCallback = std::function<void(const ErrorData&)>;

  // Signs in and loads the default data and the four catalogues; ends only when all are in
  // place (it never gives up: the connection message comes between passes).
  web::Future<web::Unit> TrySignIn();
  // One sign-in attempt; with `dontShowErrors` no message is shown and a failed identity
  // sign-in is an Error at once. Success at once while signed in.
  web::Future<ResultType> SignIn(bool dontShowErrors);
  // Runs the requests `calls` adds until all succeed and `checkData` holds: one silent
  // re-sign-in on an invalid session, the connection message otherwise.
  web::Future<web::Unit> TryGetData(std::function<void(Tasks&)> calls, std::function<bool()> checkData);
  void AddDefaultDataCalls(Tasks& tasks);
  [[nodiscard]] bool HaveLoginData() const;
  void AddLocalDataCalls(Tasks& tasks);
  [[nodiscard]] bool HaveLocalData() const;

  // The identity's auth data with the stored player id.
  web::Future<AuthData> GetAuthDataAsync();
  void SetPlayerId(const std::string& playerId);
  void ClearPlayerId();
  [[nodiscard]] static std::string GetPlayerId();

  // Installs a login: user and session token, cards, decks, chests, user settings.
  void SetLoginData(const LoginData& loginData);
  void OnSignInSuccess(const LoginResult& result);
  void OnSignInError(const ErrorData& error);

  // A new session token, installed with the user and settings it comes with. The stored token
  // stays until a new one is installed.
  web::Future<RefreshTokenResult> RefreshTokenAsync();
  // Signed out, the stored session token deleted.
  void ClearLogin();
  // Signs out of the identity service, drops every local record of the player and goes back to
  // the start scene; `success` runs before the scene change.
  web::Future<web::Unit> LogOut(std::function<void()> success);
  [[nodiscard]] bool IsSignedIn() const { return signedIn_; }
  void SetShowSignInAtStart();
  [[nodiscard]] bool GetShowSignInAtStart() const { return true; }

  // The identity service's events.
  web::Future<web::Unit> OnAuthenticationSignIn(std::function<void()> success);
  void OnAuthenticationLogout(std::function<void()> callback, bool clearLocalData);
  void OnAuthenticationSwitchPlayerId(const AuthData& authData, const std::string& previousPlayerId,
                                      bool keepDataFromLinked, std::function<void()> success, ErrorCallback error);

  // The account switch after linking, through the retried call: the linked account's login is
  // installed and the flag set before `success` runs.
  void SetPlayerId(const AuthData& authData, const std::string& previousPlayerId, bool keepDataFromLinked,
                   std::function<void()> success, ErrorCallback error);
  Async<UserCompareByPlayerIdResult> PostUserCompareByPlayerId(const std::string& playerId1,
                                                               const std::string& playerId2);
  Async<DefaultResult> DeletePrivacyFrameworkAllInfo();
  Async<UserStatusPrivacyFrameworkResult> GetPrivacyFrameworkUserStatus();
  Async<DefaultResult> PostPrivacyFrameworkCancelDeletion();
  Async<DefaultResult> PostRateUsAsync(const std::string& message);

 protected:
  void OnInit() override;
  void OnDestroy() override;

 private:
  struct Flow;
  // Why a sign-in attempt failed: only a log-in refused for its session lets the start-up drop
  // the stored token and sign up.
  struct SignInOutcome {
    ResultType status = ResultType::Error;
    bool loginRefusedSession = false;
  };
  web::Future<SignInOutcome> SignInAttempt(bool dontShowErrors);
  // The identity service's events, in the signatures its signals call.
  void SignInEvent(std::function<void()> success);
  void SwitchEvent(AuthData authData, std::string previousPlayerId, bool keepDataFromLinked,
                   std::function<void()> success, std::function<void(ErrorData)> error);

  bool signedIn_ = false;
  engine::Ref<Authentication> identity_;
};

}  // namespace backend
