#include "platform/identity/ProviderSignIn.h"

#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

namespace identity {
namespace {

using Json = nlohmann::json;

// The stand-in token source's ID token for `account`, or an error text.
web::Future<std::string> FetchIdToken(web::HttpClient& http, const ProviderSettings& settings, const char* provider,
                                      const std::string& account) {
  web::HttpRequest request;
  request.Method = "POST";
  request.Url = settings.IdentityUrl + "/v1/stand-in/id-token";
  request.Headers = {{"Content-Type", "application/json"}};
  request.Body = Json{{"provider", provider}, {"account", account}}.dump();
  request.TimeoutSeconds = settings.TimeoutSeconds;
  web::Future<web::HttpResponse> sent;
  try {
    sent = http.Send(std::move(request));
  } catch (const std::invalid_argument&) {
    return web::Future<std::string>::FromError(std::make_exception_ptr(std::runtime_error("the sign-in service's address is not set")));
  }
  return sent.Then([](const web::HttpResponse& response) {
    if (response.Outcome != web::HttpOutcome::Success || response.StatusCode != 200)
      throw std::runtime_error("the sign-in service refused (" + std::to_string(response.StatusCode) + ")");
    const Json body = Json::parse(response.Body.value_or(""), nullptr, false);
    const auto token = body.is_object() ? body.find("idToken") : body.end();
    if (token == body.end() || !token->is_string() || token->get<std::string>().empty())
      throw std::runtime_error("the sign-in service's answer cannot be read");
    return token->get<std::string>();
  });
}

std::string Message(const std::exception_ptr& error) { return web::ExceptionMessage(error, "unknown error"); }

}  // namespace

std::optional<ScriptedOutcome> ScriptedOutcome::Parse(const std::string& text) {
  if (text == "cancel") return ScriptedOutcome{Kind::Cancel, "", ""};
  if (text.rfind("account:", 0) == 0 && text.size() > 8) return ScriptedOutcome{Kind::Account, text.substr(8), ""};
  if (text.rfind("error:", 0) == 0) return ScriptedOutcome{Kind::Error, "", text.substr(6)};
  return std::nullopt;
}

GoogleSignIn::GoogleSignIn(web::HttpClient& http, ProviderSettings settings, IdTokenCheck check)
    : http_(http), settings_(std::move(settings)), check_(std::move(check)) {}

void GoogleSignIn::Resume(SignInHandler, AccessTokenHandler) {}

void GoogleSignIn::GetAccessToken(AccessTokenHandler handler) {
  const auto call = [handler](bool success, const std::string& error, const TokenResponse& response) {
    if (handler) handler(success, error, response);
  };
  switch (script_.Outcome) {
    case ScriptedOutcome::Kind::Cancel:
      call(false, "User cancelled the sign-in", {});
      return;
    case ScriptedOutcome::Kind::Error:
      call(false, script_.Error, {});
      return;
    case ScriptedOutcome::Kind::Account:
      break;
  }
  FetchIdToken(http_, settings_, "google", script_.Account).OnDone([this, call](const web::Future<std::string>& done) {
    if (done.HasError()) {
      call(false, Message(done.Error()), {});
      return;
    }
    signedIn_ = true;
    // The stand-in's access token is a label, not a credential: nothing accepts it.
    call(true, "", {"stand-in-access", done.Get()});
  });
}

void GoogleSignIn::SignOut(bool) {
  signedIn_ = false;
  ++signOuts_;
}

void GoogleSignIn::ValidateIdToken(const std::string& idToken, const std::string& clientId, CheckHandler handler) const {
  std::string error;
  const bool valid = check_.Verify(idToken, clientId, &error).has_value();
  if (handler) handler(valid, valid ? std::string() : error);
}

AppleSignIn::AppleSignIn(web::HttpClient& http, ProviderSettings settings) : http_(http), settings_(std::move(settings)) {}

void AppleSignIn::SignIn(SuccessHandler onSuccess, ErrorHandler onError) {
  const auto ready = ready_;
  const auto fail = [ready, onError](int code, std::string text) {
    ready->push_back([onError, code, text = std::move(text)] {
      if (onError) onError({code, text});
    });
  };
  switch (script_.Outcome) {
    case ScriptedOutcome::Kind::Cancel:
      fail(CanceledCode, "The user canceled the authorization attempt.");
      return;
    case ScriptedOutcome::Kind::Error:
      fail(1000, script_.Error);
      return;
    case ScriptedOutcome::Kind::Account:
      break;
  }
  FetchIdToken(http_, settings_, "apple", script_.Account).OnDone([ready, fail, onSuccess](const web::Future<std::string>& done) {
    if (done.HasError()) {
      fail(1000, Message(done.Error()));
      return;
    }
    ready->push_back([onSuccess, token = done.Get()] {
      if (onSuccess) onSuccess({true, token});
    });
  });
}

void AppleSignIn::Update() {
  // Handlers queued while these run wait for the next frame.
  auto due = std::move(*ready_);
  ready_->clear();
  for (auto& deliver : due) deliver();
}

}  // namespace identity
