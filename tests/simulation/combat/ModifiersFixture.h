/*
 * Builds units that can carry buffs, applies modifier effects to them and reads back the results.
 * The free functions make single buff behaviours; Effect packs them into a list on the frame heap
 * and Apply sends them through ModifierUtils::ApplyEffect. Tick then advances the modifiers of one
 * unit directly, without running the frame's systems, so tests decide exactly how many updates
 * pass. ModifiersOf, Pending and Events return copies of what the frame holds afterwards.
 */
#pragma once

// Units that carry everything the buff kinds act on, on a frame of the combat layer's systems (or
// of the system list a derived fixture passes), in the Match state.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/combat/BuffKinds.h"
#include "simulation/combat/ModifierSteps.h"
#include "simulation/combat/Modifiers.h"
#include "simulation/combat/TargetEffects.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/combat/GeneratedAssets.h"
#include "tests/support/LayerSystems.h"
#include "tests/support/MatchStateStandIn.h"

namespace sim::testing::modifiers {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::PlayerIndex;

inline FixedPoint Fx(std::int64_t value) { return FixedPoint::FromInt(value); }
inline FixedPoint Ratio(std::int64_t numerator, std::int64_t denominator) { return FixedPoint::FromRatio(numerator, denominator); }

inline const PlayerIndex P0 = PlayerIndex::FromIndex(0);
inline const PlayerIndex P1 = PlayerIndex::FromIndex(1);

// The accessor named after a kind selects that kind in the behaviour and returns its fields, which
// is how the builders here work.
inline BuffBehavior Stats(EStatType type, FixedPoint percent) {
  BuffBehavior behaviour{};
  behaviour.Stats()->StatType = type;
  behaviour.Stats()->PercentValue = percent;
  return behaviour;
}

// The values are passed on unchecked: a maximum of -1 gives a modifier that finishes on its first
// update, which tests use to end several at once.
inline BuffBehavior Duration(FixedPoint min, FixedPoint max) {
  BuffBehavior behaviour{};
  behaviour.Duration()->MinDuration = min;
  behaviour.Duration()->MaxDuration = max;
  return behaviour;
}

// Minimum and maximum are equal, so no random roll affects the total. A zero tickTime means the
// default of 0.2 s: 10 health over 1 s becomes 5 ticks of 2. The percentage is in whole percent,
// so 10 on a unit of 500 health is 50, or 5 ticks of 10.
inline BuffBehavior HealthOverTime(FixedPoint totalTime, FixedPoint tickTime, FixedPoint health, FixedPoint percentage = {}) {
  BuffBehavior behaviour{};
  auto& self = *behaviour.HealthOverTime();
  self.Action = EHealthAction::Remove;
  self.TotalTime = totalTime;
  self.TickTime = tickTime;
  self.TotalHealthMin = health;
  self.TotalHealthMax = health;
  self.TotalHealthPercentage = percentage;
  return behaviour;
}

// For most kinds selecting the tag is enough, so the accessor's result is dropped. A tag without a
// case comes back as a blank behaviour, not as an error, so a test of a further kind needs its
// case here first.
inline BuffBehavior Kind(std::int32_t tag) {
  BuffBehavior behaviour{};
  switch (tag) {
    case BuffBehavior::STUN: (void)behaviour.Stun(); break;
    case BuffBehavior::INVULNERABLE: (void)behaviour.Invulnerable(); break;
    case BuffBehavior::RETURNDAMAGE: (void)behaviour.ReturnDamage(); break;
    case BuffBehavior::UNBLOCKABLE: (void)behaviour.Unblockable(); break;
    case BuffBehavior::UNTARGETABLE: (void)behaviour.Untargetable(); break;
    case BuffBehavior::UNTARGETABLEBYUNITTYPE: behaviour.UntargetableByUnitType()->Type = EUnitType::Tower; break;
    case BuffBehavior::UNTARGETABLEBYRANGED: (void)behaviour.UntargetableByRanged(); break;
    case BuffBehavior::UNTARGETABLEBYAREAEFFECT: (void)behaviour.UntargetableByAreaEffect(); break;
    case BuffBehavior::FEAR: (void)behaviour.Fear(); break;
    case BuffBehavior::CHANGEIDLE: behaviour.ChangeIdle()->IdleIndex = 2; break;
    case BuffBehavior::FOLLOWTARGET: (void)behaviour.FollowTarget(); break;
    default: break;
  }
  return behaviour;
}

// The members are public because some tests keep setup lambdas that take a ModifiersTest&, and a
// derived test may not reach protected members through a reference to its base.
class ModifiersTest : public ::testing::Test {
 public:
  static constexpr lockstep::AssetId EffectAnimationsId{500};

  ModifiersTest() : ModifiersTest(LayerSystems()) {}
  // The order matters: the context is given the asset database, the frame is built on the context,
  // and NewUnit needs the frame. The source unit therefore comes last.
  explicit ModifiersTest(std::vector<SystemPtr> systems) {
    auto animations = std::make_unique<AnimationSettings>();
    animations->Id = EffectAnimationsId;
    Animation idle{};
    idle.Id = 1;
    idle.animationName = ANIMATION_NAME_ENUM::IDLE1;
    idle.Duration = Fx(1);
    animations->animations.push_back(idle);
    assets_.Add(std::move(animations));
    context_ = std::make_unique<SimulationContext>(RuntimeConfig{}, std::move(systems), 60, &assets_);
    frame_ = std::make_unique<Frame>(*context_);
    SetGameplayState(F(), EGameplayState::Match);
    source_ = NewUnit(P0);
  }

