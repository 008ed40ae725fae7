/*
 * Keeps groups of entities together on the board. A squad stores its members and their offsets in
 * two frame-heap lists matched by index; a new idle position is handed to the members' Blocks, and
 * once they are no longer busy the per-tick update sets the squad entity's position from one
 * member. The sub-unit half does similar work for the followers of an owner unit: its update
 * checks the followers in list order, sends them after the owner's idle position, and takes them
 * off the list when they or the owner have no health left.
 */
#include "platform/lockstep/FixedVector.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/definitions/FrameOperations.h"
#include "simulation/units/BoardGeometry.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/units/FrameUnitOperations.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;
using lockstep::FrameList;

namespace {

// An entity without Health fails this test but passes IsCounted, so the two are not
// interchangeable: this one is for picking or ending a living unit, the other for the squad
// queries.
bool HasLiveHealth(Frame& frame, EntityHandle entity) {
  const Health* health = frame.Entities().TryGet<Health>(entity);
  return health != nullptr && health->IsAlive();
}

// Counted by the queries: no Health, or Health alive.
bool IsCounted(Frame& frame, EntityHandle entity) {
  const Health* health = frame.Entities().TryGet<Health>(entity);
  return health == nullptr || health->IsAlive();
}

bool BlockFighting(Frame& frame, EntityHandle entity) {
  const Block* block = frame.Entities().TryGet<Block>(entity);
  return block != nullptr && block->IsFighting();
}

// Calls f with the index and handle of each member in list order until f returns false. A list
// that does not resolve is treated as empty, so callers keep their starting values.
template <typename F>
void ForEachMember(Frame& frame, const Squad& squad, F&& f) {
  FrameList<EntityHandle> members;
  if (!frame.Heap().TryResolve(squad.Entities, members)) return;
  for (std::int32_t i = 0; i < members.Count(); ++i) {
    if (!f(i, members[i])) return;
  }
}

// Whether some counted member passes the test.
template <typename F>
bool AnyCountedMember(Frame& frame, const Squad& squad, F&& test) {
  bool found = false;
  ForEachMember(frame, squad, [&](std::int32_t, EntityHandle member) {
    // The result is the inverse of found, so the walk stops at the first match.
    found = IsCounted(frame, member) && test(member);
    return !found;
  });
  return found;
}

// An index outside the list appends at the end and leaves no gap: with 2 entries, index 1 replaces
// the second, while index 5 or -1 adds a third at index 2.
template <typename T>
void SetOrAppend(FrameList<T>& list, std::int32_t index, const T& value) {
  if (index >= 0 && index < list.Count()) {
    list.Set(index, value);
  } else {
    list.Add(value);
  }
}

}  // namespace

void RecordMethods<Squad>::SetEntity(Frame& frame, EntityHandle squadEntity, std::int32_t index, EntityHandle entity,
                                     FixedVector2 offset) {
  Squad* squad = frame.Entities().TryGet<Squad>(squadEntity);
  if (squad == nullptr) return;
  auto& heap = frame.Heap();
  FrameList<EntityHandle> members;
  FrameList<FixedVector2> offsets;
  if (!heap.TryResolve(squad->Entities, members)) {
    squad->Entities = heap.AllocateList<EntityHandle>(ListCapacity);
    members = heap.ResolveList(squad->Entities);
  }
  if (!heap.TryResolve(squad->EntitiesOffsets, offsets)) {
    squad->EntitiesOffsets = heap.AllocateList<FixedVector2>(ListCapacity);
    offsets = heap.ResolveList(squad->EntitiesOffsets);
  }
  // Both lists are written with the same index, because readers pair a member with the offset at
  // its own position. Changing one list alone would give members each other's places.
  SetOrAppend(members, index, entity);
  SetOrAppend(offsets, index, offset);
  // Filling indexes 0, 1 and 2 raises the signal twice, so a receiver has to accept repeats for
  // the same squad. It comes after both writes, when the new member and its offset can already be
  // read.
  if (index > 0) frame.Signals().OnSquadConfigured(squadEntity);
}

