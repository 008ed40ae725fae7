/*
 * Sets up one parent entity on a fresh frame and lets a test hang children on it through
 * Parent::Initialize, which fills the parent's Children list. Tests then run a system or change
 * the entities and read back the list and the positions. The systems are registered so that their
 * signals reach them; updates are called by the tests themselves.
 */
#pragma once

// A parent and its children on a frame of the children, parent and unit signal systems.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/core/Frame.h"
#include "simulation/lifecycle/ChildrenSystem.h"
#include "simulation/units/ParentSystem.h"
#include "simulation/lifecycle/UnitSystemSignalsOnly.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim::testing::children {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;

class ChildrenTest : public ::testing::Test {
 protected:
  // The parent is placed in the body because Placed needs the finished frame. It stands at (1, 2)
  // and children start at (9, 9), so a child that follows visibly moves.
  ChildrenTest() : context_(RuntimeConfig{}, Systems(), 60), frame_(context_) { parent_ = Placed(1, 2); }

  static std::vector<SystemPtr> Systems() {
    std::vector<SystemPtr> roots;
    roots.push_back(std::make_unique<ParentSystem>());
    roots.push_back(std::make_unique<ChildrenSystem>());
    roots.push_back(std::make_unique<UnitSystemSignalsOnly>());
    return roots;
  }

  EntityHandle Placed(std::int64_t x, std::int64_t y) {
    const EntityHandle entity = frame_.Entities().Create();
    frame_.Entities().AddOrGet<VeyTransform>(entity).Position = {FixedPoint::FromInt(x), FixedPoint::FromInt(y),
                                                                 FixedPoint{}};
    return entity;
  }
  EntityHandle Attach(ChildLinkOptions options = {}) {
    const EntityHandle child = Placed(9, 9);
    frame_.Entities().AddOrGet<Parent>(child).Initialize(frame_, parent_, child, EAttachPoint::Head, options);
    return child;
  }
  // Copies the handles in list order. Call it after at least one Attach, since nothing else here
  // gives the parent its Children component.
  std::vector<EntityHandle> Listed() {
    std::vector<EntityHandle> out;
    auto list = frame_.Heap().ResolveList(frame_.Entities().Get<Children>(parent_).List);
    for (std::int32_t i = 0; i < list.Count(); ++i) out.push_back(list[i]);
    return out;
  }
  FixedVector3 PositionOf(EntityHandle entity) { return frame_.Entities().Get<VeyTransform>(entity).Position; }

  SimulationContext context_;
  Frame frame_;
  EntityHandle parent_;
};

}  // namespace sim::testing::children
