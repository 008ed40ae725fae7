/*
 * Signs the player in to the identity service, anonymously or with a Google or Apple account, and
 * links such an account to the current one. A provider callback stores an id token and leads on to
 * LinkAsync. When the provider account already belongs to another identity account, LinkAsync
 * looks up that player id and hands both ids to the caller, who can finish with
 * SwitchLocalRemoteUser. That step relies on the id token and the stored player id left by the
 * link. Provider callbacks that touch the object first check that alive_ still exists.
 */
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
#include "client/backend/ShellHooks.h"
#include "platform/identity/IdTokenCheck.h"
#include "platform/identity/IdentityClient.h"
#include "platform/identity/ProviderSignIn.h"

namespace backend {
namespace {

using Identity = std::shared_ptr<identity::IdentityClient>;

std::string Message(const std::exception_ptr& error) { return web::ExceptionMessage(error, "unknown error"); }

// `future`'s value, or on failure what `recover` makes of its error.
template <class T, class Recover>
web::Future<T> Recovered(const web::Future<T>& future, Recover recover) {
  // The lambda's copy of `out` shares its state with the returned one, so setting it there
  // completes the caller's future. A failure arrives as the value `recover` makes, which is why
  // code below reads Get() without testing HasError().
  web::Future<T> out;
  future.OnDone([out, recover = std::move(recover)](const web::Future<T>& done) {
    if (done.HasError()) out.Set(recover(done.Error()));
    else out.Set(done.Get());
  });
  return out;
}

bool SignedIn(const Identity& identity) { return identity && identity->IsSignedIn(); }

// `id` selects the field of the player info, so one test serves both providers. Until the client
// is signed in and has its player info, each provider reads as not linked.
bool Linked(const Identity& identity, std::string identity::PlayerInfo::*id) {
  return SignedIn(identity) && identity->PlayerInfo() && !((*identity->PlayerInfo()).*id).empty();
}

// Google wins when both providers are linked. A null or signed-out client comes out as Guest.
Authentication::IdentityProvider ProviderOf(const Identity& identity) {
  if (Linked(identity, &identity::PlayerInfo::GoogleId)) return Authentication::IdentityProvider::Google;
  if (Linked(identity, &identity::PlayerInfo::AppleId)) return Authentication::IdentityProvider::Apple;
  return Authentication::IdentityProvider::Guest;
}

// Being signed in is not enough: a session that is expired or unauthorized fails here, and the
// callers then sign in anonymously again.
bool SessionUsable(const identity::IdentityClient& identity) {
  return identity.IsSignedIn() && identity.IsAuthorized() && !identity.IsExpired();
}

// The localised text of `key` through the application's hook; the key itself without one.
std::string Localize(const std::string& key) {
  const auto& localize = ShellHooks::Get().localize;
  return localize ? localize(key) : key;
}

std::string WithMessage(const std::string& key, const std::string& message) { return Localize(key) + " (Message: " + message + ")"; }

// An empty callback is skipped, so callers can leave out the outcomes they don't handle.
template <class F, class... Args>
void SafeInvoke(const F& callback, Args&&... args) {
  if (callback) callback(std::forward<Args>(args)...);
}

// The outcome of a link: the already-linked refusal, or the failure's message.
struct LinkFailure {
  bool alreadyLinked = false;
  std::string message;
};

// An exception_ptr can't be inspected directly, so the error is thrown again to recover its type.
// IdentityError comes first because only it carries the code that marks an already-linked account.
LinkFailure FailureOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const identity::IdentityError& e) {
    return {e.Code == identity::AlreadyLinkedCode, e.what()};
  } catch (const std::exception& e) {
    return {false, e.what()};
  } catch (...) {
    return {false, "unknown error"};
  }
}

// A setting that doesn't parse gives a default-constructed outcome instead of an error.
identity::ScriptedOutcome Script(const std::string& setting) {
  return identity::ScriptedOutcome::Parse(setting).value_or(identity::ScriptedOutcome{});
}

