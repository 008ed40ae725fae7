#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/backend/RoutesUrl.h"
#include "client/backend/TaskUtils.h"
#include "client/backend/WebRequests.h"
#include "client/backend/WebRequestsDataProvider.h"
#include "services/backend/BackendServer.h"
#include "tests/support/TestIdentity.h"

namespace backend_tests {

template <class T>
T Await(const web::Future<T>& future) {
  if (!backend::WebRequests::PollUntilDone(future, std::chrono::seconds(10))) {
    ADD_FAILURE() << "no answer within 10 s";
    return T{};
  }
  return future.Get();
}

// A fresh database file for one test, removed with its log files.
struct TemporaryDatabase {
  TemporaryDatabase() {
    static std::atomic<int> count{0};
    Path = (std::filesystem::temp_directory_path() /
            ("battle-backend-test-" + std::to_string(::getpid()) + "-" + std::to_string(count++) + ".db"))
               .string();
  }
  ~TemporaryDatabase() {
    for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(Path + end);
  }
  std::string Path;
};

// The key the test backend's receipt double checks receipts with.
inline const std::string ReceiptKey = "test-receipt-key";

// An in-process backend on 127.0.0.1 with a fresh database file per test, and the client's
// endpoint client pointed at it; connections are kept alive, as clients keep them.
class BackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services::BackendOptions options;
    options.ContentFolder = BATTLE_CONTENT_DIR;
    options.DbPath = database.Path;
    options.ReceiptKey = ReceiptKey;
    options.IdentityPublicKey = testidentity::PublicKey();
    options.Log = [this](const std::string& line) {
      std::lock_guard lock(logMutex);
      log.push_back(line);
    };
    Configure(options);
    server = std::make_unique<services::BackendServer>(options);
    port = server->Start(0);
    server->SeedDraws(7);
    base = "http://127.0.0.1:" + std::to_string(port) + "/";
    backend::WebRequestsDataProvider::URL_BASE() = base;
    backend::TaskUtils::PublicIpUrl() = base + "ip";
  }
  virtual void Configure(services::BackendOptions&) {}
  void TearDown() override {
    server->Stop();
    if (HasFailure()) {
      for (const auto& line : log) {
        if (line.rfind("backend:", 0) == 0) std::cerr << line << '\n';
      }
    }
  }

  struct Player {
    std::string UserId;
    std::string Token;  // as stored: "Bearer " + the session token
    backend::AuthData Auth;
    backend::LoginData Login;
  };

  Player SignUp(const std::string& playerId,
               Authentication::IdentityProvider identity = Authentication::IdentityProvider::Guest) {
    Player player;
    player.Auth = {playerId, testidentity::Mint(playerId, backend::ProviderText(identity)), identity};
    const auto result = Await(provider.SignUpByPlayerId(backend::RoutesUrl::USERS_POST_NEW_GUEST, player.Auth));
    EXPECT_EQ(result.status, backend::ResultType::Success) << result.error.response;
    if (result.loginData) {
      player.Login = *result.loginData;
      player.UserId = player.Login.user->_id.value_or("");
      player.Token = "Bearer " + player.Login.user->token.value_or("");
    }
    return player;
  }

  // One request as sent: `token` goes in the authorization header as given.
  web::HttpResponse Send(const std::string& method, const std::string& path, const std::optional<std::string>& body,
                         const std::string& token, const std::string& contentType = "application/json",
                         std::vector<std::pair<std::string, std::string>> headers = {}) {
    web::HttpRequest request;
    request.Method = method;
    request.Url = base + path;
    if (!token.empty()) headers.emplace_back("authorization", token);
    if (body) headers.emplace_back("Content-Type", contentType);
    request.Headers = std::move(headers);
    request.Body = body;
    request.TimeoutSeconds = 10;
    return Await(backend::WebRequests::Client().Send(request));
  }

  backend::UserData User(const Player& player) {
    const auto result = Await(provider.GetUserSettings(backend::RoutesUrl::USER_SETTINGS_GET, player.Token, player.UserId));
    EXPECT_EQ(result.status, backend::ResultType::Success);
    return result.userSettings ? *result.userSettings->userData : backend::UserData{};
  }

  TemporaryDatabase database;
  std::unique_ptr<services::BackendServer> server;
  int port = 0;
  std::string base;
  std::mutex logMutex;
  std::vector<std::string> log;
  backend::WebRequestsDataProvider provider;
};

}  // namespace backend_tests
