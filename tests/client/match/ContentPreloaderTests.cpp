/*
 * Checks which content labels a match needs, and that preloading them fetches the right kinds of
 * file and holds none of them afterwards. The fixture builds a frame whose waves and players refer
 * to settings assets, and a lookup from asset to labels stands between the two. The first test
 * compares label lists directly; the second packs real files into bundles, points the preloader at
 * a catalogue over them and runs the preload as a routine frame by frame.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/match/ContentPreloader.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "simulation/core/Frame.h"
#include "simulation/core/RecordMethods.h"
#include "simulation/core/RuntimeConfig.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/units/GeneratedAssets.h"

namespace {

using client::ContentPreloader;
using lockstep::AssetId;

// Bare is a unit in the database that gets no entry in labels_, so it covers an asset without
// labels.
constexpr AssetId Goblin{7101}, Wolf{7102}, Knight{7103}, Archer{7104}, Fireball{7105}, Bare{7106};

// A frame with three waves and two players over a few settings assets, each asset's labels
// given by the test.
class ContentPreloaderTests : public ::testing::Test {
 protected:
  ContentPreloaderTests() {
    auto unit = [&](AssetId id) {
      auto settings = std::make_unique<sim::UnitSettings>();
      settings->Id = id;
      assets_.Add(std::move(settings));
    };
    unit(Goblin);
    unit(Wolf);
    unit(Knight);
    unit(Bare);
    auto tower = std::make_unique<sim::TowerSettings>();
    tower->Id = Archer;
    assets_.Add(std::move(tower));
    auto fireball = std::make_unique<sim::PowerSettings>();
    fireball->Id = Fireball;
    assets_.Add(std::move(fireball));
    // The context is given a pointer to assets_, and the frame is built on the context. The
    // members are declared in that order, so they are destroyed in reverse and nothing outlives
    // what it points to.
    context_ = std::make_unique<sim::SimulationContext>(sim::RuntimeConfig{}, std::vector<sim::SystemPtr>{}, 60, &assets_);
    frame_ = std::make_unique<sim::Frame>(*context_);

    // Goblin and wolf share Creep_Common, which makes a label repeat across different units as
    // well as across waves.
    labels_ = {{Goblin.Value, {"Creep_Goblin", "Creep_Common"}},
               {Wolf.Value, {"Creep_Wolf", "Creep_Common"}},
               {Knight.Value, {"Hero_Knight"}},
               {Archer.Value, {"Tower_Archer"}},
               {Fireball.Value, {"Power_Fireball"}}};
    // Waves: goblin and wolf; goblin again; one without a spawn list.
    auto& heap = frame_->Heap();
    auto& store = frame_->Entities();
    sim::WaveManager& manager = store.AddOrGet<sim::WaveManager>(store.Create());
    manager.Waves = heap.AllocateList<sim::Wave>(3);
    for (const std::vector<AssetId>& units : {std::vector<AssetId>{Goblin, Wolf}, std::vector<AssetId>{Goblin, Bare}, std::vector<AssetId>{}}) {
      sim::Wave wave{};
      // The third wave keeps its default Spawns, with no list allocated, so reading the waves has
      // to cope with a missing list as well as a filled one.
      if (!units.empty()) {
        wave.Spawns = heap.AllocateList<sim::WaveSpawn>(static_cast<std::int32_t>(units.size()));
        for (AssetId id : units) {
          sim::WaveSpawn spawn{};
          spawn.UnitSettings = sim::AssetRefUnitSettings{id};
          heap.ResolveList(wave.Spawns).Add(spawn);
        }
      }
      heap.ResolveList(manager.Waves).Add(wave);
    }
    // Both players carry the same hero and tower, so the second one must add no labels.
    for (int p = 0; p < 2; ++p) {
      store.AddOrGet<sim::Player>(store.Create()).PlayerRef = lockstep::PlayerIndex::FromIndex(p);
      sim::RuntimePlayer& data = frame_->GetPlayerData(p);
      data.Hero.Settings = sim::AssetRefUnitSettings{Knight};
      sim::TowerCardInfo tower{};
      tower.Level = 1;
      tower.Settings = sim::AssetRefTowerSettings{Archer};
      data.Towers.push_back(tower);
    }
    sim::PowerCardInfo power{};
    power.Level = 1;
    power.Settings = sim::AssetRefPowerSettings{Fireball};
    // Player 1 alone has a power, so its label can come only from reading beyond the first player.
    frame_->GetPlayerData(1).Powers.push_back(power);
  }
  // Returns null for an asset without labels. The pointer leads into labels_ and the callback
  // captures the fixture, so both must stay alive while the callback is in use.
  ContentPreloader::LabelsOf LabelsOf() const {
    return [this](const lockstep::Asset& asset) -> const std::vector<std::string>* {
      auto it = labels_.find(asset.Id.Value);
      return it == labels_.end() ? nullptr : &it->second;
    };
  }
  lockstep::AssetDatabase assets_;
  std::unique_ptr<sim::SimulationContext> context_;
  std::unique_ptr<sim::Frame> frame_;
  std::map<std::uint64_t, std::vector<std::string>> labels_;
};

TEST_F(ContentPreloaderTests, TheMatchLabelsComeOnceEachInWaveThenPlayerOrder) {
  // Wave one gives the goblin's two labels, then the wolf adds Creep_Wolf alone since Creep_Common
  // is already listed. Wave two adds nothing: the goblin repeats and Bare has no labels. Player 0
  // adds the knight and the archer, and player 1 just the fireball.
  const std::vector<std::string> after = {"Creep_Goblin", "Creep_Common", "Creep_Wolf", "Hero_Knight", "Tower_Archer", "Power_Fireball"};
  struct Case {
    const char* name;
    std::optional<bool> mercenaryPowersDisabled;  // none: no match information
    std::vector<std::string> common;
  };
  const std::vector<Case> cases = {
      {"mercenary powers on", false, {"IngameCommon", "IngameConfiguration", "Perks", "MercenaryPowers"}},
      {"mercenary powers off", true, {"IngameCommon", "IngameConfiguration", "Perks"}},
      {"no match information", std::nullopt, {"IngameCommon", "IngameConfiguration", "Perks"}},
  };
  for (const auto& c : cases) {
    sim::RuntimeConfig config;
    if (c.mercenaryPowersDisabled) config.MercenaryPowersDisabled = *c.mercenaryPowersDisabled;
    std::vector<std::string> expected = c.common;
    expected.insert(expected.end(), after.begin(), after.end());
    // Without match information a null config is passed, and the result equals the list for
    // disabled mercenary powers.
    EXPECT_EQ(ContentPreloader::MatchLabels(*frame_, c.mercenaryPowersDisabled ? &config : nullptr, LabelsOf()), expected) << c.name;
  }
}

TEST_F(ContentPreloaderTests, PreloadingLoadsOnlyTexturesAtlasesAndTemplatesAndReleasesThem) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(::testing::TempDir()) / "content-preloader";
  // Leftovers of an earlier run would satisfy the cache checks below, or break the one for the
  // stats file.
  fs::remove_all(root);
  fs::create_directories(root / "content/creeps");
  std::ofstream(root / "content/creeps/goblin-texture.png", std::ios::binary) << "png";
  std::ofstream(root / "content/creeps/goblin-view.prefab") << R"({"root": {"name": "Goblin"}})";
  std::ofstream(root / "content/creeps/goblin-atlas.sprite") << R"({"sprite": "goblin"})";
  std::ofstream(root / "content/creeps/goblin-stats.json") << R"({"hp": 3})";
  engine::PackRules rules;
  // One label covers the whole folder, so all four files are reachable through the goblin and only
  // their kind can keep the stats file out. The match's other labels are given to nothing here,
  // and the preload still has to finish.
  rules.labels["creeps"] = {"Creep_Goblin"};
  engine::PackBundles(root / "content", root / "bundles", rules);

  engine::ManualClock clock;
  engine::Engine engine(clock);
  engine::ContentCatalog catalog(root / "bundles", root / "cache");
  // The preloader reads this shared pointer; the catalogue is a local of this test, so the pointer
  // is set back to null at the end.
  ContentPreloader::Catalog() = &catalog;
  auto* host = engine.CreateObject("Host")->AddComponent<engine::Component>();
  auto init = catalog.Initialize();
  engine.RunFrame();
  ASSERT_EQ(init->status, engine::ContentOperation::Status::Succeeded);

  auto handle = engine.Routines().Start(host, ContentPreloader::PreloadAssets(*frame_, host, nullptr, LabelsOf()));
  // The frame limit turns a preload that hangs into a failed check instead of an endless loop.
  for (int i = 0; i < 20 && handle.IsRunning(); ++i) {
    clock.Advance(1.0 / 60);
    engine.RunFrame();
  }
  EXPECT_FALSE(handle.IsRunning());
  // What was loaded came through the cache; the rest was not touched.
  for (const char* file : {"goblin-texture.png", "goblin-view.prefab", "goblin-atlas.sprite"}) {
    EXPECT_TRUE(fs::exists(root / "cache/files/creeps" / file)) << file;
  }
  EXPECT_FALSE(fs::exists(root / "cache/files/creeps/goblin-stats.json"));
  for (const char* address : {"creeps/goblin-texture", "creeps/goblin-view", "creeps/goblin-atlas"}) {
    // A count of zero means that the preload let go of each hold it took; the files stay in the
    // cache.
    EXPECT_EQ(catalog.HoldCount(address), 0) << address << " released after loading";
  }
  ContentPreloader::Catalog() = nullptr;
}

}  // namespace
