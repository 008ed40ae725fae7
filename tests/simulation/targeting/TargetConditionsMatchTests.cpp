// The has-modifier and has-immunity conditions, which read combat's modifiers through the
// targeting hooks.
#include <gtest/gtest.h>

#include "simulation/match/GeneratedRecords.h"
#include "tests/simulation/targeting/TargetConditionsFixture.h"

namespace sim::testing::target_conditions {
namespace {

// Adds modifiers to the shared fixture's units. It stands apart because modifiers need the match
// records.
class TargetConditionMatchTest : public TargetConditionTest {
 protected:
  // A modifier entity with that id and, when given, a BuffImmunity behaviour, in the unit's
  // Modifiers list (created when absent).
  void AddModifier(EntityHandle unit, const char* id, EBuff immuneTo = {}, EHealthAction action = {}) {
    auto& entities = frame_->Entities();
    auto& modifiers = entities.AddOrGet<Modifiers>(unit);
    // Handle 0 means that the unit has no list yet. A second call for the same unit finds the
    // handle set and adds to the same list, which is how one unit gets two modifiers.
    if (modifiers.ModifierList.Handle == 0) modifiers.ModifierList = frame_->Heap().AllocateList<EntityHandle>(8);
    // Copies the list pointer out of the component, so the last line does not depend on the
    // reference staying valid while another entity and its components are created.
    const auto list = modifiers.ModifierList;
    const EntityHandle modifier = entities.Create();
    auto& buff = entities.AddOrGet<Buff>(modifier);
    buff.Id = Utf8String24::FromString(id);
    buff.Target = unit;
    // The default value means no immunity. The buff then keeps its default Behaviors and no list
    // is allocated.
    if (immuneTo != EBuff{}) {
      BuffBehavior behaviour{};
      behaviour.BuffImmunity()->BuffType = immuneTo;
      behaviour.BuffImmunity()->HealthAction = action;
      // An empty behaviour goes first and the immunity second, so a condition that looked at the
      // first behaviour alone would miss it.
      buff.Behaviors = List<BuffBehavior>({BuffBehavior{}, behaviour});
    }
    frame_->Heap().ResolveList(list).Add(modifier);
  }
};

TEST_F(TargetConditionMatchTest, HasModifierAndHasImmunityReadTheTargetsModifiers) {
  const EntityHandle bleeding = MakeUnit();
  AddModifier(bleeding, "slow");
  // Added second on purpose: finding "bleed" requires going past "slow", and finding the stun
  // immunity requires going past a modifier without behaviours.
  AddModifier(bleeding, "bleed", EBuff::STUN);
  const EntityHandle healImmune = MakeUnit();
  AddModifier(healImmune, "ward", EBuff::HEALTHOVERTIME, EHealthAction::Add);
  const EntityHandle bare = MakeUnit();
  auto hasModifier = [](const char* id, bool invert) {
    TargetCondition condition{};
    // The condition holds its id in a Utf8String16 while the buff holds a Utf8String24, so the
    // match is made across two string sizes.
    condition.HasModifier()->Id = Utf8String16::FromString(id);
    condition.HasModifier()->Invert = invert;
    return condition;
  };
  auto hasImmunity = [](EBuff kind, EHealthAction action, bool invert) {
    TargetCondition condition{};
    // Calling the accessor selects the kind of the condition, and the fields are then set through
    // the returned pointer.
    condition.HasImmunity()->BuffType = kind;
    condition.HasImmunity()->HealthAction = action;
    condition.HasImmunity()->Invert = invert;
    return condition;
  };
  struct Case {
    const char* why;
    TargetCondition condition;
    EntityHandle target;
    bool expected;
  };
  // The action counts for health over time: "ward" is immune to Add, so asking for Remove fails.
  // For a stun it does not: the immunity has the default action and still matches Remove. A unit
  // without Modifiers fails each plain test, and Invert turns that failure into a pass.
  const Case cases[] = {
      {"the id is held, whatever its place", hasModifier("bleed", false), bleeding, true},
      {"inverted", hasModifier("bleed", true), bleeding, false},
      {"another id", hasModifier("bleed", false), healImmune, false},
      {"no Modifiers", hasModifier("bleed", false), bare, false},
      {"no Modifiers, inverted", hasModifier("bleed", true), bare, true},
      {"a stun immunity, any action", hasImmunity(EBuff::STUN, EHealthAction::Remove, false), bleeding, true},
      {"no stats immunity", hasImmunity(EBuff::STATS, EHealthAction::None, false), bleeding, false},
      {"heal over time immunity", hasImmunity(EBuff::HEALTHOVERTIME, EHealthAction::Add, false), healImmune, true},
      {"not against damage over time", hasImmunity(EBuff::HEALTHOVERTIME, EHealthAction::Remove, false), healImmune, false},
      {"immunity inverted", hasImmunity(EBuff::HEALTHOVERTIME, EHealthAction::Remove, true), healImmune, true},
      {"immunity without Modifiers, inverted", hasImmunity(EBuff::STUN, EHealthAction::None, true), bare, true},
  };
  for (const Case& c : cases) EXPECT_EQ(Check(c.condition, c.target), c.expected) << c.why;
}

}  // namespace
}  // namespace sim::testing::target_conditions
