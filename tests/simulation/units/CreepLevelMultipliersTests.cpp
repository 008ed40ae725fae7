/*
 * Checks how a creep's stat multipliers are read from a configuration asset, either by creep level
 * or by a level derived from the average card level. The fixture parses a small JSON tree into an
 * asset with id 7, and the frame reaches it through its context. The methods take a multipliers
 * value and return the changed one, so each result has to be assigned.
 */
#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "simulation/core/Frame.h"
#include "simulation/match/SystemSetup.h"
#include "simulation/authoring/ConfigurationImporter.h"
#include "simulation/units/ConfigurationSettings.h"
#include "simulation/units/CreepLevelMultipliers.h"

namespace sim {
namespace {

using lockstep::FixedPoint;

class CreepLevelMultipliersTest : public ::testing::Test {
 protected:
  // The asset is filled before it is moved into the database, and the database gets it before the
  // context is built.
  CreepLevelMultipliersTest() {
    auto settings = std::make_unique<ConfigurationSettings>();
    settings->Id = lockstep::AssetId{7};
    authoring::ConfigurationSettingsTools::Parse(nlohmann::json::parse(R"({
        "step": [2], "health": [1.1, 1.2, 1.3, 1.4, 1.5], "damage": [2, 3, 4, 5, 6], "extraArmor": [10, 20]})"),
                                                 settings->Value.Dict.Values);
    assets_.Add(std::move(settings));
    context_ = std::make_unique<SimulationContext>(RuntimeConfig{}, SystemSetup::CreateSystems(), 60, &assets_);
    frame_ = std::make_unique<Frame>(*context_);
  }
  // Declared before the context and the frame, so it is destroyed after them: the context is given
  // its address, and the frame refers to the context.
  lockstep::AssetDatabase assets_;
  std::unique_ptr<SimulationContext> context_;
  std::unique_ptr<Frame> frame_;
  AssetRefConfigurationSettings configuration_{lockstep::AssetId{7}};
};

// Index 3 of "damage" is the fourth value, 5; it is written as an integer in the JSON and read as
// fixed point.
TEST_F(CreepLevelMultipliersTest, TheAverageCardLevelRoundsToAStepThenPicksTheLevel) {
  CreepLevelMultipliers multipliers{};
  multipliers = CreepLevelMultipliersExtensions::SetMultipliersByAverageCardLevel(multipliers, *frame_,
                                                                                  FixedPoint::FromInt(5), configuration_);
  // step 2: inverse 0.5, 2.5 rounds up to 3, level 6, index round(5 / 2) = 3: level 4.
  EXPECT_EQ(multipliers.multiplierIndex, 3);
  EXPECT_EQ(multipliers.damageMultiplier, FixedPoint::FromInt(5));
}

// Level 2 reads the second value of each array: 3 from "damage" and 20 from "extraArmor". The 9
// set beforehand has no key in the tree and must survive.
TEST_F(CreepLevelMultipliersTest, CreepLevelsReadEveryKeyAndMissingKeysKeepTheirField) {
  CreepLevelMultipliers multipliers{};
  multipliers.armorPercentage = FixedPoint::FromInt(9);
  multipliers = CreepLevelMultipliersExtensions::SetMultipliersByCreepLevel(multipliers, *frame_, 2, configuration_);
  EXPECT_EQ(multipliers.damageMultiplier, FixedPoint::FromInt(3));
  EXPECT_EQ(multipliers.extraArmor, FixedPoint::FromInt(20));
  EXPECT_EQ(multipliers.armorPercentage, FixedPoint::FromInt(9)) << "no key: unchanged";
  // Level 1 would give a damage of 2, so the 3 that remains shows nothing was read.
  const auto untouched = CreepLevelMultipliersExtensions::SetMultipliersByCreepLevel(multipliers, *frame_, 1, {});
  EXPECT_EQ(untouched.damageMultiplier, FixedPoint::FromInt(3)) << "an empty reference changes nothing";
}

}  // namespace
}  // namespace sim
