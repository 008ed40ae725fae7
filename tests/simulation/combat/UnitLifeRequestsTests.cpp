// Where combat needs a unit's life it raises a request the life cycle answers: each request is
// raised at the point the effect or buff reaches it, with its arguments, and nothing of it is done
// here (no life cycle in this binary).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "simulation/combat/Modifiers.h"
#include "simulation/combat/TargetEffects.h"
#include "simulation/combat/UnitEventActions.h"
#include "simulation/targeting/TargetMethods.h"
#include "tests/simulation/combat/UnitEffectFixture.h"
#include "tests/support/LayerSystems.h"
#include "tests/support/UnitLifeRequests.h"

namespace sim::testing::unit_effect {
namespace {

using lockstep::PlayerIndex;

constexpr AssetId Sheep{504};

// Records each polymorph's announcement of the unit it replaced, running a test's check as it is
// raised (the rules' shiny mark is handed on there in a match).
class Replacements : public ListedSystem, public ISignalOnUnitPolymorphed {
 public:
  Replacements() : ListedSystem("Replacements", lockstep::SystemKind::SignalOnly) {}
  void OnUnitPolymorphed(Frame& f, EntityHandle unit, EntityHandle replacement) override {
    if (AtRaise) AtRaise(f, unit, replacement);
    Raised.emplace_back(unit, replacement);
  }
  std::vector<std::pair<EntityHandle, EntityHandle>> Raised;
  std::function<void(Frame&, EntityHandle, EntityHandle)> AtRaise;
};

template <typename T>
T Zeroed() {
  T value;
  std::memset(static_cast<void*>(&value), 0, sizeof value);
  return value;
}

class UnitLifeRequestsTest : public UnitEffectTest {
 protected:
  UnitLifeRequestsTest() : UnitEffectTest(WithRecorder(WithRecorder(LayerSystems(), recorder_), replacementRecorder_)) {
    requests_ = recorder_;
    replacements_ = replacementRecorder_;
    AddKind(Sheep, lockstep::EntityPrototypeRef{9100});
  }

  static std::string N(EntityHandle entity) { return UnitLifeRequests::Name(entity); }

  // A buff list of one behaviour applied to the target by player 0.
  void AddBuff(EntityHandle target, const BuffBehavior& behaviour, EntityHandle source) {
    const auto list = frame_.Heap().AllocateList<BuffBehavior>(1);
    frame_.Heap().ResolveList(list).Add(behaviour);
    ASSERT_TRUE(ModifierUtils::AddModifier(frame_, source, target, Utf8String24{}, list, {}, {}, {},
                                           ModifierTappableSettings{}, Player0, ModifierFlags{}));
    frame_.Heap().Free(list);
  }

  // A creep whose behaviour of id 1 (at list index 0) is running.
  EntityHandle RunningCreep() {
    const EntityHandle creep = Creep(Player1, Fx(1), Fx(-2), Fx(100));
    ModifierUtils::Initialize(frame_, frame_.Entities().AddOrGet<Modifiers>(creep));
    Unit& unit = frame_.Entities().Get<Unit>(creep);
    unit.Level = 2;
    unit.Behaviors = frame_.Heap().AllocateList<UnitBehavior>(1);
    UnitBehavior behaviour = UnitBehavior::FromAbility(BlankAbility());
    behaviour.SetId(1);
    frame_.Heap().ResolveList(unit.Behaviors).Add(behaviour);
    frame_.Entities().Get<Unit>(creep).RunningBehaviourId = 1;
    return creep;
  }

  // A polymorph on the creep into the kind, player 0's buff, stepped once.
  void Polymorph(EntityHandle creep, AssetId kind) {
    auto polymorph = Zeroed<BuffBehavior>();
    auto& self = *polymorph.Polymorph();
    self.Flags = EPolymorphFlags::DontWaitForVisualEffects;
    self.Duration = Fx(1);
    self.PerformTime = Fx(1);
    self.UnitGround = AssetRefUnitSettings{kind};
    self.UnitFlying = AssetRefUnitSettings{kind};
    self.UnitHero = AssetRefUnitSettings{kind};
    AddBuff(creep, polymorph, Creep(Player0, Fx(0), Fx(2)));
    ModifierUtils::Update(frame_, creep);
  }

