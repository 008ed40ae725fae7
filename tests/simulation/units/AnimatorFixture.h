/*
 * Prepares an animator test in one constructor: three settings assets go into the asset database,
 * the systems into the context, and the frame is then made on that context. Tests create an entity
 * with Animated and step it with Tick, which calls the animator system directly and then removes
 * entities marked for destruction. The context takes over the systems, so the fixture keeps plain
 * pointers to the two it works with.
 */
#pragma once

// Animation settings of a unit, of a rotating view and of a prototype, on a frame of the animator
// system and a probe of destroyed entities, in the Match state.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/units/GeneratedAssets.h"
#include "simulation/units/AnimationSettingsExtensions.h"
#include "simulation/units/AnimatorSystem.h"
#include "tests/support/MatchStateStandIn.h"

namespace sim::testing::animator {

using lockstep::AssetId;
using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;
using N = ANIMATION_NAME_ENUM;
namespace Ext = AnimationSettingsExtensions;

inline FixedPoint Seconds(std::int64_t numerator, std::int64_t denominator = 1) {
  return FixedPoint::FromRatio(numerator, denominator);
}
inline FixedVector3 Vec(std::int64_t x, std::int64_t y, std::int64_t z = 0) {
  return {FixedPoint::FromInt(x), FixedPoint::FromInt(y), FixedPoint::FromInt(z)};
}
inline AttachPoint Point(EAttachPoint type, FixedVector3 position) { return AttachPoint{type, position}; }

// Direction and variation are zero-based indexes that tell apart animations with the same name.
inline Animation Make(std::uint8_t id, N name, FixedPoint duration, std::uint8_t direction = 0, std::uint8_t variation = 0) {
  Animation animation;
  animation.Id = id;
  animation.animationName = name;
  animation.Direction = direction;
  animation.Variation = variation;
  animation.Duration = duration;
  return animation;
}

// Records the entities announced for destruction.
class DestroyProbe : public ListedSystem, public ISignalOnBeforeEntityDestroyed {
 public:
  DestroyProbe() : ListedSystem("DestroyProbe", lockstep::SystemKind::SignalOnly) {}
  void OnBeforeEntityDestroyed(Frame&, EntityHandle entity) override { Announced.push_back(entity); }
  std::vector<EntityHandle> Announced;
};

// The unit settings asset of the fixture: a flip-only animator whose WALK1 has eight facing variants
// (ids 10 + variant, each with its own duration), two idle variations, a death, start-ability chains
// and an ability with two events.
class AnimatorTest : public ::testing::Test {
 protected:
  static constexpr AssetId UnitAnimationsId{100};
  static constexpr AssetId RotatingAnimationsId{101};
  static constexpr AssetId PrototypeAnimationsId{102};