void RecordMethods<Squad>::AddMember(Frame& frame, EntityHandle squadEntity, std::int32_t index, EntityHandle member,
                                      FixedVector2 offset) {
  SetEntity(frame, squadEntity, index, member, offset);
  // A member without a Unit is still listed; it just carries no link back to the squad.
  if (Unit* unit = frame.Entities().TryGet<Unit>(member)) unit->Squad = squadEntity;
}

// The entity passed as first only lends its selection data. It is not put in the member list here;
// that takes a call to AddMember.
EntityHandle RecordMethods<Squad>::CreateFor(Frame& frame, lockstep::PlayerIndex owner, lockstep::FixedVector3 position,
                                             EntityHandle first) {
  auto& store = frame.Entities();
  const EntityHandle squad = units::CreateSquad(frame, owner, position);
  const Selectable* firstSelectable = store.TryGet<Selectable>(first);
  // Copied only when both sides have a Selectable; otherwise the squad keeps the values it was
  // created with.
  if (Selectable* squadSelectable = store.TryGet<Selectable>(squad); squadSelectable != nullptr && firstSelectable != nullptr) {
    squadSelectable->Bounds = firstSelectable->Bounds;
    squadSelectable->Offset = firstSelectable->Offset;
  }
  if (store.Has<SelectableDraggable>(first)) store.AddOrGet<SelectableDraggable>(squad);
  return squad;
}

void RecordMethods<Squad>::SetIdlePosition(Frame& frame, EntityHandle squadEntity, FixedVector2 worldPosition) {
  auto& store = frame.Entities();
  Squad* squad = store.TryGet<Squad>(squadEntity);
  if (squad == nullptr) return;
  // The squad entity jumps to the point at once while its members are sent there by their Blocks.
  // Update leaves this position alone as long as a member reports that it is moving.
  if (VeyTransform* transform = store.TryGet<VeyTransform>(squadEntity)) {
    transform->Position = FixedVector3{worldPosition.X, worldPosition.Y, FixedPoint::Zero()};
  }
  squad->IdlePosition = worldPosition;
  FrameList<FixedVector2> offsets;
  const bool hasOffsets = frame.Heap().TryResolve(squad->EntitiesOffsets, offsets);
  bool taunts = false;
  SfxInfo taunt{};
  ForEachMember(frame, *squad, [&](std::int32_t i, EntityHandle member) {
    if (!store.Exists(member)) return true;
    // A member without a stored offset goes to the point itself. For a point of (10, 4) and an
    // offset of (-1, 2), the member is sent to (9, 6).
    const FixedVector2 offset = hasOffsets && i < offsets.Count() ? offsets[i] : FixedVector2{};
    if (Block* block = store.TryGet<Block>(member)) block->MoveIdlePositionByUser(frame, worldPosition + offset, true);
    if (const Unit* unit = store.TryGet<Unit>(member); unit != nullptr && unit->HasTaunt) {
      // Each taunting member overwrites the one before, so an order plays one sound and not one
      // per member.
      taunt = unit->TauntSound(frame);
      taunts = true;
    }
    return true;
  });
  if (!taunts) return;
  const VeyTransform* transform = store.TryGet<VeyTransform>(squadEntity);
  const FixedVector3 p = transform != nullptr ? transform->Position : FixedVector3{worldPosition.X, worldPosition.Y, {}};
  const EntityHandle sound = definitions::CreateGenericSound(frame, PathsUtils::GetPathPlayer(FixedVector2{p.X, p.Y}), p);
  // The sound gets an entity of its own, so no SfxInfo on the squad or its members is overwritten.
  if (store.Exists(sound)) store.AddOrGet<SfxInfo>(sound).Initialize(taunt, squadEntity, p.X, p.Y);
}

