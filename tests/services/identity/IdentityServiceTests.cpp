/*
 * Tests the identity service over HTTP together with the backend that takes its tokens. The
 * fixture runs both servers in this process, with a signing key the test also holds, so a test can
 * get real tokens from the service and sign wrong ones itself. The identity server has to exist
 * first, because the backend is configured with its public key. Later tests link provider
 * accounts, hold connections open to see whether others are still served, and start the two real
 * programs, which share the public key through a file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/backend/RoutesUrl.h"
#include "client/backend/WebRequests.h"
#include "client/backend/WebRequestsDataProvider.h"
#include "services/backend/BackendServer.h"
#include "services/common/Crypto.h"
#include "services/identity/IdentityServer.h"
#include "tests/services/backend/BackendFixture.h"
#include "tests/services/backend/BackendProcess.h"
#include "tests/services/backend/RawClient.h"

namespace {

namespace fs = std::filesystem;
using backend_tests::RawClient;
using Json = nlohmann::json;
using std::chrono::milliseconds;

using backend_tests::Await;
using testidentity::UnixNow;

fs::path FreshFolder() {
  static std::atomic<int> count{0};
  // The process id separates test programs running at once, and the counter separates the folders
  // within one of them.
  const fs::path folder = fs::temp_directory_path() / ("battle-identity-service-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// A request's head as a client writes it.
std::string Head(const std::string& method, const std::string& path, std::size_t length) {
  std::string head = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  // The head only announces the body; the caller sends it, sends it slowly or leaves it out.
  // Length 0 writes no Content-Length at all.
  if (length > 0) head += "Content-Type: application/json\r\nContent-Length: " + std::to_string(length) + "\r\n";
  return head + "\r\n";
}

// The identity service in process, signing with a key the test holds, beside the backend that
// takes its tokens.
class IdentityServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = FreshFolder();
    services::IdentityOptions options;
    options.DbPath = (folder / "identity.db").string();
    // Few workers and a short request limit, so the attacks below would show.
    options.Connections.Workers = 4;
    options.Connections.RequestTime = milliseconds(2500);
    options.StandInProviders = true;
    // The lock is there because the server may log from its own threads while the test reads the
    // lines. The callback holds this, so the server must be stopped before the fixture goes.
    options.Log = [this](const std::string& line) {
      std::lock_guard lock(logMutex);
      log.push_back(line);
    };
    // The service gets the fixture's own key, which lets the tests sign tokens that differ from
    // real ones only in their claims.
    identity = std::make_unique<services::IdentityServer>(options, key);
    identityPort = identity->Start(0);

    services::BackendOptions backendOptions;
    backendOptions.ContentFolder = BATTLE_CONTENT_DIR;
    backendOptions.DbPath = (folder / "backend.db").string();
    backendOptions.IdentityPublicKey = identity->PublicKey();
    backendOptions.Log = [](const std::string&) {};
    backendServer = std::make_unique<services::BackendServer>(backendOptions);
    // The base address is shared by the whole process rather than held by a provider object, so
    // each set-up points it at its own backend. Port 0 asks for a free port, and Start returns the
    // one bound.
    backend::WebRequestsDataProvider::URL_BASE() = "http://127.0.0.1:" + std::to_string(backendServer->Start(0)) + "/";
  }
  void TearDown() override {
    // Both servers stop before the folder that holds their databases is removed.
    backendServer->Stop();
    identity->Stop();
    fs::remove_all(folder);
  }

  web::HttpResponse Post(const std::string& route, const std::string& body, const std::string& accessToken = "") {
    web::HttpRequest request;
    request.Method = "POST";
    request.Url = "http://127.0.0.1:" + std::to_string(identityPort) + route;
    request.Headers = {{"Content-Type", "application/json"}};
    // An empty token sends no Authorization header, which is how the tests make a call without
    // one.
    if (!accessToken.empty()) request.Headers.emplace_back("Authorization", "Bearer " + accessToken);
    request.Body = body;
    request.TimeoutSeconds = 10;
    return Await(backend::WebRequests::Client().Send(request));
  }
  struct Account {
    std::string PlayerId, Credential, Token;
  };
  Account Create() {
    const auto answer = Post("/v1/anonymous", "{}");
    EXPECT_EQ(answer.StatusCode, 201);
    // A missing field becomes an empty string, so a failed creation shows up as an account with
    // empty parts. Tests that depend on one check the id or the later answers.
    const Json body = Json::parse(answer.Body.value_or("{}"));
    return {body.value("playerId", ""), body.value("credential", ""), body.value("accessToken", "")};
  }
  web::HttpResponse Resume(const std::string& playerId, const std::string& credential) {
    return Post("/v1/sign-in", Json{{"playerId", playerId}, {"credential", credential}}.dump());
  }

 public:
  // A well-behaved client is served meanwhile.
  void Served(const char* during) {
    // The time is taken around the whole request. The bound of 1500 ms lies below the request
    // limit of 2500 ms, so a client that had to wait until a stuck one was cut off would fail
    // here.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Post("/v1/anonymous", "{}").StatusCode, 201) << during;
    EXPECT_LT(std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start).count(), 1500) << during;
  }

 protected:
  std::vector<std::string> Log() {
    // Returns a copy made under the lock, so the caller can walk the lines while the server goes
    // on logging.
    std::lock_guard lock(logMutex);
    return log;
  }

  services::SigningKey key{services::RandomBytes(32)};
  fs::path folder;
  std::unique_ptr<services::IdentityServer> identity;
  int identityPort = 0;
  std::unique_ptr<services::BackendServer> backendServer;
  backend::WebRequestsDataProvider provider;
  std::mutex logMutex;
  std::vector<std::string> log;
};

using R = backend::RoutesUrl;
using backend::AuthData;
using backend::ErrorCode;
using backend::ResultType;
using Provider = Authentication::IdentityProvider;

TEST_F(IdentityServiceTest, ACredentialResumesItsAccountAndIsKeptOnlyAsItsHash) {
  const Account account = Create();
  ASSERT_FALSE(account.PlayerId.empty());
  // The credential is base64url text for 32 bytes.
  EXPECT_EQ(services::FromBase64Url(account.Credential).value_or("").size(), 32u);
  const auto stored = identity->Player(account.PlayerId);
  ASSERT_TRUE(stored);
  // The hash is taken over the text as the client sends it, not over the 32 decoded bytes. Hashing
  // the decoded form would lock out every stored account.
  EXPECT_EQ(stored->CredentialHash, services::Sha256(account.Credential));

  const auto resumed = Resume(account.PlayerId, account.Credential);
  ASSERT_EQ(resumed.StatusCode, 200);
  const Json body = Json::parse(*resumed.Body);
  EXPECT_EQ(body["playerId"], account.PlayerId);
  EXPECT_FALSE(body.contains("credential")) << "the credential is answered once";
  EXPECT_EQ(body["expiresIn"], 3600);
  EXPECT_EQ(body["player"], (Json{{"playerId", account.PlayerId}, {"googleId", ""}, {"appleId", ""}}));
  const auto claims = services::ReadAccessToken(identity->PublicKey(), body["accessToken"]);
  ASSERT_TRUE(claims);
  EXPECT_EQ(claims->PlayerId, account.PlayerId);
  EXPECT_EQ(claims->Provider, "guest");
  EXPECT_EQ(claims->Audience, "battle-backend");
  // The service and the test read the time at different moments, so the expiry of one hour is
  // compared within 5 seconds.
  EXPECT_NEAR(static_cast<double>(claims->Expires), static_cast<double>(UnixNow() + 3600), 5);

  // Neither the database nor the log holds the credential or a token.
  std::ifstream in(folder / "identity.db", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string db((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(db.find(account.Credential), std::string::npos);
  for (const auto& line : Log()) {
    EXPECT_EQ(line.find(account.Credential), std::string::npos) << line;
    // A shortened token in the log would still show its beginning, so the first 40 characters are
    // searched for rather than the whole.
    EXPECT_EQ(line.find(account.Token.substr(0, 40)), std::string::npos) << line;
  }
}

// Tokens the backend must refuse on each route that takes one; the real token of the same
// player passes each, so every refusal is the token's.
TEST_F(IdentityServiceTest, ForgedExpiredWrongAudienceAndOtherPlayersTokensAreRefusedByEachRoute) {
  const Account a = Create();
  const Account b = Create();
  // With the clock two hours back, a token that lives 3600 seconds ran out an hour ago. It is
  // truly signed by the service, so its expiry is the only thing wrong with it.
  identity->SetClock(UnixNow() - 2 * 3600);
  const std::string expired = Json::parse(*Resume(a.PlayerId, a.Credential).Body)["accessToken"];
  // 0 puts the service back on the real time; it is not taken as a moment in 1970.
  identity->SetClock(0);
  const services::SigningKey other(services::RandomBytes(32));
  struct Token {
    const char* why;
    std::string token;
  };
  // Several rows are sound tokens for someone or something else: b's own token is signed,
  // unexpired and meant for the backend, and fails only because the request names a. The row with
  // the moved signature joins a's claims to the signature of b's token.
  const Token refused[] = {
      {"forged: signed by another key", services::SignAccessToken(other, {a.PlayerId, "guest", "battle-backend", UnixNow() + 3600})},
      {"expired", expired},
      {"for another audience", services::SignAccessToken(key, {a.PlayerId, "guest", "other-service", UnixNow() + 3600})},
      {"another player's", b.Token},
      {"for another provider", services::SignAccessToken(key, {a.PlayerId, "google", "battle-backend", UnixNow() + 3600})},
      {"its signature moved to other claims",
       services::Base64Url(Json{{"sub", a.PlayerId}, {"provider", "guest"}, {"aud", "battle-backend"}, {"exp", UnixNow() + 99999}}.dump()) +
           b.Token.substr(b.Token.find('.'))},
      {"not a token", "identity:" + a.PlayerId},
      {"none", ""},
  };
  // A session of a's account for the log-in and the switch.
  const auto signedUp = Await(provider.SignUpByPlayerId(R::USERS_POST_NEW_GUEST, {a.PlayerId, a.Token, Provider::Guest}));
  // The rest of the test reads through the pointers of this answer, so it must stop here if the
  // sign-up failed.
  ASSERT_EQ(signedUp.status, ResultType::Success) << signedUp.error.response;
  const std::string session = "Bearer " + *signedUp.loginData->user->token;
  const std::string userId = *signedUp.loginData->user->_id;

  // Wraps each provider call as a function of the token alone, so that every route can be run
  // against the same list.
  struct Route {
    const char* name;
    std::function<std::pair<ResultType, ErrorCode>(const std::string& token)> send;
  };
  const auto outcome = [](const auto& result) { return std::pair{result.status, result.error.code}; };
  // The log-in and the switch also carry a valid session of a's account. It must not make up for a
  // bad identity token.
  const Route routes[] = {
      {"sign-up", [&](const std::string& t) { return outcome(Await(provider.SignUpByPlayerId(R::USERS_POST_NEW_GUEST, {a.PlayerId, t, Provider::Guest}))); }},
      {"log-in",
       [&](const std::string& t) { return outcome(Await(provider.LoginByPlayerId(R::USERS_POST_BY_PLAYER_ID, {a.PlayerId, t, Provider::Guest}, session))); }},
      {"refresh",
       [&](const std::string& t) { return outcome(Await(provider.PostRefreshToken(R::USERS_POST_REFRESH_TOKEN, "", {a.PlayerId, t, Provider::Guest}))); }},
      {"switch", [&](const std::string& t) {
         return outcome(Await(provider.SetPlayerId(R::USERS_PUT_SET_PLAYER_ID, session, {a.PlayerId, t, Provider::Guest}, a.PlayerId, false)));
       }},
  };
  for (const auto& route : routes) {
    for (const auto& t : refused) {
      // Each reason gives the same error code, so the caller does not learn which check failed.
      EXPECT_EQ(route.send(t.token), std::pair(ResultType::Error, ErrorCode::InvalidSession)) << route.name << ", " << t.why;
    }
    // Sent after the refusals, so it also shows that they did not block the account.
    EXPECT_EQ(route.send(a.Token).first, ResultType::Success) << route.name << " takes the real token";
  }
  // The takeover the double allowed: b's token does not answer a's account.
  const auto takeover = Await(provider.SignUpByPlayerId(R::USERS_POST_NEW_GUEST, {a.PlayerId, b.Token, Provider::Guest}));
  EXPECT_FALSE(takeover.loginData.has_value());

  // After a sign-out the credential resumes the account, whose new token finds the same user.
  const auto resumed = Resume(a.PlayerId, a.Credential);
  ASSERT_EQ(resumed.StatusCode, 200);
  const std::string again = Json::parse(*resumed.Body)["accessToken"];
  const auto back = Await(provider.SignUpByPlayerId(R::USERS_POST_NEW_GUEST, {a.PlayerId, again, Provider::Guest}));
  ASSERT_EQ(back.status, ResultType::Success);
  // The user is found by the player id, not by the token: a new token for the same player leads to
  // the same _id.
  EXPECT_EQ(*back.loginData->user->_id, userId);

  // The backend's clock decides the expiry.
  backendServer->SetClock(UnixNow() + 3601);
  EXPECT_EQ(Await(provider.SignUpByPlayerId(R::USERS_POST_NEW_GUEST, {a.PlayerId, again, Provider::Guest})).error.code,
            ErrorCode::InvalidSession);
  backendServer->SetClock(0);
}

TEST_F(IdentityServiceTest, MalformedSignInsAreRefusedAndNameNobody) {
  const Account a = Create();
  const Account b = Create();
  // The brackets are balanced, so this is valid JSON of only 200 characters, and neither the
  // syntax nor the size explains a refusal.
  const std::string deep = std::string(100, '[') + std::string(100, ']');
  struct Case {
    const char* why;
    const char* route;
    std::string body;
    int status;
  };
  // 401 answers a well-formed request whose proof fails, and 400 one whose shape is wrong. An
  // unknown player gets the same 401 as a wrong credential, so the status does not tell which ids
  // exist. The bodies built around 4,000 characters stay under the size limit and get 400, while
  // 5,000 spaces exceed it and get 413.
  const Case cases[] = {
      {"another player's credential", "/v1/sign-in", Json{{"playerId", a.PlayerId}, {"credential", b.Credential}}.dump(), 401},
      {"an unknown player", "/v1/sign-in", Json{{"playerId", "p-nobody"}, {"credential", a.Credential}}.dump(), 401},
      {"a credential cut short", "/v1/sign-in", Json{{"playerId", a.PlayerId}, {"credential", a.Credential.substr(1)}}.dump(), 401},
      {"no credential", "/v1/sign-in", Json{{"playerId", a.PlayerId}}.dump(), 400},
      {"a credential as a number", "/v1/sign-in", Json{{"playerId", a.PlayerId}, {"credential", 5}}.dump(), 400},
      {"a player id as a list", "/v1/sign-in", Json{{"playerId", Json::array({a.PlayerId})}, {"credential", a.Credential}}.dump(), 400},
      {"a credential of 4 KB", "/v1/sign-in", Json{{"playerId", a.PlayerId}, {"credential", std::string(4000, 'x')}}.dump(), 400},
      {"a list body", "/v1/sign-in", "[]", 400},
      {"an empty body", "/v1/sign-in", "", 400},
      {"not JSON", "/v1/sign-in", "playerId=x", 400},
      {"nested 100 deep", "/v1/sign-in", R"({"playerId": )" + deep + "}", 400},
      {"nested 100 deep, creating", "/v1/anonymous", R"({"options": )" + deep + "}", 400},
      {"a list body, creating", "/v1/anonymous", "[1]", 400},
      {"over the body limit", "/v1/sign-in", std::string(5000, ' '), 413},
      {"an ID-token sign-in nested 100 deep", "/v1/sign-in/id-token", R"({"provider": "google", "idToken": )" + deep + "}", 400},
      {"an ID-token sign-in as a list", "/v1/sign-in/id-token", "[]", 400},
      {"an ID-token sign-in over the limit", "/v1/sign-in/id-token", std::string(5000, ' '), 413},
      {"an ID token of 4 KB", "/v1/sign-in/id-token", Json{{"provider", "google"}, {"idToken", std::string(4000, 'x')}}.dump(), 400},
      {"a link without an access token", "/v1/link", Json{{"provider", "google"}, {"idToken", "x.y"}}.dump(), 401},
      {"a stand-in token nested 100 deep", "/v1/stand-in/id-token", R"({"provider": )" + deep + "}", 400},
  };
  for (const auto& c : cases) {
    const auto answer = Post(c.route, c.body);
    EXPECT_EQ(answer.StatusCode, c.status) << c.why;
    // Checked on top of the status, so that an error answer cannot carry a token along.
    EXPECT_EQ(answer.Body.value_or("").find("accessToken"), std::string::npos) << c.why;
  }
  // Routes and methods outside the table.
  for (const auto& [method, path] : std::vector<std::pair<std::string, std::string>>{
           {"GET", "/v1/sign-in"}, {"PUT", "/v1/anonymous"}, {"POST", "/v1/../v1/anonymous/x"}, {"GET", "/v1/player"}}) {
    // The request is written by hand, so the path with ".." goes out as it stands here.
    RawClient client(identityPort);
    ASSERT_TRUE(client.Send(Head(method, path, 0)));
    EXPECT_EQ(client.ReadStatus(), 404) << method << " " << path;
  }
}


// ID tokens as the stand-in providers' sign-in hands them out.
std::string IdTokenOf(const Json& answer) { return answer.value("idToken", ""); }

class ProviderLinkTest : public IdentityServiceTest {
 protected:
  std::string IdToken(const std::string& provider, const std::string& account) {
    const auto answer = Post("/v1/stand-in/id-token", Json{{"provider", provider}, {"account", account}}.dump());
    EXPECT_EQ(answer.StatusCode, 200);
    return IdTokenOf(Json::parse(answer.Body.value_or("{}")));
  }
  web::HttpResponse Link(const std::string& accessToken, const std::string& provider, const std::string& idToken) {
    return Post("/v1/link", Json{{"provider", provider}, {"idToken", idToken}}.dump(), accessToken);
  }
  // Parsing without exceptions: text that is not JSON gives a discarded value instead of a throw
  // from the parser.
  static Json Body(const web::HttpResponse& answer) { return Json::parse(answer.Body.value_or("{}"), nullptr, false); }
};

TEST_F(ProviderLinkTest, AValidIdTokenLinksTheCallersAccountAndSignsInAnotherDeviceToIt) {
  const Account a = Create();
  const std::string idToken = IdToken("google", "g-ann");
  // ID tokens have the same format and key as access tokens, so the same reader opens both. The
  // audience tells them apart: "battle-client.google" here, "battle-backend" for an access token.
  const auto claims = services::ReadAccessToken(identity->PublicKey(), idToken);
  ASSERT_TRUE(claims);
  EXPECT_EQ(claims->Audience, "battle-client.google");
  EXPECT_NEAR(static_cast<double>(claims->Expires), static_cast<double>(UnixNow() + 600), 5);

  const auto linked = Link(a.Token, "google", idToken);
  ASSERT_EQ(linked.StatusCode, 200) << linked.Body.value_or("");
  EXPECT_EQ(Body(linked)["player"], (Json{{"playerId", a.PlayerId}, {"googleId", "g-ann"}, {"appleId", ""}}));
  EXPECT_EQ(services::ReadAccessToken(identity->PublicKey(), Body(linked)["accessToken"])->Provider, "google")
      << "the new token names the provider the client now reports";
  // a.Token still names the guest, yet it remains good for linking. Repeating the same pair is
  // answered as a success and not as a conflict.
  EXPECT_EQ(Link(a.Token, "google", idToken).StatusCode, 200) << "linking again is no change";
  // The player already has g-ann, so a second Google account is refused rather than put in its
  // place.
  EXPECT_EQ(Link(a.Token, "google", IdToken("google", "g-other")).StatusCode, 409) << "one Google account per player";

  // Another device signs in by the ID token: the same account, with a credential of its own.
  const auto other = Post("/v1/sign-in/id-token", Json{{"provider", "google"}, {"idToken", IdToken("google", "g-ann")}}.dump());
  ASSERT_EQ(other.StatusCode, 200);
  EXPECT_EQ(Body(other)["playerId"], a.PlayerId);
  const std::string credential = Body(other)["credential"];
  // An account can hold more than one credential at a time: signing in by ID token adds one and
  // leaves the first valid, as the next line checks.
  EXPECT_EQ(Resume(a.PlayerId, credential).StatusCode, 200);
  EXPECT_EQ(Resume(a.PlayerId, a.Credential).StatusCode, 200) << "the first device keeps its credential";

  // A provider account that nobody owns gets an account of its own.
  const auto fresh = Post("/v1/sign-in/id-token", Json{{"provider", "apple"}, {"idToken", IdToken("apple", "a-new")}}.dump());
  ASSERT_EQ(fresh.StatusCode, 200);
  // The answer differs from the case above only because a-new has no owner yet: the sign-in
  // creates a player and links it in one step.
  EXPECT_NE(Body(fresh)["playerId"], a.PlayerId);
  EXPECT_EQ(Body(fresh)["player"]["appleId"], "a-new");
}

// Every ID token or access token that must not link; the account stays unlinked after each, and
// the real pair links it at the end.
TEST_F(ProviderLinkTest, ForgedWrongAudienceExpiredAndAnothersTokensNeverLink) {
  const Account a = Create();
  const Account b = Create();
  // Gives a-bea an owner before the table runs; without it the row with another's Apple account
  // would link a instead of answering 409.
  ASSERT_EQ(Link(b.Token, "apple", IdToken("apple", "a-bea")).StatusCode, 200);
  const services::SigningKey other(services::RandomBytes(32));
  const std::int64_t later = UnixNow() + 600;
  // An ID token lives 600 seconds, so one issued an hour back ran out 50 minutes ago.
  identity->SetClock(UnixNow() - 3600);
  const std::string expired = IdToken("google", "g-ann");
  identity->SetClock(0);
  // One token serves several refused rows and the successful link at the end, so a refusal must
  // not use it up.
  const std::string good = IdToken("google", "g-ann");
  struct Case {
    const char* why;
    std::string accessToken, provider, idToken;
    int status;
    // Null where only the status is checked.
    const char* code;
  };
  // The rows with a wrong access token carry the good ID token, and the rows with a wrong ID token
  // carry a's real access token, so that one half of the pair is to blame. The row for the Apple
  // client has the right key, account and provider and fails by its audience.
  const Case cases[] = {
      {"an ID token signed by another key", a.Token, "google", services::SignAccessToken(other, {"g-ann", "google", "battle-client.google", later}), 401, nullptr},
      {"an ID token for the Apple client", a.Token, "google", services::SignAccessToken(key, {"g-ann", "google", "battle-client.apple", later}), 401, nullptr},
      {"an access token as the ID token", a.Token, "google", a.Token, 401, nullptr},
      {"an Apple ID token named Google", a.Token, "google", IdToken("apple", "g-ann"), 401, nullptr},
      {"an expired ID token", a.Token, "google", expired, 401, nullptr},
      {"no access token", "", "google", good, 401, nullptr},
      {"a forged access token", services::SignAccessToken(other, {a.PlayerId, "guest", "battle-backend", later}), "google", good, 401, nullptr},
      {"an access token for another audience", services::SignAccessToken(key, {a.PlayerId, "guest", "battle-client.google", later}), "google", good, 401, nullptr},
      {"an access token of nobody", services::SignAccessToken(key, {"p-nobody", "guest", "battle-backend", later}), "google", good, 401, nullptr},
      {"another's Apple account", a.Token, "apple", IdToken("apple", "a-bea"), 409, "already-linked"},
      {"a provider of another name", a.Token, "facebook", good, 400, nullptr},
      {"an ID token as a number", a.Token, "google", "", 400, nullptr},
  };
  for (const auto& c : cases) {
    // An empty ID token in the table marks the row that sends the number 5 instead, which the Link
    // helper cannot express.
    const auto answer = c.idToken.empty() ? Post("/v1/link", Json{{"provider", c.provider}, {"idToken", 5}}.dump(), c.accessToken)
                                          : Link(c.accessToken, c.provider, c.idToken);
    EXPECT_EQ(answer.StatusCode, c.status) << c.why;
    if (c.code != nullptr) {
      EXPECT_EQ(Body(answer).value("code", ""), c.code) << c.why;
    }
    EXPECT_EQ(answer.Body.value_or("").find("accessToken"), std::string::npos) << c.why;
    // Read from the server itself after each row, because a refusal in the answer alone would not
    // show that nothing was stored.
    const auto stored = identity->Player(a.PlayerId);
    EXPECT_TRUE(stored->GoogleId.empty() && stored->AppleId.empty()) << c.why;
  }
  // The same refusals hold for the sign-in by ID token, which never names the account.
  for (const auto& c : cases) {
    // A sign-in takes no access token, so only the rows that fail by their ID token are repeated.
    // The others must be skipped: the good token would sign in here and give g-ann a player of its
    // own, and the last link of this test would then be a conflict.
    if (c.accessToken != a.Token || c.code != nullptr || c.provider != "google" || c.idToken.empty()) continue;
    const auto answer = Post("/v1/sign-in/id-token", Json{{"provider", c.provider}, {"idToken", c.idToken}}.dump());
    EXPECT_EQ(answer.StatusCode, 401) << "sign-in: " << c.why;
  }
  EXPECT_EQ(identity->Player(b.PlayerId)->AppleId, "a-bea") << "the owner keeps its link";
  EXPECT_EQ(Link(a.Token, "google", good).StatusCode, 200);
}

TEST_F(ProviderLinkTest, TheStandInTokenSourceIsOffUnlessTurnedOnAndBoundsItsInput) {
  services::IdentityOptions options;
  // StandInProviders is left untouched, so this server shows the default, while the fixture's own
  // server has it switched on.
  options.Log = [](const std::string&) {};
  services::IdentityServer closed(options, key);
  const int port = closed.Start(0);
  web::HttpRequest request;
  request.Method = "POST";
  request.Url = "http://127.0.0.1:" + std::to_string(port) + "/v1/stand-in/id-token";
  request.Headers = {{"Content-Type", "application/json"}};
  request.Body = Json{{"provider", "google"}, {"account", "g-ann"}}.dump();
  request.TimeoutSeconds = 10;
  const auto answer = Await(backend::WebRequests::Client().Send(request));
  EXPECT_EQ(answer.StatusCode, 404);
  // The route answers as an unknown one, and the body must not hold a token either.
  EXPECT_EQ(answer.Body.value_or("").find("idToken"), std::string::npos);
  closed.Stop();

  // Each of these three is wrong in one way: the account is too long, it is a number, or the
  // provider is guest, for which no ID tokens are issued.
  EXPECT_EQ(Post("/v1/stand-in/id-token", Json{{"provider", "google"}, {"account", std::string(65, 'g')}}.dump()).StatusCode, 400);
  EXPECT_EQ(Post("/v1/stand-in/id-token", Json{{"provider", "google"}, {"account", 7}}.dump()).StatusCode, 400);
  EXPECT_EQ(Post("/v1/stand-in/id-token", Json{{"provider", "guest"}, {"account", "x"}}.dump()).StatusCode, 400);
  // Both kinds of token share the format and the key, so with the same audience an ID token could
  // pass as an access token. The constructor therefore throws before the server is started. The
  // lambda only builds the options in place.
  EXPECT_THROW(services::IdentityServer([] {
                 services::IdentityOptions same;
                 same.GoogleClientId = "battle-backend";
                 return same;
               }(), key),
               std::invalid_argument)
      << "an ID token's audience may not be the backend's";
}

// The functions are not members of the fixture, so they can reach only its public Served(). A
// failed ASSERT inside one leaves that function alone, and the next row still runs.
struct AttackRow {
  const char* name;
  std::function<void(IdentityServiceTest&, int port)> run;
};

TEST_F(IdentityServiceTest, SlowIdleHugeAndDeepClientsLeaveOthersServed) {
  const AttackRow rows[] = {
      {"12 idle keep-alive clients and 12 that never send a byte, over 4 workers",
       [](IdentityServiceTest& test, int port) {
         // Holds the connections open until the row ends. With 24 of them over 4 workers, a server
         // that tied a worker to each connection would have none left for Served().
         std::vector<std::unique_ptr<RawClient>> idle;
         for (int i = 0; i < 12; ++i) {
           idle.push_back(std::make_unique<RawClient>(port));
           ASSERT_TRUE(idle.back()->Send(Head("GET", "/healthy", 0)));
           // The answer is awaited, so this connection has finished a request and is idle, unlike
           // the next one, which stays silent from the start.
           ASSERT_EQ(idle.back()->ReadStatus(), 200);
           idle.push_back(std::make_unique<RawClient>(port));
         }
         test.Served("idle clients");
       }},
      {"8 clients trickling a sign-in's head",
       [](IdentityServiceTest& test, int port) {
         std::vector<std::unique_ptr<RawClient>> trickling;
         for (int i = 0; i < 8; ++i) {
           trickling.push_back(std::make_unique<RawClient>(port));
           // The blank line that ends a head is left out, so the server has to go on waiting for
           // more.
           ASSERT_TRUE(trickling.back()->Send("POST /v1/sign-in HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
         }
         std::atomic<bool> done{false};
         // From here to the join only EXPECT may be used: an ASSERT would return while the thread
         // is joinable, and destroying it then ends the program.
         std::thread trickle([&] {
           for (int line = 0; !done; ++line) {
             for (auto& client : trickling) client->Send("X-" + std::to_string(line) + ": 1\r\n");
             // The pause of half a second is cut into steps of 50 ms that watch the flag, so the
             // join below does not wait for a whole pause.
             for (int i = 0; i < 10 && !done; ++i) std::this_thread::sleep_for(milliseconds(50));
           }
         });
         test.Served("trickling heads");
         // Bytes keep arriving every half second, so a limit on silence would not be reached. The
         // 408 shows that the 2500 ms count for the whole request; the 5000 ms given here leave
         // room for it.
         EXPECT_EQ(trickling.front()->ReadStatus(milliseconds(5000)), 408) << "cut at the request's time limit";
         done = true;
         // The thread uses the clients and the flag by reference, so it has to end before they do.
         trickle.join();
       }},
      {"a body trickled a byte at a time",
       [](IdentityServiceTest& test, int port) {
         RawClient client(port);
         const std::string body = R"({"playerId":"p","credential":"c"})";
         ASSERT_TRUE(client.Send(Head("POST", "/v1/sign-in", body.size())));
         std::atomic<bool> done{false};
         std::thread trickle([&] {
           // 33 bytes at half a second each would take over 16 seconds, far past the limit of 2.5,
           // so the body cannot be complete when the server answers.
           for (std::size_t i = 0; i < body.size() && !done; ++i) {
             client.Send(body.substr(i, 1));
             for (int wait = 0; wait < 10 && !done; ++wait) std::this_thread::sleep_for(milliseconds(50));
           }
         });
         test.Served("a trickled body");
         EXPECT_EQ(client.ReadStatus(milliseconds(5000)), 408);
         done = true;
         trickle.join();
       }},
      {"a 4 MB body announced",
       [](IdentityServiceTest& test, int port) {
         RawClient client(port);
         // Only the head goes out, so the 413 has to be decided from the announced length. A
         // server that waited for the body would give no such answer.
         ASSERT_TRUE(client.Send(Head("POST", "/v1/anonymous", 4 * 1024 * 1024)));
         EXPECT_EQ(client.ReadStatus(), 413) << "refused before a byte of it is read";
         test.Served("a huge body");
       }},
      {"a body nested 2,000 deep",
       [](IdentityServiceTest& test, int port) {
         RawClient client(port);
         // These 4,000 bytes fit the size limit, so the answer is 400 for the content and not 413.
         const std::string body = std::string(2000, '[') + std::string(2000, ']');
         ASSERT_TRUE(client.Send(Head("POST", "/v1/anonymous", body.size()) + body));
         EXPECT_EQ(client.ReadStatus(), 400);
         test.Served("a deep body");
       }},
  };
  for (const auto& row : rows) {
    // The checks run inside the row's function and do not know its name; the trace adds it to
    // their failures.
    SCOPED_TRACE(row.name);
    row.run(*this, identityPort);
  }
}

// The two processes side by side: battle-identity writes its key pair, battle-backend reads the
// public half and takes the tokens battle-identity signs.
TEST(BattleIdentity, RunsBesideTheBackendWithItsPublicKey) {
  const fs::path folder = FreshFolder();
  const fs::path keyFile = folder / "identity.key";
  backend_tests::BackendProcess identityProcess({"--port", "0", "--db", (folder / "identity.db").string(), "--key", keyFile.string()},
                                                BATTLE_IDENTITY_BINARY);
  const std::string identityLine = identityProcess.FirstLine();
  ASSERT_FALSE(identityLine.empty()) << identityProcess.Errors();
  // The first line is the bare port, and it is pasted into the address below, so other text is
  // refused here with a clear message.
  ASSERT_EQ(identityLine.find_first_not_of("0123456789"), std::string::npos) << identityLine;
  struct stat info {};
  ASSERT_EQ(::stat(keyFile.c_str(), &info), 0);
  // The mask drops the file type bits that stat also puts in st_mode.
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "the private key is the user's alone";
  ASSERT_TRUE(fs::exists(keyFile.string() + ".pub"));

  // Started only after the identity program has printed its port and its .pub file has been seen,
  // because the backend takes that file as an argument.
  backend_tests::BackendProcess backendProcess(
      {"--port", "0", "--db", (folder / "backend.db").string(), "--identity-key", keyFile.string() + ".pub"});
  const std::string backendLine = backendProcess.FirstLine();
  ASSERT_FALSE(backendLine.empty()) << backendProcess.Errors();

  web::HttpRequest request;
  request.Method = "POST";
  request.Url = "http://127.0.0.1:" + identityLine + "/v1/anonymous";
  request.Body = "{}";
  request.TimeoutSeconds = 10;
  const auto created = Await(backend::WebRequests::Client().Send(request));
  ASSERT_EQ(created.StatusCode, 201);
  const Json account = Json::parse(*created.Body);
  backend::WebRequestsDataProvider::URL_BASE() = "http://127.0.0.1:" + backendLine + "/";
  backend::WebRequestsDataProvider provider;
  const auto signedUp = Await(provider.SignUpByPlayerId(R::USERS_POST_NEW_GUEST, {account["playerId"], account["accessToken"], Provider::Guest}));
  EXPECT_EQ(signedUp.status, ResultType::Success) << signedUp.error.response;

  // SIGTERM is a normal end: the program shuts down and exits with 0 instead of dying by the
  // signal.
  EXPECT_EQ(identityProcess.Stop(SIGTERM), 0) << identityProcess.Errors();
  EXPECT_EQ(backendProcess.Stop(SIGTERM), 0);
  const std::string errors = identityProcess.Errors();
  // Searched after the stop, so what was logged during the shutdown is covered too.
  EXPECT_EQ(errors.find(account["credential"].get<std::string>()), std::string::npos) << "nothing secret in its log";

  // The same key on the next start: the public half is unchanged.
  std::ifstream pub(keyFile.string() + ".pub");
  // Read before the restart, since the new process might rewrite the file. A changed public half
  // would make the backend refuse the tokens signed from then on.
  const std::string before((std::istreambuf_iterator<char>(pub)), std::istreambuf_iterator<char>());
  backend_tests::BackendProcess restarted({"--port", "0", "--db", (folder / "identity.db").string(), "--key", keyFile.string()},
                                          BATTLE_IDENTITY_BINARY);
  ASSERT_FALSE(restarted.FirstLine().empty()) << restarted.Errors();
  std::ifstream pubAgain(keyFile.string() + ".pub");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(pubAgain)), std::istreambuf_iterator<char>()), before);
  EXPECT_EQ(restarted.Stop(SIGTERM), 0);
  fs::remove_all(folder);
}

TEST(BattleIdentity, BadArgumentsAndAnExposedKeyStopTheStart) {
  const fs::path folder = FreshFolder();
  const fs::path exposed = folder / "exposed.key";
  // The content is 32 random bytes in hex, unlike the garbage file below, so the mode set on the
  // next line is what stops the start.
  std::ofstream(exposed) << services::Hex(services::RandomBytes(32)) << "\n";
  fs::permissions(exposed, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  const fs::path garbage = folder / "garbage.key";
  std::ofstream(garbage) << "not a key\n";
  // Readable by its owner alone, so the check of the mode passes and the content is what gets
  // refused.
  fs::permissions(garbage, fs::perms::owner_read | fs::perms::owner_write);
  const std::string db = (folder / "identity.db").string();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string named;
  };
  // Status 2 stands for wrong arguments, 1 for arguments that are fine but cannot be used, and 0
  // for help. Each row also names a part of the message, so that a start stopped for another
  // reason does not pass.
  const Case cases[] = {
      {{"--port", "-1", "--db", db, "--key", (folder / "k").string()}, 2, "--port takes 0 to 65535"},
      {{"--port", "0", "--key", (folder / "k").string()}, 2, "--db is required"},
      {{"--port", "0", "--db", db}, 2, "--key is required"},
      {{"--port", "0", "--db", db, "--key"}, 2, "missing value after --key"},
      {{"--port", "0", "--db", db, "--key", exposed.string()}, 1, "may be read by others"},
      {{"--port", "0", "--db", db, "--key", garbage.string()}, 1, "holds no key"},
      {{"--port", "0", "--db", (folder / "no" / "such" / "x.db").string(), "--key", (folder / "k").string()}, 1, "cannot"},
      {{"--help"}, 0, "--identity-key"},
  };
  for (const auto& c : cases) {
    backend_tests::BackendProcess process(c.args, BATTLE_IDENTITY_BINARY);
    ASSERT_TRUE(process.Started());
    // Waits for the exit before the messages are searched, so they are complete.
    EXPECT_EQ(process.Wait(), c.status) << c.args.back();
    EXPECT_NE(process.Errors().find(c.named), std::string::npos) << process.Errors();
    // Whoever starts the program reads the port from standard output, so a failed start, and the
    // help too, must leave it empty.
    EXPECT_EQ(process.FirstLine(milliseconds(100)), "") << "nothing on standard output";
  }
  fs::remove_all(folder);
}

}  // namespace
