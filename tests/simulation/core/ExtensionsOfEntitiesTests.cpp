/*
 * Checks the small helper functions that simulation code calls on entities, players, vectors,
 * ticks and targeting flags. The fixture builds a real frame whose one system is a listener, so a
 * test can act on an entity and then read which end-of-life signals arrived. Most cases concern
 * what a helper answers when a component is absent: a default, another component's value or an
 * exception.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/match/GeneratedRecords.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/targeting/EntityMovementSpace.h"
#include "simulation/units/EntityExtensions.h"

namespace sim {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::PlayerIndex;

// Records which entities the two end-of-life signals reached.
class EndListener : public ListedSystem, public ISignalOnDeath, public ISignalOnBeforeEntityDestroyed {
 public:
  // The listener is registered as a signal-only system, as it just stores what the signals bring.
  EndListener() : ListedSystem("EndListener", lockstep::SystemKind::SignalOnly) {}
  void OnDeath(Frame&, EntityHandle entity, EntityHandle killer) override {
    deaths.push_back(entity);
    killers.push_back(killer);
  }
  void OnBeforeEntityDestroyed(Frame&, EntityHandle entity) override { destroyed.push_back(entity); }
  // deaths and killers grow together, so the same index in both describes one death.
  std::vector<EntityHandle> deaths, killers, destroyed;
};

class EntityExtensionsTest : public ::testing::Test {
 protected:
  EntityExtensionsTest() : context_(RuntimeConfig{}, MakeSystems()), frame_(context_) {}
  // Runs while context_ is being constructed. The listener is handed over with the returned
  // vector, and listener_ keeps a plain pointer to it that does not own it.
  std::vector<SystemPtr> MakeSystems() {
    std::vector<SystemPtr> roots;
    auto listener = std::make_unique<EndListener>();
    listener_ = listener.get();
    roots.push_back(std::move(listener));
    return roots;
  }
  // Must stay declared before context_. Members are initialized in declaration order, so placed
  // after it, the nullptr initializer would run last and wipe out the pointer that MakeSystems has
  // just stored.
  EndListener* listener_ = nullptr;
  SimulationContext context_;
  // Declared after context_, because it is built from it and has to be destroyed first.
  Frame frame_;
};

TEST_F(EntityExtensionsTest, KillOrDestroyKillsAnInvulnerableUnitAndDestroysWhatHasNoHealth) {
  const EntityHandle unit = frame_.Entities().Create();
  auto& health = frame_.Entities().AddOrGet<Health>(unit);
  health.CurrentHealth = FixedPoint::FromInt(10);
  health.Flags = 1;  // invulnerable
  // The unit has health, so it takes the kill path: health goes to zero and OnDeath is sent, even
  // though the invulnerable bit is set. The entity itself remains.
  EntityExtensions::KillOrDestroy(unit, frame_);
  EXPECT_TRUE(frame_.Entities().Exists(unit)) << "a unit with health is killed, not destroyed";
  EXPECT_EQ(frame_.Entities().Get<Health>(unit).CurrentHealth, FixedPoint::Zero());
  EXPECT_EQ(frame_.Entities().Get<Health>(unit).Flags & 1, 0) << "the force-kill clears invulnerability";
  ASSERT_EQ(listener_->deaths.size(), 1u);
  // Nobody is credited with this kill, so the listener gets the None handle.
  EXPECT_EQ(listener_->killers[0], EntityHandle::None);

  const EntityHandle prop = frame_.Entities().Create();
  // Without a Health component there is nothing to kill, so the entity is removed at once, after
  // OnBeforeEntityDestroyed has been sent for it.
  EntityExtensions::KillOrDestroy(prop, frame_);
  EXPECT_FALSE(frame_.Entities().Exists(prop));
  ASSERT_EQ(listener_->destroyed.size(), 1u);
  EXPECT_EQ(listener_->destroyed[0], prop);
}

TEST_F(EntityExtensionsTest, LookUpsFallBackAsDefined) {
  const EntityHandle bare = frame_.Entities().Create();
  EXPECT_EQ(EntityExtensions::Level(bare, frame_), 1);
  EXPECT_EQ(EntityExtensions::Owner(bare, frame_), PlayerIndex::None);
  EXPECT_FALSE(EntityExtensions::IsAlive(bare, frame_));
  EXPECT_EQ(EntityExtensions::Direction(bare, frame_).X, FixedPoint::OneValue());
  // Position has no default, unlike the look-ups above, so callers must know that the entity has a
  // transform.
  EXPECT_THROW((void)EntityExtensions::Position(bare, frame_), std::out_of_range);

  const EntityHandle soldier = frame_.Entities().Create();
  // The components are added from the least preferred to the most preferred, with Y values 2, 4
  // and 6. Each step must therefore change the answer; in the opposite order the squad's value
  // would hide the other two.
  frame_.Entities().AddOrGet<VeyTransform>(soldier).Position = {FixedPoint::FromInt(1), FixedPoint::FromInt(2), {}};
  EXPECT_EQ(EntityExtensions::IdlePosition(soldier, frame_).Y, FixedPoint::FromInt(2)) << "the transform last";
  frame_.Entities().AddOrGet<Block>(soldier).IdlePosition = {FixedPoint::FromInt(3), FixedPoint::FromInt(4)};
  EXPECT_EQ(EntityExtensions::IdlePosition(soldier, frame_).Y, FixedPoint::FromInt(4)) << "the block before it";
  frame_.Entities().AddOrGet<Squad>(soldier).IdlePosition = {FixedPoint::FromInt(5), FixedPoint::FromInt(6)};
  EXPECT_EQ(EntityExtensions::IdlePosition(soldier, frame_).Y, FixedPoint::FromInt(6)) << "the squad first";

  EntityExtensions::ChangeEntityMovementSpace(soldier, frame_, EMovementSpace::Flying);
  EXPECT_FALSE(frame_.Entities().Has<Unit>(soldier)) << "absent components are not added";
}

TEST_F(EntityExtensionsTest, PlayersAreFoundByTheirComponentOrReportedMissing) {
  EXPECT_EQ(PlayerRefExtensions::Opponent(PlayerIndex::FromIndex(1)), PlayerIndex::FromIndex(0));
  EXPECT_EQ(PlayerRefExtensions::Opponent(PlayerIndex::FromIndex(0)), PlayerIndex::FromIndex(1));
  // None is not rejected: it gets player 0 as its opponent, the same answer as for player 1.
  EXPECT_EQ(PlayerRefExtensions::Opponent(PlayerIndex::None), PlayerIndex::FromIndex(0));

  const EntityHandle entity = frame_.Entities().Create();
  // The entity is found by the PlayerRef stored in its component, not by the order in which
  // entities were created.
  frame_.Entities().AddOrGet<::sim::Player>(entity).PlayerRef = PlayerIndex::FromIndex(1);
  EXPECT_EQ(PlayerRefExtensions::Entity(PlayerIndex::FromIndex(1), frame_), entity);
  try {
    (void)PlayerRefExtensions::Component(PlayerIndex::FromIndex(0), frame_);
    ADD_FAILURE() << "player 0 has no component";
  } catch (const PlayerNotFoundError& error) {
    // The message gives the zero-based index, the same number that was passed to FromIndex.
    EXPECT_STREQ(error.what(), "Player 0 doesn't exist.");
  }
}

TEST_F(EntityExtensionsTest, TicksVectorsAndMasks) {
  // Half a second at 60 ticks per second is 30 ticks.
  EXPECT_EQ(FixedPointExtensions::ToTick(FixedPoint::Half(), frame_), 30);
  // Raw 2730 is 2.4994 ticks at 60 per second, raw 2731 is 2.5003.
  EXPECT_EQ(FixedPointExtensions::ToTick(FixedPoint::FromRaw(2730), frame_), 2);
  // Together with the line above this pins rounding to the nearest tick: 2730 * 60 / 65536 lies
  // just below 2.5 and gives 2, and 2731 lies just above and gives 3.
  EXPECT_EQ(FixedPointExtensions::ToTick(FixedPoint::FromRaw(2731), frame_), 3);

  const lockstep::FixedVector2 v{FixedPoint::FromInt(2), FixedPoint::FromInt(-3)};
  EXPECT_EQ(FixedVector2Extensions::FlipSide(v).Y, FixedPoint::FromInt(3));
  EXPECT_EQ(FixedVector2Extensions::Perpendicular(v).X, FixedPoint::FromInt(3));
  // The projected Y is the sum of the 3D Y and Z, here 2 + 3 = 5.
  EXPECT_EQ(FixedVector3Extensions::ProjectFrom3d({FixedPoint::FromInt(1), FixedPoint::FromInt(2), FixedPoint::FromInt(3)}).Y,
            FixedPoint::FromInt(5));

  EXPECT_TRUE(TargetingTypesExtensions::HasUnitTagFlag(EUnitTags::Creep | EUnitTags::Boss, EUnitTags::Boss));
  // A flag made of several bits passes only if all of them are set: Creep alone does not satisfy
  // Creep and Boss together.
  EXPECT_FALSE(TargetingTypesExtensions::HasUnitTagFlag(EUnitTags::Creep, EUnitTags::Creep | EUnitTags::Boss));
  EXPECT_TRUE(TargetingTypesExtensions::HasMovementFlag(0, 0)) << "a flag of 0 always passes";

  struct Case { EUnitType type; UnitTypeTarget target; };
  const Case cases[] = {{EUnitType::Holder, UnitTypeTarget::Holder}, {EUnitType::Tower, UnitTypeTarget::Tower},
                        {EUnitType::Unit, UnitTypeTarget::Unit}, {EUnitType::UnlockableHolder, UnitTypeTarget::UnlockableHolder}};
  for (const auto& c : cases) EXPECT_EQ(TargetingTypesExtensions::ToUnitTypeTarget(c.type), c.target);
  // The capture starts after the known types have been converted, so the one expected line belongs
  // to the None conversion below. That case yields target 0 and a log line instead of an
  // exception.
  lockstep::LogCapture capture;
  EXPECT_EQ(static_cast<int>(TargetingTypesExtensions::ToUnitTypeTarget(EUnitType::None)), 0);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].Text, "Unknown unit type, add it to this method.");
}

}  // namespace
}  // namespace sim
