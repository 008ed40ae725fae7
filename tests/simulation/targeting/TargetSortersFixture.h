/*
 * Builds a frame that runs no systems, so that sorters can be compared on hand-placed units with
 * nothing moving or changing them in between. The constructor makes the context and the frame;
 * tests then create units there and collect sorter keys into a list on the heap of the same frame.
 */
#pragma once

// Units for the target sorters on a frame without systems, and sorter keys by tag.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "simulation/core/Frame.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "simulation/targeting/TargetSorters.h"

namespace sim::testing::target_sorters {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

class TargetSorterTest : public ::testing::Test {
 protected:
  TargetSorterTest() {
    context_ = std::make_unique<SimulationContext>(RuntimeConfig{}, std::vector<SystemPtr>{}, 60, &assets_);
    frame_ = std::make_unique<Frame>(*context_);
  }

  EntityHandle MakeUnit(FixedPoint x, FixedPoint health = FixedPoint::FromInt(10), EUnitTags tags = {}) {
    auto& entities = frame_->Entities();
    const EntityHandle entity = entities.Create();
    // Units share the row y = -1 and differ in x, so distances between them are plain differences
    // of x.
    entities.AddOrGet<VeyTransform>(entity).Position = {x, FixedPoint::FromInt(-1), {}};
    entities.AddOrGet<Health>(entity).CurrentHealth = health;
    entities.AddOrGet<Target>(entity);
    entities.AddOrGet<Unit>(entity).Tags = tags;
    return entity;
  }

  lockstep::ListPtr<TargetSorter> Sorters(std::initializer_list<TargetSorter> sorters) {
    auto list = frame_->Heap().AllocateList<TargetSorter>(4);
    auto view = frame_->Heap().ResolveList(list);
    for (const TargetSorter& sorter : sorters) view.Add(sorter);
    return list;
  }

  // Declared first so that it is destroyed last: context_ holds its address, and frame_ is built
  // on context_.
  lockstep::AssetDatabase assets_;
  std::unique_ptr<SimulationContext> context_;
  std::unique_ptr<Frame> frame_;
};

// A tag without a case here, such as that of a key that carries data, yields a sorter with no key
// set.
inline TargetSorter Key(std::int32_t tag) {
  TargetSorter sorter{};
  switch (tag) {
    case TargetSorter::CLOSESTDISTANCE: sorter.ClosestDistance(); break;
    case TargetSorter::PATHEXIT: sorter.PathExit(); break;
    case TargetSorter::RANDOM: sorter.Random(); break;
    case TargetSorter::LESSCURRENTHEALTH: sorter.LessCurrentHealth(); break;
    case TargetSorter::CLOSESTEXIT: sorter.ClosestExit(); break;
    case TargetSorter::FURTHERFROMEXIT: sorter.FurtherFromExit(); break;
    default: break;
  }
  return sorter;
}

}  // namespace sim::testing::target_sorters
