// A tower's animator, whose Tower component is the rules'.
#include <gtest/gtest.h>

#include "simulation/match/GeneratedRecords.h"
#include "tests/simulation/units/AnimatorFixture.h"

namespace sim::testing::animator {
namespace {

TEST_F(AnimatorTest, UpdateSettingsDoesNotCompleteATower) {
  const EntityHandle tower = Animated();
  Store().Add<Tower>(tower);
  Of(tower).PlayAnimation(F(), N::STARTABILITY2, 0);
  // Swaps the asset while id 21 is playing. The rotating asset holds the ids 1 and 10 to 13, so
  // the current animation has no counterpart there.
  Of(tower).UpdateSettings(F(), tower, AssetRefBaseAnimationSettings{RotatingAnimationsId});
  EXPECT_TRUE(Of(tower).IsPlaying(F()) == false) << "the new asset has no id 21";
  EXPECT_EQ(Of(tower).CurrentAnimationId, 21) << "a tower keeps playing: no chain to ABILITY2";
  EXPECT_EQ(Of(tower).AnimationSettings, AssetRefBaseAnimationSettings{RotatingAnimationsId});
  // The rotating asset sets RotateToDirection alone, so the flag taken from the first asset must
  // be gone.
  EXPECT_FALSE(Of(tower).FlipToDirection);
  EXPECT_EQ(Of(tower).PrevDirection, FixedVector3::Zero());
}

}  // namespace
}  // namespace sim::testing::animator
