/*
 * Checks how a placement in the scene becomes a unit: its owner, level, facing and position, and
 * the case where its settings cannot be found. Placement builds the entity that describes the
 * unit, SpawnInSceneUtils::SpawnUnit makes the unit from it, and NewestUnit finds the result. The
 * constructor registers one settings asset, which placements refer to by default.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/units/GeneratedAssets.h"
#include "simulation/lifecycle/SpawnInScene.h"
#include "tests/support/LayerSystems.h"

namespace sim {
namespace {

using lockstep::AssetId;
using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;

constexpr AssetId Guard{31};

class SpawnInSceneTest : public ::testing::Test {
 protected:
  SpawnInSceneTest() {
    auto settings = std::make_unique<UnitSettings>();
    settings->Id = Guard;
    assets_.Add(std::move(settings));
    // The context is given a pointer to assets_, which is declared first and so outlives both the
    // context and the frame. The frame is built last because it needs the context.
    context_ = std::make_unique<SimulationContext>(RuntimeConfig{}, testing::LayerSystems(), 60, &assets_);
    frame_ = std::make_unique<Frame>(*context_);
  }

  EntityHandle Placement(FixedPoint y, std::uint8_t level, AssetId settings = Guard) {
    auto& store = frame_->Entities();
    const EntityHandle entity = store.Create();
    // Only y varies between placements, as it decides the owner; x stays at 2.
    store.AddOrGet<VeyTransform>(entity).Position = FixedVector3{FixedPoint::FromInt(2), y, FixedPoint::Zero()};
    SpawnInScene& scene = store.AddOrGet<SpawnInScene>(entity);
    scene.Level = level;
    scene.Settings = AssetRefUnitSettings{settings};
    EntityExtensions::SetDirection(entity, *frame_, FixedVector3{FixedPoint::FromInt(-1), FixedPoint::Zero(), FixedPoint::Zero()});
    return entity;
  }

  // The unit made by the last call, found as the newest entity with a Unit.
  EntityHandle NewestUnit() {
    // Each visit overwrites the result, so this relies on ForEach reaching the newest unit last.
    // Placements carry no Unit and are not picked up; without any unit the result stays None.
    EntityHandle found = EntityHandle::None;
    frame_->Entities().ForEach<Unit>([&](EntityHandle entity, Unit&) { found = entity; });
    return found;
  }

  lockstep::AssetDatabase assets_;
  std::unique_ptr<SimulationContext> context_;
  std::unique_ptr<Frame> frame_;
};

TEST_F(SpawnInSceneTest, APlacementsUnitBelongsToTheHalfItStandsOn) {
  struct Case {
    FixedPoint Y;
    std::uint8_t Level;
    int Player;
    std::uint8_t ExpectedLevel;
  };
  const Case cases[] = {
      {FixedPoint::Zero(), 0, 1, 1},  // y = 0 is player 1's half; level 0 means 1
      {FixedPoint::FromInt(-3), 2, 1, 2},
      {FixedPoint::FromInt(3), 4, 0, 4},
  };
  // The cases share one frame and earlier units stay in it, hence the search for the newest one.
  for (const Case& c : cases) {
    SpawnInSceneUtils::SpawnUnit(*frame_, Placement(c.Y, c.Level));
    const EntityHandle unit = NewestUnit();
    ASSERT_TRUE(unit.IsValid());
    EXPECT_EQ(EntityExtensions::Owner(unit, *frame_), lockstep::PlayerIndex::FromIndex(c.Player));
    EXPECT_EQ(frame_->Entities().Get<Unit>(unit).Level, c.ExpectedLevel);
    EXPECT_EQ(EntityExtensions::Direction(unit, *frame_).X, FixedPoint::FromInt(-1)) << "faces the placement's way";
    EXPECT_EQ(frame_->Entities().Get<VeyTransform>(unit).Position.Y, c.Y);
  }
}

TEST_F(SpawnInSceneTest, MissingSettingsCreateNothing) {
  // No asset has the id 999, while the level and position are valid, so the missing settings are
  // the only reason for no unit. The fixture is new for each test, so no earlier unit can be
  // found.
  SpawnInSceneUtils::SpawnUnit(*frame_, Placement(FixedPoint::Zero(), 1, AssetId{999}));
  EXPECT_FALSE(NewestUnit().IsValid());
}

}  // namespace
}  // namespace sim