  lockstep::EntityStore& Store() { return frame_->Entities(); }
  Frame& F() { return *frame_; }

  // The default owner is player 1, the opponent of source_. Base health 500 and gold reward 10 are
  // figures the tests calculate with: a gold change of one half pays 5.
  EntityHandle NewUnit(PlayerIndex owner = P1, std::uint16_t goldReward = 10) {
    UnitSettings settings{};
    settings.Health.BaseHealth = Fx(500);
    const EntityHandle entity = Store().Create();
    Store().AddOrGet<VeyTransform>(entity);
    Store().AddOrGet<Owner>(entity).Player = owner;
    Store().AddOrGet<Health>(entity).Initialize(F(), settings, 1);
    Store().AddOrGet<UnitStats>(entity).Initialize(F());
    Unit& unit = Store().AddOrGet<Unit>(entity);
    unit.GoldReward = goldReward;
    unit.UnitType = EUnitType::Unit;
    Store().AddOrGet<Block>(entity);
    Store().AddOrGet<Animator>(entity);
    Store().AddOrGet<Modifiers>(entity);
    return entity;
  }

  lockstep::ListPtr<BuffBehavior> Behaviours(const std::vector<BuffBehavior>& behaviours) {
    // Room for one entry is requested even when there are no behaviours, so the list is never
    // allocated with a capacity of zero.
    auto list = F().Heap().AllocateList<BuffBehavior>(static_cast<std::int32_t>(std::max<std::size_t>(1, behaviours.size())));
    for (const BuffBehavior& behaviour : behaviours) F().Heap().ResolveList(list).Add(behaviour);
    return list;
  }

  // The default empty id makes each application a new modifier; with a non-empty id a second one
  // renews the first. Other fields stay zero and can be set on the result before Apply.
  TargetEffect_Modifier Effect(const std::vector<BuffBehavior>& behaviours, const char* id = "",
                               ModifierFlags flags = ModifierFlags{}) {
    TargetEffect_Modifier effect{};
    effect.Id = Utf8String24::FromString(id);
    effect.Flags = flags;
    effect.Behaviors = Behaviours(behaviours);
    return effect;
  }

  // The player is passed apart from the source, so a test can apply a modifier as player 1 while
  // the source unit belongs to player 0.
  void Apply(const TargetEffect_Modifier& effect, EntityHandle target, EntityHandle source, PlayerIndex player = P0) {
    ModifierUtils::ApplyEffect(F(), effect, source, CreateTargetPosition(F(), target, EAttachPoint::Floor, {}), player,
                               FixedPoint::Zero(), ERangeType::FiniteRange);
  }
  void Apply(const TargetEffect_Modifier& effect, EntityHandle target) { Apply(effect, target, source_); }

  std::vector<EntityHandle> ModifiersOf(EntityHandle entity) {
    std::vector<EntityHandle> result;
    lockstep::FrameList<EntityHandle> list;
    // A list that doesn't resolve counts as no modifiers. The result is a copy in list order, so
    // it stays usable while updates remove entries.
    if (!F().Heap().TryResolve(Store().Get<Modifiers>(entity).ModifierList, list)) return result;
    for (std::int32_t i = 0; i < list.Count(); ++i) result.push_back(list.Get(i));
    return result;
  }

  // Tick doesn't apply the queue, so its growth across a Tick shows how many health ticks fired.
  // Only the values are returned, not whether they heal or harm.
  std::vector<FixedPoint> Pending(EntityHandle entity) {
    std::vector<FixedPoint> values;
    lockstep::FrameList<HealthData> list;
    if (!F().Heap().TryResolve(Store().Get<Health>(entity).PendingDamages, list)) return values;
    for (std::int32_t i = 0; i < list.Count(); ++i) values.push_back(list.Get(i).Value);
    return values;
  }

  // Dispatching also uses the events up. Tests call this once and drop the result before the step
  // they examine, so that the next call reports that step alone.
  std::vector<std::int32_t> Events() {
    std::vector<std::int32_t> kinds;
    F().Events().Dispatch(F().Number(), [&](std::int32_t kind, const lockstep::SimulationEvent&) { kinds.push_back(kind); });
    return kinds;
  }
  static int Count(const std::vector<std::int32_t>& kinds, std::int32_t kind) {
    return static_cast<int>(std::count(kinds.begin(), kinds.end(), kind));
  }

  // A modifier of 3 s survives 180 updates and ends on the 181st.
  void Tick(EntityHandle entity, int times = 1) {
    for (int i = 0; i < times; ++i) ModifierUtils::Update(F(), entity);
  }

  // Declared before the context and the frame, so it is destroyed after them; the context holds
  // its address.
  lockstep::AssetDatabase assets_;
  std::unique_ptr<SimulationContext> context_;
  std::unique_ptr<Frame> frame_;
  EntityHandle source_ = EntityHandle::None;
};

}  // namespace sim::testing::modifiers
