/*
 * Signs the device in and fills the caches with the account and the catalogues. TrySignIn drives
 * this: it repeats attempts until one succeeds, loads the default records, reads the local file
 * and requests what is still missing. The waiting parts are coroutines in Flow; public methods
 * start them and return the future they complete. They share the stored player id, the session
 * token and the signedIn_ flag, and token and flag must be changed with each other in mind,
 * because an attempt looks at both. Events of the identity service enter through the handlers
 * connected in OnInit.
 */
#include "client/backend/LoginDataManager.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "client/backend/Analytics.h"
#include "client/backend/AppPreferences.h"
#include "client/backend/Authentication.h"
#include "client/backend/Await.h"
#include "client/backend/CardsDataManager.h"
#include "client/backend/ChestsDataManager.h"
#include "client/backend/DataManagerLocalCache.h"
#include "client/backend/DataManagerUtils.h"
#include "client/backend/DebugLog.h"
#include "client/backend/RoutesUrl.h"
#include "client/backend/SaveGameManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/ShellHooks.h"
#include "client/backend/TrophyRoadDataManager.h"
#include "client/backend/XpRoadDataManager.h"
#include "client/shell/ActionExtensions.h"
#include "client/shell/IService.h"
#include "platform/engine/Logger.h"
#include "platform/engine/Task.h"

namespace backend {
namespace {

// Keeps a player who confirms quickly from sending one failing pass straight after another.
constexpr std::int32_t passDelayMs = 1000;

// The identity service of the running application; none without a registry or service.
Authentication* Identity() {
  // Looked up afresh on each call, so a service registered later is found, and each caller has to
  // handle null.
  const auto& hooks = ShellHooks::Get();
  client::IServiceProvider* services = hooks.services ? hooks.services() : nullptr;
  return services != nullptr ? services->GetService<Authentication>() : nullptr;
}

// Compares the whole response text exactly; a longer message that merely contains one of these
// words does not match.
bool IsBarred(const ErrorData& error) { return error.response == "banned" || error.response == "blocked"; }

// The connection message between passes of the sign-in and the data loads, and its pause.
engine::Task<> RetryMessageAndPause() {
  // The waits run one after the other: the pause starts once the player has confirmed, and the
  // next pass follows after both.
  DataManagerUtils::LogError("Connection error (retry)");
  const auto confirmed = DataManagerUtils::ShowBlockingMessage(
      "ERROR_CONNECTING_SERVER_TITLE", "ERROR_CONNECTING_SERVER_DESCRIPTION", "BUTTON_RETRY");
  co_await Await(confirmed);
  const auto pause = DataManagerUtils::Delay(passDelayMs);
  co_await Await(pause);
}

std::string ExceptionText(const std::exception_ptr& error) { return web::ExceptionMessage(error, "unknown exception"); }

}  // namespace

// The flows reach the manager through Instance() after each wait, never a pointer taken before
// it: an answer arriving after the world ended then touches no freed manager.
struct LoginDataManager::Flow {
  static LoginDataManager* Self() { return LoginDataManager::Instance(); }