// Without a message hook the future completes at once, so a caller waiting on the box is not held
// up. With one it completes when the hook's future does, and the box's answer is dropped.
web::Future<web::Unit> ShowErrorBox(const std::string& titleKey, const std::string& description) {
  const auto& show = ShellHooks::Get().showMessage;
  if (!show) return web::Future<web::Unit>::FromValue({});
  return show(titleKey, description, "BUTTON_ACCEPT", true, true).Then([](const bool&) { return web::Unit{}; });
}

}  // namespace

std::string& Authentication::IdentityUrl() {
  // Handed out by reference so the application can set it. The value is copied into the identity
  // client and the provider sign-ins when each is created, so a later change doesn't reach those
  // already made.
  static std::string url;
  return url;
}

std::string& Authentication::GoogleScript() {
  static std::string script;
  return script;
}

std::string& Authentication::AppleScript() {
  static std::string script;
  return script;
}

std::string& Authentication::IdTokenPublicKey() {
  static std::string key;
  return key;
}

std::string& Authentication::GoogleClientId() {
  static std::string id = "battle-client.google";
  return id;
}

// Pending callbacks hold a weak_ptr to this flag and test expired(), not the value: once the
// member is released with the object, they return without touching `this`.
Authentication::~Authentication() { *alive_ = false; }

bool Authentication::IsUserSignedIn() const { return SignedIn(identity_); }
std::string Authentication::AccessToken() const { return identity_ ? identity_->AccessToken() : std::string(); }
bool Authentication::HasAccessToken() const { return !AccessToken().empty(); }
bool Authentication::IsUserSignedUpWithGoogle() const { return Linked(identity_, &identity::PlayerInfo::GoogleId); }
bool Authentication::IsUserSignedUpWithApple() const { return Linked(identity_, &identity::PlayerInfo::AppleId); }
bool Authentication::IsUserSignedInAnyPlatform() const { return IsUserSignedUpWithApple() || IsUserSignedUpWithGoogle(); }
Authentication::IdentityProvider Authentication::Provider() const { return ProviderOf(identity_); }

// EnsureInitialized creates a client only when none is set, so one installed before Initialize is
// the one that gets used.
void Authentication::SetIdentityClient(std::shared_ptr<identity::IdentityClient> client) { identity_ = std::move(client); }

void Authentication::Initialize(client::IServiceProvider&) {
  // Not waited for: identity_ is set when this returns, while the client's own initialization may
  // finish later.
  EnsureInitialized();
  CreateGoogleSignIn();
  const std::weak_ptr<bool> alive = alive_;
  // A resumed sign-in ends in the same handlers as a fresh GoogleAccess. The stored link callbacks
  // may still be empty on this route, and SafeInvoke then skips them.
  googleSignIn_->Resume(
      [this, alive](bool success, const std::string& error, const std::string&) {
        if (!alive.expired()) GoogleSignInCallback(success, error);
      },
      [this, alive](bool success, const std::string& error, const identity::GoogleSignIn::TokenResponse& response) {
        if (!alive.expired()) GoogleAccessCallback(success, error, response.IdToken);
      });
}

void Authentication::CreateGoogleSignIn() {
  // Kept once made, so the resume at start-up and later calls of GoogleAccess share one sign-in
  // and its state.
  if (googleSignIn_) return;
  identity::IdTokenCheck check(identity::IdTokenCheck::PublicKeyFromHex(IdTokenPublicKey()).value_or(""));
  googleSignIn_ = std::make_shared<identity::GoogleSignIn>(WebRequests::Client(), identity::ProviderSettings{IdentityUrl(), GoogleClientId()},
                                                           std::move(check));
  googleSignIn_->SetScript(Script(GoogleScript()));
}

void Authentication::Deinitialize() {}

void Authentication::Tick() {
  // Both objects are made on demand, so either may still be null on a given tick.
  if (identity_) identity_->Tick();
  if (appleSignIn_) appleSignIn_->Update();
}

// Callers rely on identity_ being set when this returns, even if the future is still pending;
// several drop the future and use the client straight away. The client is created once, and
// further calls request initialization only while it isn't done.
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