  static inline UnitLifeRequests* recorder_ = nullptr;
  static inline Replacements* replacementRecorder_ = nullptr;
  UnitLifeRequests* requests_ = nullptr;
  Replacements* replacements_ = nullptr;
};

TEST_F(UnitLifeRequestsTest, EachEffectAndBuffRaisesItsRequestWhereItNeedsTheUnitsLife) {
  struct Case {
    const char* Action;
    // Sets up, then triggers; returns the requests expected, in order.
    std::function<std::vector<std::string>()> Trigger;
    // What holds when each request is raised.
    std::function<void(Frame&, const std::string&)> AtRequest;
  };
  const Case cases[] = {
      {"the unit effect spawns a unit",
       [&] {
         const EntityHandle source = Source();
         Apply(Effect(Footman), source, EntityHandle::None, FixedVector3{Fx(3), Fx(-4), {}});
         // The prefab's entity, the only one with health.
         EntityHandle made = EntityHandle::None;
         frame_.Entities().ForEach<Health>([&](EntityHandle entity, Health&) { made = entity; });
         return std::vector<std::string>{"InitializeUnit " + N(made) + " p0 settings 501 level 0 source " + N(source) +
                                         " upgrade 0 spawner 0"};
       },
       [](Frame& f, const std::string& request) {
         // The entity is the prefab's, at its place; the unit's life has not begun.
         const std::int32_t index = std::stoi(request.substr(request.find('#') + 1));
         std::int32_t found = 0;
         f.Entities().ForEach<Health>([&](EntityHandle entity, Health&) {
           if (entity.Index != index) return;
           ++found;
           EXPECT_FALSE(f.Entities().Has<Unit>(entity));
           EXPECT_EQ(f.Entities().Get<VeyTransform>(entity).Position, (FixedVector3{Fx(3), Fx(-4), {}}));
         });
         EXPECT_EQ(found, 1);
       }},
      {"the unit effect spawns a squad member",
       [&] {
         TargetEffect_Unit effect = Effect(Footman, 1);
         effect.Flags = EUnitTargetEffectFlags::SpawnAsSquad;
         UnitSpawnPositionPattern pattern{};
         pattern.outside_Circumference()->Radius = Fx(1);
         effect.PositionPattern = frame_.Heap().AllocateList<UnitSpawnPositionPattern>(1);
         frame_.Heap().ResolveList(effect.PositionPattern).Add(pattern);
         const EntityHandle source = Source();
         Apply(effect, source, EntityHandle::None, {Fx(4), Fx(-6), {}});
         EntityHandle made = EntityHandle::None;
         frame_.Entities().ForEach<Health>([&](EntityHandle entity, Health&) {
           if (!frame_.Entities().Has<Unit>(entity)) made = entity;
         });
         return std::vector<std::string>{"InitializeUnit " + N(made) + " p0 settings 501 level 0 source " + N(source) +
                                             " upgrade 0 spawner 0",
                                         "InitializeSpawn " + N(made) + " duration 0 flags 0000"};
       },
       [](Frame& f, const std::string& request) {
         // The squad is made after the member's spawn phase begins.
         if (request.rfind("InitializeSpawn", 0) == 0) {
           EXPECT_EQ(f.Entities().Count<Squad>(), 0);
         }
       }},
      {"a stun buff starts and ends",
       [&] {
         const EntityHandle creep = RunningCreep();
         BuffBehavior stun{};
         static_cast<void>(stun.Stun());
         AddBuff(creep, stun, Source());
         ModifierUtils::RemoveAll(frame_, creep, {.includeNotRemovable = true});
         return std::vector<std::string>{"StopBehaviour " + N(creep) + " 0", "SetUnitStunned " + N(creep) + " on",
                                         "SetUnitStunned " + N(creep) + " off"};
       },
       [](Frame& f, const std::string& request) {
         // Nothing is stunned here: the count is the unit's life's to keep.
         f.Entities().ForEach<Unit>([&](EntityHandle, Unit& unit) { EXPECT_EQ(unit.StunCount, 0) << request; });
       }},
      {"the run-behaviour effect on a projectile",
       [&] {
         UnitBehavior_Ability boom = BlankAbility();
         boom.Name = Utf8String16::FromString("boom");
         const EntityHandle shooter = Caster({boom});
         TargetEffect run = Zeroed<TargetEffect>();
         run.RunBehavior()->Name = Utf8String16::FromString("boom");
         const auto effects = frame_.Heap().AllocateList<TargetEffect>(1);
         frame_.Heap().ResolveList(effects).Add(run);
         const EntityHandle projectile = frame_.Entities().Create();
         frame_.Entities().AddOrGet<Projectile>(projectile).SourceEntity = shooter;
         TargetEffectUtils::ApplyEffects(frame_, effects, Player1, projectile, CreateTargetPosition(FixedVector3{}),
                                         EDamageRangeType::Range, {}, ERangeType::FiniteRange);
         return std::vector<std::string>{"RunBehaviourNow " + N(shooter) + " 0 p1"};
       },
       [](Frame& f, const std::string&) {
         // The request is the answer's to set, on its copy.
         f.Entities().ForEach<Unit>([&](EntityHandle, Unit& unit) {
           lockstep::FrameList<UnitBehavior> list;
           if (!f.Heap().TryResolve(unit.Behaviors, list) || list.Count() == 0) return;
           EXPECT_FALSE(list[0].TryAbility()->CastRequested);
         });
       }},
      {"a cast event action",
       [&] {
         UnitBehavior_Ability riposte = BlankAbility();
         riposte.Name = Utf8String16::FromString("riposte");
         const EntityHandle unit = Caster({BlankAbility(), riposte});
         UnitAbilities cast = Zeroed<UnitAbilities>();
         cast.CastAbility()->AbilityName = Utf8String16::FromString("riposte");
         UnitEventActions::Run(frame_, unit, cast);
         EXPECT_FALSE(AbilityOf(unit, 1).CastRequested) << "the request lives only during the action";
         return std::vector<std::string>{"CastAbility " + N(unit) + " 1"};
       },
       [](Frame& f, const std::string&) {
         f.Entities().ForEach<Unit>([&](EntityHandle, Unit& unit) {
           lockstep::FrameList<UnitBehavior> list;
           if (!f.Heap().TryResolve(unit.Behaviors, list) || list.Count() < 2) return;
           EXPECT_TRUE(list[1].TryAbility()->CastRequested) << "the named ability is asked to cast";
         });
       }},
      {"a polymorph replaces its unit",
       [&] {
         const EntityHandle creep = RunningCreep();
         const std::size_t before = requests_->Raised.size();
         Polymorph(creep, Sheep);
         EXPECT_GT(requests_->Raised.size(), before);
         EntityHandle sheep = EntityHandle::None;
         frame_.Entities().ForEach<Health>([&](EntityHandle entity, Health&) {
           if (!frame_.Entities().Has<Unit>(entity)) sheep = entity;
         });
         // The rest of the replacement waits for the new unit, which the unit's life sets up.
         return std::vector<std::string>{"InitializeUnit " + N(sheep) + " p1 settings 504 level 2 source #0 upgrade 1 spawner 0"};
       },
       [](Frame& f, const std::string& request) {
         // The new entity is the sheep's prefab at the creep's place, not yet a unit.
         const std::int32_t index = std::stoi(request.substr(request.find('#') + 1));
         f.Entities().ForEach<Health>([&](EntityHandle entity, Health&) {
           if (entity.Index != index) return;
           EXPECT_FALSE(f.Entities().Has<Unit>(entity));
           EXPECT_EQ(f.Entities().Get<VeyTransform>(entity).Position, (FixedVector3{Fx(1), Fx(-2), {}}));
         });
       }},
      {"a teleport takes its unit away and brings it back",
       [&] {
         const EntityHandle creep = Creep(Player1, Fx(1), Fx(-2), Fx(100));
         ModifierUtils::Initialize(frame_, frame_.Entities().AddOrGet<Modifiers>(creep));
         auto teleport = Zeroed<BuffBehavior>();
         teleport.Teleport()->TeleportByDistanceSetting.DistanceToTeleport = Fx(1);
         AddBuff(creep, teleport, Source());
         ModifierUtils::RemoveAll(frame_, creep, {.includeNotRemovable = true});
         return std::vector<std::string>{"DisappearEntity " + N(creep), "ReappearEntity " + N(creep)};
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Action);
    requests_->Raised.clear();
    requests_->AtRequest = c.AtRequest;
    const std::vector<std::string> expected = c.Trigger();
    EXPECT_EQ(requests_->Raised, expected);
    requests_->AtRequest = nullptr;
  }
}

// The polymorph announces the unit it replaced once the new unit is made and set up, before it
// copies the creep's wave and path and retires the creep; nothing when it made no unit.
TEST_F(UnitLifeRequestsTest, APolymorphAnnouncesTheReplacedUnitOnceItsReplacementIsMade) {
  constexpr AssetId Unknown{999};
  for (const AssetId kind : {Sheep, Unknown}) {
    SCOPED_TRACE(kind == Sheep ? "a known kind" : "an unknown kind");
    requests_->Raised.clear();
    replacements_->Raised.clear();
    const EntityHandle creep = RunningCreep();
    frame_.Entities().Get<Unit>(creep).GoldReward = 4;
    frame_.Entities().AddOrGet<WaveCreep>(creep).Type = WaveCreepType::Booster;
    std::size_t setUpRequests = 0;
    replacements_->AtRaise = [&](Frame& f, EntityHandle unit, EntityHandle replacement) {
      setUpRequests = requests_->Raised.size();
      EXPECT_EQ(f.Entities().Get<Unit>(unit).GoldReward, 4) << "the replaced unit still pays";
      EXPECT_FALSE(f.Entities().Has<TimeToLive>(unit));
      EXPECT_FALSE(f.Entities().Has<WaveCreep>(replacement)) << "the wave is copied after";
    };
    Polymorph(creep, kind);
    replacements_->AtRaise = nullptr;
    if (kind != Sheep) {
      EXPECT_TRUE(replacements_->Raised.empty());
      continue;
    }
    ASSERT_EQ(replacements_->Raised.size(), 1u);
    const auto [unit, replacement] = replacements_->Raised[0];
    EXPECT_EQ(unit, creep);
    EXPECT_EQ(requests_->Raised.at(setUpRequests - 1).rfind("InitializeUnit " + N(replacement), 0), 0u)
        << "raised right after the new unit's set-up";
    EXPECT_EQ(frame_.Entities().Get<WaveCreep>(replacement).Type, WaveCreepType::Booster);
    EXPECT_TRUE(frame_.Entities().Has<TimeToLive>(creep));
  }
}

}  // namespace
}  // namespace sim::testing::unit_effect
