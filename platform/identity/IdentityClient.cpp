#include "platform/identity/IdentityClient.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/engine/Logger.h"

namespace identity {
namespace {

using Json = nlohmann::json;

constexpr const char* PlayerIdKey = "playerId";
constexpr const char* CredentialKey = "credential";
constexpr double RenewRetrySeconds = 30;

std::string Text(const Json& object, const char* key) {
  const auto at = object.find(key);
  return at != object.end() && at->is_string() ? at->get<std::string>() : std::string();
}

// The refusal's own message when the answer carries one; never an echo of what was sent.
std::string Refusal(const web::HttpResponse& response) {
  if (response.Outcome == web::HttpOutcome::ConnectionError) return "the identity service cannot be reached";
  const Json body = Json::parse(response.Body.value_or(""), nullptr, false);
  const std::string message = body.is_object() ? Text(body, "msg") : std::string();
  return "the identity service refused (" + std::to_string(response.StatusCode) + (message.empty() ? "" : ": " + message) + ")";
}

std::string RefusalCode(const web::HttpResponse& response) {
  if (response.Outcome == web::HttpOutcome::ConnectionError) return {};
  const Json body = Json::parse(response.Body.value_or(""), nullptr, false);
  return body.is_object() ? Text(body, "code") : std::string();
}

}  // namespace

IdentityClient::IdentityClient(web::HttpClient& http, const engine::Clock& clock, IdentitySettings settings)
    : http_(http), clock_(clock), settings_(std::move(settings)) {}

IdentityClient::~IdentityClient() = default;

web::Future<web::Unit> IdentityClient::InitializeAsync() {
  if (!initialized_) {
    store_ = std::make_unique<engine::CredentialStore>(settings_.CredentialsFile);
    initialized_ = true;
  }
  return web::Future<web::Unit>::FromValue({});
}

bool IdentityClient::IsExpired() const { return accessToken_.empty() || clock_.Now() >= expiresAt_; }

bool IdentityClient::HasCredential() const { return store_ && store_->Has(PlayerIdKey) && store_->Has(CredentialKey); }

web::Future<web::Unit> IdentityClient::SignInAnonymouslyAsync() {
  if (pending_ && !pending_->IsDone()) return *pending_;
  InitializeAsync();
  web::Future<web::Unit> call;
  if (HasCredential()) {
    const Json body{{"playerId", *store_->Get(PlayerIdKey)}, {"credential", *store_->Get(CredentialKey)}};
    call = Exchange("/v1/sign-in", body.dump(), 200, false);
  } else {
    call = Exchange("/v1/anonymous", "{}", 201, true);
  }
  pending_ = call;
  return call;
}

web::Future<web::Unit> IdentityClient::LinkAsync(const std::string& provider, const std::string& idToken) {
  if (!signedIn_ || accessToken_.empty())
    return web::Future<web::Unit>::FromError(std::make_exception_ptr(IdentityError(0, "no signed-in account to link")));
  return Exchange("/v1/link", Json{{"provider", provider}, {"idToken", idToken}}.dump(), 200, false, accessToken_);
}

web::Future<web::Unit> IdentityClient::SignInWithIdTokenAsync(const std::string& provider, const std::string& idToken, bool storeCredential) {
  InitializeAsync();
  return Exchange("/v1/sign-in/id-token", Json{{"provider", provider}, {"idToken", idToken}}.dump(), 200, storeCredential, {}, true);
}

web::Future<web::Unit> IdentityClient::Exchange(const std::string& route, const std::string& body, int expectedStatus,
                                                bool storesCredential, const std::string& accessToken, bool readsCredential) {
  web::HttpRequest request;
  request.Method = "POST";
  request.Url = settings_.BaseUrl + route;
  request.Headers = {{"Content-Type", "application/json"}};
  if (!accessToken.empty()) request.Headers.emplace_back("Authorization", "Bearer " + accessToken);
  request.Body = body;
  request.TimeoutSeconds = settings_.TimeoutSeconds;
  web::Future<web::HttpResponse> sent;
  try {
    sent = http_.Send(std::move(request));
  } catch (const std::invalid_argument&) {
    return web::Future<web::Unit>::FromError(std::make_exception_ptr(IdentityError(0, "the identity service's address is not set")));
  }
  const std::weak_ptr<std::uint64_t> generation = generation_;
  const std::uint64_t started = *generation_;
  return sent.Then([this, generation, started, expectedStatus, storesCredential, readsCredential](const web::HttpResponse& response) {
    const auto current = generation.lock();
    if (!current || *current != started) throw IdentityError(0, "the session ended before the identity service answered");
    if (response.Outcome != web::HttpOutcome::Success || response.StatusCode != expectedStatus)
      throw IdentityError(static_cast<int>(response.StatusCode), Refusal(response), RefusalCode(response));
    Install(response.Body.value_or(""), static_cast<int>(response.StatusCode), storesCredential, readsCredential || storesCredential);
    return web::Unit{};
  });
}

void IdentityClient::Install(const std::string& answerBody, int status, bool storesCredential, bool readsCredential) {
  const Json answer = Json::parse(answerBody, nullptr, false);
  const bool readable = answer.is_object() && answer.contains("expiresIn") && answer["expiresIn"].is_number_integer() &&
                        answer["expiresIn"].get<std::int64_t>() > 0 && !Text(answer, "playerId").empty() &&
                        !Text(answer, "accessToken").empty() && (!readsCredential || !Text(answer, CredentialKey).empty());
  if (!readable) throw IdentityError(status, "the identity service's answer cannot be read");
  const std::string playerId = Text(answer, "playerId");
  if (storesCredential) {
    // Kept before it is used, so an account once created is resumed by the next run.
    if (!store_->Set(PlayerIdKey, playerId) || !store_->Set(CredentialKey, Text(answer, CredentialKey)))
      engine::Logger::LogWarning("identity: the credentials file cannot be written; this account lasts for this run only");
  }
  const double life = static_cast<double>(answer["expiresIn"].get<std::int64_t>());
  const double now = clock_.Now();
  playerId_ = playerId;
  accessToken_ = Text(answer, "accessToken");
  expiresAt_ = now + life;
  renewAt_ = now + std::max(life - settings_.RefreshMarginSeconds, life / 2);
  identity::PlayerInfo info{playerId, "", ""};
  if (const auto player = answer.find("player"); player != answer.end() && player->is_object()) {
    info.GoogleId = Text(*player, "googleId");
    info.AppleId = Text(*player, "appleId");
  }
  info_ = std::move(info);
  signedIn_ = true;
}

void IdentityClient::SignOut(bool clearCredentials) {
  ++*generation_;
  pending_.reset();
  renewing_ = false;
  signedIn_ = false;
  ClearSessionToken();
  playerId_.clear();
  info_.reset();
  if (clearCredentials) {
    InitializeAsync();
    store_->Delete(PlayerIdKey);
    store_->Delete(CredentialKey);
  }
}

void IdentityClient::ClearSessionToken() {
  accessToken_.clear();
  expiresAt_ = 0;
  renewAt_ = 0;
}

void IdentityClient::Tick() {
  if (!signedIn_ || renewing_ || accessToken_.empty() || !HasCredential() || clock_.Now() < renewAt_) return;
  if (pending_ && !pending_->IsDone()) return;
  renewing_ = true;
  const std::weak_ptr<std::uint64_t> generation = generation_;
  SignInAnonymouslyAsync().OnDone([this, generation](const web::Future<web::Unit>& done) {
    if (generation.expired()) return;
    renewing_ = false;
    // A failed renewal keeps the current token while it lasts and is tried again later.
    if (done.HasError()) renewAt_ = clock_.Now() + RenewRetrySeconds;
  });
}

}  // namespace identity