// Needs identity_ to be set, so both callers run EnsureInitialized first. An error is reported to
// analytics here and becomes ResultType::Error, so callers see a status and not a failed future.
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
  // Creating or starting the client may throw before there is a future. The catch turns that into
  // a failed future, so Recovered below handles both kinds of failure in one place.
  try {
    // The capture copies identity_ after EnsureInitialized has set it, because C++17 evaluates the
    // object expression before the call's arguments. The copy keeps that client alive until the
    // sign-in ends.
    signedIn = EnsureInitialized().Then([this, identity = identity_](const web::Unit&) -> web::Future<SignInAnonymouslyResult> {
      if (SessionUsable(*identity)) return web::Future<SignInAnonymouslyResult>::FromValue(CreateSuccessResult(*identity));
      // An expired or unauthorized session is ended, keeping the credentials it resumes with.
      if (identity->IsSignedIn()) identity->SignOut(false);
      // The result is built only after the sign-in has finished, since the player id and token are
      // read from the client at that moment.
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
    // Called so that the client exists. Its future isn't waited for, so the session test below
    // sees the state as it stands now.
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
  // A failure gives a default record, Guest with no token, so callers tell it by the missing token
  // and not by an error.
  return Recovered(taken, [](const std::exception_ptr& error) {
    AnalyticsBridge::LogException(Message(error));
    return AuthData{};
  });
}

web::Future<web::Unit> Authentication::LogOut(Completion onSuccess) {
  EnsureInitialized();
  // Passing true gives up the stored credentials too, unlike the false used where the same account
  // should be resumed later.
  identity_->SignOut(true);
  identity_->ClearSessionToken();
  GoogleSignOut();
  // Listeners run after the session has ended and take over `onSuccess`, which this method doesn't
  // call itself. The true asks them to throw the local data away, as in SwitchLocalRemoteUser.
  EventSignOut.Emit(std::move(onSuccess), true);
  return web::Future<web::Unit>::FromValue({});
}

// Prints the provider ids of the backend's user record beside the identity client's own view, so a
// link known to only one side shows up. A missing record or id prints as empty text.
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

// Gives the token kept from the last provider access and doesn't fetch a new one, so an access has
// to come before a switch to that provider.
std::string Authentication::GetIdToken(IdentityProvider provider) const {
  if (provider == IdentityProvider::Apple) return appleIdToken_.value_or("");
  if (provider == IdentityProvider::Google) return googleIdToken_.value_or("");
  return "";
}

void Authentication::GoogleAccess(Completion onSuccess, AlreadyLinkedCallback onAlreadyLinked, ErrorCallback onError) {
  // Held in members because the answer passes through several callbacks before LinkAsync takes
  // them. They belong to the latest call: another GoogleAccess replaces them.
  onGoogleLinkedSuccess_ = std::move(onSuccess);
  onAlreadyLinked_ = std::move(onAlreadyLinked);
  onGoogleError_ = std::move(onError);
  CreateGoogleSignIn();
  const std::weak_ptr<bool> alive = alive_;
  // From here the path is GoogleAccessCallback, then GoogleValidateSignatureCallback, then
  // LinkAsync, so on this route the token is checked before it is used for a link.
  googleSignIn_->GetAccessToken([this, alive](bool success, const std::string& error, const identity::GoogleSignIn::TokenResponse& response) {
    if (!alive.expired()) GoogleAccessCallback(success, error, response.IdToken);
  });
}

void Authentication::GoogleAccessCallback(bool success, const std::string& error, const std::string& idToken) {
  // A copy: the callback may start another access, which replaces the field.
  const ErrorCallback onError = onGoogleError_;
  if (!success) {
    engine::Logger::Log("Google get access token error: " + error);
    // A cancel is recognised only by the words "User cancelled" in the error text and is passed on
    // as a code without a message. Any other wording takes the else branch and is reported as a
    // failure.
    if (!error.empty() && error.find("User cancelled") != std::string::npos) SafeInvoke(onError, ErrorData(ErrorCode::Canceled));
    else SafeInvoke(onError, ErrorData(WithMessage("ERROR_GOOGLE_ACCESS_TOKEN_DESCRIPTION", error), "GoogleAccessCallback"));
    return;
  }
  engine::Logger::Log("Google access token success");
  // Stored before the check because GoogleValidateSignatureCallback receives only the outcome and
  // reads the token from this field. GetIdToken reads it again when accounts are switched.
  googleIdToken_ = idToken;
  const std::weak_ptr<bool> alive = alive_;
  googleSignIn_->ValidateIdToken(*googleIdToken_, googleSignIn_->ClientId(), [this, alive](bool valid, const std::string& why) {
    if (!alive.expired()) GoogleValidateSignatureCallback(valid, why);
  });
}

void Authentication::GoogleValidateSignatureCallback(bool success, const std::string& error) {
  if (!success) {
    engine::Logger::Log("Google validate token signature error: " + error);
    SafeInvoke(ErrorCallback(onGoogleError_), ErrorData(WithMessage("ERROR_GOOGLE_VALIDATE_TOKEN_DESCRIPTION", error), "GoogleValidateSignatureCallback"));
    return;
  }
  engine::Logger::Log("Google validate signature success.");
  LinkAsync(IdentityProvider::Google, googleIdToken_, onGoogleLinkedSuccess_, onAlreadyLinked_, onGoogleError_, false);
}

void Authentication::GoogleSignInCallback(bool success, const std::string& error) {
  if (!success) {
    engine::Logger::Log("Google sign in error: " + error);
    SafeInvoke(ErrorCallback(onGoogleError_), ErrorData(WithMessage("ERROR_GOOGLE_SIGN_IN_DESCRIPTION", error), "GoogleSignInCallback"));
    return;
  }
  engine::Logger::Log("Google Sign In success.");
  LinkAsync(IdentityProvider::Google, googleIdToken_, onGoogleLinkedSuccess_, onAlreadyLinked_, onGoogleError_, false);
}

void Authentication::AppleAccess(Completion onSuccess, AlreadyLinkedCallback onAlreadyLinked, ErrorCallback onError) {
  if (!appleSignIn_) {
    appleSignIn_ = std::make_shared<identity::AppleSignIn>(WebRequests::Client(), identity::ProviderSettings{IdentityUrl(), ""});
    appleSignIn_->SetScript(Script(AppleScript()));
  }
  engine::Logger::Log("LoginToApple perform");
  const std::weak_ptr<bool> alive = alive_;
  // The callbacks travel inside the lambdas and not in members as for Google, so each attempt
  // answers its own caller. The error lambda uses nothing of this object and so needs no check of
  // `alive`.
  appleSignIn_->SignIn(
      [this, alive, onSuccess, onAlreadyLinked, onError](const identity::AppleSignIn::Credential& credential) {
        if (!alive.expired()) AppleAccessCallback(credential.IsAppleId, credential.IdentityToken, onSuccess, onAlreadyLinked, onError);
      },
      [onError](const identity::AppleSignIn::Error& error) {
        if (error.Code == identity::AppleSignIn::CanceledCode) {
          engine::Logger::Log("Sign-in with Apple canceled");
          SafeInvoke(onError, ErrorData(ErrorCode::Canceled));
          return;
        }
        engine::Logger::Log("Sign-in with Apple error. Message: " + error.Text);
        SafeInvoke(onError, ErrorData(Localize("ERROR_APPLE_ACCESS_TOKEN_DESCRIPTION") + " (Message: " + error.Text + ")", "AppleAccess"));
      });
}

void Authentication::AppleAccessCallback(bool isAppleIdCredential, const std::string& identityToken, Completion onSuccess,
                                         AlreadyLinkedCallback onAlreadyLinked, ErrorCallback onError) {
  // Another kind of credential has no Apple identity token to link with. Returning before the
  // assignment leaves the token of an earlier access in place.
  if (!isAppleIdCredential) {
    engine::Logger::Log("Sign-in with Apple error. Message: appleIDCredential is null");
    SafeInvoke(onError, ErrorData(Localize("ERROR_APPLE_SIGN_IN_DESCRIPTION"), "AppleAccessCallback"));
    return;
  }
  // Kept for GetIdToken, which the already-linked path of LinkAsync and SwitchLocalRemoteUser use
  // after this callback has returned.
  appleIdToken_ = identityToken;
  engine::Logger::Log("External sign-in with Apple successfully done.");
  LinkAsync(IdentityProvider::Apple, appleIdToken_, std::move(onSuccess), std::move(onAlreadyLinked), std::move(onError), false);
}

web::Future<ResultType> Authentication::SignInProviderAsync(IdentityProvider provider, const std::string& idToken) {
  // Guest has no provider token, so it counts as success without a call to the identity service.
  if (provider != IdentityProvider::Apple && provider != IdentityProvider::Google) return web::Future<ResultType>::FromValue(ResultType::Success);
  return Recovered(identity_->SignInWithIdTokenAsync(ProviderText(provider), idToken).Then([](const web::Unit&) {
    engine::Logger::Log("provider SignIn succeed!");
    return ResultType::Success;
  }),
                   [](const std::exception_ptr& error) {
                     AnalyticsBridge::LogException(Message(error));
                     return ResultType::Error;
                   });
}

// The returned future only marks the end of the attempt. Success, an existing link and a failure
// are told apart by which callback runs.
web::Future<web::Unit> Authentication::LinkAsync(IdentityProvider provider, const std::optional<std::string>& idToken, Completion onSuccess,
                                                 AlreadyLinkedCallback onAlreadyLinked, ErrorCallback onError, bool forceLink) {
  EnsureInitialized();
  const Identity identity = identity_;
  web::Future<web::Unit> linked;
  if (provider != IdentityProvider::Apple && provider != IdentityProvider::Google) {
    linked = web::Future<web::Unit>::FromValue({});  // nothing to link
  } else if (forceLink) {
    // The identity service never moves a provider account between identity accounts.
    linked = web::Future<web::Unit>::FromError(std::make_exception_ptr(identity::IdentityError(0, "a forced link is not offered")));
  } else {
    linked = identity->LinkAsync(ProviderText(provider), idToken.value_or(""));
  }
  web::Future<web::Unit> done;
  const std::weak_ptr<bool> alive = alive_;
  linked.OnDone([this, alive, identity, provider, done, onSuccess, onAlreadyLinked, onError](const web::Future<web::Unit>& outcome) {
    // The future is completed even when the object is gone, so whoever waits on it isn't left
    // hanging; the callbacks are skipped.
    if (alive.expired()) return done.Set({});
    if (!outcome.HasError()) {
      engine::Logger::Log("Link is successful. ");
      SafeInvoke(onSuccess);
      return done.Set({});
    }
    const LinkFailure failure = FailureOf(outcome.Error());
    // Failures other than an existing link end inside this branch, before the sign-out further
    // down, so they don't end the current session.
    if (!failure.alreadyLinked) {
      AnalyticsBridge::LogException(failure.message);
      // The word selects the text key: Google gives "ERROR_GOOGLE_LINK_DESCRIPTION". Guest doesn't
      // get here, because its outcome was set to success above.
      const std::string word = provider == IdentityProvider::Google ? "GOOGLE" : "APPLE";
      SafeInvoke(onError, ErrorData(WithMessage("ERROR_" + word + "_LINK_DESCRIPTION", failure.message), "LinkAsync"));
      return done.Set({});
    }
    // Another identity account owns the provider account: learn its player id by signing in as
    // it, without keeping its credential, so the device's own account is still the one resumed.
    storedPlayerIdBeforeSwitch_ = identity->PlayerId();
    // The player id has to be saved before this point, as the sign-in below puts another account
    // in the client. SwitchLocalRemoteUser later hands the saved id to its listeners.
    identity->SignOut(false);
    // Read again from the stored token, because the reference passed to LinkAsync isn't captured
    // and need not outlive that call.
    const std::string idToken = GetIdToken(provider);
    Recovered(identity->SignInWithIdTokenAsync(ProviderText(provider), idToken, false).Then([](const web::Unit&) { return ResultType::Success; }),
              [](const std::exception_ptr& error) {
                AnalyticsBridge::LogException(Message(error));
                return ResultType::Error;
              })
        .OnDone([this, alive, identity, done, onAlreadyLinked, onError](const web::Future<ResultType>& signedIn) {
          if (alive.expired()) return done.Set({});
          // The device's own session has already ended here, so after a failed lookup the client
          // stays signed out until the next sign-in.
          if (signedIn.Get() != ResultType::Success) {
            SafeInvoke(onError, ErrorData(Localize("ERROR_SWITCHING_USERS_ON_SIGN_IN"), "SwitchLocalRemoteUser"));
            return done.Set({});
          }
          const std::string remote = identity->PlayerId();
          // The remote id is read first, then the borrowed session is closed so that the client
          // isn't left in the other account. The event carries false because nothing has been
          // chosen yet and the local data must stay.
          identity->SignOut(false);
          EventSignOut.Emit(Completion{}, false);
          // For device player "p1" and a Google account owned by "p2" the callback gets ("p1",
          // "p2"): the stored id first, the remote one second.
          SafeInvoke(onAlreadyLinked, storedPlayerIdBeforeSwitch_, remote);
          done.Set({});
        });
  });
  return done;
}

web::Future<web::Unit> Authentication::SwitchLocalRemoteUser(IdentityProvider provider, bool keepDataFromLinked, Completion onSuccess,
                                                             ErrorCallback onError, bool doSwitchInBackEnd) {
  EnsureInitialized();
  const Identity identity = identity_;
  // Unlike the lookup in LinkAsync, this gives up the device account's credentials, because the
  // provider account is to take its place. The old player id survives only in
  // storedPlayerIdBeforeSwitch_.
  identity->SignOut(true);
  // Keeping the provider account's data throws the local data away.
  EventSignOut.Emit(Completion{}, keepDataFromLinked);
  web::Future<web::Unit> done;
  const std::weak_ptr<bool> alive = alive_;
  // Signs in with the token left by the preceding provider access. SignInProviderAsync has already
  // turned an error into ResultType::Error, so comparing Get() is enough below.
  SignInProviderAsync(provider, GetIdToken(provider))
      .OnDone([this, alive, identity, done, keepDataFromLinked, onSuccess, onError, doSwitchInBackEnd](const web::Future<ResultType>& signedIn) {
        if (alive.expired()) return done.Set({});
        if (signedIn.Get() != ResultType::Success) {
          SafeInvoke(onError, ErrorData(Localize("ERROR_SWITCHING_USERS_ON_SIGN_IN"), "SwitchLocalRemoteUser"));
          return done.Set({});
        }
        if (doSwitchInBackEnd) {
          // Read after the sign-in, so the id and token belong to the provider account; the
          // account being left is named by the stored id. The listeners receive `onSuccess` and
          // `onError` and have to call them, as nothing after the emit does.
          const AuthData data{identity->PlayerId(), identity->AccessToken(), ProviderOf(identity)};
          // A listener that throws must not stop the done.Set below, or the caller would wait
          // forever.
          try {
            EventSwitchPlayerId.Emit(data, storedPlayerIdBeforeSwitch_, keepDataFromLinked, onSuccess, onError);
          } catch (const std::exception& error) {
            engine::Logger::LogError(std::string("Switch player listener failed: ") + error.what());
          }
        } else {
          // Without a backend switch the listeners learn only of a new sign-in, without ids, and
          // take charge of `onSuccess`.
          EventSignIn.Emit(onSuccess);
        }
        done.Set({});
      });
  return done;
}

void Authentication::GoogleSignOut() {
  // Before Initialize or GoogleAccess has run there is no sign-in object, and so nothing to end.
  if (googleSignIn_) googleSignIn_->SignOut(true);
}

// Only the title is passed as a text key; `description` reaches the message hook unchanged.
web::Future<web::Unit> Authentication::AppleShowErrorMessage(const std::string& description) {
  return ShowErrorBox("ERROR_APPLE_SIGN_IN_TITLE", description);
}

web::Future<web::Unit> Authentication::GoogleShowErrorMessage(const std::string& description) {
  return ShowErrorBox("ERROR_GOOGLE_SIGN_IN_TITLE", description);
}

}  // namespace backend