void RecordMethods<Squad>::Update(Frame& frame, EntityHandle squadEntity) {
  auto& store = frame.Entities();
  const Squad* squad = store.TryGet<Squad>(squadEntity);
  // Nothing below changes the heap: the member list is read in place.
  lockstep::FrameListView<EntityHandle> members;
  if (squad == nullptr || !frame.Heap().TryView(squad->Entities, members)) return;
  // The whole list is checked before anything else is changed. What counts is whether the entity
  // exists: a dead member whose entity is still there does not end the squad.
  for (std::int32_t i = 0; i < members.Count(); ++i) {
    if (!store.Exists(members[i])) {
      store.Destroy(squadEntity);
      // Leaves at once, since the squad record and the view of its member list cannot be relied on
      // after the entity is destroyed.
      return;
    }
  }
  Selectable* selectable = store.TryGet<Selectable>(squadEntity);
  if (selectable != nullptr) selectable->IsDisabled = false;
  bool busy = false;
  // Stays 0 when no member has live health, so a squad that still has members then follows the
  // first one.
  std::int32_t anchor = 0;
  for (std::int32_t i = 0; i < members.Count(); ++i) {
    const EntityHandle member = members[i];
    // Later members overwrite earlier ones: with members 0 and 2 alive out of three, the anchor is
    // 2.
    if (HasLiveHealth(frame, member)) anchor = i;
    const Selectable* own = store.TryGet<Selectable>(member);
    const Block* block = store.TryGet<Block>(member);
    if ((own != nullptr && own->IsDisabled) ||
        (block != nullptr && (block->IsFighting() || block->IsMovingToIdle() || block->IsMovingToIdleByUser()))) {
      busy = true;
      // Stopping early may leave the anchor short of the last living member, which does no harm
      // because a busy squad returns before using it.
      break;
    }
  }
  if (selectable != nullptr) selectable->IsDisabled = busy;
  // For an empty list the anchor 0 is not below the count 0, so this also prevents reading a
  // member that is not there.
  if (busy || anchor >= members.Count()) return;
  const VeyTransform* anchorTransform = store.TryGet<VeyTransform>(members[anchor]);
  VeyTransform* transform = store.TryGet<VeyTransform>(squadEntity);
  lockstep::FrameListView<FixedVector2> offsets;
  if (anchorTransform == nullptr || transform == nullptr) return;
  const FixedVector2 offset =
      frame.Heap().TryView(squad->EntitiesOffsets, offsets) && anchor < offsets.Count() ? offsets[anchor] : FixedVector2{};
  // Works back from the member to the point it stands around: a member at (5, 3) with offset (1,
  // 0) puts the squad at (4, 3). Z is taken from the member unchanged.
  transform->Position = anchorTransform->Position - FixedVector3{offset.X, offset.Y, FixedPoint::Zero()};
}

void RecordMethods<Squad>::Deinitialize(Frame& frame) {
  Squad& self = Self();
  if (!self.Entities.IsNone()) frame.Heap().Free(self.Entities);
  if (!self.EntitiesOffsets.IsNone()) frame.Heap().Free(self.EntitiesOffsets);
  // Cleared handles make a second call skip the frees above, and let SetEntity allocate new lists.
  self.Entities = {};
  self.EntitiesOffsets = {};
}

EntityHandle RecordMethods<Squad>::GetFirstEntityInSquad(Frame& frame) const {
  EntityHandle first = EntityHandle::None;
  ForEachMember(frame, Self(), [&](std::int32_t, EntityHandle member) {
    // Takes the first listed member whether it is alive or not; an empty list leaves None.
    first = member;
    return false;
  });
  return first;
}

