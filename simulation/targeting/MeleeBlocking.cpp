#include "simulation/targeting/MeleeBlocking.h"

#include <utility>

#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "simulation/targeting/TargetSearch.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;

namespace {

bool IsLive(Frame& frame, EntityHandle entity) { return entity.IsValid() && frame.Entities().Exists(entity); }

bool IsSecondary(BlockState state) {
  return state == BlockState::MovingToBlockSecondary || state == BlockState::BlockingSecondary;
}

// What a blocker searches with: enemies on the ground within its block range, nothing else.
TargetingSettings BlockSearchSettings(FixedPoint range) {
  TargetingSettings settings{};
  settings.Range = range;
  settings.Alliance = ETargetAlliance::Enemy;
  settings.Movement = ETargetMovementSpace::Ground;
  return settings;
}

// A blocker that never gets to a creep: its parent places it on itself every tick, or it has no
// walk of its own (no Movement, or a base speed of zero or less, which its stats only scale). A
// walk switched off for a while (a stun) is not this: the blocker gets there afterwards.
bool CannotWalk(const Frame& frame, EntityHandle entity) {
  const auto& store = frame.Entities();
  const Parent* link = store.TryGet<Parent>(entity);
  if (link != nullptr && link->HoldsChild(frame, entity)) return true;
  const Movement* movement = store.TryGet<Movement>(entity);
  return movement == nullptr || movement->Speed <= FixedPoint::Zero();
}

// The blocker lets go of the creep it walks to: a creep it was the primary blocker of is freed and
// walks on, a secondary's side is given back; the blocker heads home.
void GiveUpCreep(Frame& frame, EntityHandle entity, Block& self) {
  if (Block* creep = frame.Entities().TryGet<Block>(self.Target)) {
    if (creep->Target == entity) {
      creep->AbandonBlock();
    } else if (self.State == BlockState::MovingToBlockSecondary) {
      creep->ReleaseSecondaryBlockerPosition(self.BlockingSecondaryUp);
    }
  }
  self.AbandonBlock();
}

// MeleeBlocking::Update on the entity's Block (null when it has none).
void UpdateBlock(Frame& frame, EntityHandle entity, Block* self) {
  auto& store = frame.Entities();
  if (self == nullptr || self->IsDisabled || self->State == BlockState::MovingToIdleByUser) return;
  if (self->Target.IsValid() && !store.Exists(self->Target)) self->AbandonBlock();
  bool partnerEnded = false;
  if (self->Target.IsValid()) {
    // The partner is looked up on every update: its Block may have been removed since the pairing.
    const Block* partner = std::as_const(store).TryGet<Block>(self->Target);
    if (partner == nullptr || partner->IsDisabled || partner->IgnoreBlock) {
      const BlockState before = self->State;
      self->AbandonBlock();
      partnerEnded = self->State != before;
    }
  }
  if (!partnerEnded && self->IsFighting()) {
    const Health* health = std::as_const(store).TryGet<Health>(self->Target);
    if (health == nullptr || !health->IsAlive() || self->IgnoreBlock) self->AbandonBlock();
  }
  if (const FollowPath* path = std::as_const(store).TryGet<FollowPath>(entity); path != nullptr && path->IsEnabled()) return;
  if (self->IsMovingToBlock() && CannotWalk(frame, entity)) GiveUpCreep(frame, entity, *self);
  if (IsSecondary(self->State)) {
    Block* creep = store.TryGet<Block>(self->Target);
    if (creep != nullptr && !IsLive(frame, creep->Target)) {
      self->State = BlockState::MovingToBlock;
      creep->ReleaseSecondaryBlockerPosition(self->BlockingSecondaryUp);
      creep->Target = entity;
      creep->State = BlockState::WaitingForBlockerToArrive;
      return;
    }
  }
  switch (self->State) {
    case BlockState::Idle:
    case BlockState::MovingToBlockSecondary:
    case BlockState::BlockingSecondary:
    case BlockState::MovingToIdle: MeleeBlocking::FindTarget(frame, entity); return;
    default: return;
  }
}

}  // namespace

void MeleeBlocking::Update(Frame& frame, EntityHandle entity) { UpdateBlock(frame, entity, frame.Entities().TryGet<Block>(entity)); }

void MeleeBlocking::FindTarget(Frame& frame, EntityHandle entity) {
  auto& store = frame.Entities();
  const Block* self = store.TryGet<Block>(entity);
  if (self == nullptr || self->IgnoreBlock || CannotWalk(frame, entity)) return;
  if ((frame.Number() & 1) != (entity.Index & 1)) return;
  const TargetingSettings settings = BlockSearchSettings(self->Range);
  const FixedVector2 center = self->GetTargetingCenter(frame, entity);
  const TargetSearcher::LentLists lists(frame);
  const auto& found = TargetSearcher::FindTargets(frame, center, EntityExtensions::Owner(entity, frame), settings,
                                                  EntityHandle::None, false, nullptr, EAbilityTargetType::Melee, *lists);
  for (const EntityHandle target : found) {
    const GridManager* grid = GridManager::Instance(frame);
    if (grid == nullptr) return;
    const VeyTransform* transform = store.TryGet<VeyTransform>(target);
    if (transform == nullptr || !grid->IsPositionInPath(frame, FixedVector2{transform->Position.X, transform->Position.Y})) {
      continue;
    }
    Block* blocker = store.TryGet<Block>(entity);
    if (blocker != nullptr && blocker->BlockTarget(frame, entity, target)) return;
  }
}

void MeleeBlocking::Move(Frame& frame, EntityHandle entity, Movement& movement) {
  auto& store = frame.Entities();
  Block* self = store.TryGet<Block>(entity);
  if (self == nullptr) return;
  if (self->ShouldMove()) {
    FixedPoint dt = frame.DeltaTime();
    const FixedVector2 destination = self->GetTargetPosition(frame, entity);
    if (movement.Update(frame, entity, destination, dt, FixedVector2{})) {
      if (Block* arrived = store.TryGet<Block>(entity)) arrived->OnDestinationReached(frame, entity);
    }
    return;
  }
  if (self->State == BlockState::WaitingForBlockerToArrive) {
    Animator* animator = store.TryGet<Animator>(entity);
    if (animator != nullptr && !animator->HasWalkEnd(frame)) animator->PlayIdleLooped(frame, 0);
  }
}

void BlockSystem::Update(Frame& frame) {
  // The walk hands each Block over before its update has run: the one a look-up would find.
  frame.Entities().ForEach<Block>([&](EntityHandle entity, Block& block) { UpdateBlock(frame, entity, &block); });
}

void BlockSystemSignalsOnly::OnSpawn(Frame& frame, EntityHandle entity) {
  auto& store = frame.Entities();
  if (Block* block = store.TryGet<Block>(entity)) block->OnSpawnCompleted(frame, entity, store.Has<FollowPath>(entity));
}

void BlockSystemSignalsOnly::OnDeath(Frame& frame, EntityHandle entity, EntityHandle) {
  if (Block* block = frame.Entities().TryGet<Block>(entity)) block->Disable();
}

void BlockSystemSignalsOnly::OnPathCompleted(Frame& frame, EntityHandle entity) {
  if (Block* block = frame.Entities().TryGet<Block>(entity)) block->Disable();
}

}  // namespace sim
