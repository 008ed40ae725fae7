/*
 * Checks that a unit's values come from its configuration tree, picked by level, both on creation
 * and after an upgrade. The fixture registers prefab, settings and trees as assets, builds the
 * context on them, and the tests then create units through CreateUnit. The settings' own numbers
 * act as the fallback for keys that a tree does not have.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "simulation/core/Frame.h"
#include "simulation/definitions/EntityPrototypes.h"
#include "simulation/lifecycle/UnitFactories.h"
#include "simulation/match/GeneratedAssets.h"
#include "simulation/authoring/ConfigurationImporter.h"
#include "simulation/units/ConfigurationSettings.h"
#include "simulation/lifecycle/ConfigurationSystem.h"
#include "simulation/units/FrameUnitOperations.h"
#include "simulation/units/UnitFactories.h"

namespace sim {
namespace {

using lockstep::AssetId;
using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::PlayerIndex;

// A unit with health and movement whose settings name a configuration tree, and an upgrade entry
// with a tree of its own; the configuration system is the only system.
class ConfigurationSystemTest : public ::testing::Test {
 protected:
  ConfigurationSystemTest() {
    auto prefab = std::make_unique<EntityPrototypeAsset>();
    prefab->Id = AssetId{1};
    prefab->Components.push_back(std::make_unique<VeyTransform_Prototype>());
    prefab->Components.push_back(std::make_unique<Unit_Prototype>());
    prefab->Components.push_back(std::make_unique<Health_Prototype>());
    // The prototypes are put in component type order before the asset is handed over; keep this
    // call last when adding a component.
    SortByComponentTypeId(prefab->Components);
    assets_.Add(std::move(prefab));
    auto settings = std::make_unique<UnitSettings>();
    settings->Id = AssetId{10};
    // Refers to the prefab by the id given to it above; the two must match for the unit to get its
    // components.
    settings->Prefab.Value = 1;
    settings->HasHealth = true;
    settings->Health.BaseHealth = FixedPoint::FromInt(40);
    settings->GoldReward = 3;
    settings->LivesPenalty = 1;
    // The tree's values differ from the settings' 40 health and 3 gold, so a result shows which
    // source was used. livesPenalty is left out on purpose of the fallback check.
    settings->ConfigurationAsset = Tree(20, R"({"health": [100, 150], "goldReward": [7, 9]})");
    settings->UpgradeSettings.resize(1);
    settings->UpgradeSettings[0].Configuration = Tree(21, R"({"health": [500], "livesPenalty": [4]})");
    // The raw pointer is taken before the move. The database owns the settings from then on, and
    // the pointer stays good as long as assets_ does.
    settings_ = settings.get();
    assets_.Add(std::move(settings));
    std::vector<SystemPtr> roots;
    roots.push_back(std::make_unique<ConfigurationSystem>());
    context_ = std::make_unique<SimulationContext>(RuntimeConfig{}, std::move(roots), 60, &assets_);
    frame_ = std::make_unique<Frame>(*context_);
  }

  // Adds the parsed tree to the database and returns a reference that holds only its id, so each
  // call needs an id that is not in use yet.
  AssetRefConfigurationSettings Tree(std::uint64_t id, const char* json) {
    auto configuration = std::make_unique<ConfigurationSettings>();
    configuration->Id = AssetId{id};
    authoring::ConfigurationSettingsTools::Parse(nlohmann::json::parse(json), configuration->Value.Dict.Values);
    assets_.Add(std::move(configuration));
    return AssetRefConfigurationSettings{AssetId{id}};
  }

  EntityHandle Create(std::uint8_t level) {
    return CreateUnit(*frame_, PlayerIndex::FromIndex(0), {}, *settings_, level, EntityHandle::None, 1, ESpawnerType::None);
  }

  lockstep::AssetDatabase assets_;
  UnitSettings* settings_ = nullptr;
  // Held by pointer because they are built in the constructor's body, once the assets are in
  // place. The frame is declared last and so is destroyed before its context.
  std::unique_ptr<SimulationContext> context_;
  std::unique_ptr<Frame> frame_;
};

TEST_F(ConfigurationSystemTest, ACreatedUnitTakesItsTreeAtItsLevel) {
  struct Case {
    std::uint8_t Level;
    std::int64_t Health;
    std::uint16_t Gold;
  };
  // Level 1 reads the first entry and level 2 the second. Level 5 is past the two entries and
  // stays on the last one, giving 150 health and 9 gold again.
  for (const Case c : {Case{1, 100, 7}, Case{2, 150, 9}, Case{5, 150, 9}}) {
    const EntityHandle unit = Create(c.Level);
    EXPECT_EQ(frame_->Entities().Get<Health>(unit).MaxHealth, FixedPoint::FromInt(c.Health)) << int{c.Level};
    EXPECT_EQ(frame_->Entities().Get<Unit>(unit).GoldReward, c.Gold) << int{c.Level};
    EXPECT_EQ(frame_->Entities().Get<Unit>(unit).LivesPenalty, 1) << "a key the tree lacks keeps the settings' value";
  }
}

TEST_F(ConfigurationSystemTest, AnUpgradeSwitchesToItsTreeAndConfiguresAgain) {
  const EntityHandle unit = Create(1);
  // The unit starts on tree 20 with 100 health. The upgrade must both swap the reference to tree
  // 21 and apply it at once, since no system update runs before the checks.
  units::UpgradeTower(*frame_, unit, settings_->UpgradeSettings[0]);
  EXPECT_EQ(frame_->Entities().Get<Configuration>(unit).Settings, settings_->UpgradeSettings[0].Configuration);
  EXPECT_EQ(frame_->Entities().Get<Health>(unit).MaxHealth, FixedPoint::FromInt(500));
  EXPECT_EQ(frame_->Entities().Get<Unit>(unit).LivesPenalty, 4);

  // An entry with default values has no configuration reference, so the unit must keep tree 21
  // instead of losing its tree.
  UpgradeUnitSettings noTree{};
  units::UpgradeTower(*frame_, unit, noTree);
  EXPECT_EQ(frame_->Entities().Get<Configuration>(unit).Settings, settings_->UpgradeSettings[0].Configuration)
      << "an entry without a tree keeps the current one";
}

}  // namespace
}  // namespace sim