EntityHandle RecordMethods<Squad>::GetFirstAliveEntity(Frame& frame) const {
  EntityHandle found = EntityHandle::None;
  ForEachMember(frame, Self(), [&](std::int32_t, EntityHandle member) {
    // Members without Health are passed over too, so the result can be None for a squad that still
    // has counted members.
    if (!HasLiveHealth(frame, member)) return true;
    found = member;
    return false;
  });
  return found;
}

bool RecordMethods<Squad>::IsFighting(Frame& frame) const {
  return AnyCountedMember(frame, Self(), [&](EntityHandle member) { return BlockFighting(frame, member); });
}

bool RecordMethods<Squad>::IsAttackingRanged(Frame& frame) const {
  // One fighting member rules this out for the whole squad, even while others run a behaviour.
  if (IsFighting(frame)) return false;
  return AnyCountedMember(frame, Self(), [&](EntityHandle member) {
    const Unit* unit = frame.Entities().TryGet<Unit>(member);
    return unit != nullptr && unit->IsRunningBehavior();
  });
}

bool RecordMethods<Squad>::IsMovingToIdleByUser(Frame& frame) const {
  return AnyCountedMember(frame, Self(), [&](EntityHandle member) {
    const Block* block = frame.Entities().TryGet<Block>(member);
    return block != nullptr && block->IsMovingToIdleByUser();
  });
}

FixedPoint RecordMethods<Squad>::GetHealthPercentage(Frame& frame) const {
  FixedPoint current = FixedPoint::Zero();
  FixedPoint maximum = FixedPoint::Zero();
  ForEachMember(frame, Self(), [&](std::int32_t, EntityHandle member) {
    if (const Health* health = frame.Entities().TryGet<Health>(member); health != nullptr && health->IsAlive()) {
      // Both sums skip dead members, so a lone survivor at full health gives 1. Members at 30 of
      // 100 and 50 of 50 give 80 / 150, about 0.53, not the 0.65 that averaging their own
      // percentages would give.
      current += health->GetCurrentHealth();
      maximum += health->GetMaxHealth();
    }
    return true;
  });
  return maximum > FixedPoint::Zero() ? current / maximum : FixedPoint::Zero();
}

FixedVector3 RecordMethods<Squad>::GetCenterPosition(Frame& frame) const {
  const Squad& self = Self();
  FrameList<FixedVector2> offsets;
  const bool hasOffsets = frame.Heap().TryResolve(self.EntitiesOffsets, offsets);
  // Raw fixed-point values are summed in 64 bits and divided once at the end, so rounding happens
  // a single time per axis. The integer division drops the remainder: raw values 5 and 8 average
  // to 6.
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t z = 0;
  std::int64_t count = 0;
  ForEachMember(frame, self, [&](std::int32_t i, EntityHandle member) {
    const VeyTransform* transform = frame.Entities().TryGet<VeyTransform>(member);
    if (transform == nullptr) return true;
    const FixedVector2 offset = hasOffsets && i < offsets.Count() ? offsets[i] : FixedVector2{};
    x += (transform->Position.X + offset.X).Raw;
    y += (transform->Position.Y + offset.Y).Raw;
    z += transform->Position.Z.Raw;
    ++count;
    return true;
  });
  // No member to average: the rally point, not a division by zero.
  if (count == 0) return FixedVector3{self.IdlePosition.X, self.IdlePosition.Y, FixedPoint::Zero()};
  return FixedVector3{FixedPoint::FromRaw(x / count), FixedPoint::FromRaw(y / count), FixedPoint::FromRaw(z / count)};
}

// ---------------------------------------------------------------- sub-units

void RecordMethods<SubUnit>::AllocateList(Frame& frame) {
  FrameList<SubUnitUnit> list;
  // A list that already resolves is kept with its followers, which lets SetEntity call this every
  // time.
  if (!frame.Heap().TryResolve(Self().subunitsList, list)) Self().subunitsList = frame.Heap().AllocateList<SubUnitUnit>(ListCapacity);
}

