/*
 * Supplies the world the path tests run in: a frame in the Match state, a path made of node
 * entities, and creeps that follow it. The constructor hands its systems to the context and keeps
 * plain pointers to some, so tests can step movement directly and read which creeps have
 * completed. Paths are authored for player 1, and FollowPath::Start works out the owner's side. A
 * derived fixture can pass in further systems.
 */
#pragma once

// A board with one authored path and creeps walking it through the movement and path systems, in the Match state.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/targeting/FollowPathSystem.h"
#include "simulation/targeting/MovementSystem.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "tests/support/MatchStateStandIn.h"

namespace sim::testing::follow_path {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;
using lockstep::PlayerIndex;

const PlayerIndex Player0 = PlayerIndex::FromIndex(0);
const PlayerIndex Player1 = PlayerIndex::FromIndex(1);

inline FixedPoint F(std::int64_t value) { return FixedPoint::FromInt(value); }
inline FixedVector2 V(std::int64_t x, std::int64_t y) { return {F(x), F(y)}; }

// Keeps completions in the order they are signalled, repeats included, so a path completed twice
// shows as two entries.
class CompletionLog : public ListedSystem, public ISignalOnPathCompleted {
 public:
  CompletionLog() : ListedSystem("CompletionLog", lockstep::SystemKind::SignalOnly) {}
  void OnPathCompleted(Frame&, EntityHandle entity) override { completed.push_back(entity); }
  std::vector<EntityHandle> completed;
};

// A board with one authored path and creeps walking it through the movement system.
class PathFixture : public ::testing::Test {
 protected:
  // `extra`: systems of the layers above that a derived fixture's test needs, after the board's.
  explicit PathFixture(std::vector<SystemPtr> extra = {}) {
    std::vector<SystemPtr> roots;
    auto log = std::make_unique<CompletionLog>();
    // Taken before the move. Moving a unique_ptr leaves the object in place, so the pointer stays
    // valid while the system lives.
    log_ = log.get();
    roots.push_back(std::move(log));
    auto movement = std::make_unique<MovementSystem>();
    movement_ = movement.get();
    roots.push_back(std::move(movement));
    auto followPath = std::make_unique<FollowPathSystem>();
    followPath_ = followPath.get();
    roots.push_back(std::move(followPath));
    for (SystemPtr& system : extra) roots.push_back(std::move(system));
    context_ = std::make_unique<SimulationContext>(RuntimeConfig{}, std::move(roots), 60, nullptr);
    frame_ = std::make_unique<Frame>(*context_);
    SetGameplayState(*frame_, EGameplayState::Match);
  }

  lockstep::EntityStore& Entities() { return frame_->Entities(); }

  // Authored node positions (player 1's board, y <= 0).
  EntityHandle MakePath(const std::vector<FixedVector2>& authored) {
    const EntityHandle path = Entities().Create();
    PathInstance& instance = Entities().AddOrGet<PathInstance>(path);
    instance.PathNodes = frame_->Heap().AllocateList<EntityHandle>(static_cast<std::int32_t>(authored.size()));
    for (const FixedVector2& position : authored) {
      const EntityHandle node = Entities().Create();
      Entities().AddOrGet<VeyTransform>(node).Position = {position.X, position.Y, {}};
      Entities().AddOrGet<PathNode>(node).IsPathGoingRight = true;
      // The list is looked up again on each pass, so the loop does not rely on `instance` staying
      // valid while entities and components are added.
      frame_->Heap().ResolveList(Entities().Get<PathInstance>(path).PathNodes).Add(node);
    }
    return path;
  }

  // A creep of `owner` standing on the first node of its board, speed in world units per second.
  EntityHandle MakeCreep(PlayerIndex owner, EntityHandle path, FixedPoint speed) {
    const EntityHandle creep = Entities().Create();
    Entities().AddOrGet<Unit>(creep);
    Entities().AddOrGet<Owner>(creep).Player = owner;
    Movement& movement = Entities().AddOrGet<Movement>(creep);
    movement.entity = creep;
    movement.Enabled = true;
    movement.Speed = speed;
    FollowPath& followPath = Entities().AddOrGet<FollowPath>(creep);
    // Start must come before the placing below, which reads the SourcePosition it sets: a first
    // node at (0, -1) puts player 0's creep at (0, 1) and player 1's at (0, -1).
    followPath.Start(*frame_, creep, path, owner);
    Entities().AddOrGet<VeyTransform>(creep).Position = {followPath.SourcePosition.X, followPath.SourcePosition.Y, {}};
    return creep;
  }

  FixedVector2 Position(EntityHandle entity) {
    const FixedVector3 p = Entities().Get<VeyTransform>(entity).Position;
    return {p.X, p.Y};
  }

  void Tick(int count = 1) {
    // Movement alone is stepped; the tests count 60 steps as one second.
    for (int i = 0; i < count; ++i) movement_->Update(*frame_);
  }

  CompletionLog* log_ = nullptr;
  MovementSystem* movement_ = nullptr;
  FollowPathSystem* followPath_ = nullptr;
  std::unique_ptr<SimulationContext> context_;
  // Declared after context_ and so destroyed before it, since the frame is built on the context.
  std::unique_ptr<Frame> frame_;
};

}  // namespace sim::testing::follow_path
