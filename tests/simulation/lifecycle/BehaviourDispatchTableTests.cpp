// The behaviour dispatch reaches each member's own operation, and only the members that have one:
// every member primed as if running (dragged, active), each operation run on it, and whether the
// member's state bytes changed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "simulation/lifecycle/BehaviourDispatch.h"
#include "tests/simulation/lifecycle/UnitLifeFixture.h"

namespace sim::testing {
namespace {

using lockstep::EntityHandle;

class BehaviourDispatchTableTest : public UnitLifeCombatTest {
 protected:
  // A member of that tag, zeroed, then set as running: an active state, a drag under way.
  static UnitBehavior Primed(std::int32_t tag) {
    UnitBehavior b;
    std::memset(static_cast<void*>(&b), 0, sizeof b);
    switch (tag) {
      case UnitBehavior::SPAWNONDEATH: b.SpawnOnDeath()->IsActive = true; break;
      case UnitBehavior::ABILITY: b.Ability()->State = AbilityState::Running; break;
      case UnitBehavior::SPAWNENTITYONENEMYPORTAL: static_cast<void>(b.SpawnEntityOnEnemyPortal()); break;
      case UnitBehavior::STOREPROJECTILES: b.StoreProjectiles()->State = AbilityState::Running; break;
      case UnitBehavior::TELEPORTONDRAG: b.TeleportOnDrag()->IsDisabled = true; break;
      case UnitBehavior::TARGETEFFECTONDRAG: b.TargetEffectOnDrag()->Dragged = true; break;
      case UnitBehavior::PROJECTILEWITHRETURN: b.ProjectileWithReturn()->State = AbilityState::Running; break;
      case UnitBehavior::RAYFOLLOW: b.RayFollow()->State = AbilityState::Running; break;
      default: break;
    }
    return b;
  }
};

TEST_F(BehaviourDispatchTableTest, EachOperationReachesTheMembersThatHaveIt) {
  using B = UnitBehavior;
  enum Op { Stop, Stunned, Death, DragEnded, Arrived };
  struct Case {
    const char* Name;
    Op Operation;
    std::vector<std::int32_t> Reached;  // the tags whose state the operation changes
  };
  const Case cases[] = {
      {"StopRunning", Stop, {B::ABILITY, B::STOREPROJECTILES, B::TARGETEFFECTONDRAG, B::PROJECTILEWITHRETURN, B::RAYFOLLOW}},
      {"OnStunned", Stunned, {B::RAYFOLLOW}},
      {"OnDeath", Death, {B::SPAWNONDEATH, B::ABILITY, B::STOREPROJECTILES, B::PROJECTILEWITHRETURN, B::RAYFOLLOW}},
      {"OnDragEnded", DragEnded, {B::TELEPORTONDRAG, B::TARGETEFFECTONDRAG}},
      {"OnDestinationReached", Arrived, {B::TARGETEFFECTONDRAG}},
  };
  const EntityHandle unit = Caster({});
  const lockstep::FixedVector3 drop{Fx(4), Fx(-2), Fx(0)};
  for (const Case& c : cases) {
    for (std::int32_t tag = B::SPAWNONDEATH; tag <= B::RAYFOLLOW; ++tag) {
      SCOPED_TRACE(std::string(c.Name) + ", tag " + std::to_string(tag));
      const UnitBehavior before = Primed(tag);
      UnitBehavior after = before;
      switch (c.Operation) {
        case Stop: lifecycle::StopRunning(frame_, after, Player0, unit); break;
        case Stunned: lifecycle::OnStunned(frame_, after, Player0, unit); break;
        case Death: lifecycle::OnDeath(frame_, after, unit); break;
        case DragEnded: lifecycle::OnDragEnded(frame_, after, unit, drop); break;
        case Arrived: lifecycle::OnDestinationReached(frame_, after, unit); break;
      }
      ASSERT_EQ(after.Field(), tag) << "the member stays the one it was";
      const bool changed = std::memcmp(&before, &after, before.StateBytes()) != 0;
      const bool reached = std::find(c.Reached.begin(), c.Reached.end(), tag) != c.Reached.end();
      EXPECT_EQ(changed, reached);
    }
  }
}

// Update and Run of a member without an own operation do nothing: no run, no change.
TEST_F(BehaviourDispatchTableTest, AMemberWithoutARunNeverRuns) {
  const EntityHandle unit = Caster({});
  for (const std::int32_t tag : {UnitBehavior::TELEPORTONDRAG, UnitBehavior::TARGETEFFECTONDRAG}) {
    SCOPED_TRACE(tag);
    UnitBehavior behaviour = Primed(tag);
    EXPECT_FALSE(lifecycle::Run(frame_, behaviour, Player0, unit, 1, 1));
    EXPECT_FALSE(lifecycle::TryRunNow(frame_, behaviour, Player0, unit, 1, 1));
  }
  UnitBehavior unknown;
  std::memset(static_cast<void*>(&unknown), 0, sizeof unknown);
  EXPECT_FALSE(lifecycle::Run(frame_, unknown, Player0, unit, 1, 1)) << "nor does a behaviour of no member";
}

}  // namespace
}  // namespace sim::testing
