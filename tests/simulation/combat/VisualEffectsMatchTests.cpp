// The spawn conditions that ask whether the target is a tower, whose component is the rules'.
#include <gtest/gtest.h>

#include "simulation/match/SystemSetup.h"
#include "simulation/match/GeneratedRecords.h"
#include "tests/simulation/combat/VisualEffectsFixture.h"

namespace sim::testing::visual_effects {
namespace {

// The base fixture gets the list of SystemSetup::CreateSystems in place of the layer's systems;
// its assets, Match state and helpers stay the same.
class VisualEffectsMatchTest : public VisualEffectsTest {
 protected:
  VisualEffectsMatchTest() : VisualEffectsTest(SystemSetup::CreateSystems()) {}
};

TEST_F(VisualEffectsMatchTest, TheTowerConditionsTestTheTargetsTower) {
  using C = ESpawnVfxCondition;
  const EntityHandle tower = NewUnit();
  Store().AddOrGet<Tower>(tower);
  const EntityHandle source = NewUnit();
  // One tower serves as target of both rows, so only the condition differs between no spawn and
  // one.
  for (const auto& [condition, valid] : {std::pair{C::NonTower, false}, std::pair{C::Tower, true}}) {
    SCOPED_TRACE(static_cast<int>(condition));
    VisualEffectSettings view = View();
    view.SpawnCondition = condition;
    // Mind the order of the arguments: CheckIsValid takes the target before the source, Spawn the
    // source before the target.
    EXPECT_EQ(VisualEffectUtils::CheckIsValid(F(), view, tower, source), valid);
    EXPECT_EQ(Spawn({view}, source, tower).size(), valid ? 1u : 0u);
  }
}

}  // namespace
}  // namespace sim::testing::visual_effects