  // `extra`: systems of the layers above that a derived fixture's test needs, after the probe.
  explicit AnimatorTest(std::vector<SystemPtr> extra = {}) {
    // The pointer stays usable after the asset has moved into assets_, so a test can still change
    // these settings through unit_.
    unit_ = AddAsset<AnimationSettings>(UnitAnimationsId);
    auto* unit = unit_;
    unit->Path = "units/knight";
    unit->Type = AnimationSettingsType::Swf;
    unit->Flags = AnimationFlags::FlipToDirection;
    // The 8 has to match the directions 0 to 7 that the loop below adds.
    unit->groups.push_back(AnimationGroup{"walk", N::WALK1, 8, 1});
    unit->animations.push_back(Make(1, N::IDLE1, Seconds(1)));
    unit->animations.push_back(Make(2, N::IDLE1, Seconds(1), 0, 1));
    unit->animations.push_back(Make(3, N::IDLE2, Seconds(2)));
    for (std::uint8_t d = 0; d < 8; ++d) {
      // Ids 10 to 17 last 1.0 to 1.7 seconds, so a duration alone shows which variant was picked:
      // d = 3 gives id 13 and 1.3 seconds. The cast is needed because 10 + d is promoted to int.
      unit->animations.push_back(Make(static_cast<std::uint8_t>(10 + d), N::WALK1, Seconds(10 + d, 10), d));
    }
    unit->animations.push_back(Make(20, N::DEATH, Seconds(1, 2)));
    unit->animations.push_back(Make(21, N::STARTABILITY2, Seconds(1, 2)));
    unit->animations.push_back(Make(22, N::ABILITY2, Seconds(1)));
    // back() is still ABILITY2 here, so the events must be set before the next push_back. They
    // fall at a quarter and three quarters of its one second.
    unit->animations.back().Events = {AnimationEvent{EAnimationEvent::Attack1, Seconds(1, 4)},
                                      AnimationEvent{EAnimationEvent::Attack2, Seconds(3, 4)}};
    // Unlike STARTABILITY2, this one has no ability animation of the same number in the asset.
    unit->animations.push_back(Make(23, N::STARTABILITY4, Seconds(1, 2)));

    auto* rotating = AddAsset<AnimationSettings>(RotatingAnimationsId);
    rotating->Flags = AnimationFlags::RotateToDirection;
    rotating->groups.push_back(AnimationGroup{"walk", N::WALK1, 4, 1});
    rotating->animations.push_back(Make(1, N::IDLE1, Seconds(1)));
    // These variants reuse ids 10 to 13 of the unit asset; its ids 20 to 23, for instance, have no
    // counterpart here.
    for (std::uint8_t d = 0; d < 4; ++d) {
      rotating->animations.push_back(Make(static_cast<std::uint8_t>(10 + d), N::WALK1, Seconds(1), d));
    }

    AddAsset<AnimationSettings>(PrototypeAnimationsId)->Type = AnimationSettingsType::Prototype;

    std::vector<SystemPtr> roots;
    auto system = std::make_unique<AnimatorSystem>();
    // Taken before the move, which leaves the local pointer empty while the system itself stays
    // where it is.
    system_ = system.get();
    roots.push_back(std::move(system));
    auto probe = std::make_unique<DestroyProbe>();
    probe_ = probe.get();
    roots.push_back(std::move(probe));
    for (SystemPtr& system : extra) roots.push_back(std::move(system));
    context_ = std::make_unique<SimulationContext>(RuntimeConfig{}, std::move(roots), 60, &assets_);
    frame_ = std::make_unique<Frame>(*context_);
    // Needs the finished frame, so it comes last.
    SetGameplayState(F(), EGameplayState::Match);
  }

  template <typename T>
  T* AddAsset(AssetId id) {
    auto asset = std::make_unique<T>();
    asset->Id = id;
    T* added = asset.get();
    assets_.Add(std::move(asset));
    return added;
  }

  lockstep::EntityStore& Store() { return frame_->Entities(); }
  Frame& F() { return *frame_; }
  Animator& Of(EntityHandle entity) { return Store().Get<Animator>(entity); }
  const AnimationSettings& Settings(AssetId id) { return *assets_.Get<AnimationSettings>(id); }

  // An animated entity facing right with the given settings, playing its looped idle.
  EntityHandle Animated(AssetId settings = UnitAnimationsId, bool withTransform = true) {
    const EntityHandle entity = Store().Create();
    if (withTransform) Store().AddOrGet<VeyTransform>(entity).Direction = Vec(1, 0);
    Animator& animator = Store().AddOrGet<Animator>(entity);
    // Initialize hands the animator its settings, so it must come before the first play call. The
    // transform is added earlier, so its direction is already set by then.
    animator.Initialize(F(), entity, Settings(settings));
    animator.PlayIdleLooped(F(), 0);
    return entity;
  }

  void Tick(int ticks = 1) {
    // Removal follows each update, so an entity marked in one step is gone before the next.
    for (int i = 0; i < ticks; ++i) {
      system_->Update(F());
      Store().DestroyPending();
    }
  }

  // Members are destroyed from the bottom up, so the frame and the context go before the assets
  // they refer to.
  lockstep::AssetDatabase assets_;
  std::unique_ptr<SimulationContext> context_;
  std::unique_ptr<Frame> frame_;
  AnimationSettings* unit_ = nullptr;
  AnimatorSystem* system_ = nullptr;
  DestroyProbe* probe_ = nullptr;
};

}  // namespace sim::testing::animator
