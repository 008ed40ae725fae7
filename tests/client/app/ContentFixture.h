/*
 * Provides the shared ground for content download tests: a small packed catalogue, a routine host
 * and doubles that record progress and localization reloads. The constructor resets the
 * process-wide localization, preferences and save state and writes the source files, but packs
 * nothing. A test may therefore still change the files or the pack rules before it calls Pack,
 * which has to come before a download. Run then steps the engine until the download's routine has
 * ended.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "client/app/ContentDownloadTool.h"
#include "client/localization/Localization.h"
#include "client/localization/LocalizationMonitor.h"
#include "client/localization/LocalizedText.h"
#include "client/backend/AppPreferences.h"
#include "client/backend/SaveGameManager.h"
#include "platform/engine/Preferences.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/ContentCatalog.h"
#include "tests/platform/engine/EngineFixture.h"

namespace apptest {

namespace fs = std::filesystem;

// Records what a download shows.
class RecordingProgress : public client::ILoadingProgress {
 public:
  void ShowProgress() override { ++shown; }
  void SetProgressTitle(const std::string& text) override { title = text; }
  void SetProgressDetail(const std::string& text) override { details.push_back(text); }
  void SetProgressPercentage(float value) override { percentages.push_back(value); }
  void HideProgress() override { ++hidden; }
  void ShowText(const std::string&) override {}
  void HideText() override {}
  // Calls are counted instead of being kept as a flag, so a test can tell one show or hide from a
  // repeated one.
  int shown = 0, hidden = 0;
  std::string title;
  std::vector<std::string> details;
  std::vector<float> percentages;
};

// Counts localization change notices, which the tests read as reloads of the tables.
class ReloadCounter : public client::LocalizationObserver {
 public:
  void OnLocalizationChanged() override { ++count; }
  int count = 0;
};

// A bundle folder of one small file per label ("common" DL_Common, "meta" DL_Metagame and on
// "common", "training" DL_Training, "arena" Arena1, "extra" only in the whole catalogue), a
// catalogue over it set as the tools' catalogue, and a routine host.
class ContentFixture : public enginetest::EngineFixture {
 protected:
  ContentFixture() {
    client::Localization::UseContent(nullptr);
    client::Localization::Reset();
    host = engine.CreateObject("Host")->AddComponent<engine::Component>();
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder carries the suite and test name, so tests do not share files. It is emptied
    // first, because a cache left by an earlier run would make a download look already done.
    root = fs::path(BATTLE_TEST_OUTPUT_DIR) / "app-content" / (std::string(test->test_suite_name()) + "." + test->name());
    fs::remove_all(root);
    fs::create_directories(root);
    client::RegisterLocalizationComponents();
    engine.GetDevice().persistentDataPath = root.string();
    backend::SaveGameManager::Reset();
    preferences = std::make_unique<engine::Preferences>(root / "prefs.json");
    backend::AppPreferences::Use(preferences.get());
    for (const auto& [bundle, label] : std::vector<std::pair<std::string, std::string>>{
             {"common", "DL_Common"}, {"meta", "DL_Metagame"}, {"training", "DL_Training"}, {"arena", "Arena1"}, {"extra", ""}}) {
      Write(bundle + "/" + bundle + ".json", "{\"bundle\": \"" + bundle + "\"}");
      // "extra" gets no label, so no label list can reach it; only a download of the whole
      // catalogue brings it.
      if (!label.empty()) rules.labels[bundle] = {label};
    }
    rules.dependencies["meta"] = {"common"};
    client::LocalizationMonitor::Instance()->Register(&reloads);
  }
  ~ContentFixture() override {
    // The members are destroyed after this body, so the static pointers to the catalogue and the
    // preferences are cleared while their targets still exist.
    client::ContentDownloadTool::Catalog() = nullptr;
    client::ContentDownloadTool::MessageView() = nullptr;
    client::Localization::Reset();
    backend::AppPreferences::Use(nullptr);
    backend::SaveGameManager::Reset();
  }
  void Write(const std::string& relative, const std::string& bytes) {
    fs::create_directories((root / "content" / relative).parent_path());
    std::ofstream(root / "content" / relative, std::ios::binary | std::ios::trunc) << bytes;
  }
  // Packs the content and makes a fresh catalogue over it.
  void Pack(std::int64_t bytesPerFrame = 256 * 1024) {
    engine::PackBundles(root / "content", root / "bundles", rules);
    catalog = std::make_unique<engine::ContentCatalog>(root / "bundles", root / "cache");
    catalog->bytesPerFrame = bytesPerFrame;
    client::ContentDownloadTool::Catalog() = catalog.get();
  }
  // Needed before a direct key lookup, which unlike a download does not run as a routine that
  // could wait for the catalogue. Stepping stops after five frames, and a catalogue that has not
  // succeeded by then fails the test with its error.
  void InitializeCatalog() {
    auto init = catalog->Initialize();
    for (int i = 0; i < 5 && !init->IsDone(); ++i) Step();
    ASSERT_EQ(init->status, engine::ContentOperation::Status::Succeeded) << init->error;
  }
  [[nodiscard]] bool Cached(const std::string& bundle) const { return fs::exists(root / "cache/files" / bundle / (bundle + ".json")); }
  engine::RoutineHandle Start(engine::Routine routine) { return engine.Routines().Start(host, std::move(routine)); }
  // Runs a routine to its end (at most `frames` frames); the frames it took.
  int Run(engine::Routine routine, int frames = 200) {
    auto handle = Start(std::move(routine));
    int n = 0;
    for (; n < frames && handle.IsRunning(); ++n) Step();
    EXPECT_FALSE(handle.IsRunning()) << "still running after " << frames << " frames";
    return n;
  }

  engine::Component* host = nullptr;
  fs::path root;
  engine::PackRules rules;
  std::unique_ptr<engine::Preferences> preferences;
  std::unique_ptr<engine::ContentCatalog> catalog;
  ReloadCounter reloads;
};

}  // namespace apptest
