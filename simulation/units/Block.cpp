/*
 * Pairs melee blockers with creeps through a state machine kept in each unit's Block. BlockTarget
 * links the two and sets the blocker walking, GetTargetPosition tells where to, and
 * OnDestinationReached turns the walk into a hold or an idle stand. A creep's Target names only
 * its primary blocker, while secondary ones are just counted per side, so a release has to know
 * which kind of blocker is leaving. Initialize leaves a unit disabled and BlockTarget refuses
 * disabled creeps, so a creep cannot be claimed before OnSpawnCompleted or Enable has run.
 */
#include "simulation/core/FrameSignals.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/MathUtils.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/units/GeneratedAssets.h"
#include "simulation/units/ConfigurationValue.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;

namespace {

// Where a hero or a secondary blocker stands against its creep, beside the creep's own spacing.
constexpr FixedVector2 HeroOffset{FixedPoint::FromRaw(0), FixedPoint::FromRaw(-655)};
// In world units about -0.05 along x and 0.1 along y: a secondary blocker stands slightly closer
// to the creep than a primary one, and off its line.
constexpr FixedPoint SecondaryOffsetX = FixedPoint::FromRaw(-3275);
constexpr FixedPoint SecondaryOffsetY = FixedPoint::FromRaw(6553);
// A draw above this gives a further secondary blocker the upper side.
constexpr FixedPoint UpperSideDraw = FixedPoint::FromRaw(32768);

bool StateIn(BlockState state, std::initializer_list<BlockState> states) {
  for (const BlockState s : states) {
    if (s == state) return true;
  }
  return false;
}

bool IsLive(const Frame& frame, EntityHandle entity) { return entity.IsValid() && frame.Entities().Exists(entity); }

}  // namespace

void RecordMethods<Block>::Initialize(Frame& frame, EntityHandle entity, const UnitSettings& settings) {
  Block& self = Self();
  self.State = BlockState::Idle;
  if (const VeyTransform* transform = frame.Entities().TryGet<VeyTransform>(entity)) {
    self.IdlePosition = FixedVector2{transform->Position.X, transform->Position.Y};
  }
  self.Range = settings.Block.BlockRange;
  self.XOffset = settings.Block.BlockXOffset;
  // Disabled units are refused by BlockTarget, so nothing can claim this one while it is still
  // spawning.
  self.IsDisabled = true;
  self.Target = EntityHandle::None;
  // Tags are bit flags, so a hero that carries further tags is still recognised.
  self.IsHero = (static_cast<std::int32_t>(settings.Tags) & static_cast<std::int32_t>(EUnitTags::Hero)) != 0;
  self.IgnoreBlock = settings.Block.IgnoreBlock;
}

void RecordMethods<Block>::Configure(Frame&, EntityHandle, const IConfiguration& configuration, std::int32_t level) {
  FixedPoint range;
  // Replaces the range Initialize took from the settings, so the later of the two calls wins.
  // Without the key the range becomes 0.5, not the settings value.
  Self().Range = configuration.TryGetValue("blockRange", level, range) ? range : DefaultRange;
}

bool RecordMethods<Block>::IsIdle() const { return Self().State == BlockState::Idle; }
bool RecordMethods<Block>::IsBlocked() const {
  return StateIn(Self().State, {BlockState::WaitingForBlockerToArrive, BlockState::Blocked});
}
bool RecordMethods<Block>::IsBlocking() const {
  return StateIn(Self().State, {BlockState::Blocking, BlockState::BlockingSecondary});
}
bool RecordMethods<Block>::IsInMeleeRange() const {
  return StateIn(Self().State, {BlockState::Blocked, BlockState::Blocking, BlockState::BlockingSecondary});
}
bool RecordMethods<Block>::WasSpotted() const { return IsInMeleeRange(); }
bool RecordMethods<Block>::IsMovingToBlock() const {
  return StateIn(Self().State, {BlockState::MovingToBlock, BlockState::MovingToBlockSecondary});
}
bool RecordMethods<Block>::ShouldMove() const {
  return StateIn(Self().State, {BlockState::MovingToBlock, BlockState::MovingToBlockSecondary, BlockState::MovingToIdle,
                                BlockState::MovingToIdleByUser});
}
bool RecordMethods<Block>::IsMovingToIdle() const { return Self().State == BlockState::MovingToIdle; }
bool RecordMethods<Block>::IsMovingToIdleByUser() const { return Self().State == BlockState::MovingToIdleByUser; }
// Relies on the numeric order of BlockState: every value from WaitingForBlockerToArrive to
// BlockingSecondary counts as fighting, so a state inserted between them joins in.
bool RecordMethods<Block>::IsFighting() const {
  const auto state = static_cast<std::int32_t>(Self().State);
  return state >= static_cast<std::int32_t>(BlockState::WaitingForBlockerToArrive) &&
         state <= static_cast<std::int32_t>(BlockState::BlockingSecondary);
}

