/*
 * Registers a small set of unit kinds and the prefabs behind them, then lets a test apply a unit
 * effect and see which units it added. The constructor fills the asset store, so effects built
 * later can refer to kinds by id alone. A typical test takes a source entity, builds an effect,
 * adjusts its fields and passes both to the apply helper, which compares the frame's units before
 * and after.
 */
#pragma once

// Unit kinds and prefabs for the unit effect's tests, on the paths of the combat fixture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/lockstep/FrameRandom.h"
#include "platform/lockstep/Log.h"
#include "simulation/combat/TargetEffects.h"
#include "simulation/combat/UnitEffect.h"
#include "simulation/core/Extensions.h"
#include "simulation/definitions/EntityPrototypes.h"
#include "simulation/units/ConfigurationValue.h"
#include "simulation/units/SpawnCount.h"
#include "tests/simulation/combat/PathsFixture.h"

namespace sim::testing::unit_effect {

using lockstep::AssetId;
using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;

constexpr AssetId Footman{501};
constexpr AssetId Archer{502};
constexpr AssetId Walker{503};  // a unit kind whose prefab follows paths

class UnitEffectTest : public PathsCombatTest {
 protected:
  UnitEffectTest() : UnitEffectTest(LayerSystems()) {}
  explicit UnitEffectTest(std::vector<SystemPtr> systems) : PathsCombatTest(std::move(systems)) {
    // A fixed seed makes the frame's random draws, and so any outcome that depends on them, repeat
    // from run to run.
    frame_.Globals().RngSession = lockstep::FrameRandom::FromSeed(11);
    AddPrefab<Health_Prototype>(AssetId{9100});
    AddPrefab<FollowPath_Prototype>(AssetId{9101});
    // Footman and Archer share prefab 9100 and the same base health, so their ids alone tell them
    // apart. Walker's prefab carries FollowPath and no Health.
    AddKind(Footman, lockstep::EntityPrototypeRef{9100});
    AddKind(Archer, lockstep::EntityPrototypeRef{9100});
    AddKind(Walker, lockstep::EntityPrototypeRef{9101});
  }

  // A prefab with a transform and the one other component.
  template <typename Prototype>
  void AddPrefab(AssetId id) {
    auto prefab = std::make_unique<EntityPrototypeAsset>();
    prefab->Id = id;
    prefab->Components.push_back(std::make_unique<VeyTransform_Prototype>());
    prefab->Components.push_back(std::make_unique<Prototype>());
    // Sorting must come before the move below, which empties the local pointer.
    SortByComponentTypeId(prefab->Components);
    assets_.Add(std::move(prefab));
  }

  void AddKind(AssetId id, lockstep::EntityPrototypeRef prefab) {
    auto settings = std::make_unique<UnitSettings>();
    settings->Id = id;
    settings->Prefab = prefab;
    settings->Health.BaseHealth = Fx(100);
    assets_.Add(std::move(settings));
  }

  static TargetEffect_Unit Effect(AssetId kind = Footman, std::int32_t count = 1) {
    TargetEffect_Unit effect;
    // Clears the fields not set below, so a test changes just what it is about.
    std::memset(static_cast<void*>(&effect), 0, sizeof effect);
    effect.Unit = AssetRefUnitSettings{kind};
    effect.Count = count;
    effect.Creep01Chance = Fx(50);
    effect.MinStartingDelay = 1;
    return effect;
  }

  static TargetPosition At(FixedVector3 position, EntityHandle target = EntityHandle::None) {
    TargetPosition where{};
    where.Target = target;
    where.LastKnownPosition = position;
    where.SubPath = -1;
    return where;
  }

  // Returns the entities that hold a Unit now and did not before the effect. A spawned entity that
  // has not been given its Unit is missing from the result.
  std::vector<EntityHandle> Apply(const TargetEffect_Unit& effect, EntityHandle source, EntityHandle target,
                                  FixedVector3 position = {}) {
    const std::vector<EntityHandle> before = Units();
    UnitEffects::Apply(frame_, effect, source, target, Player0, At(position, target));
    std::vector<EntityHandle> spawned;
    for (const EntityHandle unit : Units()) {
      if (std::find(before.begin(), before.end(), unit) == before.end()) spawned.push_back(unit);
    }
    return spawned;
  }

  std::vector<EntityHandle> Units() {
    std::vector<EntityHandle> units;
    frame_.Entities().ForEach<Unit>([&](EntityHandle entity, Unit&) { units.push_back(entity); });
    return units;
  }

  // Has a place and an owner but no Unit, so Units() passes over it and it is not mistaken for a
  // spawn.
  EntityHandle Source() {
    const EntityHandle source = frame_.Entities().Create();
    frame_.Entities().AddOrGet<VeyTransform>(source).Position = {Fx(2), Fx(-3), {}};
    frame_.Entities().AddOrGet<Owner>(source).Player = Player0;
    return source;
  }

};

}  // namespace sim::testing::unit_effect
