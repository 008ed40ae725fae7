/*
 * Passes the frame's tick, component, upgrade and spawn events on to Animator components, which do
 * the work and hold the state. The per-tick pass depends on the gameplay state; the other handlers
 * run whatever that state is.
 */
#include "simulation/units/AnimatorSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/core/Extensions.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/units/GeneratedAssets.h"

namespace sim {

void AnimatorSystem::Update(Frame& frame) {
  EGameplayState state{};
  if (!TryGetGameplayState(frame, state) || state == EGameplayState::Deactivate ||
      state == EGameplayState::TutorialPhasePaused) {
    return;
  }
  frame.Entities().ForEach<Animator>(
      [&](EntityHandle entity, Animator& animator) { animator.Update(frame, entity); });
}

void AnimatorSystem::OnAdded(Frame& frame, EntityHandle entity, Animator* component) {
  component->Initialize(frame, entity);
}

void AnimatorSystem::OnRemoved(Frame& frame, EntityHandle entity, Animator* component) {
  component->Deinitialize(frame, entity);
}

void AnimatorSystem::OnUnitUpgrade(Frame& frame, EntityHandle entity, const UpgradeUnitSettings& upgradeSettings) {
  Animator* animator = frame.Entities().TryGet<Animator>(entity);
  // An upgrade without valid animation settings leaves the animator on its present ones.
  if (animator == nullptr || !upgradeSettings.AnimationSettings.IsValid()) return;
  animator->UpdateSettings(frame, entity, upgradeSettings.AnimationSettings);
}

void AnimatorSystem::OnSpawn(Frame& frame, EntityHandle entity) {
  Animator* animator = frame.Entities().TryGet<Animator>(entity);
  // An enabled animator that is already playing keeps its animation. A disabled one gets enabled
  // and restarted on the idle, even if it still reports playing.
  if (animator == nullptr || (!animator->IsDisabled && animator->IsPlaying(frame))) return;
  animator->Enable();
  animator->PlayIdleLooped(frame, 0);
}

}  // namespace sim