bool RecordMethods<Block>::BlockTarget(Frame& frame, EntityHandle entity, EntityHandle target) {
  auto& store = frame.Entities();
  Block* creep = store.TryGet<Block>(target);
  // All refusals come before the first write, so a false result leaves both Blocks unchanged.
  if (creep == nullptr || creep->IsDisabled || creep->IgnoreBlock) return false;
  Block& self = Self();
  // A secondary blocker only moves over to a free creep.
  if (StateIn(self.State, {BlockState::MovingToBlockSecondary, BlockState::BlockingSecondary}) &&
      (target == self.Target || creep->IsBlocked())) {
    return false;
  }
  // The old creep is set free only if it names this blocker as its primary; one held by another
  // blocker keeps its state.
  if (self.Target.IsValid() && self.Target != target) {
    Block* previous = store.TryGet<Block>(self.Target);
    if (previous != nullptr && previous->Target == entity) previous->AbandonBlock();
  }
  self.Target = target;
  // The first claimant becomes the creep's primary and makes it wait. Later ones leave the creep's
  // Target and State alone and only take a side.
  if (!creep->Target.IsValid()) {
    self.State = BlockState::MovingToBlock;
    creep->Target = entity;
    creep->State = BlockState::WaitingForBlockerToArrive;
  } else {
    self.State = BlockState::MovingToBlockSecondary;
    self.BlockingSecondaryUp = creep->RequestSecondaryBlockerPosition(frame);
  }
  return true;
}

bool RecordMethods<Block>::RequestSecondaryBlockerPosition(Frame& frame) {
  Block& self = Self();
  bool up = false;
  // Empty sides fill first, the upper before the lower: three requests with no release between
  // them give up, down and then a draw, where exactly 0.5 means down.
  if (self.BlockedSecondaryUpCount == 0) {
    up = true;
  } else if (self.BlockedSecondaryDownCount == 0) {
    up = false;
  } else {
    up = MathUtils::GetRandomNumber01(frame) > UpperSideDraw;
  }
  std::uint8_t& count = up ? self.BlockedSecondaryUpCount : self.BlockedSecondaryDownCount;
  // The byte stops at 255, since wrapping to 0 would make the most crowded side look empty.
  if (count < 0xFF) ++count;
  return up;
}

void RecordMethods<Block>::ReleaseSecondaryBlockerPosition(bool isBlockingUp) {
  std::uint8_t& count = isBlockingUp ? Self().BlockedSecondaryUpCount : Self().BlockedSecondaryDownCount;
  if (count > 0) --count;
}

// Changes this Block only; the partner's Block still has to be dealt with by the caller. A unit
// that is idle or already walking to its post keeps its state.
void RecordMethods<Block>::AbandonBlock() {
  Block& self = Self();
  self.Target = EntityHandle::None;
  if (IsBlocked()) {
    self.State = BlockState::Idle;
  } else if (IsMovingToBlock() || IsBlocking()) {
    self.State = BlockState::MovingToIdle;
  }
}

FixedVector2 RecordMethods<Block>::GetTargetPosition(Frame& frame, EntityHandle entity) const {
  const Block& self = Self();
  if (self.State == BlockState::MovingToIdle || self.State == BlockState::MovingToIdleByUser) return self.IdlePosition;
  if (!IsMovingToBlock()) return {};
  const auto& store = frame.Entities();
  const Block* creep = store.TryGet<Block>(self.Target);
  const VeyTransform* creepTransform = store.TryGet<VeyTransform>(self.Target);
  if (creep == nullptr || creepTransform == nullptr) return {};
  FixedVector2 offset = self.IsHero ? HeroOffset : FixedVector2{};
  // Whether the blocker is secondary is read from the creep's Target, not from its own state. The
  // secondary offset replaces the hero offset rather than adding to it.
  if (creep->Target != entity) {
    offset = FixedVector2{SecondaryOffsetX, self.BlockingSecondaryUp ? SecondaryOffsetY : -SecondaryOffsetY};
  }
  // Mirrors the spacing to the side the creep faces; a direction x of 0 counts as left. With the
  // creep at x 2, offsets 0.3 and 0.2 and no extra offset, the blocker heads for 2.5 if the creep
  // faces right and 1.5 if it faces left.
  const FixedPoint side = creepTransform->Direction.X > FixedPoint::Zero() ? FixedPoint::OneValue() : -FixedPoint::OneValue();
  return FixedVector2{creepTransform->Position.X + (creep->XOffset + self.XOffset + offset.X) * side,
                      creepTransform->Position.Y + offset.Y};
}

FixedVector2 RecordMethods<Block>::GetTargetingCenter(Frame& frame, EntityHandle entity) const {
  const auto& store = frame.Entities();
  // A dead squad, or one without a transform, falls through to the post.
  if (const Unit* unit = store.TryGet<Unit>(entity); unit != nullptr && IsLive(frame, unit->Squad)) {
    if (const VeyTransform* squad = store.TryGet<VeyTransform>(unit->Squad)) {
      return FixedVector2{squad->Position.X, squad->Position.Y};
    }
  }
  return Self().IdlePosition;
}

