#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/analytics/AnalyticsBridge.h"
#include "client/backend/XpRoadDataManager.h"
#include "client/ui/LoadingView.h"
#include "client/ui/UiArt.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Material.h"
#include "platform/engine/Presenter.h"
#include "platform/engine/UiDriver.h"
#include "platform/engine/ui/EventSystem.h"
#include "tests/client/localization/LocalizationFixture.h"

namespace uitest {

namespace fs = std::filesystem;

// Keeps every breadcrumb the views log.
class RecordingAnalytics : public client::EmptyAnalyticsService {
 public:
  std::vector<std::string> logged;
  std::vector<std::string> errors;
  void Log(const std::string& message) override { logged.push_back(message); }
  void LogError(const std::string& message) override { errors.push_back(message); }
};

// The project's UI art, tables and prefabs over an engine drawn offscreen: a persistent "Game"
// canvas holds the instantiated views, as the application object will.
class UiFixture : public localizationtest::LocalizationFixture {
 protected:
  UiFixture() {
    client::RegisterUiComponents();
    client::LoadUiArt(engine::ReadJsonFile(fs::path(BATTLE_CONTENT_DIR) / "settings/ui-art.asset"));
    analytics = std::make_shared<RecordingAnalytics>();
    client::AnalyticsBridge::Install(analytics);
    game = engine.CreateObject("Game");
    game->rect.anchorMin = {0, 0};
    game->rect.anchorMax = {1, 1};
    game->rect.sizeDelta = {0, 0};
    game->AddComponent<engine::Canvas>();
    engine.DontDestroyOnLoad(game);
    engine.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
  }
  ~UiFixture() override {
    engine.SetPresenter(nullptr);
    client::AnalyticsBridge::Install(nullptr);
    engine::MaterialLibrary::Global().Clear();
    engine::SpriteLibrary::Global().Clear();
  }
  void UsePresenter() {
    presenter = std::make_unique<engine::Presenter>(engine.GetDevice().screenWidth, engine.GetDevice().screenHeight, false);
    engine.SetPresenter(presenter.get());
  }
  // A new instance of a prefab of content/prefabs under the Game canvas.
  template <typename T>
  T* Make(const std::string& prefab) {
    if (prefabs.Find(prefab) == nullptr) prefabs.AddFile(prefab, fs::path(BATTLE_CONTENT_DIR) / "prefabs" / (prefab + ".prefab"));
    engine::SceneObject* instance = engine.Instantiate(*prefabs.Find(prefab), game);
    T* view = instance->GetComponentInChildren<T>(true);
    EXPECT_NE(view, nullptr) << prefab;
    return view;
  }
  // Project content, tables loaded, a language chosen (its font settings loaded too).
  void UseLanguage(const std::string& code) {
    if (!catalog) UseProjectContent();
    Run(client::Localization::Init(false));
    Run(client::Localization::SwitchLanguage(code));
  }
  void Shot(const std::string& name) {
    ASSERT_NE(presenter, nullptr);
    Step();
    const auto file = fs::path(BATTLE_TEST_OUTPUT_DIR) / "screens" / (name + ".png");
    ASSERT_TRUE(presenter->SaveScreenshot(file)) << file;
  }
  // Caches an XP road of (level, total XP) slots through its data manager, as the log-in does.
  static void InstallXpRoad(const std::vector<std::pair<std::int32_t, std::int32_t>>& levels) {
    auto road = std::make_shared<backend::RoadData>();
    road->xpRoadsData.emplace();
    for (const auto& [level, xp] : levels) {
      backend::RoadSlotData slot;
      slot.RoadInfo = backend::RoadInfoData{};
      slot.RoadInfo->PlayerLevel = level;
      slot.RoadInfo->XpRequirement = xp;
      road->xpRoadsData->push_back(slot);
    }
    backend::XpRoadDataManager::Instance()->SetXpRoadData(road);
  }
  // Lets show and hide animations run out.
  void Settle() { Steps(20); }

  engine::UiDriver driver{engine};
  engine::PrefabLibrary prefabs;
  engine::SceneObject* game = nullptr;
  std::unique_ptr<engine::Presenter> presenter;
  std::shared_ptr<RecordingAnalytics> analytics;
};

}  // namespace uitest
