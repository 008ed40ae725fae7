/*
 * Checks how an entity is taken out of play and brought back, and which of its earlier states
 * survive the round trip. Disappearing makes a unit stunned, still and invulnerable; reappearing
 * undoes only what the disappearance added. For a barrack both steps also reach its soldiers. The
 * handlers are called directly, without a system update in between.
 */
#include <gtest/gtest.h>

#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/lifecycle/EntityPresence.h"
#include "simulation/lifecycle/UnitLife.h"
#include "simulation/match/SystemSetup.h"
#include "simulation/match/GeneratedRecords.h"
#include "simulation/units/EntityExtensions.h"

namespace sim {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

class EntityPresenceTest : public ::testing::Test {
 protected:
  EntityPresenceTest() : context_(RuntimeConfig{}, SystemSetup::CreateSystems()), frame_(context_) {}

  // Movement starts enabled and health above zero, so that a later change in either can be put
  // down to the calls under test.
  EntityHandle LivingUnit(UnitState state = UnitState::Idle) {
    const EntityHandle e = frame_.Entities().Create();
    frame_.Entities().AddOrGet<Unit>(e).State = state;
    frame_.Entities().AddOrGet<Health>(e).CurrentHealth = FixedPoint::FromInt(5);
    frame_.Entities().AddOrGet<Movement>(e).Enabled = true;
    return e;
  }

  SimulationContext context_;
  Frame frame_;
};

TEST_F(EntityPresenceTest, AUnitStunnedBeforeStaysStunnedAndStillAfterComingBack) {
  const EntityHandle unit = LivingUnit();
  // This stun comes before the disappearance. Reappearing must take away its own stun and no more,
  // otherwise the unit would walk again too early.
  lifecycle::SetStunned(frame_, frame_.Entities().Get<Unit>(unit), unit, true);
  // With false no TimeToLive is added, as the last check confirms; the barrack test passes true
  // and expects one.
  lifecycle::DisappearEntity(frame_, unit, false);
  EXPECT_TRUE(frame_.Entities().Get<Health>(unit).IsInvulnerable());
  EXPECT_FALSE(frame_.Entities().Get<Movement>(unit).Enabled);
  lifecycle::ReappearEntity(frame_, unit);
  EXPECT_TRUE(Unit::IsStunned(frame_, unit)) << "the earlier stun remains";
  EXPECT_FALSE(frame_.Entities().Get<Movement>(unit).Enabled) << "a stunned unit does not move";
  EXPECT_FALSE(frame_.Entities().Get<Health>(unit).IsInvulnerable());
  EXPECT_FALSE(frame_.Entities().Has<TimeToLive>(unit));
}

TEST_F(EntityPresenceTest, ABarrackTakesItsLivingSoldiersAlongButNotARespawningOne) {
  const EntityHandle barrack = frame_.Entities().Create();
  const EntityHandle fighting = LivingUnit();
  // Alike the other soldier except for its state, so the Respawning state alone explains why it is
  // passed over.
  const EntityHandle respawning = LivingUnit(UnitState::Respawning);
  auto soldiers = frame_.Heap().AllocateList<EntityHandle>(2);
  frame_.Heap().ResolveList(soldiers).Add(fighting);
  frame_.Heap().ResolveList(soldiers).Add(respawning);
  // The barrack has no Unit, Health or Movement here, so the handlers must cope with an entity
  // that has only its soldier list.
  frame_.Entities().AddOrGet<TowerBarrack>(barrack).Soldiers = soldiers;

  lifecycle::DisappearEntity(frame_, barrack, true);
  EXPECT_TRUE(frame_.Entities().Has<TimeToLive>(barrack));
  EXPECT_TRUE(frame_.Entities().Has<TimeToLive>(fighting)) << "the delay reaches the soldiers";
  EXPECT_TRUE(Unit::IsStunned(frame_, fighting));
  EXPECT_FALSE(frame_.Entities().Has<TimeToLive>(respawning));
  EXPECT_FALSE(Unit::IsStunned(frame_, respawning));

  lifecycle::ReappearEntity(frame_, barrack);
  EXPECT_FALSE(Unit::IsStunned(frame_, fighting));
  EXPECT_TRUE(frame_.Entities().Get<Movement>(fighting).Enabled);
  // Reappearing lifts the stun but does not remove the TimeToLive, so a caller that asked for the
  // delay cannot rely on this call to cancel it.
  EXPECT_TRUE(frame_.Entities().Has<TimeToLive>(fighting)) << "the added time to live keeps running";
}

}  // namespace
}  // namespace sim
