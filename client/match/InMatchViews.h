#pragma once

#include <optional>

#include "client/shell/Scene.h"
#include "platform/engine/Object.h"
#include "platform/lockstep/FixedPoint.h"

namespace client {

// The match time of the context's predicted frame: the gameplay state time in seconds; none
// without a running match session or a gameplay state.
[[nodiscard]] std::optional<double> MatchTimeOf(const SceneContext& context);
// Makes every UIViewHUD read its match time from the context's predicted frame.
void InstallMatchTimeReader();

// Debug aid: while the match runs, a change of avgCardLevel replaces the creep level multipliers
// of the predicted frame by those of that average card level (the gameplay settings' creep level
// configuration).
class CreepLevelsTest : public engine::Component, public IUpdatableSceneComponent {
 public:
  lockstep::FixedPoint avgCardLevel = lockstep::FixedPoint::OneValue();

  void Initialize(Scene& /*scene*/) override {}
  void Deinitialize() override {}
  void OnUpdate(SceneContext& context) override;
  [[nodiscard]] lockstep::FixedPoint PreviousLevel() const { return previous_; }

 protected:
  void Awake() override { previous_ = avgCardLevel; }

 private:
  lockstep::FixedPoint previous_ = lockstep::FixedPoint::OneValue();
};

// Debug aid: while the match runs, the Q key shuts every running session down.
class TestMemoryLeaks : public engine::Component, public IUpdatableSceneComponent {
 public:
  void Initialize(Scene& /*scene*/) override {}
  void Deinitialize() override {}
  void OnUpdate(SceneContext& context) override;
};

}  // namespace client
