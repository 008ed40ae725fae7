#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "client/localization/LanguageSettings.h"
#include "client/localization/Localization.h"
#include "client/localization/LocalizedText.h"
#include "client/backend/AppPreferences.h"
#include "client/backend/SaveGameManager.h"
#include "platform/engine/ContentCatalog.h"
#include "platform/engine/Preferences.h"
#include "tests/platform/engine/EngineFixture.h"

namespace localizationtest {

namespace fs = std::filesystem;

// An engine with fresh localisation state, the save game in the test's own folder, and the
// project's content packed into a bundle folder with the tables under "Localization".
class LocalizationFixture : public enginetest::EngineFixture {
 protected:
  LocalizationFixture() {
    client::RegisterLocalizationComponents();
    client::Localization::UseContent(nullptr);
    client::Localization::Reset();
    savedLanguages_ = client::LanguagesSettings::Instance().languages;
    host = engine.CreateObject("Host")->AddComponent<engine::Component>();
    // Suite and test name: ctest runs tests in parallel, each in its own folder.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = fs::path(BATTLE_TEST_OUTPUT_DIR) / "localization" / (std::string(test->test_suite_name()) + "." + test->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    engine.GetDevice().persistentDataPath = folder.string();
    backend::SaveGameManager::Reset();
    preferences = std::make_unique<engine::Preferences>(folder / "prefs.json");
    backend::AppPreferences::Use(preferences.get());
  }
  ~LocalizationFixture() override {
    backend::AppPreferences::Use(nullptr);
    backend::SaveGameManager::Reset();
    client::Localization::UseContent(nullptr);
    client::Localization::Reset();
    client::LanguagesSettings::Instance().languages = savedLanguages_;
  }
  // The project's content as the client downloads it.
  void UseProjectContent() {
    engine::PackRules rules;
    rules.labels["localization"] = {client::Localization::ContentLabel};
    engine::PackBundles(BATTLE_CONTENT_DIR, folder / "bundles", rules);
    catalog = std::make_unique<engine::ContentCatalog>(folder / "bundles", folder / "cache");
    auto init = catalog->Initialize();
    for (int i = 0; i < 5 && !init->IsDone(); ++i) Step();
    ASSERT_EQ(init->status, engine::ContentOperation::Status::Succeeded) << init->error;
    client::Localization::UseContent(catalog.get());
  }
  // Runs a routine on the host to its end (at most 100 frames).
  void Run(engine::Routine routine) {
    auto handle = engine.Routines().Start(host, std::move(routine));
    for (int i = 0; i < 100 && handle.IsRunning(); ++i) Step();
    ASSERT_FALSE(handle.IsRunning());
  }
  engine::Component* host = nullptr;
  fs::path folder;
  std::unique_ptr<engine::Preferences> preferences;
  std::unique_ptr<engine::ContentCatalog> catalog;

 private:
  std::vector<client::LanguageSettings> savedLanguages_;
};

}  // namespace localizationtest
