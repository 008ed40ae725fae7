/*
 * Runs the identity service and the backend inside the test process and gives tests the means to
 * start clients against them and inspect the outcome. Options builds a client run whose data
 * folder is shared by all runs of one test, so the session one run stores is there for the next.
 * Token and UserId read that session from disk, and Settings and FinishTutorial use it to call the
 * backend, so they need an earlier run that signed in.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/app/ClientRun.h"
#include "client/backend/DataManager.h"
#include "client/backend/RoutesUrl.h"
#include "client/backend/WebRequests.h"
#include "client/backend/WebRequestsDataProvider.h"
#include "platform/engine/CredentialStore.h"
#include "platform/engine/Preferences.h"
#include "services/backend/BackendServer.h"
#include "services/identity/IdentityServer.h"
#include "tests/support/TestIdentity.h"

namespace testsupport {

namespace fs = std::filesystem;

// The loopback backend and the identity service in this process on free ports, over a fresh
// folder, noting every request line the backend logs.
class LoopbackClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the test's own name is used, without its suite, so tests of the same name in two suites
    // would share and wipe one folder.
    folder = fs::path(BATTLE_TEST_OUTPUT_DIR) / "app-e2e" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder);
    fs::create_directories(folder);
    services::IdentityOptions identityOptions;
    identityOptions.Log = [](const std::string&) {};
    identity = std::make_unique<services::IdentityServer>(identityOptions, testidentity::Key());
    // Port 0 asks for a free port, and the return value is the one chosen. The backend is started
    // the same way below.
    identityPort = identity->Start(0);
    ASSERT_GT(identityPort, 0);
    services::BackendOptions options;
    options.DbPath = (folder / "backend.sqlite").string();
    options.ContentFolder = BATTLE_CONTENT_DIR;
    options.BundleFolder = BATTLE_BUNDLES_DIR;
    options.IdentityPublicKey = testidentity::PublicKey();
    options.Log = [this](const std::string& line) {
      std::function<void()> once;
      {
        std::lock_guard lock(mutex);
        lines.push_back(line);
        if (onLine && line.find(onLine->first) != std::string::npos) {
          // The hook is taken out under the lock, so it fires once, and is called after the lock
          // is dropped, so it may itself call Requests or ForgetRequests, which take the same
          // mutex. The matching line is already in the list by then.
          once = std::move(onLine->second);
          onLine.reset();
        }
      }
      if (once) once();
    };
    server = std::make_unique<services::BackendServer>(options);
    port = server->Start(0);
    ASSERT_GT(port, 0);
  }
  void TearDown() override {
    server->Stop();
    identity->Stop();
  }

  // A run of the client with the script's text; its screenshots go to `shots`, or beside the
  // script when none is given.
  client::ClientOptions Options(const std::string& run, const std::string& script, const fs::path& shots = {}) {
    std::string error;
    auto options = client::ParseClientArgs({"--backend", "http://127.0.0.1:" + std::to_string(port), "--identity",
                                            "http://127.0.0.1:" + std::to_string(identityPort), "--data",
                                            (folder / "data").string(), "--frames", "600", "--screenshots",
                                            (shots.empty() ? folder / ("shots-" + run) : shots).string()},
                                           error);
    EXPECT_TRUE(options) << error;
    const fs::path file = folder / (run + ".json");
    // The temporary stream closes at the end of the statement, so the script is fully on disk
    // before a client opens it.
    std::ofstream(file) << script;
    options->script = file;
    options->report = folder / (run + "-report.json");
    return *options;
  }
  // Counts the lines that contain the text, not its occurrences, since the start or the last
  // ForgetRequests.
  int Requests(const std::string& part) {
    std::lock_guard lock(mutex);
    int n = 0;
    for (const auto& line : lines) n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
  void ForgetRequests() {
    std::lock_guard lock(mutex);
    lines.clear();
  }

  // The last run's session as it left it in its data folder: the stored token and user id.
  std::string Token() {
    return engine::CredentialStore(folder / "data" / backend::DataManagerBase::CredentialsFileName)
        .Get(backend::DataManagerBase::TokenKey)
        .value_or("");
  }
  std::string UserId() {
    return engine::Preferences(folder / "data" / "preferences.json").GetString(backend::DataManagerBase::CachedUserIdKey);
  }
  // The player's settings as the backend keeps them, read with the last run's session.
  backend::UserSettingsData Settings() {
    backend::WebRequestsDataProvider provider;
    auto current = provider.GetUserSettings(backend::RoutesUrl::USER_SETTINGS_GET, Token(), UserId());
    EXPECT_TRUE(backend::WebRequests::PollUntilDone(current));
    if (!current.Get().userSettings || !current.Get().userSettings->settings) {
      // Not fatal: the test is marked failed, but the caller goes on with default settings.
      ADD_FAILURE() << "no settings";
      return {};
    }
    return *current.Get().userSettings->settings;
  }
  void FinishTutorial() {
    // The whole record is read first and sent back with one member changed, so the player's other
    // settings keep their values.
    auto settings = Settings();
    settings.tutorialStageCompleted = 1;
    backend::WebRequestsDataProvider provider;
    auto edit = provider.SetUserSettings(backend::RoutesUrl::SETTINGS_PUT_EDIT, Token(), settings);
    ASSERT_TRUE(backend::WebRequests::PollUntilDone(edit));
  }

  fs::path folder;
  // The text to look for in a log line and what to run at the first match; empty when nothing is
  // awaited. It is cleared on firing, so a second match needs it set again.
  std::optional<std::pair<std::string, std::function<void()>>> onLine;
  std::unique_ptr<services::IdentityServer> identity;
  int identityPort = 0;
  std::unique_ptr<services::BackendServer> server;
  int port = 0;
  // Guards lines and onLine, which the backend's log callback uses while it serves requests.
  std::mutex mutex;
  std::vector<std::string> lines;
};

}  // namespace testsupport
