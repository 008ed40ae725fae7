#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/CredentialStore.h"
#include "platform/engine/Time.h"
#include "platform/identity/IdentityClient.h"
#include "platform/identity/IdTokenCheck.h"
#include "platform/identity/ProviderSignIn.h"
#include "services/common/AccessToken.h"
#include "services/common/Crypto.h"
#include "services/identity/IdentityServer.h"

namespace {

namespace fs = std::filesystem;

fs::path FreshFolder(const char* name) {
  static std::atomic<int> count{0};
  const fs::path folder = fs::temp_directory_path() / ("battle-identity-client-" + std::to_string(::getpid()) + "-" +
                                                       std::to_string(count++) + "-" + name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The identity client against the identity service in this process, on a manual clock, with
// its credentials file in a folder of the test's own.
class IdentityClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    services::IdentityOptions options;
    options.DbPath = (folder / "identity.db").string();
    options.StandInProviders = true;
    options.Log = [this](const std::string& line) {
      std::lock_guard lock(logMutex);
      log.push_back(line);
    };
    server = std::make_unique<services::IdentityServer>(options, key);
    url = "http://127.0.0.1:" + std::to_string(server->Start(0));
    client = NewClient();
  }
  void TearDown() override {
    client.reset();
    server->Stop();
    fs::remove_all(folder);
  }

  std::unique_ptr<identity::IdentityClient> NewClient(const std::string& base = "") {
    identity::IdentitySettings settings;
    settings.BaseUrl = base.empty() ? url : base;
    settings.CredentialsFile = folder / "identity-credentials";
    settings.TimeoutSeconds = 5;
    auto made = std::make_unique<identity::IdentityClient>(http, clock, settings);
    made->InitializeAsync();
    return made;
  }
  // The error the future ended with, or "" when it succeeded.
  std::string Run(const web::Future<web::Unit>& future, int* status = nullptr) {
    EXPECT_TRUE(web::PollUntilDone(http, future, std::chrono::seconds(10)));
    try {
      future.Get();
      return "";
    } catch (const identity::IdentityError& error) {
      if (status != nullptr) *status = error.Status;
      return error.what();
    }
  }
  int Requests() {
    std::lock_guard lock(logMutex);
    return static_cast<int>(log.size());
  }
  engine::CredentialStore Stored() const { return engine::CredentialStore(folder / "identity-credentials"); }

  services::SigningKey key{services::RandomBytes(32)};
  fs::path folder;
  std::unique_ptr<services::IdentityServer> server;
  std::string url;
  web::HttpClient http;
  engine::ManualClock clock;
  std::unique_ptr<identity::IdentityClient> client;
  std::mutex logMutex;
  std::vector<std::string> log;
};

TEST_F(IdentityClientTest, ASignOutKeepingCredentialsResumesTheAccountAndClearingThemStartsANewOne) {
  ASSERT_EQ(Run(client->SignInAnonymouslyAsync()), "");
  const std::string first = client->PlayerId();
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(client->IsSignedIn());
  EXPECT_TRUE(client->IsAuthorized());
  EXPECT_FALSE(client->IsExpired());
  ASSERT_TRUE(client->PlayerInfo());
  EXPECT_EQ(client->PlayerInfo()->PlayerId, first);
  EXPECT_EQ(client->PlayerInfo()->GoogleId, "");

  // The credential is in a file of the user's alone, and only its hash is on the service.
  const fs::path file = folder / "identity-credentials";
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const std::string credential = Stored().Get("credential").value_or("");
  EXPECT_EQ(services::FromBase64Url(credential).value_or("").size(), 32u) << "256 random bits";
  EXPECT_EQ(server->Player(first)->CredentialHash, services::Sha256(credential));
  EXPECT_EQ(ReadAll(folder / "identity.db").find(credential), std::string::npos);
  EXPECT_EQ(ReadAll(file).find(client->AccessToken()), std::string::npos) << "the access token is not stored";

  client->SignOut(false);
  EXPECT_FALSE(client->IsSignedIn());
  EXPECT_EQ(client->AccessToken(), "");
  EXPECT_TRUE(client->HasCredential());
  ASSERT_EQ(Run(client->SignInAnonymouslyAsync()), "");
  EXPECT_EQ(client->PlayerId(), first) << "resumed";

  // A new run on the same file resumes too.
  client = NewClient();
  ASSERT_EQ(Run(client->SignInAnonymouslyAsync()), "");
  EXPECT_EQ(client->PlayerId(), first);

  client->SignOut(true);
  EXPECT_FALSE(client->HasCredential());
  EXPECT_FALSE(Stored().Has("credential"));
  ASSERT_EQ(Run(client->SignInAnonymouslyAsync()), "");
  EXPECT_NE(client->PlayerId(), first) << "a new account";
}

TEST_F(IdentityClientTest, TheTokenExpiresOnTheClockAndIsRenewedBeforeIt) {
  clock.Advance(100);
  ASSERT_EQ(Run(client->SignInAnonymouslyAsync()), "");
  EXPECT_DOUBLE_EQ(client->ExpiresAt(), 100 + 3600);
  EXPECT_DOUBLE_EQ(client->RenewsAt(), 100 + 3600 - 300);
  const std::string token = client->AccessToken();

  clock.Advance(3600 - 300 - 1);
  const int before = Requests();
  client->Tick();
  EXPECT_EQ(http.InFlight(), 0u) << "not yet";
  clock.Advance(1);
  // A later second on the service, so the renewed token differs.
  server->SetClock(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count() + 60);
  client->Tick();
  client->Tick();
  ASSERT_EQ(http.InFlight(), 1u) << "one renewal, however many frames";
  for (int i = 0; i < 500 && http.InFlight() > 0; ++i) http.Poll(10);
  EXPECT_EQ(Requests(), before + 1);
  EXPECT_NE(client->AccessToken(), token);
  EXPECT_DOUBLE_EQ(client->ExpiresAt(), clock.Now() + 3600);
  EXPECT_FALSE(client->IsExpired());

  // Unrenewed, it expires on the clock.
  clock.Advance(3600);
  EXPECT_TRUE(client->IsExpired());
  EXPECT_TRUE(client->IsSignedIn()) << "the flags are independent";
}

TEST_F(IdentityClientTest, AFailedRenewalKeepsTheTokenAndWaitsBeforeTheNextTry) {
  ASSERT_EQ(Run(client->SignInAnonymouslyAsync()), "");
  const std::string token = client->AccessToken();
  server->Stop();
  clock.Advance(3600 - 300);
  client->Tick();
  for (int i = 0; i < 500 && http.InFlight() > 0; ++i) http.Poll(10);
  EXPECT_EQ(client->AccessToken(), token);
  for (int frame = 0; frame < 100; ++frame) client->Tick();
  EXPECT_EQ(http.InFlight(), 0u) << "no request a frame while the service is down";
  clock.Advance(30);
  client->Tick();
  EXPECT_EQ(http.InFlight(), 1u);
}

TEST_F(IdentityClientTest, FailuresAreErrorsAndKeepTheStoredCredential) {
  ASSERT_EQ(Run(client->SignInAnonymouslyAsync()), "");
  const std::string playerId = client->PlayerId();
  client->SignOut(false);

  // A credential the service does not know is refused, and stays for a later try.
  {
    engine::CredentialStore store = Stored();
    store.Set("credential", services::Base64Url(std::string(32, 'x')));
  }
  client = NewClient();
  int status = -1;
  EXPECT_NE(Run(client->SignInAnonymouslyAsync(), &status).find("401"), std::string::npos);
  EXPECT_EQ(status, 401);
  EXPECT_FALSE(client->IsSignedIn());
  EXPECT_TRUE(client->HasCredential());
  EXPECT_EQ(Stored().Get("playerId"), playerId);

  // The service down.
  const std::string down = url;
  server->Stop();
  client = NewClient(down);
  status = -1;
  EXPECT_EQ(Run(client->SignInAnonymouslyAsync(), &status), "the identity service cannot be reached");
  EXPECT_EQ(status, 0);
}

TEST_F(IdentityClientTest, AnAnswerThatCannotBeReadIsAnError) {
  struct Case {
    const char* why;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {"not JSON", 201, "<html>"},
      {"no credential", 201, R"({"playerId":"p","accessToken":"t","expiresIn":3600})"},
      {"no token", 201, R"({"playerId":"p","credential":"c","expiresIn":3600})"},
      {"a life of 0", 201, R"({"playerId":"p","accessToken":"t","credential":"c","expiresIn":0})"},
      {"a life as text", 201, R"({"playerId":"p","accessToken":"t","credential":"c","expiresIn":"3600"})"},
      {"another status", 200, R"({"playerId":"p","accessToken":"t","credential":"c","expiresIn":3600})"},
      {"a server error", 500, R"({"msg":"internal error"})"},
  };
  for (const auto& c : cases) {
    httplib::Server fake;
    fake.set_keep_alive_max_count(1);  // closed after its answer, so it stops at once
    fake.Post("/v1/anonymous", [&](const httplib::Request&, httplib::Response& response) {
      response.status = c.status;
      response.set_content(c.body, "application/json");
    });
    const int port = fake.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { fake.listen_after_bind(); });
    while (!fake.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    client = NewClient("http://127.0.0.1:" + std::to_string(port));
    int status = -1;
    EXPECT_NE(Run(client->SignInAnonymouslyAsync(), &status), "") << c.why;
    EXPECT_EQ(status, c.status) << c.why;
    EXPECT_FALSE(client->IsSignedIn()) << c.why;
    EXPECT_FALSE(client->HasCredential()) << c.why;
    fake.stop();
    serving.join();
  }
}

TEST_F(IdentityClientTest, CallsUnderWayShareOneRequestAndASignOutDropsItsAnswer) {
  const auto first = client->SignInAnonymouslyAsync();
  const auto second = client->SignInAnonymouslyAsync();
  EXPECT_TRUE(first.SameJob(second));
  EXPECT_EQ(http.InFlight(), 1u);
  client->SignOut(true);
  EXPECT_NE(Run(first), "");
  EXPECT_FALSE(client->IsSignedIn()) << "the answer came after the sign-out";
  EXPECT_EQ(client->AccessToken(), "");
}

// The scripted provider components and the client's links, on the same service.
class ProviderSignInTest : public IdentityClientTest {
 protected:
  identity::ProviderSettings Settings(const std::string& clientId = "battle-client.google") { return {url, clientId, 5}; }
  identity::IdTokenCheck Check() { return identity::IdTokenCheck(server->PublicKey()); }
  // The Google component's ID token for `account`.
  std::string GoogleIdToken(const std::string& account) {
    identity::GoogleSignIn google(http, Settings(), Check());
    google.SetScript({identity::ScriptedOutcome::Kind::Account, account, ""});
    std::string idToken;
    bool called = false;
    google.GetAccessToken([&](bool success, const std::string&, const identity::GoogleSignIn::TokenResponse& response) {
      called = success;
      idToken = response.IdToken;
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!called && std::chrono::steady_clock::now() < end) http.Poll(10);
    EXPECT_TRUE(called);
    return idToken;
  }
};

// Only a token the service signed, for this client id, unexpired, passes; the check holds the
// public key alone.
TEST_F(ProviderSignInTest, TheIdTokenCheckTakesOnlyASignedUnexpiredTokenForItsClient) {
  constexpr std::int64_t now = 2'000'000'000;
  const identity::IdTokenCheck check(server->PublicKey(), [] { return now; });
  const services::SigningKey other(services::RandomBytes(32));
  const std::string good = services::SignAccessToken(key, {"g-ann", "google", "battle-client.google", now + 60});
  struct Case {
    const char* why;
    std::string token;
    const char* error;
  };
  const Case cases[] = {
      {"signed by another key", services::SignAccessToken(other, {"g-ann", "google", "battle-client.google", now + 60}), "signature"},
      {"for another client", services::SignAccessToken(key, {"g-ann", "google", "battle-client.apple", now + 60}), "another client"},
      {"for the backend", services::SignAccessToken(key, {"g-ann", "google", "battle-backend", now + 60}), "another client"},
      {"expired this second", services::SignAccessToken(key, {"g-ann", "google", "battle-client.google", now}), "expired"},
      {"its signature cut", good.substr(0, good.size() - 4), "signature"},
      {"its claims changed", services::Base64Url(R"({"sub":"g-bea","provider":"google","aud":"battle-client.google","exp":2000000060})") +
                                 good.substr(good.find('.')), "signature"},
      {"no dot", "abc", "malformed"},
      {"empty", "", "missing"},
      {"8 KB", std::string(8192, 'a'), "too long"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(check.Verify(c.token, "battle-client.google", &error)) << c.why;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.why << ": " << error;
  }
  const auto claims = check.Verify(good, "battle-client.google");
  ASSERT_TRUE(claims);
  EXPECT_EQ(claims->Account, "g-ann");
  EXPECT_FALSE(identity::IdTokenCheck(std::string(), [] { return now; }).Verify(good, "battle-client.google")) << "no key, no pass";
  EXPECT_EQ(identity::IdTokenCheck::PublicKeyFromHex(services::Hex(server->PublicKey())), server->PublicKey());
  EXPECT_FALSE(identity::IdTokenCheck::PublicKeyFromHex("zz"));
}

TEST_F(ProviderSignInTest, TheScriptedComponentsEndAsTheirScriptSays) {
  EXPECT_FALSE(identity::ScriptedOutcome::Parse("nonsense"));
  EXPECT_FALSE(identity::ScriptedOutcome::Parse("account:"));
  EXPECT_EQ(identity::ScriptedOutcome::Parse("account:g-ann")->Account, "g-ann");
  EXPECT_EQ(identity::ScriptedOutcome::Parse("error:offline")->Error, "offline");
  EXPECT_EQ(identity::ScriptedOutcome::Parse("cancel")->Outcome, identity::ScriptedOutcome::Kind::Cancel);

  // Google: the account's token passes the component's own check; a cancel says "User cancelled".
  const std::string idToken = GoogleIdToken("g-ann");
  identity::GoogleSignIn google(http, Settings(), Check());
  bool valid = false;
  google.ValidateIdToken(idToken, google.ClientId(), [&](bool success, const std::string&) { valid = success; });
  EXPECT_TRUE(valid);
  google.ValidateIdToken(idToken, "another-client", [&](bool success, const std::string&) { valid = success; });
  EXPECT_FALSE(valid);
  for (const auto& [script, expected] : {std::pair{std::string("cancel"), std::string("User cancelled")}, {std::string("error:offline"), std::string("offline")}}) {
    google.SetScript(*identity::ScriptedOutcome::Parse(script));
    std::string error;
    int calls = 0;
    google.GetAccessToken([&](bool success, const std::string& text, const identity::GoogleSignIn::TokenResponse&) {
      EXPECT_FALSE(success);
      error = text;
      ++calls;
    });
    EXPECT_EQ(calls, 1) << script;
    EXPECT_NE(error.find(expected), std::string::npos) << script;
  }

  // Apple: outcomes arrive from Update() alone; a cancel is code 1001.
  identity::AppleSignIn apple(http, Settings("battle-client.apple"));
  std::vector<std::string> seen;
  const auto run = [&](const std::string& script) {
    apple.SetScript(*identity::ScriptedOutcome::Parse(script));
    apple.SignIn([&](const identity::AppleSignIn::Credential& credential) { seen.push_back("token:" + credential.IdentityToken.substr(0, 4)); },
                 [&](const identity::AppleSignIn::Error& error) { seen.push_back("code:" + std::to_string(error.Code)); });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (http.InFlight() > 0 && std::chrono::steady_clock::now() < end) http.Poll(10);
    EXPECT_TRUE(seen.empty()) << script << ": delivered before an update";
    apple.Update();
  };
  run("cancel");
  EXPECT_EQ(seen, (std::vector<std::string>{"code:1001"}));
  seen.clear();
  run("error:offline");
  EXPECT_EQ(seen, (std::vector<std::string>{"code:1000"}));
  seen.clear();
  run("account:a-ann");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].rfind("token:", 0), 0u);
}

TEST_F(ProviderSignInTest, ALinkedAccountIsFoundByItsIdTokenAndAnotherAccountCannotTakeIt) {
  ASSERT_EQ(Run(client->SignInAnonymouslyAsync()), "");
  const std::string owner = client->PlayerId();
  EXPECT_NE(Run(client->LinkAsync("google", "not-a-token")), "");
  EXPECT_EQ(client->PlayerInfo()->GoogleId, "") << "a refused link changes nothing";
  ASSERT_EQ(Run(client->LinkAsync("google", GoogleIdToken("g-ann"))), "");
  EXPECT_EQ(client->PlayerInfo()->GoogleId, "g-ann");
  EXPECT_EQ(client->PlayerId(), owner);

  // A second device: its own anonymous account meets the owner's link.
  const fs::path second = folder / "second";
  fs::create_directories(second);
  identity::IdentitySettings settings{url, second / "identity-credentials", 300, 5};
  identity::IdentityClient device(http, clock, settings);
  device.InitializeAsync();
  ASSERT_EQ(Run(device.SignInAnonymouslyAsync()), "");
  const std::string guest = device.PlayerId();
  const auto refused = device.LinkAsync("google", GoogleIdToken("g-ann"));
  ASSERT_TRUE(web::PollUntilDone(http, refused, std::chrono::seconds(10)));
  try {
    refused.Get();
    ADD_FAILURE() << "linked another's account";
  } catch (const identity::IdentityError& error) {
    EXPECT_EQ(error.Code, identity::AlreadyLinkedCode);
    EXPECT_EQ(error.Status, 409);
  }
  EXPECT_EQ(device.PlayerId(), guest);
  EXPECT_TRUE(device.IsSignedIn());

  // It signs in by the token, and the next run resumes the owner's account from its file.
  device.SignOut(true);
  ASSERT_EQ(Run(device.SignInWithIdTokenAsync("google", GoogleIdToken("g-ann"))), "");
  EXPECT_EQ(device.PlayerId(), owner);
  device.SignOut(false);
  ASSERT_EQ(Run(device.SignInAnonymouslyAsync()), "");
  EXPECT_EQ(device.PlayerId(), owner);
  EXPECT_EQ(device.PlayerInfo()->GoogleId, "g-ann");
}

}  // namespace
