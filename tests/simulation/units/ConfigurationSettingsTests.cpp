/*
 * Checks which tree an entity's look-up picks by comparing the address of the node it returns with
 * the fixture's two trees, so a copy or another tree with the same content would fail.
 */
#include <gtest/gtest.h>

#include "tests/simulation/units/ConfigurationSettingsFixture.h"

namespace sim::testing::configuration {
namespace {

// Ids 99 and 13 show that a component whose reference finds no configuration tree does not end the
// search: it goes on to the unit's settings, 21, which name tree 12.
TEST_F(GetConfigurationValueTest, TheConfigurationComponentComesBeforeTheUnitSettings) {
  EXPECT_EQ(Lookup(Entity(ComponentTreeId, UnitSettingsId)), &componentTree_->Value);
  EXPECT_EQ(Lookup(Entity(ComponentTreeId, AssetId::None)), &componentTree_->Value) << "no unit needed";
  EXPECT_EQ(Lookup(Entity(AssetId::None, UnitSettingsId)), &unitTree_->Value) << "no component";
  EXPECT_EQ(Lookup(Entity(AssetId{99}, UnitSettingsId)), &unitTree_->Value) << "a component naming no loaded tree";
  EXPECT_EQ(Lookup(Entity(OtherKindId, UnitSettingsId)), &unitTree_->Value) << "a component naming another kind";
  // Tower settings, the rules', are unit settings: ConfigurationSettingsMatchTests.
}

TEST_F(GetConfigurationValueTest, NoTreeWithoutAValidReferenceToALoadedConfiguration) {
  EXPECT_EQ(Lookup(frame_.Entities().Create()), nullptr) << "neither component";
  EXPECT_EQ(Lookup(Entity(AssetId{99}, AssetId::None)), nullptr) << "a dangling component, no unit";
  EXPECT_EQ(Lookup(Entity(AssetId::None, UnconfiguredUnitId)), nullptr) << "unit settings without a configuration";
  EXPECT_EQ(Lookup(Entity(AssetId::None, AssetId{98})), nullptr) << "a unit naming no loaded settings";
  EXPECT_EQ(Lookup(Entity(AssetId::None, ComponentTreeId)), nullptr) << "a unit naming an asset of another kind";
  EXPECT_EQ(Lookup(EntityHandle::None), nullptr) << "no entity";

  // This overload starts from the settings and needs no entity; the null check keeps the
  // dereference below it valid.
  const auto* settings = assets_.Get<UnitSettings>(UnitSettingsId);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(GetConfigurationValue(*settings, assets_), &unitTree_->Value);
}

}  // namespace
}  // namespace sim::testing::configuration
