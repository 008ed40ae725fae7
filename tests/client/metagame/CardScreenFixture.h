#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "client/backend/DataManager.h"
#include "client/backend/SaveGameManager.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "client/metagame/CardView.h"
#include "client/metagame/MetagameComponents.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/ComponentRegistry.h"
#include "simulation/authoring/ContentLoader.h"
#include "tests/platform/engine/EngineFixture.h"

namespace cardtest {

// The card screens' common ground: the interface and menu components registered, a fresh save
// folder and data cache per test, the card widget prefab as authored; the authored catalogue, the
// save game and the cache dropped afterwards. A test sets its own catalogue after SetUp.
class CardScreenTest : public enginetest::EngineFixture {
 protected:
  void SetUp() override {
    client::RegisterUiComponents();
    client::metagame::RegisterMetagameComponents();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = std::filesystem::temp_directory_path() / "card-screen-tests" / info->test_suite_name() / info->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    engine.GetDevice().persistentDataPath = folder.string();
    backend::DataManagerBase::Cache().RemoveAll();
    std::ifstream file(std::filesystem::path(BATTLE_CONTENT_DIR) / "prefabs/CardView.prefab");
    ASSERT_TRUE(file.good());
    prefab = engine::Json::parse(file);
  }
  void TearDown() override {
    client::MetagameCardsDataProvider::AuthoredCatalogue() = nullptr;
    backend::SaveGameManager::Reset();
    backend::DataManagerBase::Cache().RemoveAll();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  static client::MetagameCardsDataProvider& Provider() { return *client::MetagameCardsDataProvider::Instance(); }
  static client::MetagameCard& Card(const std::string& asset) {
    return *Provider().GetMetagameCard(sim::authoring::AssetIdOfName(asset));
  }

  // A new widget built from the prefab in the active scene.
  client::metagame::CardView* NewWidget() {
    std::vector<client::metagame::CardView*> before, after;
    engine.FindObjectsOfType(before, true);
    engine::ComponentRegistry::Global().BuildScene({{"roots", engine::Json::array({prefab["root"]})}}, *engine.Scenes().ActiveScene());
    engine.FindObjectsOfType(after, true);
    for (client::metagame::CardView* view : after) {
      if (std::find(before.begin(), before.end(), view) == before.end()) return view;
    }
    return nullptr;
  }

  std::filesystem::path folder;
  engine::Json prefab;
};

}  // namespace cardtest
