/*
 * Swaps units and towers for temporary ones and back, and takes a unit off the board to set it
 * down elsewhere. Both are driven from outside through start, configure, update and end calls, and
 * keep their progress in the behaviour record and its Buff. A polymorph counts down, plays its
 * effects and stuns, waits again, then swaps once; the replacement carries an ability prepared to
 * perform the swap back. A teleport hides the unit at its start, only gathers time while it runs,
 * and does the move and the damage at its end. Component pointers are short-lived here: values are
 * copied out before calls that create entities or change components.
 */
#include "simulation/combat/Transforms.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "simulation/core/GatheredEntities.h"
#include "platform/lockstep/Log.h"
#include "simulation/combat/Modifiers.h"
#include "simulation/combat/AttackCycles.h"
#include "simulation/combat/TargetEffects.h"
#include "simulation/combat/UnitCreation.h"
#include "simulation/combat/VisualEffects.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/core/GeneratedComponentKinds.h"
#include "simulation/core/MathUtils.h"
#include "simulation/combat/GeneratedAssets.h"
#include "simulation/targeting/FollowPathMethods.h"
#include "simulation/targeting/FrameTargetingOperations.h"
#include "simulation/targeting/PathInstanceMethods.h"
#include "simulation/targeting/PathQueries.h"
#include "simulation/units/BoardGeometry.h"
#include "simulation/units/EntityExtensions.h"

