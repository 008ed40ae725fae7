#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "client/backend/AppPreferences.h"
#include "client/backend/Authentication.h"
#include "client/backend/DataManager.h"
#include "client/backend/SaveGameManager.h"
#include "client/backend/ShellHooks.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Time.h"
#include "services/common/Crypto.h"
#include "services/identity/IdentityServer.h"
#include "tests/services/backend/BackendFixture.h"

namespace backend_tests {

// A data-manager world: an engine on a manual clock whose persistent folder is the test's own
// (emptied first), the application preferences in it, the in-process backend and the identity
// service in process, signing with the test key pair the backend checks (its address is
// Authentication::IdentityUrl(); `identityLog` holds its request lines). RestartWorld
// ends the engine world (every singleton and the cache go) and starts a new one on the same
// folder, as a new run of the application would.
class AccountsTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    services::IdentityOptions identityOptions;
    identityOptions.Log = [this](const std::string& line) {
      std::lock_guard lock(logMutex);
      identityLog.push_back(line);
    };
    // The scripted Google and Apple sign-ins take their ID tokens from it.
    identityOptions.StandInProviders = true;
    identity = std::make_unique<services::IdentityServer>(identityOptions, testidentity::Key());
    backend::Authentication::IdentityUrl() = "http://127.0.0.1:" + std::to_string(identity->Start(0));
    backend::Authentication::IdTokenPublicKey() = services::Hex(testidentity::PublicKey());
    backend::Authentication::GoogleScript().clear();
    backend::Authentication::AppleScript().clear();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = std::filesystem::path(BATTLE_TEST_OUTPUT_DIR) / "accounts" / info->test_suite_name() / info->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    StartWorld();
  }
  void TearDown() override {
    EndWorld();
    identity->Stop();
    BackendTest::TearDown();
  }

  void StartWorld() {
    world = std::make_unique<engine::Engine>(clock);
    world->GetDevice().persistentDataPath = folder.string();
    preferences = std::make_unique<engine::Preferences>(folder / "preferences.json");
    backend::AppPreferences::Use(preferences.get());
  }
  void EndWorld() {
    backend::AppPreferences::Use(nullptr);
    backend::SaveGameManager::Reset();
    backend::ShellHooks::Get() = {};
    preferences.reset();
    world.reset();
  }
  void RestartWorld() {
    EndWorld();
    StartWorld();
  }
  std::size_t IdentityRequests() {
    std::lock_guard lock(logMutex);
    return identityLog.size();
  }

  std::unique_ptr<services::IdentityServer> identity;
  std::vector<std::string> identityLog;
  engine::ManualClock clock;
  std::unique_ptr<engine::Engine> world;
  std::unique_ptr<engine::Preferences> preferences;
  std::filesystem::path folder;
};

}  // namespace backend_tests