  // One attempt: first the identity service for a player id, then the backend for the account. The
  // second field of the outcome is true just when the backend refused a stored session. With
  // `dontShowErrors` an error result from the identity service ends the attempt instead of asking
  // the player to retry. `done` is taken by value because the coroutine goes on after the call has
  // returned.
  static engine::Task<> SignIn(bool dontShowErrors, web::Future<SignInOutcome> done) {
    try {
      // An earlier success is reused without any request, so a caller that needs a real attempt
      // must clear the flag first.
      if (Self()->signedIn_) {
        done.Set({ResultType::Success, false});
        co_return;
      }
      std::string playerId;
      // Only an error result goes round again, after the player confirms. Success, a missing
      // service and a thrown error leave the loop, the last two with `playerId` still empty.
      for (;;) {
        Authentication* identity = Identity();
        if (identity == nullptr) {
          engine::Logger::LogError(
              "Sign-in to the identity service failed: no identity service is registered; verify the identity "
              "service settings of the build.");
          break;
        }
        const auto anonymous = identity->SignInAnonymously();
        std::exception_ptr thrown;
        SignInAnonymouslyResult result;
        try {
          result = co_await Await(anonymous);
        } catch (...) {
          thrown = std::current_exception();
        }
        if (thrown) {
          engine::Logger::LogError("Sign-in to the identity service failed; verify the identity service settings "
                                   "of the build: " + ExceptionText(thrown));
          AnalyticsBridge::LogException(ExceptionText(thrown));
          break;
        }
        if (result.status == ResultType::Success) {
          playerId = result.playerId.value_or("");
          break;
        }
        if (dontShowErrors) {
          done.Set({ResultType::Error, false});
          co_return;
        }
        DataManagerUtils::LogError("User creation error");
        const auto confirmed = DataManagerUtils::ShowBlockingMessage(
            "ERROR_GETTING_ANONYMOUS_USER_TITLE", "ERROR_GETTING_ANONYMOUS_USER_DESCRIPTION", "BUTTON_RETRY");
        co_await Await(confirmed);
      }

      // Must come before GetAuthDataAsync, which reads the id back from the preferences to build
      // the request.
      Self()->SetPlayerId(playerId);
      const auto authData = Self()->GetAuthDataAsync();
      const AuthData auth = co_await Await(authData);
      // A stored token means log-in, none means sign-up as a guest. The choice is kept in a
      // variable because the error branches below must judge the request that was actually sent.
      const bool login = HasToken();
      const auto request = login ? Self()->Provider().LoginByPlayerId(RoutesUrl::USERS_POST_BY_PLAYER_ID, auth, GetToken())
                                 : Self()->Provider().SignUpByPlayerId(RoutesUrl::USERS_POST_NEW_GUEST, auth);
      const LoginResult answer = co_await Await(request);

      // An answer without the account and its session is no sign-in.
      if (answer.status == ResultType::Success && answer.loginData && answer.loginData->user &&
          answer.loginData->user->token && !answer.loginData->user->token->empty()) {
        // The account is installed before the flag and `done` are set, so whoever waits on the
        // future finds the caches filled.
        Self()->SetLoginData(*answer.loginData);
        Self()->OnSignInSuccess(answer);
        Self()->signedIn_ = true;
        done.Set({ResultType::Success, false});
        co_return;
      }
      // Reported to the caller instead of being repaired here: TrySignIn clears the token and
      // attempts again, and without a token that attempt takes the sign-up path.
      if (login && answer.error.code == ErrorCode::InvalidSession) {
        done.Set({ResultType::Error, true});
        co_return;
      }
      // A barred sign-up ends as a failure either way; `dontShowErrors` decides just whether the
      // player is told.
      if (!login && IsBarred(answer.error)) {
        if (!dontShowErrors) {
          const auto confirmed =
              DataManagerUtils::ShowBlockingMessage("ACCOUNT_BANNED_TITLE", "ACCOUNT_BANNED_DESC", "BUTTON_ACCEPT");
          co_await Await(confirmed);
        }
        done.Set({ResultType::Error, false});
        co_return;
      }
      // A success status gets here when the account or its token is missing. An error that names
      // the route used is then built for the log.
      Self()->OnSignInError(answer.status == ResultType::Success
                              ? ErrorData("the answer holds no account", login ? RoutesUrl::USERS_POST_BY_PLAYER_ID
                                                                               : RoutesUrl::USERS_POST_NEW_GUEST)
                              : answer.error);
      done.Set({ResultType::Error, false});
    } catch (...) {
      done.Fail(std::current_exception());
    }
  }

