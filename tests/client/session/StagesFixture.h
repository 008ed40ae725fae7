#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/client/backend/AnalyticsRecording.h"
#include "client/backend/Analytics.h"
#include "client/backend/DataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/ShellHooks.h"
#include "client/backend/UserRecords.h"
#include "client/cards/SimulationAssets.h"
#include "client/session/StagesManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "simulation/authoring/ContentLoader.h"

namespace stagestest {

// The analytics errors, in order.
class ErrorLines final : public backend::RecordingBase {
 public:
  std::vector<std::string> errors;
  void Log(const std::string&) override {}
  void LogError(const std::string& text) override { errors.push_back(text); }
  void LogExceptionMessage(const std::string& message) override { errors.push_back("exception " + message); }
  void LogNetworkRequest(const std::string&, const std::string&, std::int64_t, std::int64_t, std::uint64_t) override {}
};

// The project's simulation content, loaded once per test binary.
inline const lockstep::AssetDatabase& GameContent() {
  static const sim::authoring::ContentLoadResult loaded = sim::authoring::LoadContent(BATTLE_CONTENT_DIR);
  EXPECT_TRUE(loaded.Ok()) << (loaded.Errors.empty() ? "" : loaded.Errors.front());
  return loaded.Assets;
}

// An engine on a manual clock with the backend records the stages manager reads installed by the
// test (SetUser, SetAdmin), the content documents served from `documents` (by path; a missing
// path reads as none) and the game's simulation content as the client's assets.
class StagesTest : public ::testing::Test {
 protected:
  StagesTest() {
    client::AnalyticsBridge::Install(&analytics);
    client::SimulationAssets::Set(&GameContent());
    client::StagesManager::ContentSource() = [this](const std::string& path) -> std::optional<std::string> {
      auto found = documents.find(path);
      if (found == documents.end()) return std::nullopt;
      return found->second;
    };
  }
  ~StagesTest() override {
    client::StagesManager::ContentSource() = nullptr;
    client::SimulationAssets::Set(nullptr);
    client::AnalyticsBridge::Install(nullptr);
    backend::ShellHooks::Get() = {};
  }

  // The documents of the project's content folder.
  void UseContentDocuments() {
    for (const char* name : {"Arenas", "MapAssetList"}) {
      const auto path = std::filesystem::path(BATTLE_CONTENT_DIR) / "settings" / (std::string(name) + ".asset");
      std::ifstream file(path, std::ios::binary);
      documents[name] = std::string(std::istreambuf_iterator<char>(file), {});
    }
  }

  // A manager on its own object reading documents "Arenas" and "MapAssetList", initialised.
  client::StagesManager& Stages() {
    auto* stages = engine.CreateObject("StagesManager")->AddComponent<client::StagesManager>();
    stages->arenasRef = "Arenas";
    stages->allMapsRef = "MapAssetList";
    stages->gameplaySettings.Id = sim::authoring::AssetIdOfName("settings/gameplay");
    stages->Init();
    return *stages;
  }

  static std::shared_ptr<backend::UserData> SetUser(const std::string& arena, std::int32_t trophies = 0, std::int32_t wins = 0,
                                    std::int32_t losses = 0) {
    backend::UserData user;
    user._id = "user-1";
    user.currentArena = arena;
    user.trophies = trophies;
    user.winGames = wins;
    user.lostGames = losses;
    backend::DataManagerBase::SetUserData(user, std::nullopt);
    return backend::DataManagerBase::GetUserData();
  }
  static void SetAdmin(std::int32_t capTrophies = 4000, const std::string& coliseumId = "arena-colosseum") {
    backend::AdminSettingsData admin;
    admin.capTrophies = capTrophies;
    admin.coliseumId = coliseumId;
    backend::SettingsDataManager::Instance()->SetAdminSettings(std::make_shared<backend::AdminSettingsData>(admin));
  }

  void Step(double seconds = 0.1) {
    clock.Advance(seconds);
    engine.RunFrame();
  }

  ErrorLines analytics;
  engine::ManualClock clock;
  engine::Engine engine{clock};
  std::map<std::string, std::string> documents;
};

}  // namespace stagestest
