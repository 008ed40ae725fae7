// A unit's death animation played to its end: the unit's life destroys it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "simulation/lifecycle/UnitSystemSignalsOnly.h"
#include "tests/simulation/units/AnimatorFixture.h"

namespace sim::testing::animator {
namespace {

class DeathAnimationTest : public AnimatorTest {
 protected:
  DeathAnimationTest() : AnimatorTest(UnitLife()) {}
  static std::vector<SystemPtr> UnitLife() {
    std::vector<SystemPtr> systems;
    systems.push_back(std::make_unique<UnitSystemSignalsOnly>());
    return systems;
  }
};

TEST_F(DeathAnimationTest, ADeathCompletionThatDestroysTheUnitEndsTheCompletion) {
  // Two units so the destroyed one's animator is not the last in storage: continuing on it would
  // play idle on the survivor's slot.
  const EntityHandle dying = Animated();
  const EntityHandle survivor = Animated();
  Store().Add<Unit>(dying);
  Of(survivor).PlayWalk(F());
  Of(dying).PlayAnimation(F(), Of(dying).GetCurrentDeathAnimation(), 0);
  Tick(31);
  EXPECT_FALSE(Store().Exists(dying));
  EXPECT_EQ(probe_->Announced, std::vector<EntityHandle>{dying});
  ASSERT_TRUE(Store().Exists(survivor));
  EXPECT_TRUE(Of(survivor).IsPlayingWalk(F())) << "the survivor's animation is untouched";
  EXPECT_FALSE(Of(survivor).IsDisabled);
}

}  // namespace
}  // namespace sim::testing::animator
