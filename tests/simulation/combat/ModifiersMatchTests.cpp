// The modifiers' part in a death that the rules pay for: a gold reward change pays the creep's
// owner when the creep dies.
#include <gtest/gtest.h>

#include "simulation/match/SystemSetup.h"
#include "simulation/match/GeneratedRecords.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "tests/simulation/combat/ModifiersFixture.h"

namespace sim::testing::modifiers {
namespace {

class ModifiersMatchTest : public ModifiersTest {
 protected:
  ModifiersMatchTest() : ModifiersTest(SystemSetup::CreateSystems()) {}
};

// Death ends every modifier, not-removable ones too, as dying (the gold reward change pays then);
// the end of the match ends only the removable ones; path completion is a death for modifiers.
TEST_F(ModifiersMatchTest, DeathPathCompletionAndMatchEndEndModifiers) {
  BuffBehavior gold{};
  gold.ChangeGoldReward()->ExtraGold = Ratio(1, 2);
  const auto playerGold = [this](PlayerIndex player) { return rules::PlayerOf(F(), player)->Gold; };
  Store().AddOrGet<Player>(Store().Create()).PlayerRef = P1;

  const EntityHandle dying = NewUnit();
  Apply(Effect({gold}, "gold", ModifierFlags::NotRemovable), dying);
  Apply(Effect({Kind(BuffBehavior::STUN)}), dying);
  F().Signals().OnDeath(dying, source_);
  EXPECT_TRUE(ModifiersOf(dying).empty());
  EXPECT_EQ(playerGold(P1), 5) << "half of the creep's 10 to its owner";
  EXPECT_TRUE(Store().Get<Modifiers>(dying).IsDisabled);
  Apply(Effect({Kind(BuffBehavior::STUN)}), dying);
  EXPECT_TRUE(ModifiersOf(dying).empty()) << "no modifiers while dead";

  const EntityHandle escaping = NewUnit();
  Apply(Effect({Kind(BuffBehavior::STUN)}, "", ModifierFlags::NotRemovable), escaping);
  F().Signals().OnPathCompleted(escaping);
  EXPECT_TRUE(ModifiersOf(escaping).empty());
  EXPECT_EQ(Store().Get<Unit>(escaping).StunCount, 0);

  const EntityHandle survivor = NewUnit();
  Apply(Effect({Kind(BuffBehavior::STUN)}, "kept", ModifierFlags::NotRemovable), survivor);
  Apply(Effect({Kind(BuffBehavior::INVULNERABLE)}, "ended"), survivor);
  F().Signals().OnGameplayStateChanged(EGameplayState::MatchEnd);
  ASSERT_EQ(ModifiersOf(survivor).size(), 1u);
  EXPECT_TRUE(Store().Get<Buff>(ModifiersOf(survivor)[0]).Id.Equals(Utf8String24::FromString("kept")));
}

}  // namespace
}  // namespace sim::testing::modifiers