void RecordMethods<SubUnit>::FreeList(Frame& frame) {
  if (!Self().subunitsList.IsNone()) frame.Heap().Free(Self().subunitsList);
  // The cleared handle keeps a second call from freeing the same list again.
  Self().subunitsList = {};
}

void RecordMethods<SubUnit>::SetEntity(Frame& frame, EntityHandle source, EntityHandle entity, FixedVector2 position,
                                       FixedPoint ignoreFollowRadius) {
  SubUnit& self = Self();
  // Source and radius are stored once for the whole record, not per follower, so the values of the
  // latest call apply to all followers listed so far.
  self.Source = source;
  self.IgnoreFollowRadius = ignoreFollowRadius;
  // Stays zero when the source has no transform, and the follower is then sent to the owner's idle
  // position itself. With the source at (3, 2) and a position of (5, 1), the offset is (2, -1).
  FixedVector2 offset{};
  if (const VeyTransform* transform = frame.Entities().TryGet<VeyTransform>(source)) {
    offset = position - FixedVector2{transform->Position.X, transform->Position.Y};
  }
  AllocateList(frame);
  SubUnitUnit item{};
  item.Entity = entity;
  item.FollowOffset = offset;
  frame.Heap().ResolveList(self.subunitsList).Add(item);
}

void RecordMethods<SubUnit>::Update(Frame& frame, EntityHandle owner) {
  for (std::int32_t i = 0;; ++i) {
    // The record and list are looked up again on each round, because the calls below can shorten
    // the list or destroy entities.
    const SubUnit* subUnit = frame.Entities().TryGet<SubUnit>(owner);
    FrameList<SubUnitUnit> list;
    if (subUnit == nullptr || !frame.Heap().TryResolve(subUnit->subunitsList, list) || i >= list.Count()) return;
    // A false result ends the pass, and so does a removal, so at most one item is dropped per
    // update. The index therefore never has to be corrected for entries that moved up.
    if (!CheckConditions(frame, owner, i)) return;
    // One call moves all listed followers and stores the owner's idle position, so the check of
    // the next living follower finds no change and ends the loop.
    SetIdlePosition(frame, owner);
  }
}

bool RecordMethods<SubUnit>::CheckConditions(Frame& frame, EntityHandle owner, std::int32_t index) {
  auto& store = frame.Entities();
  const SubUnit& self = store.Get<SubUnit>(owner);
  FrameList<SubUnitUnit> list = frame.Heap().ResolveList(self.subunitsList);
  // Copied by value, because the entry may be removed from the list while its entity is still
  // needed.
  const SubUnitUnit item = list[index];
  const EntityHandle follower = item.Entity;
  const bool exists = follower.IsValid() && store.Exists(follower);
  const Health* ownerHealth = store.TryGet<Health>(owner);
  const Block* ownerBlock = store.TryGet<Block>(owner);
  const VeyTransform* ownerTransform = store.TryGet<VeyTransform>(owner);
  // An owner lacking one of these components leaves the list as it is: false here means only that
  // nothing is moved.
  if (ownerHealth == nullptr || ownerBlock == nullptr || ownerTransform == nullptr) return false;
  // A follower that is gone has none of its components left: it is dropped below, not kept.
  if (exists && (!store.Has<Health>(follower) || !store.Has<Block>(follower) || !store.Has<VeyTransform>(follower))) {
    return false;
  }
  if (ownerHealth->GetCurrentHealth() <= FixedPoint::Zero()) {
    // The item leaves the list before the follower is ended, so the list is not touched after a
    // call that can destroy entities.
    list.RemoveAt(index);
    if (exists && HasLiveHealth(frame, follower)) {
      const Unit* unit = store.TryGet<Unit>(follower);
      if (unit != nullptr && (unit->State == UnitState::Spawning || unit->State == UnitState::Respawning)) {
        // A follower that is still spawning or respawning is destroyed outright; one in another
        // state goes through KillOrDestroy.
        EntityExtensions::DestroyInstantly(follower, frame);
      } else {
        EntityExtensions::KillOrDestroy(follower, frame);
      }
    }
    return false;
  }
  if (exists && HasLiveHealth(frame, follower)) {
    const VeyTransform& transform = store.Get<VeyTransform>(follower);
    const FixedPoint distanceSquared = lockstep::DistanceSquared(FixedVector2{transform.Position.X, transform.Position.Y},
                                                                 FixedVector2{ownerTransform->Position.X, ownerTransform->Position.Y});
    // Squares are compared, which avoids a square root: with a radius of 3, a follower 3 across
    // and 1 up from the owner is outside, since 10 is more than 9. One exactly on the radius is
    // not moved.
    return distanceSquared > self.IgnoreFollowRadius * self.IgnoreFollowRadius &&
           lockstep::Magnitude(self.LastPositionParent) != lockstep::Magnitude(ownerBlock->IdlePosition);
  }
  // Reached when the follower no longer exists or has no live health while the owner lives. The
  // loss is then passed on to the owner's ability.
  list.RemoveAt(index);
  Deinitialize(frame, owner);
  return false;
}

