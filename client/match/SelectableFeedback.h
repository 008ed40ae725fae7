#pragma once

#include "client/match/VeyBehaviour.h"
#include "platform/engine/Animator.h"
#include "platform/lockstep/EntityHandle.h"

namespace client {

// The selection ring under an entity selected for information: the tower clip under a tower, the
// opponent clip under another player's entity, else the player clip. Each clip sits on an object
// of its own, shown by switching that object on. The ring follows its entity each frame; once the
// entity is gone it forgets it and stays where it was until the selection removes it.
class SelectableFeedback : public VeyBehaviour {
 public:
  engine::Ref<engine::VectorAnimationPlayer> playerSelectorAnimation;
  engine::Ref<engine::VectorAnimationPlayer> opponentSelectorAnimation;
  engine::Ref<engine::VectorAnimationPlayer> towerSelectorAnimation;
  // Added to a tower's ring height, in simulation units.
  float towerOffsetCorrectionY = 0.1f;

  void Configure(lockstep::EntityHandle entity);
  void UpdatePosition();
  // Forgets the entity and stops following.
  void Disable();
  [[nodiscard]] lockstep::EntityHandle FollowedEntity() const { return entity_; }

 protected:
  void Update() override;

 private:
  lockstep::EntityHandle entity_ = lockstep::EntityHandle::None;
  bool isDisabled_ = true;
};

}  // namespace client
