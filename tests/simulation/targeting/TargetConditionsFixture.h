/*
 * Gives the condition tests a frame, simple units, heap lists and a short form of the entity
 * check. Tests build a condition, change the unit it looks at, and call Check.
 */
#pragma once

// Units for the target conditions on a frame without systems.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "simulation/core/Frame.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "simulation/targeting/TargetSearch.h"

namespace sim::testing::target_conditions {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

constexpr FixedPoint Fx(std::int64_t value) { return FixedPoint::FromInt(value); }

class TargetConditionTest : public ::testing::Test {
 protected:
  TargetConditionTest() {
    context_ = std::make_unique<SimulationContext>(RuntimeConfig{}, std::vector<SystemPtr>{}, 60, &assets_);
    frame_ = std::make_unique<Frame>(*context_);
  }

  // Starts at full health, 100 of 100, at height y = -1, so a test changes just the fields its
  // condition reads.
  EntityHandle MakeUnit(FixedPoint x = {}, EUnitTags tags = {}) {
    auto& entities = frame_->Entities();
    const EntityHandle entity = entities.Create();
    entities.AddOrGet<VeyTransform>(entity).Position = {x, Fx(-1), {}};
    auto& health = entities.AddOrGet<Health>(entity);
    health.MaxHealth = Fx(100);
    health.CurrentHealth = Fx(100);
    entities.AddOrGet<Unit>(entity).Tags = tags;
    return entity;
  }

  // Allocates on the frame heap and returns the pointer alone. The list lives until something
  // frees it, such as Deinitialize on the record that holds it.
  template <typename T>
  lockstep::ListPtr<T> List(std::initializer_list<T> values) {
    auto list = frame_->Heap().AllocateList<T>(4);
    auto view = frame_->Heap().ResolveList(list);
    for (const T& value : values) view.Add(value);
    return list;
  }

  bool Check(const TargetCondition& condition, EntityHandle target) {
    return condition.Check(*frame_, target, EntityHandle::None);
  }

  // Declared before the context, which is given its address. Members are destroyed in reverse
  // order, so the database outlives both context and frame.
  lockstep::AssetDatabase assets_;
  std::unique_ptr<SimulationContext> context_;
  std::unique_ptr<Frame> frame_;
};

}  // namespace sim::testing::target_conditions
