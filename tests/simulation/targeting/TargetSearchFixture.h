/*
 * Supplies the fixture the target search tests share: a frame built without systems, so its
 * entities change only where a test changes them. Tests place creeps with Candidate, adjust
 * settings_ and search through Find, which asks as Player0 and reuses one set of result lists.
 * Validate runs a whole table row and, where the row allows it, puts the same question to the
 * one-target check.
 */
#pragma once

// Candidates for the target search on a frame without systems, and the validation cases' shape.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "simulation/core/Frame.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/targeting/TargetSearch.h"
#include "simulation/targeting/GeneratedRecords.h"

namespace sim::testing::target_search {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::PlayerIndex;

constexpr FixedPoint Fx(std::int64_t value) { return FixedPoint::FromInt(value); }
// Hundredths, exact to the raw unit for the values used here.
constexpr FixedPoint Centi(std::int64_t hundredths) { return FixedPoint::FromRaw(hundredths * 65536 / 100); }

const PlayerIndex Player0 = PlayerIndex::FromIndex(0);
const PlayerIndex Player1 = PlayerIndex::FromIndex(1);

// setUp runs after Validate has reset the frame and the settings and placed the creep, so a row
// states only what differs from a plain enemy in range.
struct ValidationCase {
  const char* why;
  void (*setUp)(Frame& frame, EntityHandle candidate, TargetingSettings& settings);
  bool isAreaEffect;
  EAbilityTargetType targetType;
  bool expected;
};

class TargetSearchTest : public ::testing::Test {
 protected:
  TargetSearchTest() {
    context_ = std::make_unique<SimulationContext>(RuntimeConfig{}, std::vector<SystemPtr>{}, 60, &assets_);
    frame_ = std::make_unique<Frame>(*context_);
    settings_.Alliance = ETargetAlliance::Enemy;
    settings_.RangeType = ERangeType::FiniteRange;
    settings_.Range = Fx(5);
    settings_.MaxTargetCount = 10;
  }

  // A living ground creep at (x, y) owned by `owner`.
  EntityHandle Candidate(PlayerIndex owner, FixedPoint x, FixedPoint y, EUnitType type = EUnitType::Unit) {
    auto& entities = frame_->Entities();
    // The entity gets Target, Health, VeyTransform and Unit because ValidateTarget rejects an
    // entity that lacks one of them.
    const EntityHandle entity = entities.Create();
    entities.AddOrGet<Owner>(entity).Player = owner;
    auto& target = entities.AddOrGet<Target>(entity);
    target.MovementSpace = EMovementSpace::Ground;
    target.OwnerPlayerRef = owner;
    auto& health = entities.AddOrGet<Health>(entity);
    health.MaxHealth = Fx(10);
    health.CurrentHealth = Fx(10);
    entities.AddOrGet<VeyTransform>(entity).Position = {x, y, {}};
    auto& unit = entities.AddOrGet<Unit>(entity);
    unit.UnitType = type;
    unit.MovementSpace = EMovementSpace::Ground;
    return entity;
  }

  std::vector<EntityHandle> Find(FixedVector2 center = {{}, Fx(-1)}, EntityHandle source = EntityHandle::None,
                                 bool isAreaEffect = false,
                                 EAbilityTargetType targetType = EAbilityTargetType::Melee) {
    TargetSearcher::FindTargets(*frame_, center, Player0, settings_, source, isAreaEffect, nullptr, targetType,
                                lists_);
    // Returned by value, so a test can keep the result while later searches reuse lists_.
    return lists_.Result;
  }

  // One validation case on a fresh frame: a candidate enemy creep at (1, -1), searched for and
  // validated around (0, -1).
  void Validate(const ValidationCase& c) {
    // A new frame and default settings keep a row from seeing the entities or flags of the row
    // before.
    frame_ = std::make_unique<Frame>(*context_);
    settings_ = TargetingSettings{};
    settings_.Alliance = ETargetAlliance::Enemy;
    settings_.Range = Fx(5);
    settings_.MaxTargetCount = 10;
    const EntityHandle candidate = Candidate(Player1, Fx(1), Fx(-1));
    c.setUp(*frame_, candidate, settings_);
    const bool found = !Find({{}, Fx(-1)}, EntityHandle::None, c.isAreaEffect, c.targetType).empty();
    EXPECT_EQ(found, c.expected) << c.why;
    // The ValidateTarget call below takes no target type and passes false for the area effect, so
    // only melee rows without an area effect can be compared with it.
    if (c.targetType == EAbilityTargetType::Melee && !c.isAreaEffect) {
      EXPECT_EQ(TargetSearcher::ValidateTarget(*frame_, {{}, Fx(-1)}, Player0, settings_, settings_.Range, candidate,
                                               EntityHandle::None, false),
                c.expected)
          << c.why;
    }
  }

  // The order of these members matters: context_ is given the address of assets_ and frame_ is
  // built from context_, and destruction runs in reverse, frame first.
  lockstep::AssetDatabase assets_;
  std::unique_ptr<SimulationContext> context_;
  std::unique_ptr<Frame> frame_;
  TargetingSettings settings_{};
  TargetSearcher::SearchLists lists_;
};

}  // namespace sim::testing::target_search
