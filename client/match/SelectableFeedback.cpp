/*
 * Places a ring object under one entity and keeps it there. Configure stores the entity, switches
 * on one of three clips and positions the ring; Update repeats the positioning until Disable is
 * called or the entity stops existing. Positions are read from the current frame, so without a
 * frame the ring does not move.
 */
#include "client/match/SelectableFeedback.h"

#include "client/match/Entities.h"
#include "client/match/EntityUtils.h"
#include "simulation/match/GeneratedRecords.h"

namespace client {

namespace {

void Show(const engine::Ref<engine::VectorAnimationPlayer>& clip, bool shown) {
  if (engine::VectorAnimationPlayer* player = clip.Get()) player->Owner()->SetActive(shown);
}

}  // namespace

void SelectableFeedback::Configure(lockstep::EntityHandle entity) {
  // A reused ring may still show the clip of its previous entity, so every clip goes off before
  // one is chosen.
  Show(playerSelectorAnimation, false);
  Show(opponentSelectorAnimation, false);
  Show(towerSelectorAnimation, false);
  entity_ = entity;
  isDisabled_ = false;
  Owner()->SetActive(true);
  const sim::Frame* frame = Frame();
  if (frame == nullptr) return;
  const auto& entities = frame->Entities();
  const sim::Owner* owner = entities.TryGet<sim::Owner>(entity);
  // Towers are tested first, so an opponent's tower gets the tower clip. An entity without an
  // Owner falls through to the player clip.
  if (entities.Has<sim::Tower>(entity)) {
    Show(towerSelectorAnimation, true);
  } else if (owner != nullptr && owner->Player.Index() != Entities::LocalPlayer) {
    Show(opponentSelectorAnimation, true);
  } else {
    Show(playerSelectorAnimation, true);
  }
  UpdatePosition();
}

void SelectableFeedback::UpdatePosition() {
  const sim::Frame* frame = Frame();
  if (frame == nullptr) return;
  const auto& entities = frame->Entities();
  const sim::VeyTransform* transform = entities.TryGet<sim::VeyTransform>(entity_);
  if (transform == nullptr) return;
  engine::Vector3 p = EntityUtils::ToVector3(lockstep::FixedVector2{transform->Position.X, transform->Position.Y});
  if (entities.Has<sim::Tower>(entity_)) {
    if (const sim::AttachPoints* points = entities.TryGet<sim::AttachPoints>(entity_)) {
      const engine::Vector3 offset = EntityUtils::ToVector3(points->GetOffset(sim::EAttachPoint::Floor));
      // The offset's z goes in as the second coordinate, so the result can be added to p in x and
      // y.
      const engine::Vector3 onScreen = EntityUtils::ToClientPosition({offset.x, offset.z, 0});
      p.x += onScreen.x;
      p.y += onScreen.y;
    }
    p.y += towerOffsetCorrectionY;
  }
  const engine::Vector3 at = EntityUtils::ToClientDirection(p);
  engine::SceneObject* ring = Owner();
  // Only x and y follow the entity; the ring keeps its own z.
  ring->SetPosition({at.x, at.y, ring->Position().z});
}

void SelectableFeedback::Disable() {
  entity_ = lockstep::EntityHandle::None;
  isDisabled_ = true;
}

void SelectableFeedback::Update() {
  if (isDisabled_ || !entity_.IsValid()) return;
  const sim::Frame* frame = Frame();
  if (frame == nullptr) return;
  if (frame->Entities().Exists(entity_)) {
    UpdatePosition();
  } else {
    entity_ = lockstep::EntityHandle::None;
  }
}

}  // namespace client