void RecordMethods<Block>::OnDestinationReached(Frame& frame, EntityHandle entity) {
  auto& store = frame.Entities();
  if (store.Has<Unit>(entity)) frame.Signals().OnUnitDestinationReached(entity);
  if (Animator* animator = store.TryGet<Animator>(entity)) animator->PlayIdleLooped(frame, 0);
  if (store.Has<TowerBarrackSoldiersDisableActiveAbilities>(entity)) {
    TowerBarrackSoldiersDisableActiveAbilities::Deinitialize(frame, entity);
    store.Remove<TowerBarrackSoldiersDisableActiveAbilities>(entity);
  }
  // The behaviours' arrival handlers may have changed this unit's components: looked up again.
  Block* self = store.TryGet<Block>(entity);
  if (self == nullptr) return;
  if (self->State == BlockState::MovingToIdle || self->State == BlockState::MovingToIdleByUser) {
    self->State = BlockState::Idle;
    return;
  }
  Block* creep = IsLive(frame, self->Target) ? store.TryGet<Block>(self->Target) : nullptr;
  // The state is set as well as the target, so the blocker walks back to its post instead of
  // standing where the creep was.
  if (creep == nullptr) {
    // The creep is gone, or lost its Block on the way: nothing to hold.
    self->Target = EntityHandle::None;
    self->State = BlockState::MovingToIdle;
    return;
  }
  // Any arriving blocker holds the creep, so a secondary one that gets there first stops the
  // waiting too.
  creep->State = BlockState::Blocked;
  self->State = self->State == BlockState::MovingToBlockSecondary ? BlockState::BlockingSecondary : BlockState::Blocking;
  if (const VeyTransform* creepTransform = store.TryGet<VeyTransform>(self->Target)) {
    // The blocker stands on the side the creep faces, so flipping x turns it toward the creep.
    const FixedVector3 d = creepTransform->Direction;
    EntityExtensions::SetDirection(entity, frame, FixedVector3{-d.X, d.Y, d.Z});
  }
}

void RecordMethods<Block>::MoveIdlePositionByUser(Frame& frame, FixedVector2 worldPosition, bool setMovingState) {
  Block& self = Self();
  self.IdlePosition = worldPosition;
  // A disabled unit gets the new post and state but keeps its Target, and its partner is not
  // touched.
  if (!self.IsDisabled && IsFighting() && IsLive(frame, self.Target)) {
    Block* creep = frame.Entities().TryGet<Block>(self.Target);
    if (creep != nullptr) {
      // A primary blocker frees the creep entirely, while a secondary one gives back only its side
      // and leaves the creep to its primary.
      if (self.State == BlockState::MovingToBlock || self.State == BlockState::Blocking) {
        creep->Target = EntityHandle::None;
        creep->State = BlockState::Idle;
      } else if (self.State == BlockState::MovingToBlockSecondary || self.State == BlockState::BlockingSecondary) {
        creep->ReleaseSecondaryBlockerPosition(self.BlockingSecondaryUp);
      }
    }
    self.Target = EntityHandle::None;
  }
  self.State = setMovingState ? BlockState::MovingToIdleByUser : BlockState::Idle;
}

// Only the flag changes; state, Target and partner stay as they are.
void RecordMethods<Block>::Disable() { Self().IsDisabled = true; }
void RecordMethods<Block>::Enable() { Self().IsDisabled = false; }

void RecordMethods<Block>::OnSpawnCompleted(Frame& frame, EntityHandle entity, bool hasFollowPath) {
  Block& self = Self();
  self.Target = EntityHandle::None;
  self.State = hasFollowPath ? BlockState::Idle : BlockState::MovingToIdle;
  self.IsDisabled = false;
  // ForceTarget is used once and cleared even if the claim fails. The claim comes last because
  // BlockTarget needs this unit enabled, and its empty Target makes the claimant the primary
  // blocker.
  const EntityHandle claimant = self.ForceTarget;
  self.ForceTarget = EntityHandle::None;
  if (!IsLive(frame, claimant) || claimant == entity) return;
  if (Block* blocker = frame.Entities().TryGet<Block>(claimant)) static_cast<void>(blocker->BlockTarget(frame, claimant, entity));
}

// The lock is a count on the Unit, not a flag in this component, so it can stack with other locks.
// OnDestinationReached gives it back when it drops the component.
void RecordMethods<TowerBarrackSoldiersDisableActiveAbilities>::Initialize(Frame& frame, EntityHandle entity) {
  if (Unit* unit = frame.Entities().TryGet<Unit>(entity)) unit->DisableBehaviours();
}

void RecordMethods<TowerBarrackSoldiersDisableActiveAbilities>::Deinitialize(Frame& frame, EntityHandle entity) {
  // The count is a byte: a lock never taken is not given back, or it would wrap to 255 and keep the
  // behaviours off for good.
  Unit* unit = frame.Entities().TryGet<Unit>(entity);
  if (unit != nullptr && unit->HasBehavioursDisabled()) unit->EnableBehaviours();
}

}  // namespace sim
