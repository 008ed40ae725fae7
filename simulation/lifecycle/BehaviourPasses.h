#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/combat/Abilities.h"
#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/units/UnitBehaviorReads.h"

namespace sim::lifecycle {

// The unit's owner, or no player without an Owner.
[[nodiscard]] inline lockstep::PlayerIndex OwnerOf(Frame& frame, lockstep::EntityHandle entity) {
  const sim::Owner* owner = frame.Entities().TryGet<sim::Owner>(entity);
  return owner != nullptr ? owner->Player : lockstep::PlayerIndex{};
}

// The Ops of the unit's scheduling (UnitScheduling.h) over its behaviour list, with the members'
// own operations from Members (the behaviour dispatch in a match): static UpdateAlone, TryRunAlone,
// SearchAlone, Update, RunFrom, StopRunning and OnStunned, as BehaviourDispatch.h declares them.
// The scheduling rules' view of one unit's behaviour list. The list, the unit's stun and its owner
// are looked up once and kept until a member's own code runs (the copying paths below), which may
// stun units, free or rebuild the list, or change sides; the readers and the runs alone cannot.
template <typename Members>
class BehaviourPasses {
 public:
  BehaviourPasses(Frame& frame, Unit& unit, lockstep::EntityHandle entity) : frame_(frame), unit_(unit), entity_(entity) {}

  [[nodiscard]] std::int32_t Count() { return unit_.Behaviors.IsNone() ? 0 : static_cast<std::int32_t>(List().size()); }
  // The readers look at the stored behaviour in place: a copy would move the whole union.
  [[nodiscard]] std::uint8_t Id(std::int32_t i) { return At(i).Id(); }
  [[nodiscard]] std::uint8_t GetPriority(std::int32_t i) { return At(i).GetPriority(); }
  [[nodiscard]] bool IsPassive(std::int32_t i) { return IsPassiveBehaviour(At(i)); }
  [[nodiscard]] bool ShouldIgnoreStun(std::int32_t i) { return At(i).ShouldIgnoreStun(); }
  [[nodiscard]] bool CanBeCanceled(std::int32_t i) { return At(i).CanBeCanceled(frame_, entity_); }
  [[nodiscard]] bool CanCastWhileInactive(std::int32_t i) { return At(i).CanCastWhileInactive(); }
  // Where the member's work stays within itself it runs on the stored behaviour: no copy.
  void Update(std::int32_t i) {
    // Until a member's own code runs, unit_ is the entity's Unit.
    if (Members::UpdateAlone(frame_, At(i), entity_, untouched_ ? &unit_ : nullptr)) return;
    OnCopy(i, [&](UnitBehavior& behavior) { Members::Update(frame_, behavior, Owner(), entity_); });
  }
  // The parts of a run that stay within the behaviour run on the stored one; the rest, on a copy,
  // goes on from there.
  [[gnu::always_inline]] bool Run(std::int32_t i) {
    bool result = false;
    if (Members::TryRunAlone(frame_, At(i), entity_, IsStunned(), result)) return result;
    const AloneRun reached = Members::SearchAlone(frame_, At(i), Owner(), entity_, result);
    if (reached == AloneRun::Decided) return result;
    OnCopy(i, [&](UnitBehavior& behavior) {
      result = Members::RunFrom(frame_, behavior, Owner(), entity_, unit_.Level, unit_.UpgradeLevel, reached);
    });
    return result;
  }
  void StopRunning(std::int32_t i) {
    OnCopy(i, [&](UnitBehavior& behavior) { Members::StopRunning(frame_, behavior, Owner(), entity_); });
  }
  void OnStunned(std::int32_t i) {
    OnCopy(i, [&](UnitBehavior& behavior) { Members::OnStunned(frame_, behavior, Owner(), entity_); });
  }
  [[nodiscard]] bool IsStunned() {
    if (!stunKnown_) {
      // Until a member's own code runs, unit_ is the entity's Unit: the walk up starts from it.
      stunned_ = untouched_ ? StunnedFrom(frame_, entity_, &unit_) : Unit::IsStunned(frame_, entity_);
      stunKnown_ = true;
    }
    return stunned_;
  }
  [[nodiscard]] bool CanRunBehaviors() {
    return !unit_.Behaviors.IsNone() && !unit_.HasBehavioursDisabled() && !IsStunned();
  }
  // Checked after each member call: the entity's handle (its version) must still find unit_ in the
  // store. A caster destroyed at once frees its place, which a unit created next may take.
  [[nodiscard]] bool Kept() const { return kept_; }
  [[nodiscard]] std::int32_t IndexOfId(std::uint8_t id) {
    if (unit_.Behaviors.IsNone()) return -1;
    const std::span<UnitBehavior> list = List();
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i].Id() == id) return static_cast<std::int32_t>(i);
    }
    return -1;
  }

 private:
  // The owner as it stood before the first member's own code ran: every copying path asks for it
  // before its call.
  lockstep::PlayerIndex Owner() {
    if (!ownerKnown_) {
      owner_ = OwnerOf(frame_, entity_);
      ownerKnown_ = true;
    }
    return owner_;
  }
  std::span<UnitBehavior> List() {
    if (!listKnown_) {
      list_ = StoredBehaviours(frame_, unit_);
      listKnown_ = true;
    }
    return list_;
  }
  UnitBehavior& At(std::int32_t i) {
    const std::span<UnitBehavior> list = List();
    // Outside the list (or without one) the list view throws as it always did.
    if (i < 0 || static_cast<std::size_t>(i) >= list.size()) return frame_.Heap().ResolveList(unit_.Behaviors).At(i);
    return list[static_cast<std::size_t>(i)];
  }
  // Calls `call` on a copy of behaviour i and writes the copy back, so that what the call does to
  // the list meanwhile is overwritten as a whole-element copy would. Only the state bytes travel:
  // the rest of the union is neither read nor changed by the member's code, and a member selected
  // during the call was cleared to its width, so every byte written back is defined.
  template <typename Call>
  void OnCopy(std::int32_t i, Call&& call) {
    UnitBehavior behavior;
    const UnitBehavior& stored = At(i);
    const std::size_t before = stored.StateBytes();
    std::memcpy(static_cast<void*>(&behavior), &stored, before);
    static_cast<void>(Owner());
    listKnown_ = false;
    stunKnown_ = false;
    untouched_ = false;
    call(behavior);
    kept_ = kept_ && std::as_const(frame_.Entities()).TryGet<Unit>(entity_) == &unit_;
    if (kept_) WriteBack(i, behavior, std::max(before, behavior.StateBytes()));
  }
  // A behaviour may have freed the list (an upgrade) while running.
  void WriteBack(std::int32_t i, const UnitBehavior& behavior, std::size_t bytes) {
    lockstep::FrameList<UnitBehavior> list;
    if (unit_.Behaviors.IsNone() || !frame_.Heap().TryResolve(unit_.Behaviors, list)) return;
    if (i < list.Count()) std::memcpy(static_cast<void*>(&list.At(i)), &behavior, bytes);
  }

  Frame& frame_;
  Unit& unit_;
  lockstep::EntityHandle entity_;
  std::span<UnitBehavior> list_;
  lockstep::PlayerIndex owner_{};
  bool listKnown_ = false;
  bool stunKnown_ = false;
  bool stunned_ = false;
  bool ownerKnown_ = false;
  bool untouched_ = true;
  bool kept_ = true;
};

}  // namespace sim::lifecycle