namespace sim::Transforms {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;
using lockstep::PlayerIndex;
using AttackCycles::Exists;

namespace {

// A time to live of 0.01 s without fade-out: the replaced unit disappears right after.
constexpr FixedPoint ReplacedUnitLifetime = FixedPoint::FromRaw(655);
// Lookup key for ConfigureRevert; a replacement without an ability of this name gets no revert
// prepared.
const Utf8String16 RevertAbilityName = Utf8String16::FromString("polymorph_self");

bool HasPolymorphFlag(const BuffBehavior_Polymorph& self, EPolymorphFlags flag) { return HasFlag(self.Flags, flag); }

// An entity queued for destruction can still exist in the store, so both tests are needed before
// working on it.
bool IsUsable(Frame& frame, EntityHandle entity) {
  return Exists(frame, entity) && !frame.Entities().IsDestroyPending(entity);
}

// The effects are placed by the target handle, so the position part is blank; memset zeroes every
// byte of it, padding included.
void SpawnOnUnit(Frame& frame, lockstep::ListPtr<VisualEffectSettings> effects, EntityHandle source, EntityHandle target) {
  TargetPosition empty;
  std::memset(static_cast<void*>(&empty), 0, sizeof empty);
  VisualEffectUtils::SpawnVisualEffects(frame, effects, {.source = source, .target = target, .targetPosition = empty});
}

// Every movement space other than Flying takes the ground list.
lockstep::ListPtr<VisualEffectSettings> EffectsFor(const BuffBehavior_Polymorph& self, const Unit& unit) {
  return unit.MovementSpace == EMovementSpace::Flying ? self.FlyingEffects : self.GroundEffects;
}

// The live soldiers of the entity's barrack, copied: what is done to each may move the list.
GatheredEntities LiveSoldiers(Frame& frame, EntityHandle barrack) {
  GatheredEntities live;
  if (!IsUsable(frame, barrack)) return live;
  const lockstep::ListPtr<EntityHandle> soldiers = EntityExtensions::BarrackSoldiers(barrack, frame);
  for (std::int32_t i = 0; i < AttackCycles::CountOf(frame, soldiers); ++i) {
    const EntityHandle soldier = AttackCycles::ViewOf(frame, soldiers)[i];
    if (IsUsable(frame, soldier) && frame.Entities().Has<Unit>(soldier) && EntityExtensions::IsAlive(soldier, frame)) {
      live.push_back(soldier);
    }
  }
  return live;
}

// A built tower: it carries the rules' Tower.
bool IsTower(const Frame& frame, EntityHandle entity) { return frame.Entities().Has<TowerFields>(entity); }

// The holder the tower stands on; none when it stands on none.
EntityHandle HolderOf(const Frame& frame, EntityHandle tower) {
  const TowerFields* built = frame.Entities().TryGet<TowerFields>(tower);
  return built != nullptr ? built->Holder : EntityHandle::None;
}

// The transformation effects on the unit, and on each soldier of the barrack involved: the tower
// on the other side of the swap when there is one, else the target itself.
void SpawnTransformationEffects(Frame& frame, const BuffBehavior_Polymorph& self, EntityHandle target) {
  const Unit* unit = IsUsable(frame, target) ? frame.Entities().TryGet<Unit>(target) : nullptr;
  if (unit == nullptr) return;
  SpawnOnUnit(frame, EffectsFor(self, *unit), target, target);
  // PolymorphTower sets this handle only after the effects have played, so the first swap uses the
  // target's own soldiers. In the swap back ConfigureRevertTower has already stored the first
  // tower here, and its soldiers get the effects.
  const EntityHandle barrack = self.towerPolymorphed.IsValid() ? self.towerPolymorphed : target;
  for (const EntityHandle soldier : LiveSoldiers(frame, barrack)) {
    const Unit* own = frame.Entities().TryGet<Unit>(soldier);
    // Each soldier picks the list by its own movement space, so it can differ from the one used on
    // the target.
    if (own != nullptr) SpawnOnUnit(frame, EffectsFor(self, *own), target, soldier);
  }
}

// A barrack's soldiers are stunned; a tower itself is not. A unit stops, cannot move and idles.
void StunUnit(Frame& frame, EntityHandle target) {
  auto& store = frame.Entities();
  if (!IsUsable(frame, target)) return;
  // Does nothing for an entity without a barrack, so it can run for any target; it comes before
  // the next test because towers leave there.
  StunSoldiers(frame, target, true);
  if (IsTower(frame, target) || !store.Has<Unit>(target)) return;
  const Unit& own = store.Get<Unit>(target);
  lockstep::FrameList<UnitBehavior> behaviours;
  if (frame.Heap().TryResolve(own.Behaviors, behaviours)) {
    for (std::int32_t i = 0; i < behaviours.Count(); ++i) {
      // RunningBehaviourId is an id while StopBehaviour takes a list index: with ids 5 and 9 in
      // the list and 9 running, index 1 is stopped.
      if (behaviours.Get(i).Id() != own.RunningBehaviourId) continue;
      // The unit's life stops it on a copy written back.
      frame.Signals().StopBehaviour(target, i);
      // Leaving at once also means that neither the unit reference nor the resolved list is read
      // after the signal, which may have changed both.
      break;
    }
  }
  frame.Signals().SetUnitStunned(target, true);
  // Looked up only after the stun signal, so the pointer cannot be left stale by it.
  if (Movement* movement = store.TryGet<Movement>(target)) movement->Enabled = false;
  if (Animator* animator = store.TryGet<Animator>(target)) animator->PlayIdleLooped(frame, 0);
}

// The new unit's or tower's "polymorph_self" ability turns it back after this polymorph's
// duration: each Polymorph that starts one of its modifier effects becomes that reversal.
template <typename Reverse>
void ConfigureRevert(Frame& frame, const BuffBehavior_Polymorph& self, EntityHandle unit, Reverse reverse) {
  // Works on the replacement's own ability data and gives up quietly when the unit, the ability or
  // its list is absent; such a replacement then keeps whatever its ability already held. The
  // callback fills in what to turn back into, which differs between units and towers.
  auto& store = frame.Entities();
  Unit* own = IsUsable(frame, unit) ? store.TryGet<Unit>(unit) : nullptr;
  if (own == nullptr) return;
  const std::int32_t index = own->GetAbilityByName(frame, RevertAbilityName);
  lockstep::FrameList<UnitBehavior> behaviours;
  if (index < 0 || !frame.Heap().TryResolve(own->Behaviors, behaviours) || index >= behaviours.Count()) return;
  // This is a copy, as is each effect below, and neither is written back: they only lead to the
  // behaviour list in the frame heap, where the change is stored.
  UnitBehavior behaviour = behaviours.Get(index);
  if (behaviour.Field() != UnitBehavior::ABILITY) return;
  const lockstep::ListPtr<TargetEffect> effects = behaviour.Ability()->TargetEffects;
  for (std::int32_t i = 0; i < AttackCycles::CountOf(frame, effects); ++i) {
    const TargetEffect effect = AttackCycles::ViewOf(frame, effects)[i];
    const TargetEffect_Modifier* modifier = effect.TryModifier();
    if (modifier == nullptr || AttackCycles::CountOf(frame, modifier->Behaviors) == 0) continue;
    // Only the first behaviour of a modifier is examined; a Polymorph further down its list is
    // left as it was.
    BuffBehavior first = AttackCycles::ViewOf(frame, modifier->Behaviors)[0];
    if (first.Field() != BuffBehavior::POLYMORPH) continue;
    BuffBehavior_Polymorph& revert = *first.Polymorph();
    // False marks the swap back: StartPolymorph then waits for Duration, PolymorphTower creates no
    // tower, and PolymorphUnit prepares no further revert.
    revert.RevertPolymorph = false;
    // StartPolymorph sets the countdown again from Duration, so Duration is the value that decides
    // when the unit turns back.
    revert.CurrentTime = self.Duration;
    revert.Duration = self.Duration;
    revert.ReductionPercentage = self.ReductionPercentage;
    reverse(revert);
    // The record was edited in a local copy, so without this write the list would keep the old
    // values.
    AttackCycles::Resolve(frame, modifier->Behaviors).Set(0, first);
  }
}

// All three choices get the old settings because PolymorphUnit picks one by the tags and movement
// space of the temporary unit, which may differ from the replaced one's. A ground unit turned into
// a flying one still comes back as itself.
void ConfigureRevertUnit(Frame& frame, const BuffBehavior_Polymorph& self, EntityHandle unit, AssetRefUnitSettings replaced) {
  ConfigureRevert(frame, self, unit, [replaced](BuffBehavior_Polymorph& revert) {
    revert.UnitFlying = replaced;
    revert.UnitGround = replaced;
    revert.UnitHero = replaced;
  });
}

// The handle of the hidden first tower is what the swap back needs: the locks return to it, and
// EndPolymorph brings it back into play.
void ConfigureRevertTower(Frame& frame, const BuffBehavior_Polymorph& self, EntityHandle tower, EntityHandle first) {
  ConfigureRevert(frame, self, tower, [first](BuffBehavior_Polymorph& revert) { revert.towerPolymorphed = first; });
}

// The flags are independent and applied in this order, each step working on what the one before
// left. Without any of them the new unit keeps the health it was created with.
void CopyHealth(Frame& frame, const BuffBehavior_Polymorph& self, EntityHandle target, EntityHandle unit) {
  auto& store = frame.Entities();
  Health* health = store.TryGet<Health>(unit);
  if (health == nullptr) return;
  const Health* old = store.TryGet<Health>(target);
  // Both copy flags read the replaced unit's health, but only this one also sets whether the new
  // unit can be hurt.
  if (HasPolymorphFlag(self, EPolymorphFlags::CopySourceHealth) && old != nullptr) {
    health->MaxHealth = old->MaxHealth;
    health->CurrentHealth = old->CurrentHealth;
    if (self.SetInvulnerable) {
      health->SetInvulnerable();
    } else {
      health->SetVulnerable();
    }
  }
  if (HasPolymorphFlag(self, EPolymorphFlags::CopyTargetHealth) && old != nullptr) {
    health->MaxHealth = old->MaxHealth;
    health->CurrentHealth = old->CurrentHealth;
  }
  // Carries over the share of health left, not the amount: an old unit at 30 of 120 puts a new one
  // with a maximum of 200 at 50. The test on the old maximum keeps the division from hitting zero.
  if (HasPolymorphFlag(self, EPolymorphFlags::CopyDamagePercentage) && old != nullptr && old->MaxHealth > FixedPoint::Zero()) {
    health->CurrentHealth = health->MaxHealth * (old->CurrentHealth / old->MaxHealth);
  }
  if (HasPolymorphFlag(self, EPolymorphFlags::ApplyHealthReduction) && health->MaxHealth > FixedPoint::Zero()) {
    // The fraction is taken before the maximum shrinks, so the share of health left stays the
    // same: 50 of 200 with a reduction of 0.25 becomes 37.5 of 150.
    const FixedPoint fraction = health->CurrentHealth / health->MaxHealth;
    health->MaxHealth = health->MaxHealth - self.ReductionPercentage * health->MaxHealth;
    health->CurrentHealth = health->MaxHealth * fraction;
  }
}

// Creates the replacement beside the old unit, moves over what must survive, and only then retires
// the old one. The caller must have checked that the target carries a Unit.
void PolymorphUnit(Frame& frame, BuffBehavior_Polymorph& self, EntityHandle target) {
  auto& store = frame.Entities();
  const Unit& old = store.Get<Unit>(target);
  // Hero is tested first, so a flying hero takes UnitHero and not UnitFlying.
  const AssetRefUnitSettings chosen = HasFlag(old.Tags, EUnitTags::Hero) ? self.UnitHero
                                      : old.MovementSpace == EMovementSpace::Flying ? self.UnitFlying
                                                                                     : self.UnitGround;
  // Without settings the old unit stays, and since UpdatePolymorph marks the swap as done anyway,
  // it is not tried again.
  const UnitSettings* settings = frame.Assets().Get<UnitSettings>(chosen);
  if (settings == nullptr) {
    lockstep::Log::Error("Polymorph has no unit settings {0}", chosen.Id.Value);
    return;
  }
  // Settings, reward and level are copied out now because the reference points into component
  // storage, which creating a unit may move.
  const AssetRefUnitSettings replaced = old.Settings;
  const std::uint16_t reward = old.GoldReward;
  const std::uint8_t level = old.Level;
  const FixedVector3 at = store.Has<VeyTransform>(target) ? store.Get<VeyTransform>(target).Position : FixedVector3{};
  const EntityHandle unit =
      combat::CreateUnit(frame, EntityExtensions::Owner(target, frame), at, *settings, level, EntityHandle::None, 1,
                         ESpawnerType::None);
  self.unitPolymorphed = unit;
  if (!IsUsable(frame, unit)) return;
  // The reward goes onto the new unit itself: the settings asset is shared by every unit of its
  // kind and is no part of the frame, so it is never written during a match.
  if (Unit* created = store.TryGet<Unit>(unit)) created->GoldReward = reward;
  // Sent while both units still exist and before the old one is altered, so listeners can read its
  // components.
  frame.Signals().OnUnitPolymorphed(target, unit);
  if (const WaveCreep* wave = store.TryGet<WaveCreep>(target)) {
    // The copy comes first because adding the component to the new unit may move the storage the
    // pointer refers to.
    const WaveCreep copy = *wave;
    store.AddOrGet<WaveCreep>(unit) = copy;
  }
  if (HasPolymorphFlag(self, EPolymorphFlags::FollowTargetPath) && store.Has<FollowPath>(target) && store.Has<FollowPath>(unit)) {
    // The new unit goes on between the same two nodes as the old one; both must carry a
    // FollowPath, otherwise this is skipped.
    const FollowPath path = store.Get<FollowPath>(target);
    store.Get<FollowPath>(unit).StartInCurrentNode(frame, unit, path.PathInstance, path.PathPlayer, path.SourceNode,
                                                   path.TargetNode);
  }
  CopyHealth(frame, self, target, unit);
  if (self.RevertPolymorph) ConfigureRevertUnit(frame, self, unit, replaced);
  // Fetched again, since the reference from the top of the method may not have survived the
  // creation.
  Unit& gone = store.Get<Unit>(target);
  // The reward was already handed to the new unit, so leaving it here as well would let the same
  // unit pay twice.
  gone.DepleteGoldReward();
  gone.Tags = gone.Tags | EUnitTags::NotResurrectable;
  if (Animator* animator = store.TryGet<Animator>(target)) animator->Disable();
  // The old unit is about to expire for good; an active respawn could bring it back next to its
  // replacement.
  if (Respawn* respawn = store.TryGet<Respawn>(target)) respawn->IsDisabled = true;
  store.AddOrGet<TimeToLive>(target).Initialize(ReplacedUnitLifetime, FixedPoint::Zero(), true);
}

// The locks a dispel or a target effect put on the tower go with it to the tower that stands in
// its place.
void MoveLocks(Frame& frame, EntityHandle from, EntityHandle to) {
  auto& store = frame.Entities();
  if (const ModifierLock* lock = store.TryGet<ModifierLock>(from)) {
    // Copied before the removal, which ends the life of the component the pointer refers to. A
    // lock already on the receiving tower is overwritten.
    const ModifierLock copy = *lock;
    store.Remove<ModifierLock>(from);
    store.AddOrGet<ModifierLock>(to) = copy;
  }
  if (const TargetLock* lock = store.TryGet<TargetLock>(from)) {
    // Only the remaining ticks are carried over, so the lock runs on from where it was and does
    // not start afresh.
    const std::uint8_t ticks = lock->RemainingTicks;
    store.Remove<TargetLock>(from);
    store.AddOrGet<TargetLock>(to).RemainingTicks = ticks;
  }
}

// The first swap puts a temporary tower of the Tower kind in the target's place, prepared to swap
// back, and takes the target out of play; the swap back (on the temporary tower) hands the locks
// back to the first tower and lets the temporary one expire. The first tower comes back when the
// reverting modifier ends.
void PolymorphTower(Frame& frame, BuffBehavior_Polymorph& self, Buff& buff, EntityHandle target) {
  auto& store = frame.Entities();
  // In the swap back the target is the temporary tower and towerPolymorphed the first one. The
  // first tower reappears later, in EndPolymorph.
  if (!self.RevertPolymorph) {
    if (IsUsable(frame, self.towerPolymorphed)) MoveLocks(frame, target, self.towerPolymorphed);
    store.AddOrGet<TimeToLive>(target).Initialize(ReplacedUnitLifetime, FixedPoint::Zero(), true);
    return;
  }
  // The owner is taken from the holder the tower stands on, not from the tower itself.
  const PlayerIndex owner = EntityExtensions::Owner(HolderOf(frame, target), frame);
  const FixedVector3 at = store.Has<VeyTransform>(target) ? store.Get<VeyTransform>(target).Position : FixedVector3{};
  EntityHandle tower = EntityHandle::None;
  // The new tower comes back through the last argument, which stays None when nothing was created;
  // the check below covers that case.
  frame.Signals().CreateTower(owner, at, self.Tower, EntityExtensions::Level(target, frame), &tower);
  if (!IsUsable(frame, tower)) {
    lockstep::Log::Error("Polymorph has no tower settings {0}", self.Tower.Id.Value);
    return;
  }
  self.towerPolymorphed = tower;
  MoveLocks(frame, target, tower);
  ConfigureRevertTower(frame, self, tower, target);
  // The first swap's modifier has done its work here; the way back is timed by the temporary
  // tower's own ability.
  BuffUtils::SetFinished(buff, true);
  // Hidden, not destroyed: the revert prepared above holds this handle and needs the tower to
  // exist when the swap back ends.
  frame.Signals().DisappearEntity(target, false);
}

void Polymorph(Frame& frame, BuffBehavior_Polymorph& self, Buff& buff) {
  const EntityHandle target = buff.Target;
  if (!IsUsable(frame, target)) return;
  // Tower is tested first, so an entity that also carries a Unit is still handled as a tower.
  if (IsTower(frame, target)) {
    PolymorphTower(frame, self, buff, target);
  } else if (frame.Entities().Has<Unit>(target)) {
    PolymorphUnit(frame, self, target);
  }
}

// ---------------------------------------------------------------- teleport

bool IsAliveUnit(Frame& frame, EntityHandle target) {
  auto& store = frame.Entities();
  const Health* health = IsUsable(frame, target) ? store.TryGet<Health>(target) : nullptr;
  return health != nullptr && health->IsAlive();
}

// Keeps a node index inside the path: with 5 nodes, 5 becomes 4 and -1 becomes 0. A missing or
// empty path gives 0.
std::uint8_t ClampNode(std::int32_t node, const PathInstance* path, Frame& frame) {
  const std::int32_t count = path != nullptr ? AttackCycles::CountOf(frame, path->PathNodes) : 0;
  if (count <= 0) return 0;
  return static_cast<std::uint8_t>(std::clamp(node, 0, count - 1));
}

// Restarts the walk between `node` and the next one in the unit's direction.
void RestartWalk(Frame& frame, EntityHandle target, const FollowPath& path, PlayerIndex player, std::int32_t node) {
  const PathInstance* instance =
      Exists(frame, path.PathInstance) ? frame.Entities().TryGet<PathInstance>(path.PathInstance) : nullptr;
  const bool backwards = path.FollowPathBackwards;
  // For node 2 of 5, a forward walk runs from 2 to 3 and a backward one from 3 to 2. At node 4 a
  // forward walk gets 4 for both ends.
  const std::uint8_t source = ClampNode(backwards ? node + 1 : node, instance, frame);
  const std::uint8_t next = ClampNode(backwards ? node : node + 1, instance, frame);
  frame.Entities().Get<FollowPath>(target).StartInCurrentNode(frame, target, path.PathInstance, player, source, next);
}

// Where the unit comes back; false when a required part is missing and nothing happens.
bool ArrivalPoint(Frame& frame, const BuffBehavior_Teleport& self, const Buff& buff, EntityHandle target, FixedVector2& point) {
  // More than a query: each branch for a unit with a path also restarts its walk, and the first
  // one changes its side, so it must run once per teleport. The caller guarantees the transform.
  auto& store = frame.Entities();
  const FixedVector3 position = store.Get<VeyTransform>(target).Position;
  FixedVector2 p{position.X, position.Y};
  const FollowPath* followed = store.TryGet<FollowPath>(target);
  if (self.TeleportToOpponentSide) {
    if (followed == nullptr) return false;
    // A copy, because RestartWalk writes the very component this is read from.
    const FollowPath path = *followed;
    std::int32_t node = path.SourceNode;
    // A unit nearer to the exit than the safe distance is first moved back along the path to that
    // distance, and the node is updated to match the new place.
    if (path.GetDistanceToExit(frame, target) < self.SafeDistanceToExit) {
      if (const PathInstance* instance = Exists(frame, path.PathInstance) ? store.TryGet<PathInstance>(path.PathInstance) : nullptr) {
        const std::int32_t last = AttackCycles::CountOf(frame, instance->PathNodes) - 1;
        const FixedVector2 exit = PathsUtils::GetNodePosition(frame, instance->PathNodes, last);
        p = instance->GetPositionAfterMovementBackwardsOnPath(frame, exit, last, self.SafeDistanceToExit, node);
        // Brings the path point to the unit's own half before the mirroring below. A unit at Y 3
        // with a path point at Y -4 gets 4 here and arrives at -4.
        if (position.Y > FixedPoint::Zero()) p.Y = -p.Y;
      }
    }
    targeting::ChangeAlliance(frame, target);
    if (WaveCreep* wave = store.TryGet<WaveCreep>(target)) wave->IgnoreToEndWave = true;
    // The owner is read after ChangeAlliance; in the other order the walk would restart with the
    // player from before the change.
    RestartWalk(frame, target, path, EntityExtensions::Owner(target, frame), node);
    // The arrival point is the same spot mirrored across the line Y = 0, with X unchanged.
    point = FixedVector2{p.X, -p.Y};
    return true;
  }
  if (self.TeleportToEntityPosition) {
    const EntityHandle owner = buff.Owner;
    if (followed == nullptr || !Exists(frame, owner) || !store.Has<VeyTransform>(owner) || !store.Has<FollowPath>(owner)) {
      return false;
    }
    const FollowPath theirs = store.Get<FollowPath>(owner);
    const FollowPath ours = *followed;
    const FixedVector3 at = store.Get<VeyTransform>(owner).Position;
    std::uint8_t a = theirs.SourceNode;
    // Equal nodes would give a walk without a direction, so the next index stands in: 3 and 3
    // become 4 and 3.
    if (a == theirs.TargetNode) a = static_cast<std::uint8_t>(a + 1);
    const bool backwards = ours.FollowPathBackwards;
    // The owner's two nodes are reversed for a forward unit and kept for a backward one. With the
    // owner going from 4 to 3, a forward unit walks 3 to 4 and a backward one 4 to 3. The unit
    // keeps its own PathPlayer but takes the owner's path.
    store.Get<FollowPath>(target).StartInCurrentNode(frame, target, theirs.PathInstance, ours.PathPlayer,
                                                     backwards ? a : theirs.TargetNode, backwards ? theirs.TargetNode : a);
    point = FixedVector2{at.X, at.Y};
    return true;
  }
  if (followed != nullptr) {
    const FollowPath path = *followed;
    const PathInstance* instance = Exists(frame, path.PathInstance) ? store.TryGet<PathInstance>(path.PathInstance) : nullptr;
    if (instance == nullptr) return false;
    const PlayerIndex owner = EntityExtensions::Owner(target, frame);
    // For player 0 the path is asked with Y mirrored: a unit at Y 3 goes in as -3.
    if (owner == PlayerIndex::FromIndex(0)) p.Y = -p.Y;
    std::int32_t node = 0;
    // A forward search begins at the node behind the unit and any other at the node ahead; the
    // node it ends on decides where the walk restarts.
    const FixedVector2 q = self.TeleportDirection == ETeleportDirection::Forward
                               ? instance->GetPositionAfterMovementForwardOnPath(frame, p, path.SourceNode,
                                                                                 self.TeleportByDistanceSetting.DistanceToTeleport, node)
                               : instance->GetPositionAfterMovementBackwardsOnPath(frame, p, path.TargetNode,
                                                                                   self.TeleportByDistanceSetting.DistanceToTeleport, node);
    point = PathQueries::GetCenteredPostion(frame, instance->PathNum, q, owner.IsValid() ? owner.Index() : -1);
    RestartWalk(frame, target, path, path.PathPlayer, node);
    return true;
  }
  // Reached only by a unit without a FollowPath, so there is no walk to restart.
  point = PathQueries::GetClosestPathPositionWithOffset(frame, p, self.TeleportByDistanceSetting.DistanceToTeleport, true);
  return true;
}

void Teleport(Frame& frame, BuffBehavior_Teleport& self, Buff& buff) {
  auto& store = frame.Entities();
  const EntityHandle target = buff.Target;
  // Recorded before the checks: EndTeleport takes a valid Target to mean the teleport was already
  // tried, even if it stopped right below.
  self.Target = target;
  if (!IsAliveUnit(frame, target) || !store.Has<Unit>(target) || !store.Has<VeyTransform>(target)) return;
  FixedVector2 point{};
  if (ArrivalPoint(frame, self, buff, target, point)) {
    const FixedVector2 offset = MathUtils::RandomPointOnRadiusCircumference(frame, self.ReappearRadius);
    VeyTransform& transform = store.Get<VeyTransform>(target);
    // The unit lands ReappearRadius away from the arrival point and keeps its height. Its blocking
    // post, set below, uses the point without that offset.
    transform.Position = FixedVector3{point.X + offset.X, point.Y + offset.Y, transform.Position.Z};
    frame.Signals().ReappearEntity(target);
    if (Block* block = store.TryGet<Block>(target)) {
      // The post moves to the arrival point, and the pair the unit was part of lets go on both sides.
      block->MoveIdlePositionByUser(frame, point, false);
      // Looked up again after the post moved, and read before being cleared, since it is the only
      // link to the other half of the pair.
      const EntityHandle blocked = store.Get<Block>(target).Target;
      if (Block* other = Exists(frame, blocked) ? store.TryGet<Block>(blocked) : nullptr) other->Target = EntityHandle::None;
      store.Get<Block>(target).Target = EntityHandle::None;
    }
    SpawnOnUnit(frame, self.VisualEffects, target, target);
    if (self.increaseTeleportCount) {
      Unit& unit = store.Get<Unit>(target);
      unit.TeleportCount = static_cast<std::uint8_t>(unit.TeleportCount + 1);
    }
  }
  BuffUtils::SetFinished(buff, true);
}

}  // namespace

// An entity without barrack fields is ignored, which lets StunUnit call this for ordinary units
// too.
void StunSoldiers(Frame& frame, EntityHandle barrack, bool stun) {
  auto& store = frame.Entities();
  const TowerBarrackFields* own = std::as_const(store).TryGet<TowerBarrackFields>(barrack);
  lockstep::FrameList<EntityHandle> soldiers;
  if (own == nullptr || !frame.Heap().TryResolve(own->Soldiers, soldiers)) return;
  // Copied first: a stun may move the barrack's storage.
  GatheredEntities handles;
  for (std::int32_t i = 0; i < soldiers.Count(); ++i) handles.push_back(soldiers[i]);
  for (const EntityHandle soldier : handles) {
    // Checked for each soldier just before its own stun, because the signals sent for earlier ones
    // may have changed the rest.
    if (!soldier.IsValid() || !store.Exists(soldier) || !EntityExtensions::IsAlive(soldier, frame)) continue;
    if (store.Has<Unit>(soldier)) frame.Signals().SetUnitStunned(soldier, stun);
  }
}

void StartPolymorph(Frame&, BuffBehavior_Polymorph& self, Buff& buff) {
  self.WasActived = false;
  self.WasSpawnedEffect = false;
  // The first swap starts on its first update, while the swap back, which runs on the temporary
  // unit or tower, waits out the full duration.
  self.CurrentTime = self.RevertPolymorph ? FixedPoint::Zero() : self.Duration;
  if (!self.RevertPolymorph && HasPolymorphFlag(self, EPolymorphFlags::ApplyAsEnemyModifier)) {
    // The swap back then counts as coming from the other side: player 0 becomes 1, and any other
    // value becomes 0.
    buff.SourcePlayer = buff.SourcePlayer == PlayerIndex::FromIndex(0) ? PlayerIndex::FromIndex(1) : PlayerIndex::FromIndex(0);
  }
}

void ConfigurePolymorph(BuffBehavior_Polymorph& self, const IConfiguration& configuration, std::int32_t level) {
  AttackCycles::Read(configuration, "reductionPercentage", level, self.ReductionPercentage);
  // Read into a local so that a node without this value leaves the flag unchanged.
  bool invulnerable = false;
  if (configuration.TryGetValue("spawnInvulnerable", level, invulnerable)) self.SetInvulnerable = invulnerable;
  // The swap back skips this because ConfigureRevert has given it the first swap's duration, which
  // a read here could replace.
  if (self.RevertPolymorph) AttackCycles::Read(configuration, "revertDuration", level, self.Duration);
}

// Runs in two phases on one countdown. With a PerformTime of 0.5 and ticks of 0.25, a first swap
// plays effects and stuns on update 1, has 0.25 left on update 2, and swaps on update 3.
void UpdatePolymorph(Frame& frame, BuffBehavior_Polymorph& self, Buff& buff) {
  if (self.WasActived) return;
  self.CurrentTime = self.CurrentTime - frame.DeltaTime();
  if (self.CurrentTime <= FixedPoint::Zero()) {
    if (!self.WasSpawnedEffect) {
      SpawnTransformationEffects(frame, self, buff.Target);
      StunUnit(frame, buff.Target);
      self.WasSpawnedEffect = true;
      self.CurrentTime = self.PerformTime;
      return;
    }
  } else if (!HasPolymorphFlag(self, EPolymorphFlags::DontWaitForVisualEffects)) {
    // With DontWaitForVisualEffects the time left is not waited out: a first swap follows on the
    // update right after its effects.
    return;
  }
  Polymorph(frame, self, buff);
  // Set whatever the outcome, so a swap that found no settings or no usable target is not repeated
  // every tick.
  self.WasActived = true;
}

void EndPolymorph(Frame& frame, BuffBehavior_Polymorph& self, Buff& buff) {
  const EntityHandle target = buff.Target;
  const EntityHandle other = self.towerPolymorphed;
  // Unit swaps do nothing here; the work below needs both towers of a swap to be usable.
  if (!IsUsable(frame, target) || !IsUsable(frame, other)) return;
  if (!IsTower(frame, target) || !IsTower(frame, other)) return;
  // When the swap back ends, this is the first tower, whose soldiers were stunned as the first
  // swap began.
  if (self.WasSpawnedEffect) StunSoldiers(frame, other, false);
  events::OnChangeTower(frame.Events(), frame.IsVerified(), frame.Number(), target, other);
  // Only the swap back returns a hidden tower; at the end of the first swap the other tower is the
  // temporary one, already in play.
  if (!self.RevertPolymorph) frame.Signals().ReappearEntity(other);
}

void StartTeleport(Frame& frame, BuffBehavior_Teleport& self, Buff& buff) {
  const EntityHandle target = buff.Target;
  if (!IsAliveUnit(frame, target)) return;
  if (self.RemoveModifiers) {
    const PlayerIndex opponent = PlayerRefExtensions::Opponent(EntityExtensions::Owner(target, frame));
    // Cleared before the immunity below is set, and for the opposing player's modifiers only.
    ModifierUtils::RemoveModifierByPlayer(frame, target, opponent, &buff.Id);
  }
  frame.Signals().DisappearEntity(target, false);
  // Holds while the unit is away; EndTeleport lifts it again.
  if (Unit* unit = frame.Entities().TryGet<Unit>(target)) unit->SetImmuneToModifiers();
  self.ElapsedTime = FixedPoint::Zero();
}

void ConfigureTeleport(BuffBehavior_Teleport& self, const IConfiguration& configuration, std::int32_t level) {
  AttackCycles::Read(configuration, "distance", level, self.TeleportByDistanceSetting.DistanceToTeleport);
  AttackCycles::Read(configuration, "totalDamage", level, self.DamageSettings.TotalDamage);
  AttackCycles::Read(configuration, "duration", level, self.DamageSettings.Duration);
  AttackCycles::Read(configuration, "maxTeleportTargets", level, self.DamageSettings.MaxTeleportTargets);
  AttackCycles::Read(configuration, "safeDistanceToExit", level, self.SafeDistanceToExit);
}

// The time gathered here does not end the teleport; it only scales the damage in EndTeleport.
void UpdateTeleport(Frame& frame, BuffBehavior_Teleport& self) { self.ElapsedTime = self.ElapsedTime + frame.DeltaTime(); }

void EndTeleport(Frame& frame, BuffBehavior_Teleport& self, Buff& buff) {
  auto& store = frame.Entities();
  // Lifted even when the teleport itself is skipped or fails, so the immunity does not outlast the
  // modifier.
  if (Unit* unit = IsUsable(frame, buff.Target) ? store.TryGet<Unit>(buff.Target) : nullptr) unit->SetCanReceiveModifiers();
  // A dispel ends the teleport at once and the modifier's own end comes later: the unit comes back,
  // and changes side, only the first time.
  if (!self.Target.IsValid()) Teleport(frame, self, buff);
  // Covers the paths on which Teleport was not called or returned early without marking the buff.
  BuffUtils::SetFinished(buff, true);
  if (!self.MakeDamageOverTime) return;
  self.Damage.DamageType = EDamageType::Magic;
  const FixedPoint duration = self.DamageSettings.Duration;
  // Damage grows with the time away: a total of 100 over 4 s, with 1.5 s elapsed and 0.5 s of
  // anticipation, gives 50. A zero duration gives no damage instead of a division by zero.
  const FixedPoint damage = duration == FixedPoint::Zero()
                                ? FixedPoint::Zero()
                                : self.DamageSettings.TotalDamage * (self.ElapsedTime + self.DamageSettings.AnticipationTime) / duration;
  if (IsUsable(frame, buff.Target)) {
    TargetEffects::DamageEntity(frame, self.Damage, buff.Owner, buff.Target, EDamageRangeType::Range, damage);
  }
}

}  // namespace sim::Transforms