  // The start-up sequence in its fixed order: sign-in, default records, local file, remaining
  // catalogues, save. A failed attempt loops instead of ending the future, so `done` is set once
  // everything is loaded and fails only on an exception that escapes the steps.
  static engine::Task<> TrySignIn(web::Future<web::Unit> done) {
    try {
      // Forces a real attempt; a flag left over from an earlier sign-in would make SignInAttempt
      // succeed at once.
      Self()->signedIn_ = false;
      for (;;) {
        const auto first = Self()->SignInAttempt(false);
        SignInOutcome outcome = co_await Await(first);
        if (outcome.status != ResultType::Success && outcome.loginRefusedSession) {
          // The stored session was refused: the device signs up as a guest (the same account
          // for the same identity player).
          ClearToken();
          const auto second = Self()->SignInAttempt(false);
          // The second outcome replaces the first, so the one check below judges whichever attempt
          // came last.
          outcome = co_await Await(second);
        }
        if (outcome.status == ResultType::Success) break;
        co_await RetryMessageAndPause();
      }
      DebugLog::Log("Connection success on sign in.");

      // These records come first because the admin settings carry the version that decides whether
      // the local file's catalogues can be used.
      const auto defaults = Self()->TryGetData([](Tasks& tasks) { Self()->AddDefaultDataCalls(tasks); },
                                             [] { return Self()->HaveLoginData(); });
      co_await Await(defaults);
      // The catalogues the local file holds under the admin settings' version are not requested.
      DataManagerLocalCache::LoadLocalData();
      const auto catalogues = Self()->TryGetData([](Tasks& tasks) { Self()->AddLocalDataCalls(tasks); },
                                               [] { return Self()->HaveLocalData(); });
      co_await Await(catalogues);
      // Saved after the wait, when HaveLocalData has confirmed that the catalogues are in the
      // cache.
      DataManagerLocalCache::SaveLocalData();
      done.Set({});
    } catch (...) {
      done.Fail(std::current_exception());
    }
  }

  // Repeats passes of requests until one has no error and `checkData` approves; an empty
  // `checkData` approves anything. `calls` fills a new task list for each pass, so it can leave
  // out what has already arrived. Both functions are taken by value, because the coroutine frame
  // must own them across its waits.
  static engine::Task<> TryGetData(std::function<void(Tasks&)> calls,
                                   std::function<bool()> checkData, web::Future<web::Unit> done) {
    try {
      bool reSignInTried = false;
      for (;;) {
        Tasks tasks;
        if (calls) calls(tasks);
        ResultType passResult = ResultType::Success;
        bool invalidSession = false;
        // Goes through the whole list even after a failure, so an invalid session is noticed
        // wherever it stands among the tasks.
        for (const auto& task : tasks) {
          std::exception_ptr thrown;
          std::shared_ptr<const IResult> result;
          try {
            result = co_await Await(task);
          } catch (...) {
            thrown = std::current_exception();
          }
          // A thrown error counts as one failed task; it is logged and the remaining tasks are
          // still awaited.
          if (thrown) {
            passResult = ResultType::Error;
            AnalyticsBridge::LogException(ExceptionText(thrown));
            DebugLog::Log("Error during tasks: " + ExceptionText(thrown));
            continue;
          }
          // A null result counts as a failure as well, and is tested first so that its status is
          // never read.
          if (!result || result->GetStatus() != ResultType::Success) {
            passResult = ResultType::Error;
            if (result && result->GetError().code == ErrorCode::InvalidSession) invalidSession = true;
          }
        }
        if (passResult != ResultType::Success) {
          // One silent sign-in is allowed per load. If the session is refused again in a later
          // pass, the retry message appears, so refusal and sign-in cannot alternate endlessly
          // without the player noticing.
          if (invalidSession && !reSignInTried) {
            // Needed before signing in: with the flag still set SignIn would return success at
            // once, and with the token still stored it would log in with the refused session.
            Self()->ClearLogin();
            const auto signIn = Self()->SignIn(true);
            co_await Await(signIn);
            reSignInTried = true;
          } else {
            co_await RetryMessageAndPause();
          }
        }
        const bool haveData = !checkData || checkData();
        if (!haveData) co_await RetryMessageAndPause();
        if (passResult == ResultType::Success && haveData) break;
      }
      done.Set({});
    } catch (...) {
      done.Fail(std::current_exception());
    }
  }

