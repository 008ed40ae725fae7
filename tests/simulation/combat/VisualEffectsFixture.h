/*
 * Builds a simulation context and a frame over a small asset database and gives tests helpers to
 * make units, describe views and spawn them. The constructor registers two animation assets, hands
 * the context a pointer to the database, builds the frame on that context and sets the Match
 * state. A test passes plain vectors of settings to Spawn, which copies them to a list on the
 * frame's heap, runs the spawn and returns the created handles. The helpers share one frame, so
 * what an earlier call created is still there for later calls of the same test.
 */
#pragma once

// Views animated by the simulation on a frame of the combat layer's systems (or of the system list a
// derived fixture passes), in the Match state.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/combat/Modifiers.h"
#include "simulation/combat/VisualEffects.h"
#include "simulation/core/Frame.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/combat/GeneratedAssets.h"
#include "tests/simulation/combat/ViewAnimations.h"
#include "tests/support/LayerSystems.h"
#include "tests/support/MatchStateStandIn.h"

namespace sim::testing::visual_effects {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;
using lockstep::PlayerIndex;

inline FixedPoint Fx(std::int64_t value) { return FixedPoint::FromInt(value); }

// Views animated by the simulation: an idle of 1 s and, for the exiting one, an END1.
class VisualEffectsTest : public ::testing::Test {
 public:
  static constexpr lockstep::AssetId IdleOnly{600};
  static constexpr lockstep::AssetId WithExit{601};

  VisualEffectsTest() : VisualEffectsTest(LayerSystems()) {}
  explicit VisualEffectsTest(std::vector<SystemPtr> systems) {
    AddAnimations(IdleOnly, false);
    AddAnimations(WithExit, true);
    context_ = std::make_unique<SimulationContext>(RuntimeConfig{}, std::move(systems), 60, &assets_);
    frame_ = std::make_unique<Frame>(*context_);
    SetGameplayState(F(), EGameplayState::Match);
  }

  void AddAnimations(lockstep::AssetId id, bool exit) { assets_.Add(IdleViewAnimations(id, exit)); }

  lockstep::EntityStore& Store() { return frame_->Entities(); }
  Frame& F() { return *frame_; }

  // Position (2, -3, 0) and level 1 are counted on by the spawn-point and level cases; changing
  // them here changes their expected values.
  EntityHandle NewUnit(EMovementSpace space = EMovementSpace::Ground, EUnitSize size = EUnitSize::Small) {
    const EntityHandle entity = Store().Create();
    Store().AddOrGet<VeyTransform>(entity).Position = FixedVector3{Fx(2), Fx(-3), Fx(0)};
    Unit& unit = Store().AddOrGet<Unit>(entity);
    unit.MovementSpace = space;
    unit.Size = size;
    unit.UpgradeLevel = 1;
    return entity;
  }

  static VisualEffectSettings View(lockstep::AssetId animations = IdleOnly) {
    VisualEffectSettings view{};
    view.View.Animations.Id = animations;
    return view;
  }

  lockstep::ListPtr<VisualEffectSettings> Views(const std::vector<VisualEffectSettings>& views) {
    auto list = F().Heap().AllocateList<VisualEffectSettings>(static_cast<std::int32_t>(views.size()));
    for (const VisualEffectSettings& view : views) F().Heap().ResolveList(list).Add(view);
    return list;
  }

  std::vector<EntityHandle> Spawn(const std::vector<VisualEffectSettings>& views, EntityHandle source, EntityHandle target,
                                  FixedVector3 direction = {}, FixedPoint duration = {}) {
    // The fields not named here, such as the attach point and the given point, keep their
    // defaults.
    return Spawn(views, {.source = source, .target = target, .direction = direction, .duration = duration});
  }
  // The created entities, whatever `spawn` says of keeping the list.
  std::vector<EntityHandle> Spawn(const std::vector<VisualEffectSettings>& views, VisualEffectUtils::VisualEffectSpawn spawn) {
    // The handles are read from the returned list, so it has to be kept even when the caller left
    // the flag alone.
    spawn.keepList = true;
    const auto list = VisualEffectUtils::SpawnVisualEffects(F(), Views(views), spawn);
    std::vector<EntityHandle> spawned;
    lockstep::FrameList<EntityHandle> created = F().Heap().ResolveList(list);
    for (std::int32_t i = 0; i < created.Count(); ++i) spawned.push_back(created.Get(i));
    // Freed only after the handles are copied to the vector, which therefore outlives the list.
    F().Heap().Free(list);
    return spawned;
  }

  // The order of these members is a lifetime rule: they are destroyed in reverse, so the frame
  // goes before the context it was built on, and the context before the database whose address it
  // was given.
  lockstep::AssetDatabase assets_;
  std::unique_ptr<SimulationContext> context_;
  std::unique_ptr<Frame> frame_;
};

}  // namespace sim::testing::visual_effects
