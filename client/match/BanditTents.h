#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/match/DamageFeedback.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Object.h"
#include "platform/lockstep/EntityHandle.h"
#include "simulation/rules/GeneratedRecords.h"

namespace sim::authoring {
class AnimationSettingsAsset;
}

namespace client {

// A tent at a path's entrance, from which that path's wave creeps leave.
class BanditTent : public engine::Component {
 public:
  sim::WavePathType path = sim::WavePathType::Path1;
  // Where the smoke shows.
  engine::Ref<engine::SceneObject> smokeParticlePosition;
  engine::Ref<engine::VectorAnimationPlayer> swfAnimator;

  void PlayAnimation(const std::string& name);
};

// Shakes the tent a wave creep leaves from and puffs smoke at it. The smoke template and its
// animation are content-catalogue entries; a failed load leaves the tents without smoke.
class BanditTentsController : public UnitFeedbackSystem {
 public:
  static constexpr const char* SpawnAnimation = "Idle1";

  // Catalogue addresses: a prefab document with a VisualFeedback, and an animation document.
  std::string smokeTemplateRef;
  std::string banditTentSpawnParticleAnimationSettingsRef;

  ~BanditTentsController() override;

  // A wave creep spawned on `pathType`: the tent of that path on its owner's half smokes.
  void TryShowingFeedback(lockstep::EntityHandle entity, sim::WavePathType pathType);
  void HideFeedback(lockstep::EntityHandle entity) { RemoveFeedback(entity); }

  [[nodiscard]] const std::vector<engine::Ref<BanditTent>>& Tents() const { return _banditTents; }
  [[nodiscard]] const sim::authoring::AnimationSettingsAsset* SmokeAnimation() const { return smokeAnimation_.get(); }

 protected:
  void Awake() override;
  [[nodiscard]] const char* SystemName() const override { return "BanditTentsController"; }
  [[nodiscard]] const std::string& TemplateAddress() const override { return smokeTemplateRef; }
  [[nodiscard]] std::vector<AnimationEntry> Animations() override { return {{&banditTentSpawnParticleAnimationSettingsRef, &smokeAnimation_}}; }
  void SubscribeEvents() override;

 private:
  std::vector<engine::Ref<BanditTent>> _banditTents;
  std::unique_ptr<const sim::authoring::AnimationSettingsAsset> smokeAnimation_;
};

}  // namespace client
