#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "client/backend/AppPreferences.h"
#include "client/backend/DataManager.h"
#include "client/backend/SaveGameManager.h"
#include "client/backend/ShellHooks.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Time.h"
#include "tests/services/backend/BackendFixture.h"

namespace backend_tests {

// A data-manager world: an engine on a manual clock whose persistent folder is the test's own
// (emptied first), the application preferences in it, and the in-process backend. RestartWorld
// ends the engine world (every singleton and the cache go) and starts a new one on the same
// folder, as a new run of the application would.
class AccountsTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = std::filesystem::path(BATTLE_TEST_OUTPUT_DIR) / "accounts" / info->test_suite_name() / info->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    StartWorld();
  }
  void TearDown() override {
    EndWorld();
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
  engine::ManualClock clock;
  std::unique_ptr<engine::Engine> world;
  std::unique_ptr<engine::Preferences> preferences;
  std::filesystem::path folder;
};

}  // namespace backend_tests