  static engine::Task<> RefreshToken(web::Future<RefreshTokenResult> done) {
    try {
      const auto authData = Self()->GetAuthDataAsync();
      const AuthData auth = co_await Await(authData);
      // The request goes without authorization; the stored token stays until a new one is
      // installed, so a failed refresh leaves the session as it was.
      const auto request = Self()->Provider().PostRefreshToken(RoutesUrl::USERS_POST_REFRESH_TOKEN, "", auth);
      const RefreshTokenResult result = co_await Await(request);
      // User, token and settings are installed together or not at all; an answer without a user
      // changes nothing and is still handed to the caller.
      if (result.status == ResultType::Success && result.refreshTokenData && result.refreshTokenData->user) {
        const UserData& user = *result.refreshTokenData->user;
        SetUserData(user, user.token);
        SettingsDataManager::Instance()->SetUserSettings(result.refreshTokenData->settings);
      }
      done.Set(result);
    } catch (...) {
      done.Fail(std::current_exception());
    }
  }
};

// The flow and the caller hold copies of one future, so what the flow sets is what the caller
// waits for. The other starters below follow the same pattern.
web::Future<web::Unit> LoginDataManager::TrySignIn() {
  web::Future<web::Unit> done;
  Flow::TrySignIn(done);
  return done;
}

web::Future<LoginDataManager::SignInOutcome> LoginDataManager::SignInAttempt(bool dontShowErrors) {
  web::Future<SignInOutcome> done;
  Flow::SignIn(dontShowErrors, done);
  return done;
}

// Reduces the outcome to its status; whether a stored session was refused is visible only through
// SignInAttempt.
web::Future<ResultType> LoginDataManager::SignIn(bool dontShowErrors) {
  return SignInAttempt(dontShowErrors).Then([](const SignInOutcome& outcome) { return outcome.status; });
}

web::Future<web::Unit> LoginDataManager::TryGetData(std::function<void(Tasks&)> calls, std::function<bool()> checkData) {
  web::Future<web::Unit> done;
  Flow::TryGetData(std::move(calls), std::move(checkData), done);
  return done;
}

// Joins the identity service's data with the player id stored at the time of the call, which
// replaces any id in the service's answer. Without a service the data describes a guest with that
// id, so a request can still be built.
web::Future<AuthData> LoginDataManager::GetAuthDataAsync() {
  const std::string playerId = GetPlayerId();
  Authentication* identity = Identity();
  if (identity == nullptr) return web::Future<AuthData>::FromValue(AuthData{playerId, "", ::Authentication::IdentityProvider::Guest});
  return identity->GetAuthData().Then([playerId](const AuthData& auth) {
    AuthData withId = auth;
    withId.playerId = playerId;
    return withId;
  });
}

// The id lives in the app preferences and not in the cache, which is why LogOut deletes it in a
// step of its own.
void LoginDataManager::SetPlayerId(const std::string& playerId) {
  AppPreferences::SetString(PlayerIdKey, playerId);
  DebugLog::Log("<color=yellow>PlayerId:</color> " + playerId);
}

void LoginDataManager::ClearPlayerId() { AppPreferences::DeleteKey(PlayerIdKey); }

std::string LoginDataManager::GetPlayerId() { return AppPreferences::GetString(PlayerIdKey); }

// Requests only records not yet cached, so a repeated pass asks for less: with the admin settings
// present and the user actions absent, one task is added.
void LoginDataManager::AddDefaultDataCalls(Tasks& tasks) {
  auto* settings = SettingsDataManager::Instance();
  if (!settings->GetAdminSettings()) tasks.push_back(settings->GetAdminSettingsAsync());
  if (!settings->GetUserActions()) tasks.push_back(settings->GetUserActionsAsync());
}

// Has to agree with AddDefaultDataCalls: a record demanded here but requested nowhere would keep
// TryGetData looping.
bool LoginDataManager::HaveLoginData() const {
  const auto* settings = SettingsDataManager::Instance();
  return settings->GetAdminSettings() != nullptr && settings->GetUserActions() != nullptr;
}

// Runs after the local file is read. If the file supplied all four catalogues, the list stays
// empty and the pass succeeds without a request.
void LoginDataManager::AddLocalDataCalls(Tasks& tasks) {
  auto* cards = CardsDataManager::Instance();
  if (!cards->GetCardRequirementConfigData()) tasks.push_back(cards->GetCardRequirementConfigAsync());
  if (!cards->GetCardReferencesData()) tasks.push_back(cards->GetCardReferencesAsync());
  auto* trophyRoad = TrophyRoadDataManager::Instance();
  if (!trophyRoad->GetTrophyRoadData()) tasks.push_back(trophyRoad->GetArenaTrophyRoadAsync());
  auto* xpRoad = XpRoadDataManager::Instance();
  if (!xpRoad->GetXpRoadData()) tasks.push_back(xpRoad->GetXpRoadAsync());
}

// Checks the same four catalogues that AddLocalDataCalls requests; a new one has to be added to
// both.
bool LoginDataManager::HaveLocalData() const {
  const auto* cards = CardsDataManager::Instance();
  return cards->GetCardReferencesData() != nullptr && cards->GetCardRequirementConfigData() != nullptr &&
         TrophyRoadDataManager::Instance()->GetTrophyRoadData() != nullptr &&
         XpRoadDataManager::Instance()->GetXpRoadData() != nullptr;
}

// Replaces the cached account from one answer, for sign-in and for the identity switch alike.
// Without a user the stored user and token stay as they were, but cards, decks, chests and
// settings are still passed on.
void LoginDataManager::SetLoginData(const LoginData& loginData) {
  if (loginData.user) SetUserData(*loginData.user, loginData.user->token);
  auto* cards = CardsDataManager::Instance();
  cards->SetCardsData(loginData.cards);
  // New records are made instead of editing the cached ones, so code that holds an older pointer
  // does not see its contents change.
  auto decks = std::make_shared<DecksData>();
  decks->userDecks = loginData.userDecks;
  cards->SetDecksData(decks);
  auto chests = std::make_shared<UserChestsData>();
  chests->chests = loginData.userChests;
  ChestsDataManager::Instance()->SetUserChestsData(chests);
  SettingsDataManager::Instance()->SetUserSettings(loginData.userSettings);
}

// Turns the last match and the change records of the answer into facts for the recordQuitMatch
// hook. With login data present the hook is invoked even if no match qualifies, and the match
// facts then keep their defaults.
void LoginDataManager::OnSignInSuccess(const LoginResult& result) {
  try {
    if (!result.loginData) return;
    const LoginData& login = *result.loginData;
    QuitMatchFacts facts;
    // An absent status does not equal "finished", so only a match explicitly marked so sets these
    // facts.
    if (login.lastMatch && login.lastMatch->status == std::optional<std::string>("finished")) {
      facts.userQuittedLastMatch = true;
      facts.quittedMatchId = login.lastMatch->_id.value_or("");
      const auto& ids = login.lastMatch->userIds;
      // The list is tested before it is searched: ids of "u1" and "bot" give true, an absent list
      // gives false.
      facts.quittedMatchVsBot = ids && std::find(ids->begin(), ids->end(), "bot") != ids->end();
      facts.quittedMatchStartTime = login.lastMatch->startMatch;
    }
    // Independent of the match test above: the amounts are passed on even when the answer has no
    // last match.
    if (login.trophiesChange) facts.quittedMatchTrophies = login.trophiesChange->amount;
    if (login.medalsChange) facts.quittedMedalsTrophies = login.medalsChange->amount;
    Global::ActionExtensions::SafeInvoke(ShellHooks::Get().recordQuitMatch, facts);
  } catch (const std::exception& e) {
    // The sign-in still counts as a success.
    AnalyticsBridge::LogException(e.what());
  }
}

// Touches neither flag nor token, so the next attempt chooses its request from the same stored
// session.
void LoginDataManager::OnSignInError(const ErrorData& error) {
  DebugLog::Log("Connection error on sign in: " + error.response);
  DataManagerUtils::LogException(error);
}

web::Future<RefreshTokenResult> LoginDataManager::RefreshTokenAsync() {
  web::Future<RefreshTokenResult> done;
  Flow::RefreshToken(done);
  return done;
}

// Lighter than OnAuthenticationLogout: it ends the session but does not clear the cache or the
// saved game.
void LoginDataManager::ClearLogin() {
  signedIn_ = false;
  ClearToken();
}

web::Future<web::Unit> LoginDataManager::LogOut(std::function<void()> success) {
  // The completion step the sign-out event hands back once the local data is gone.
  std::function<void()> completion = [success = std::move(success)] {
    // Token and player id are gone before `success` runs, so the caller's code meets a signed-out
    // device; the change to the start scene comes after it.
    ClearToken();
    Instance()->ClearPlayerId();
    Global::ActionExtensions::SafeInvoke(success);
    Global::ActionExtensions::SafeInvoke(ShellHooks::Get().quitToStartScene);
  };
  // This branch returns, so the completion is moved from only once and is still intact for the
  // path below.
  if (Authentication* identity = Identity()) return identity->LogOut(std::move(completion));
  // No identity service to sign out of: the local half of the log-out still runs.
  OnAuthenticationLogout(std::move(completion), true);
  return web::Future<web::Unit>::FromValue({});
}

void LoginDataManager::SetShowSignInAtStart() { AppPreferences::SetString(ShowSignInAtStartKey, ""); }

// `success` runs after the data loads as well as the sign-in, because TrySignIn completes its
// future only then.
web::Future<web::Unit> LoginDataManager::OnAuthenticationSignIn(std::function<void()> success) {
  return TrySignIn().Then([success = std::move(success)](const web::Unit&) {
    Global::ActionExtensions::SafeInvoke(success);
    return web::Unit{};
  });
}

// The flag and the user data go in either case, the rest of the cache and the saved game only with
// `clearLocalData`. The callback runs last, so it finds the data already removed.
void LoginDataManager::OnAuthenticationLogout(std::function<void()> callback, bool clearLocalData) {
  signedIn_ = false;
  RemoveUserData();
  if (clearLocalData) {
    Cache().RemoveAll();
    SaveGameManager::ClearSaveGame();
  }
  Global::ActionExtensions::SafeInvoke(callback);
}

// Selects the overload that asks the backend to switch; the one that takes a single string just
// stores an id.
void LoginDataManager::OnAuthenticationSwitchPlayerId(const AuthData& authData, const std::string& previousPlayerId,
                                                      bool keepDataFromLinked, std::function<void()> success,
                                                      ErrorCallback error) {
  SetPlayerId(authData, previousPlayerId, keepDataFromLinked, std::move(success), std::move(error));
}

void LoginDataManager::SetPlayerId(const AuthData& authData, const std::string& previousPlayerId, bool keepDataFromLinked,
                                   std::function<void()> success, ErrorCallback error) {
  // The switch is authorised by the device's stored session and the new identity. Signed out by
  // the switch's sign-out, the retried call would first sign in the new identity under the
  // device's player id, which the backend refuses, and leave no session for the switch.
  if (HasToken()) signedIn_ = true;
  // The caller's callback is moved into the new function before the assignment replaces the
  // variable, so the wrapper calls the original and not itself.
  error = [this, error = std::move(error)](const ErrorData& failure) {
    signedIn_ = false;  // a failed switch leaves the flag as the sign-out left it
    Global::ActionExtensions::SafeInvoke(error, failure);
  };
  DataManagerUtils::InvokeWithRetry(
      [authData, previousPlayerId, keepDataFromLinked] {
        // Manager and token are read when the request runs, so a repeated call sends the token
        // stored at that time.
        return Instance()->Provider().SetPlayerId(RoutesUrl::USERS_PUT_SET_PLAYER_ID, GetToken(), authData, previousPlayerId,
                                      keepDataFromLinked);
      },
      [success = std::move(success), error](const LoginResult& result) {
        // A success without login data is treated as a failure, since there would be no account to
        // install.
        if (result.status != ResultType::Success || !result.loginData) {
          Global::ActionExtensions::SafeInvoke(error, result.error);
          return;
        }
        auto* self = Instance();
        self->SetLoginData(*result.loginData);
        self->signedIn_ = true;
        Global::ActionExtensions::SafeInvoke(success);
      },
      error, -1, false, true);
}

// This request and the ones below it, up to OnInit, hand the answer on as it came: nothing is
// cached, and the caller has to check the status.
Async<UserCompareByPlayerIdResult> LoginDataManager::PostUserCompareByPlayerId(const std::string& playerId1,
                                                                               const std::string& playerId2) {
  return Provider().PostUserCompareByPlayerId(RoutesUrl::USERS_POST_COMPARE_BY_PLAYERID, GetToken(), playerId1, playerId2);
}

Async<DefaultResult> LoginDataManager::DeletePrivacyFrameworkAllInfo() {
  return Provider().DeletePrivacyFrameworkAllInfo(RoutesUrl::URL_DELETE_PRIVACY_FRAMEWORK_ALL_INFO, GetToken());
}

Async<UserStatusPrivacyFrameworkResult> LoginDataManager::GetPrivacyFrameworkUserStatus() {
  return Provider().GetPrivacyFrameworkUserStatus(RoutesUrl::URL_GET_PRIVACY_FRAMEWORK_USER_STATUS, GetToken());
}

Async<DefaultResult> LoginDataManager::PostPrivacyFrameworkCancelDeletion() {
  return Provider().PostPrivacyFrameworkCancelDeletion(RoutesUrl::URL_POST_PRIVACY_FRAMEWORK_CANCEL_DELETION, GetToken());
}

Async<DefaultResult> LoginDataManager::PostRateUsAsync(const std::string& message) {
  return Provider().PostRateUs(RoutesUrl::URL_POST_RATE_US, GetToken(), message);
}

// Connects the handlers to the identity service found at this moment and remembers it in
// identity_. Without a service nothing is connected, and one registered later is not picked up
// here.
void LoginDataManager::OnInit() {
  DataManager<LoginDataManager>::OnInit();
  if (Authentication* identity = Identity()) {
    identity_ = identity;
    identity->EventSignIn.Connect(client::Signal<Authentication::Completion>::Bind(this, &LoginDataManager::SignInEvent));
    identity->EventSignOut.Connect(
        client::Signal<Authentication::Completion, bool>::Bind(this, &LoginDataManager::OnAuthenticationLogout));
    identity->EventSwitchPlayerId.Connect(client::Signal<AuthData, std::string, bool, Authentication::Completion, Authentication::ErrorCallback>::Bind(this, &LoginDataManager::SwitchEvent));
  }
}

// Works on the remembered service, not on the one registered now, which may be a different object.
// Each Bind has to repeat object and method from OnInit, or the handler would stay connected to a
// manager that is going away.
void LoginDataManager::OnDestroy() {
  DataManager<LoginDataManager>::OnDestroy();
  if (Authentication* identity = identity_.Get()) {
    identity->EventSignIn.Disconnect(client::Signal<Authentication::Completion>::Bind(this, &LoginDataManager::SignInEvent));
    identity->EventSignOut.Disconnect(
        client::Signal<Authentication::Completion, bool>::Bind(this, &LoginDataManager::OnAuthenticationLogout));
    identity->EventSwitchPlayerId.Disconnect(client::Signal<AuthData, std::string, bool, Authentication::Completion, Authentication::ErrorCallback>::Bind(this, &LoginDataManager::SwitchEvent));
  }
  identity_ = nullptr;
}

// The signal has no use for a future, so the one returned here is dropped; completion is reported
// through `success`.
void LoginDataManager::SignInEvent(std::function<void()> success) { OnAuthenticationSignIn(std::move(success)); }

// The signal's error callback takes its ErrorData by value, so it is wrapped in a function of the
// form the switch expects.
void LoginDataManager::SwitchEvent(AuthData authData, std::string previousPlayerId, bool keepDataFromLinked,
                                   std::function<void()> success, std::function<void(ErrorData)> error) {
  OnAuthenticationSwitchPlayerId(authData, previousPlayerId, keepDataFromLinked, std::move(success),
                                 [error = std::move(error)](const ErrorData& failure) {
                                   Global::ActionExtensions::SafeInvoke(error, failure);
                                 });
}

}  // namespace backend
