/*
 * Checks how UnitStats turns a base value and a list of modifiers into a final value for each of
 * its thirteen stats. Values are compared as raw fixed-point integers with 65536 as one, which
 * makes rounding visible. A final value is the base plus the absolute parts plus the summed
 * percent parts, with a floor on that percent sum for some stats and a floor at zero on reads for
 * others. Tests change modifiers through AddModifier and RemoveModifier on the fixture's unit or
 * on fresh entities, then look at the stored value, the read value, the list itself and the
 * signals caught by the recorder.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/core/Frame.h"
#include "simulation/core/Signals.h"
#include "simulation/units/UnitStatValues.h"
#include "simulation/units/UnitStatsSystem.h"

namespace sim {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

constexpr std::int64_t One = FixedPoint::One;

// Builds a value from raw units, so Raw(One) is 1 and Raw(One / 2) is one half.
FixedPoint Raw(std::int64_t raw) { return FixedPoint::FromRaw(raw); }

// Records the stat signals with the size of the stat's list at the moment of the call.
class StatSignalRecorder : public ListedSystem, public ISignalStatsModifierAdded, public ISignalStatsModifierRemoved {
 public:
  struct Call {
    bool Added;
    EntityHandle Owner;
    EStatType Type;
    // Held by value: the signal passes a pointer, and the list it belongs to may be reordered or
    // freed before the test looks.
    StatModifier Modifier;
  };

  StatSignalRecorder() : ListedSystem("StatSignalRecorder", lockstep::SystemKind::SignalOnly) {}
  void StatsModifierAdded(Frame&, EntityHandle owner, EStatType type, StatModifier* modifier) override {
    Calls.push_back({true, owner, type, *modifier});
  }
  void StatsModifierRemoved(Frame&, EntityHandle owner, EStatType type, StatModifier* modifier) override {
    Calls.push_back({false, owner, type, *modifier});
  }

  std::vector<Call> Calls;
};

class UnitStatsTest : public ::testing::Test {
 protected:
  UnitStatsTest() : context_(RuntimeConfig{}, Systems(), 60), frame_(context_) {
    unit_ = frame_.Entities().Create();
    // Tests rely on the component being added here, as Add is what gives every stat its base
    // value.
    frame_.Entities().Add<UnitStats>(unit_);
  }

  std::vector<SystemPtr> Systems() {
    std::vector<SystemPtr> roots;
    roots.push_back(std::make_unique<UnitStatsSystem>());
    auto recorder = std::make_unique<StatSignalRecorder>();
    recorder_ = recorder.get();
    roots.push_back(std::move(recorder));
    return roots;
  }

  UnitStats& Stats(EntityHandle entity) { return frame_.Entities().Get<UnitStats>(entity); }
  UnitStats& Stats() { return Stats(unit_); }
  EntityHandle NewEntity() { return frame_.Entities().Create(); }
  std::vector<StatModifier> ModifiersOf(EntityHandle entity, EStatType type) {
    std::vector<StatModifier> result;
    lockstep::FrameList<StatModifier> list;
    // A stat has no list until its first modifier, so a handle that does not resolve means no
    // modifiers rather than an error. The entries are copied out in list order, which the removal
    // test depends on.
    if (!frame_.Heap().TryResolve(Stats(entity).GetUnitStat(type).StatModifiers, list)) return result;
    for (std::int32_t i = 0; i < list.Count(); ++i) result.push_back(list.Get(i));
    return result;
  }

  // Before the context: Systems() sets it while the context is built.
  StatSignalRecorder* recorder_ = nullptr;
  SimulationContext context_;
  Frame frame_;
  EntityHandle unit_;
};

// The inline reads give what GetFinalValue gives, stat by stat.
template <EStatType... Types>
void ExpectInlineReadsAgree(Frame& frame, const UnitStats& stats) {
  // The stat is given twice, as a template argument to the inline read and as a runtime value to
  // GetFinalValue, so a mismatch between the two lookups shows up with the stat's number.
  const auto expectAgrees = [&](EStatType type, FixedPoint inlineRead) {
    EXPECT_EQ(inlineRead.Raw, stats.GetFinalValue(frame, type).Raw) << "stat " << static_cast<int>(type);
  };
  (expectAgrees(Types, FinalValueOf<Types>(stats)), ...);
}

// A plain call picks this overload over the template, which would also match with an empty pack
// and check nothing. The explicit stat list below selects the template, so there is no recursion.
void ExpectInlineReadsAgree(Frame& frame, const UnitStats& stats) {
  ExpectInlineReadsAgree<EStatType::AttackSpeed, EStatType::MovementSpeed, EStatType::MaximumHealth, EStatType::Damage,
                         EStatType::Armor, EStatType::MagicResistance, EStatType::Range, EStatType::DamageReceived,
                         EStatType::SkillSpeed, EStatType::SkillDamage, EStatType::RespawnTime,
                         EStatType::RangeDamage, EStatType::MeleeDamage>(frame, stats);
}

// Has to name the same stats as the list above; a stat left out here would escape the check that
// its list is freed.
constexpr EStatType AllStats[] = {
    EStatType::AttackSpeed,    EStatType::MovementSpeed, EStatType::MaximumHealth, EStatType::Damage,
    EStatType::Armor,          EStatType::MagicResistance, EStatType::Range,       EStatType::DamageReceived,
    EStatType::SkillSpeed,     EStatType::SkillDamage,   EStatType::RespawnTime,   EStatType::RangeDamage,
    EStatType::MeleeDamage,
};

TEST_F(UnitStatsTest, AddingTheComponentSetsEachStatAndItsNegativeRule) {
  // A -150 % modifier shows the rule: negatives allowed give base - 1.5, otherwise the percent
  // floors at 0 and the stat drops by exactly 1.
  struct Case {
    EStatType type;
    std::int64_t base;
    bool allowNegatives;
    // Concerns the read, not the stored value: FinalValue may stay below zero while GetFinalValue
    // returns 0.
    bool readsClampedToZero;
  };
  const Case cases[] = {
      {EStatType::AttackSpeed, One, true, false},      {EStatType::MovementSpeed, One, false, true},
      {EStatType::MaximumHealth, One, true, true},     {EStatType::Damage, One, false, false},
      {EStatType::Armor, 0, false, false},             {EStatType::MagicResistance, 0, true, false},
      {EStatType::Range, One, false, true},            {EStatType::DamageReceived, One, false, false},
      {EStatType::SkillSpeed, One, true, false},       {EStatType::SkillDamage, One, false, false},
      {EStatType::RespawnTime, One, false, false},     {EStatType::RangeDamage, One, false, false},
      {EStatType::MeleeDamage, One, false, false},
  };
  for (const Case& c : cases) {
    const auto type = static_cast<int>(c.type);
    // A copy, so it keeps showing the stat as it was before the modifier below.
    const UnitStat stat = Stats().GetUnitStat(c.type);
    EXPECT_EQ(stat.BaseValue.Raw, c.base) << "stat " << type;
    EXPECT_EQ(stat.FinalValue.Raw, c.base) << "stat " << type;
    EXPECT_TRUE(stat.StatModifiers.IsNone()) << "stat " << type << " has a list before its first modifier";

    Stats().AddModifier(frame_, c.type, EntityHandle::None, FixedPoint::Zero(), FixedPoint::FromInt(-150));
    // 98304 is 1.5 × 65536. With base 1 the result is -32768 where negatives are allowed and 0
    // where the percent sum stops at -100 %. Armour has base 0 and no negatives, so it ends at
    // -65536: the floor limits the percent sum, not the final value.
    const std::int64_t final = c.allowNegatives ? c.base - 98304 : c.base - One;
    EXPECT_EQ(Stats().GetUnitStat(c.type).FinalValue.Raw, final) << "stat " << type;
    // Only maximum health shows this clamp at work, reading 0 for a stored -32768. Movement speed
    // and range are stopped at exactly 0 by the percent floor already.
    const std::int64_t read = c.readsClampedToZero && final < 0 ? 0 : final;
    EXPECT_EQ(Stats().GetFinalValue(frame_, c.type).Raw, read) << "stat " << type;
    // Each stat in turn goes below zero: a read of the wrong stat or a missing floor shows.
    ExpectInlineReadsAgree(frame_, Stats());
  }
}

TEST_F(UnitStatsTest, PercentAndAbsoluteModifiersAddUp) {
  struct Modifier {
    std::int64_t absolute;
    std::int64_t percent;
  };
  struct Case {
    const char* why;
    EStatType type;
    std::vector<Modifier> modifiers;
    std::int64_t final;
  };
  // Each percent is cut to whole raw units before the sum: 20 % is 13107.2 and is kept as 13107,
  // so the first case is 65536 + 13107 - 32768 = 45875. Two +10 % give 2 × 6553 = 13106, one unit
  // less than a single +20 %. In the last case the sum is -50 %, leaving one half; flooring each
  // modifier first would leave 1.
  const Case cases[] = {
      {"+20 % and -50 %: 1 + 0.2 - 0.5, the stored 0.2 being raw 13107", EStatType::Damage, {{0, 20}, {0, -50}}, 45875},
      {"an absolute 0.1 on armour (base 0)", EStatType::Armor, {{6553, 0}}, 6553},
      {"two ownerless +10 % accumulate instead of replacing", EStatType::AttackSpeed, {{0, 10}, {0, 10}}, One + 2 * 6553},
      {"absolute and percent add, they do not multiply: 1 + 0.5 + 0.5", EStatType::Range, {{One / 2, 50}}, 2 * One},
      {"negatives allowed: magic resistance -50 % from base 0", EStatType::MagicResistance, {{0, -50}}, -One / 2},
      {"the percent floor applies to the sum, not each modifier", EStatType::MovementSpeed, {{0, -150}, {0, 100}}, One / 2},
  };
  for (const Case& c : cases) {
    // A fresh entity per case, because ownerless modifiers pile up and would leak into the next
    // case.
    const EntityHandle entity = NewEntity();
    frame_.Entities().Add<UnitStats>(entity);
    for (const Modifier& m : c.modifiers) {
      Stats(entity).AddModifier(frame_, c.type, EntityHandle::None, Raw(m.absolute), FixedPoint::FromInt(m.percent));
    }
    EXPECT_EQ(Stats(entity).GetUnitStat(c.type).FinalValue.Raw, c.final) << c.why;
  }
}

TEST_F(UnitStatsTest, AnOwnerHoldsOneModifierPerStatAndSignalsOnlyNewOnes) {
  const EntityHandle buff = NewEntity();
  Stats().AddModifier(frame_, EStatType::Damage, buff, FixedPoint::Zero(), FixedPoint::FromInt(20));
  ASSERT_EQ(recorder_->Calls.size(), 1u);
  EXPECT_TRUE(recorder_->Calls[0].Added);
  EXPECT_EQ(recorder_->Calls[0].Owner, buff);
  EXPECT_EQ(recorder_->Calls[0].Type, EStatType::Damage);
  EXPECT_EQ(recorder_->Calls[0].Modifier.PercentValue.Raw, 13107);
  EXPECT_FALSE(recorder_->Calls[0].Modifier.IsBaseModifier) << "an owned modifier is not a base modifier";

  Stats().AddModifier(frame_, EStatType::Damage, buff, FixedPoint::Zero(), FixedPoint::FromInt(20));
  EXPECT_EQ(recorder_->Calls.size(), 1u) << "the same values again change nothing";
  Stats().AddModifier(frame_, EStatType::Damage, buff, Raw(One), FixedPoint::FromInt(50));
  EXPECT_EQ(recorder_->Calls.size(), 1u) << "new values overwrite without a signal";
  EXPECT_EQ(ModifiersOf(unit_, EStatType::Damage).size(), 1u);
  // The overwrite replaces both parts: 1 + 1 + 0.5 = 2.5, with nothing left of the earlier 20 %.
  EXPECT_EQ(Stats().GetFinalValue(frame_, EStatType::Damage).Raw, 2 * One + One / 2);

  Stats().AddModifier(frame_, EStatType::Range, buff, FixedPoint::Zero(), FixedPoint::FromInt(20));
  EXPECT_EQ(recorder_->Calls.size(), 2u) << "another stat is another modifier";
}

TEST_F(UnitStatsTest, RemovingTakesTheOwnersFirstModifierAndMovesTheLastIntoItsPlace) {
  const EntityHandle a = NewEntity();
  const EntityHandle b = NewEntity();
  const EntityHandle c = NewEntity();
  Stats().AddModifier(frame_, EStatType::Damage, a, FixedPoint::Zero(), FixedPoint::FromInt(10));
  Stats().AddModifier(frame_, EStatType::Damage, b, FixedPoint::Zero(), FixedPoint::FromInt(20));
  Stats().AddModifier(frame_, EStatType::Damage, c, FixedPoint::Zero(), FixedPoint::FromInt(40));
  recorder_->Calls.clear();

  // Two kinds of miss: an owner with no modifier at all, and an owner whose modifier sits on
  // another stat. The lookup is by stat and owner together.
  Stats().RemoveModifier(frame_, EStatType::Damage, NewEntity());
  Stats().RemoveModifier(frame_, EStatType::Range, a);
  EXPECT_TRUE(recorder_->Calls.empty()) << "an owner without a modifier on that stat raises nothing";

  // The list goes from a, b, c to c, b. Order is not kept on removal, so code must not hold on to
  // an index across this call.
  Stats().RemoveModifier(frame_, EStatType::Damage, a);
  ASSERT_EQ(recorder_->Calls.size(), 1u);
  EXPECT_FALSE(recorder_->Calls[0].Added);
  EXPECT_EQ(recorder_->Calls[0].Owner, a);
  EXPECT_EQ(recorder_->Calls[0].Modifier.PercentValue.Raw, 6553);
  const auto left = ModifiersOf(unit_, EStatType::Damage);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].Owner, c) << "the last modifier takes the removed one's place";
  EXPECT_EQ(left[1].Owner, b);
  // The remaining 20 % and 40 % count, 65536 + 13107 + 26214 = 104857, so the value is worked out
  // anew after a removal.
  EXPECT_EQ(Stats().GetFinalValue(frame_, EStatType::Damage).Raw, One + 13107 + 26214);

  // A none owner removes the first ownerless modifier only.
  Stats().AddModifier(frame_, EStatType::Armor, EntityHandle::None, Raw(One), FixedPoint::Zero());
  Stats().AddModifier(frame_, EStatType::Armor, EntityHandle::None, Raw(2 * One), FixedPoint::Zero());
  // Armour has base 0, so the 2 that is left shows that the first entry, worth 1, was the one
  // taken.
  Stats().RemoveModifier(frame_, EStatType::Armor, EntityHandle::None);
  EXPECT_EQ(Stats().GetFinalValue(frame_, EStatType::Armor).Raw, 2 * One);
}

TEST_F(UnitStatsTest, AnUnknownStatTypeIsRefusedOrThrows) {
  const auto unknown = static_cast<EStatType>(14);
  {
    // The capture is limited to this block, so exactly the two refused calls are counted. Changing
    // an unknown stat logs an error and does nothing, whereas reading one, below, throws.
    lockstep::LogCapture log;
    Stats().AddModifier(frame_, unknown, EntityHandle::None, Raw(One), FixedPoint::Zero());
    Stats().RemoveModifier(frame_, static_cast<EStatType>(0), EntityHandle::None);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].Text, "Unknown StatType");
    EXPECT_EQ(log.Lines()[0].Severity, lockstep::LogSeverity::Error);
    EXPECT_EQ(log.Lines()[1].Text, "Unknown StatType");
  }
  EXPECT_TRUE(recorder_->Calls.empty());
  // Written out instead of EXPECT_THROW because the message is checked as well as the type.
  try {
    (void)Stats().GetUnitStat(unknown);
    FAIL() << "expected an exception";
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), "EStatType not implemented");
  }
  EXPECT_THROW((void)Stats().GetFinalValue(frame_, static_cast<EStatType>(0)), std::logic_error);
}

TEST_F(UnitStatsTest, BaseModifiersCopyAsOwnerlessBaseModifiersWithTheirExactPercent) {
  const EntityHandle buff = NewEntity();
  const EntityHandle perk = NewEntity();
  // Becomes a base modifier without the flag, simply because it has no owner.
  Stats().AddModifier(frame_, EStatType::Damage, EntityHandle::None, FixedPoint::Zero(), FixedPoint::FromInt(33));
  // Has an owner but passes true for the base flag, so it is copied too, and the copy loses the
  // owner.
  Stats().AddModifier(frame_, EStatType::Damage, perk, Raw(100), FixedPoint::FromInt(7), true);
  Stats().AddModifier(frame_, EStatType::Damage, buff, FixedPoint::Zero(), FixedPoint::FromInt(50));
  const EntityHandle spawned = NewEntity();
  frame_.Entities().Add<UnitStats>(spawned);
  // Both copies arrive ownerless, and ownerless modifiers add up instead of replacing each other,
  // so the second does not overwrite the first.
  Stats().CopyBaseModifiersToTarget(frame_, EStatType::Damage, Stats(spawned));

  const auto copied = ModifiersOf(spawned, EStatType::Damage);
  ASSERT_EQ(copied.size(), 2u) << "the owned, non-base +50 % stays behind";
  EXPECT_EQ(copied[0].PercentValue.Raw, 21626) << "33 % = raw 21626 survives the × 100 / 100 round trip";
  EXPECT_EQ(copied[1].PercentValue.Raw, 4587);
  EXPECT_EQ(copied[1].AbsoluteValue.Raw, 100);
  for (const StatModifier& m : copied) {
    EXPECT_EQ(m.Owner, EntityHandle::None);
    EXPECT_TRUE(m.IsBaseModifier);
  }
  // 65536 + 100 + 21626 + 4587 = 91849: the copies count towards the target's value at once.
  EXPECT_EQ(Stats(spawned).GetFinalValue(frame_, EStatType::Damage).Raw, One + 100 + 21626 + 4587);
  EXPECT_TRUE(ModifiersOf(spawned, EStatType::Range).empty());
}

TEST_F(UnitStatsTest, TheDamageMultiplierFollowsTheAbilityAndRangeType) {
  // The four modifiers set damage to 2, skill damage to 1.5, melee to 0.5 and range to 1.25. The
  // result is damage times one of the others, or damage alone: 2 × 1.5 = 3, 2 × 0.5 = 1, 2 × 1.25
  // = 2.5 and 2, so a wrong choice of factor changes the number.
  Stats().AddModifier(frame_, EStatType::Damage, EntityHandle::None, FixedPoint::Zero(), FixedPoint::FromInt(100));
  Stats().AddModifier(frame_, EStatType::SkillDamage, EntityHandle::None, FixedPoint::Zero(), FixedPoint::FromInt(50));
  Stats().AddModifier(frame_, EStatType::MeleeDamage, EntityHandle::None, FixedPoint::Zero(), FixedPoint::FromInt(-50));
  Stats().AddModifier(frame_, EStatType::RangeDamage, EntityHandle::None, FixedPoint::Zero(), FixedPoint::FromInt(25));
  struct Case {
    const char* why;
    EDamageRangeType range;
    EAbilityType ability;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"a skill uses skill damage whatever its range", EDamageRangeType::Melee, EAbilityType::Skill, 3 * One},
      {"a passive skill is not a basic attack", EDamageRangeType::None, EAbilityType::PassiveSkill, 3 * One},
      {"a melee basic attack", EDamageRangeType::Melee, EAbilityType::BasicAttack, One},
      {"a ranged basic attack", EDamageRangeType::Range, EAbilityType::BasicAttack, 2 * One + One / 2},
      {"a basic attack without range type: damage alone", EDamageRangeType::None, EAbilityType::BasicAttack, 2 * One},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Stats().GetFinalDamageMultiplier(frame_, c.range, c.ability).Raw, c.expected) << c.why;
  }
}

TEST_F(UnitStatsTest, RemovingTheComponentOrTheEntityFreesTheThirteenLists) {
  // Handles are noted down beforehand, since the component that holds them can no longer be read
  // once it is removed.
  const auto handlesOf = [&](EntityHandle entity) {
    std::vector<std::uint32_t> handles;
    for (EStatType type : AllStats) handles.push_back(Stats(entity).GetUnitStat(type).StatModifiers.Handle);
    return handles;
  };
  const auto allFreed = [&](const std::vector<std::uint32_t>& handles) {
    for (std::uint32_t handle : handles) {
      lockstep::FrameList<StatModifier> list;
      // A freed list is recognised by its old handle no longer resolving; one that still resolves
      // fails the whole set.
      if (frame_.Heap().TryResolve(lockstep::ListPtr<StatModifier>{handle}, list)) return false;
    }
    return true;
  };
  // Every stat needs a modifier first, because lists are created on demand. Without this the
  // handles would be none, and the check would succeed without any list having been freed.
  const auto modifyAll = [&](EntityHandle entity) {
    for (EStatType type : AllStats) Stats(entity).AddModifier(frame_, type, EntityHandle::None, FixedPoint::Zero(), FixedPoint::FromInt(5));
  };
  modifyAll(unit_);
  const auto removed = handlesOf(unit_);
  frame_.Entities().Remove<UnitStats>(unit_);
  EXPECT_TRUE(allFreed(removed));

  const EntityHandle other = NewEntity();
  frame_.Entities().Add<UnitStats>(other);
  modifyAll(other);
  const auto destroyed = handlesOf(other);
  // Destroying the entity is a second way to lose the component and has to free the lists just as
  // Remove does.
  frame_.Entities().DestroyInstantly(other);
  EXPECT_TRUE(allFreed(destroyed));
}

}  // namespace
}  // namespace sim