void RecordMethods<SubUnit>::SetIdlePosition(Frame& frame, EntityHandle owner) {
  auto& store = frame.Entities();
  SubUnit* self = store.TryGet<SubUnit>(owner);
  const Block* ownerBlock = store.TryGet<Block>(owner);
  FrameList<SubUnitUnit> list;
  if (self == nullptr || ownerBlock == nullptr || !frame.Heap().TryResolve(self->subunitsList, list)) return;
  const FixedVector2 idle = ownerBlock->IdlePosition;
  const Animator* animator = store.TryGet<Animator>(owner);
  // Only the X offset is mirrored. With an idle position of (10, 4), an offset of (2, 1) and a
  // Direction.X of -1, the follower is sent to (8, 5). Without an Animator the offset is used as
  // stored.
  const FixedPoint facing = animator != nullptr ? animator->Direction.X : FixedPoint::OneValue();
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    const SubUnitUnit item = list[i];
    if (!item.Entity.IsValid() || !store.Exists(item.Entity)) continue;
    if (Block* block = store.TryGet<Block>(item.Entity)) {
      block->MoveIdlePositionByUser(frame, FixedVector2{idle.X + facing * item.FollowOffset.X, idle.Y + item.FollowOffset.Y}, true);
    }
  }
  // CheckConditions compares against this value; without the write, followers outside the radius
  // would be sent again on every update.
  self->LastPositionParent = idle;
}

void RecordMethods<SubUnit>::Deinitialize(Frame& frame, EntityHandle owner) {
  auto& store = frame.Entities();
  const SubUnit* self = store.TryGet<SubUnit>(owner);
  const Unit* unit = store.TryGet<Unit>(owner);
  // Resetting is opt-in per record, and it needs the owner's Unit to find the ability.
  if (self == nullptr || unit == nullptr || !self->ResetAbilityCooldownOnUnitDeath) return;
  const std::int32_t index = unit->GetAbilityByName(frame, self->AbilityToResetID);
  FrameList<UnitBehavior> behaviours;
  // Covers a name that gives a negative index as well as an index past the end of the behaviour
  // list.
  if (index < 0 || !frame.Heap().TryResolve(unit->Behaviors, behaviours) || index >= behaviours.Count()) return;
  UnitBehavior behaviour = behaviours[index];
  // A behaviour holds one of several kinds, so the kind is checked before its ability data is
  // read.
  if (behaviour.Field() != UnitBehavior::ABILITY) return;
  UnitBehavior_Ability& ability = *behaviour.Ability();
  ability.RemainingCooldown = ability.Cooldown;
  // The behaviour was read into a local copy, so the change reaches the unit's list only through
  // this write.
  behaviours.Set(index, behaviour);
}

}  // namespace sim
