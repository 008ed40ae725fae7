/*
 * Runs the behaviour of a buff according to its kind: the entry points near the end switch on
 * Field() and hand over to the start, update and end functions above them. Configure fills in the
 * per-level values that Initialize then works from, Update advances the timed kinds, and a kind
 * that is done marks its Buff finished. Remove undoes an effect early but keeps the lists;
 * Deinitialize undoes it at the end and frees them. Since both can run for one buff, the stun and
 * fear kinds remember in Holds whether they still have something to release. Health changes travel
 * as HealthData records through Health::ApplyHealthData.
 */
#include "simulation/combat/BuffKinds.h"

#include <algorithm>
#include <string_view>

#include "platform/lockstep/Log.h"
#include "simulation/combat/Modifiers.h"
#include "simulation/combat/Transforms.h"
#include "simulation/combat/VisualEffects.h"
#include "simulation/core/Constants.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/FrameEvents.h"
#include "simulation/core/FrameListExtensions.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/core/MathUtils.h"
#include "simulation/targeting/EntityMovementSpace.h"
#include "simulation/targeting/ModifierQueries.h"
#include "simulation/targeting/TargetSearch.h"
#include "simulation/combat/GeneratedAssets.h"
#include "simulation/units/AnimationSettingsExtensions.h"
#include "simulation/units/ConfigurationValue.h"
#include "simulation/units/RangeUtils.h"
#include "simulation/units/UnitFactories.h"
#include "simulation/units/EntityExtensions.h"

namespace sim::BuffKinds {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FrameList;

namespace {

// Reads into a local first, so a failed lookup leaves the field at its earlier value. Callers use
// this to let a later key override an earlier one.
template <typename T>
void ReadKey(const IConfiguration& configuration, std::string_view key, std::int32_t level, T& field) {
  T value{};
  if (configuration.TryGetValue(key, level, value)) field = value;
}

// Divides the raw value, so the remainder is dropped: 10 over 3 ticks adds up to slightly less
// than 10. A count of zero gives zero instead of a division by zero.
FixedPoint DividedBy(FixedPoint value, std::int32_t count) {
  return count == 0 ? FixedPoint::Zero() : FixedPoint::FromRaw(value.Raw / count);
}

bool Exists(Frame& frame, EntityHandle entity) { return entity.IsValid() && frame.Entities().Exists(entity); }

// A target without Modifiers is never immune. The check for the component comes first so that the
// query runs only on entities that have it.
bool IsImmune(Frame& frame, EntityHandle target, EBuff kind) {
  return frame.Entities().Has<Modifiers>(target) &&
         ModifierQueries::HasBuffImmunitiesType(frame, target, kind, EHealthAction::None);
}

// Builds the record that the health-changing kinds pass to ApplyHealthData. isReturn marks damage
// that has already been sent back once, which ReturnRecord uses to stop.
HealthData Record(EHealthAction action, EntityHandle source, EntityHandle target, FixedPoint value, bool isReturn) {
  HealthData data{};
  data.Action = action;
  data.RangeType = EDamageRangeType::None;
  data.IsReturnDamage = isReturn;
  data.Source = source;
  data.Target = target;
  data.Value = value;
  return data;
}

// ---------------------------------------------------------------- Duration

void RefreshDuration(Frame& frame, BuffBehavior_Duration& self, const Buff& buff) {
  // A minimum of zero or less means a fixed length of MaxDuration, and then no random draw is
  // made.
  self.Duration = self.MinDuration <= FixedPoint::Zero() ? self.MaxDuration
                                                        : MathUtils::GetRandomNumber(frame, self.MinDuration, self.MaxDuration);
  self.Current = self.Duration;
  FrameList<EntityHandle> effects;
  if (buff.VisualEffects.IsNone() || !frame.Heap().TryResolve(buff.VisualEffects, effects)) return;
  if (self.EndAnimationDurations.IsNone()) {
    self.EndAnimationDurations = frame.Heap().AllocateList<AnimatorWithDuration>(8);
  }
  FrameList<AnimatorWithDuration> ends = frame.Heap().ResolveList(self.EndAnimationDurations);
  // A refresh reuses the list, so the entries of the earlier run must go first or their exits
  // would be planned twice.
  ends.Clear();
  auto& store = frame.Entities();
  for (std::int32_t i = 0; i < effects.Count(); ++i) {
    const EntityHandle entity = effects.Get(i);
    if (!Exists(frame, entity)) continue;
    const VisualEffect* effect = store.TryGet<VisualEffect>(entity);
    if (effect != nullptr && effect->settings.LoopSettings.FadeOut > FixedPoint::Zero()) {
      // An effect that fades out gets its own TimeToLive over the new duration. It skips the list
      // below, so UpdateDuration does not play an exit for it as well.
      store.AddOrGet<TimeToLive>(entity).Initialize(self.Duration, effect->settings.LoopSettings.FadeOut, true);
      continue;
    }
    const Animator* animator = store.TryGet<Animator>(entity);
    const VeyTransform* transform = store.TryGet<VeyTransform>(entity);
    // Only an animator that has END1 gets an entry; the transform is needed because the animation
    // is chosen by direction.
    if (animator == nullptr || transform == nullptr || !animator->HasAnimation(frame, ANIMATION_NAME_ENUM::END1)) continue;
    const Animation* end = animator->GetAnimation(frame, ANIMATION_NAME_ENUM::END1, transform->Direction, animator->Variation);
    AnimatorWithDuration entry{};
    entry.Animator = entity;
    entry.Duration = end != nullptr ? end->Duration : FixedPoint::Zero();
    ends.Add(entry);
  }
}

// Counts down and starts the exit animations early enough to finish with the buff.
void UpdateDuration(Frame& frame, BuffBehavior_Duration& self, Buff& buff) {
  self.Current -= frame.DeltaTime();
  FrameList<AnimatorWithDuration> ends;
  if (!self.EndAnimationDurations.IsNone() && frame.Heap().TryResolve(self.EndAnimationDurations, ends)) {
    for (std::int32_t i = 0; i < ends.Count(); ++i) {
      const AnimatorWithDuration entry = ends.Get(i);
      // With an END1 of 0.5 seconds the exit is due once Current falls below 0.5. With
      // IgnoreAnimationTimeUntilEnd it waits until Current is below zero.
      const bool due = self.IgnoreAnimationTimeUntilEnd ? self.Current < FixedPoint::Zero()
                                                        : self.Current - entry.Duration < FixedPoint::Zero();
      if (due && Exists(frame, entry.Animator) && frame.Entities().Has<VisualEffect>(entry.Animator)) {
        VisualEffectUtils::PlayExit(frame, entry.Animator);
      }
    }
  }
  // The comparison is strict: a buff whose Current is exactly zero lasts one more update.
  if (self.Current < FixedPoint::Zero()) BuffUtils::SetFinished(buff, true);
}

// ---------------------------------------------------------------- HealthOverTime

void RefreshHealthOverTime(Frame& frame, BuffBehavior_HealthOverTime& self, const Buff& buff) {
  FixedPoint extra{};
  if (self.TotalHealthPercentage > FixedPoint::Zero()) {
    if (const Health* health = frame.Entities().TryGet<Health>(buff.Target)) {
      // A share of the target's maximum health, given in percent: 15 on a maximum of 200 adds 30
      // to the total. A target without Health adds nothing.
      extra = FixedPoint::FromRaw((health->MaxHealth * self.TotalHealthPercentage).Raw / 100);
    }
  }
  // More ticks than the 8-bit count holds saturate rather than wrap to a handful.
  const std::int64_t ticks = (self.TotalTime / TickTime(self)).RoundToInt();
  self.TickCount = static_cast<std::uint8_t>(std::clamp<std::int64_t>(ticks, 0, 255));
  self.RemainingTicks = self.TickCount;
  const FixedPoint total = MathUtils::GetRandomNumber(frame, self.TotalHealthMin, self.TotalHealthMax);
  // Both parts are spread over the ticks. A total time of 3 with a tick time of 0.5 gives 6 ticks;
  // a drawn total of 60 and an extra of 30 then make 10 + 5 = 15 per tick.
  self.ValuePerTick = DividedBy(total, self.TickCount) + DividedBy(extra, self.TickCount);
}

void TickHealthOverTime(Frame& frame, BuffBehavior_HealthOverTime& self, Buff& buff) {
  // A counted effect that has used up its ticks does nothing more; Remove relies on this by
  // setting RemainingTicks to zero. A TickCount of zero means the ticks are not counted.
  if (self.TickCount != 0 && self.RemainingTicks == 0) return;
  // Reset before the Health lookup, so the rhythm and the count go on even when the target has no
  // Health.
  self.TimeToTick = TickTime(self);
  if (Health* health = frame.Entities().TryGet<Health>(buff.Target)) {
    health->ApplyHealthData(frame, Record(self.Action, buff.Owner, buff.Target, self.ValuePerTick, false));
    events::OnEffectApplied(frame.Events(), frame.IsVerified(), frame.Number(), buff.Target, EDamageType::True,
                            self.ValuePerTick, FixedPoint::Zero(), buff.Owner);
  }
  if (self.TickCount != 0) {
    --self.RemainingTicks;
    BuffUtils::SetFinished(buff, self.RemainingTicks == 0);
  }
}

// ---------------------------------------------------------------- Stats

bool BarrackStat(EStatType type) { return type == EStatType::Damage || type == EStatType::MaximumHealth; }

template <typename Visit>
void ForEachSoldier(Frame& frame, EntityHandle tower, Visit&& visit) {
  FrameList<EntityHandle> soldiers;
  if (!frame.Heap().TryResolve(EntityExtensions::BarrackSoldiers(tower, frame), soldiers)) return;
  for (std::int32_t i = 0; i < soldiers.Count(); ++i) {
    const EntityHandle soldier = soldiers.Get(i);
    if (UnitStats* stats = Exists(frame, soldier) ? frame.Entities().TryGet<UnitStats>(soldier) : nullptr) visit(*stats);
  }
}

// Adds the stat change to the target under the modifier's handle, and for damage and maximum
// health also to its soldiers under the target's handle. EndStats has to remove with the same two
// keys.
void StartStats(Frame& frame, const BuffBehavior_Stats& self, EntityHandle modifier, Buff& buff) {
  // An immune target gets no stat change; the buff is finished at once.
  if (IsImmune(frame, buff.Target, EBuff::STATS)) {
    BuffUtils::SetFinished(buff, true);
    return;
  }
  const EntityHandle target = buff.Target;
  if (UnitStats* stats = frame.Entities().TryGet<UnitStats>(target)) {
    stats->AddModifier(frame, self.StatType, modifier, self.AbsoluteValue, self.PercentValue);
  }
  if (!BarrackStat(self.StatType)) return;
  ForEachSoldier(frame, target, [&](UnitStats& stats) {
    stats.AddModifier(frame, self.StatType, target, self.AbsoluteValue, self.PercentValue);
  });
}

// Mirrors StartStats: the modifier is the key on the target, the target is the key on its
// soldiers. Changing a key in one function only would leave the stat change behind.
void EndStats(Frame& frame, const BuffBehavior_Stats& self, EntityHandle modifier, const Buff& buff) {
  const EntityHandle target = buff.Target;
  if (UnitStats* stats = frame.Entities().TryGet<UnitStats>(target)) stats->RemoveModifier(frame, self.StatType, modifier);
  if (!BarrackStat(self.StatType)) return;
  ForEachSoldier(frame, target, [&](UnitStats& stats) { stats.RemoveModifier(frame, self.StatType, target); });
}

void ConfigureStats(BuffBehavior_Stats& self, const IConfiguration& configuration, std::int32_t level) {
  // Rows follow the numeric order of EStatType starting at 1, each with the absolute key and then
  // the percentage key. Type 4 reads row 3, "extraDamage" and "damagePercentage". A new stat needs
  // its row at the matching place and a higher bound in the check below.
  static constexpr std::string_view Keys[][2] = {
      {"extraAttackSpeed", "attackSpeedPercentage"},   {"extraMovementSpeed", "movementSpeedPercentage"},
      {"extraMaxHealth", "maxHealthPercentage"},       {"extraDamage", "damagePercentage"},
      {"extraArmor", "armorPercentage"},               {"extraMagicResistance", "magicResistancePercentage"},
      {"extraRange", "rangePercentage"},               {"extraDamageReceived", "damageReceivedPercentage"},
      {"extraSkillSpeed", "skillSpeedPercentage"},     {"extraSkillDamage", "skillDamagePercentage"},
      {"respawnTime", "respawnPercentage"},            {"extraRangeDamage", "rangeDamagePercentage"},
      {"extraDamageMelee", "damageMeleePercentage"}};
  const auto type = static_cast<std::int32_t>(self.StatType);
  // Guards the table index: a type outside the rows is logged and both values stay as they were.
  if (type < 1 || type > 13) {
    lockstep::Log::Error("Method not implemented");
    return;
  }
  ReadKey(configuration, Keys[type - 1][0], level, self.AbsoluteValue);
  ReadKey(configuration, Keys[type - 1][1], level, self.PercentValue);
}

// ---------------------------------------------------------------- Stun

void StartStun(Frame& frame, BuffBehavior_Stun& self, Buff& buff) {
  // Returns before Holds is set, so the later EndStun of an immune target releases nothing.
  if (IsImmune(frame, buff.Target, EBuff::STUN)) {
    BuffUtils::SetFinished(buff, true);
    return;
  }
  const EntityHandle target = buff.Target;
  Unit* unit = frame.Entities().TryGet<Unit>(target);
  // A buff that already holds its count must not take a second one, because EndStun gives back
  // only one.
  if (unit == nullptr || self.Holds) return;
  // The unit's life stops its running behaviour, then counts the stun.
  if (const std::int32_t running = unit->GetRunningBehavior(frame); running >= 0) frame.Signals().StopBehaviour(target, running);
  // Checked again because the stop signal runs other code between the first lookup and this point.
  if (frame.Entities().Has<Unit>(target)) {
    frame.Signals().SetUnitStunned(target, true);
    self.Holds = true;
  }
}

// Releases only the count this buff took: a removed stun ends again at its normal end, and must not
// release another buff's stun then.
void EndStun(Frame& frame, BuffBehavior_Stun& self, const Buff& buff) {
  if (!self.Holds) return;
  // Cleared before the signal and even when the Unit is gone, so a second call has nothing left to
  // release.
  self.Holds = false;
  if (frame.Entities().Has<Unit>(buff.Target)) frame.Signals().SetUnitStunned(buff.Target, false);
}

// ---------------------------------------------------------------- Damage

void HitWithDamage(Frame& frame, const BuffBehavior_Damage& self, Buff& buff, EntityHandle entity, FixedPoint multiplier,
                   FixedPoint extra) {
  auto& store = frame.Entities();
  // An entity already waiting to be destroyed takes no hit and makes no random draw.
  if (!Exists(frame, entity) || store.IsDestroyPending(entity)) return;
  FixedPoint damage = MathUtils::GetRandomNumber(frame, self.MinDamage, self.MaxDamage);
  if (const UnitStats* stats = Exists(frame, buff.Owner) ? store.TryGet<UnitStats>(buff.Owner) : nullptr) {
    // The owner's final Damage stat acts as a factor. A draw of 20 with a stat of 1.5, a
    // multiplier of 0.25 and an extra of 5 gives 5 + 20 * 1.75 = 40. Without an owner that has
    // UnitStats the draw is used as it is.
    damage = extra + damage * (stats->GetFinalValue(frame, EStatType::Damage) + multiplier);
  }
  if (const Resistances* resistances = store.TryGet<Resistances>(entity)) {
    const FixedPoint factor = resistances->GetResistanceMultiplier(frame, entity, self.DamageType, self.Piercing);
    damage = damage * factor;
    // The resisted event is for a real reduction only; a factor of one or more raises none.
    if (factor < FixedPoint::OneValue()) {
      events::OnDamageResisted(frame.Events(), frame.IsVerified(), frame.Number(), entity, self.DamageType);
    }
  }
  Health* health = store.TryGet<Health>(entity);
  if (health == nullptr) return;
  health->ApplyHealthData(frame, Record(EHealthAction::Remove, buff.Owner, entity, damage, false));
  BuffUtils::SetFinished(buff, true);
  events::OnEffectApplied(frame.Events(), frame.IsVerified(), frame.Number(), entity, EDamageType::Physical, damage,
                          FixedPoint::Zero(), buff.Owner);
  // The chance is compared directly with the draw, without dividing by 100. The draw is made only
  // when HasCriticalChance is set, so that flag also decides how many numbers the hit takes from
  // the generator.
  if (self.HasCriticalChance && MathUtils::GetRandomNumber01(frame) <= self.CriticalSettings.ChancePercentage) {
    // Looked up again, because applying the first record may have changed the store. The critical
    // part is a second record on top of the first: 40 damage with a DamagePercentage of 0.5 adds
    // 20.
    if (Health* again = store.TryGet<Health>(entity)) {
      again->ApplyHealthData(frame, Record(EHealthAction::Remove, buff.Owner, entity,
                                           damage * self.CriticalSettings.DamagePercentage, false));
    }
    events::OnDamageApplied(frame.Events(), frame.IsVerified(), frame.Number(), entity, PopType::Critical);
    events::OnEffectApplied(frame.Events(), frame.IsVerified(), frame.Number(), entity, EDamageType::Physical, damage,
                            FixedPoint::Zero(), buff.Owner);
  }
}

// Sums the bonuses for the target's movement space. Both results are set to zero first, so the
// caller can use them even when the target has no Unit or there is no list.
void ExtraDamageAgainst(Frame& frame, const BuffBehavior_Damage& self, EntityHandle target, FixedPoint& multiplier,
                        FixedPoint& extra) {
  multiplier = FixedPoint::Zero();
  extra = FixedPoint::Zero();
  const Unit* unit = frame.Entities().TryGet<Unit>(target);
  FrameList<ExtraDamage> entries;
  if (!self.HasExtraDamage || unit == nullptr || !frame.Heap().TryResolve(self.ExtraDamages, entries)) return;
  for (std::int32_t i = 0; i < entries.Count(); ++i) {
    const ExtraDamage entry = entries.Get(i);
    // Entries not tied to a movement space are passed over, as are those for a different one.
    if (!entry.TargetMovement || entry.Movement != unit->MovementSpace) continue;
    // A configured value other than zero replaces the entry's own, here and for the absolute bonus
    // below. It counts once per matching entry: with 25 configured, two matching entries give a
    // multiplier of 0.5.
    const FixedPoint percent = self.DamageMovementPercentage != FixedPoint::Zero() ? self.DamageMovementPercentage : entry.PercentValue;
    multiplier += FixedPoint::FromRaw(percent.Raw / 100);
    extra += self.ExtraMovementDamage != FixedPoint::Zero() ? self.ExtraMovementDamage : entry.AbsoluteValue;
  }
}

// Hits the target alone, or everything found around its position when IsAreaEffect is set. It runs
// from Remove and Deinitialize, so the damage comes when the buff ends and not when it starts.
void DealDamage(Frame& frame, BuffBehavior_Damage& self, Buff& buff) {
  auto& store = frame.Entities();
  const EntityHandle target = buff.Target;
  // With ApplyIfTargetDied a target that still has health left is spared. One that no longer
  // exists passes this test, but then a single hit finds no entity and an area hit finds no
  // centre.
  if ((static_cast<std::int32_t>(self.Flags) & static_cast<std::int32_t>(ConditionFlag::ApplyIfTargetDied)) != 0 &&
      Exists(frame, target)) {
    if (const Health* health = store.TryGet<Health>(target); health != nullptr && health->CurrentHealth > FixedPoint::Zero()) return;
  }
  FixedPoint multiplier{};
  FixedPoint extra{};
  // Worked out once against the buff's target; in an area effect the same bonuses apply to every
  // entity hit.
  ExtraDamageAgainst(frame, self, target, multiplier, extra);
  if (!self.IsAreaEffect) {
    HitWithDamage(frame, self, buff, target, multiplier, extra);
    return;
  }
  self.TargetingParams.Range = RangeUtils::GetFinalRange(frame, target, self.TargetingParams.Range);
  const VeyTransform* transform = Exists(frame, target) ? store.TryGet<VeyTransform>(target) : nullptr;
  if (transform == nullptr) return;
  const FixedVector2 center{transform->Position.X, transform->Position.Y};
  const TargetSearcher::LentLists lists(frame);
  const TargetSearcher::TargetList& found =
      TargetSearcher::FindTargets(frame, center, EntityExtensions::Player(buff.Owner, frame), self.TargetingParams,
                                  EntityHandle::None, true, nullptr, EAbilityTargetType::Melee, *lists);
  for (const EntityHandle entity : found) HitWithDamage(frame, self, buff, entity, multiplier, extra);
}

void ConfigureDamage(BuffBehavior_Damage& self, const IConfiguration& configuration, std::int32_t level) {
  ReadKey(configuration, "minDamage", level, self.MinDamage);
  ReadKey(configuration, "maxDamage", level, self.MaxDamage);
  ReadKey(configuration, "damageType", level, self.DamageType);
  ReadKey(configuration, "chancePercentage", level, self.CriticalSettings.ChancePercentage);
  ReadKey(configuration, "damagePercentage", level, self.CriticalSettings.DamagePercentage);
  ReadKey(configuration, "extraMovementDamage", level, self.ExtraMovementDamage);
  ReadKey(configuration, "damageMovementPercentage", level, self.DamageMovementPercentage);
  ReadKey(configuration, "areaRange", level, self.TargetingParams.Range);
  // Which piercing key counts depends on the damage type, so "damageType" has to be read before
  // these two lines. Other types leave Piercing as it was.
  if (self.DamageType == EDamageType::Physical) ReadKey(configuration, "armorPiercing", level, self.Piercing);
  if (self.DamageType == EDamageType::Magic) ReadKey(configuration, "magicPenetration", level, self.Piercing);
}

// ---------------------------------------------------------------- ReturnDamage

void ReturnRecord(Frame& frame, const HealthData& record) {
  // Without the IsReturnDamage test two units that both return damage would send the same record
  // back and forth without end.
  if (record.IsReturnDamage || !Exists(frame, record.Source)) return;
  Health* health = frame.Entities().TryGet<Health>(record.Source);
  if (health == nullptr) return;
  health->ApplyHealthData(frame, Record(record.Action, record.Target, record.Source, record.Value, true));
}

// Returns what was already queued on the target when the buff starts; records queued later arrive
// through OnPendingDamageAdded.
void StartReturnDamage(Frame& frame, const Buff& buff) {
  const Health* health = frame.Entities().TryGet<Health>(buff.Target);
  FrameList<HealthData> pending;
  if (health == nullptr || !frame.Heap().TryResolve(health->PendingDamages, pending)) return;
  // The count is read on every step: returning a record may queue more on a unit returning in turn.
  for (std::int32_t i = 0; i < pending.Count(); ++i) ReturnRecord(frame, pending.Get(i));
}

// ---------------------------------------------------------------- Dispel

void RangeTestDispel(Frame& frame, const BuffBehavior_Dispel& self, Buff& buff) {
  const VeyTransform* transform = frame.Entities().TryGet<VeyTransform>(buff.Target);
  if (transform == nullptr) return;
  const FixedVector2 source{self.SourcePosition.X, self.SourcePosition.Y};
  const FixedVector2 position{transform->Position.X, transform->Position.Y};
  if (!TargetSearcher::IsInRange(frame, buff.Owner, self.AreaRange, source, position, FixedVector2{})) {
    BuffUtils::SetFinished(buff, true);
  }
}

// Strips the other player's modifiers from the target, briefly locks it against that player's
// modifiers and stores the centre for the later range tests.
void StartDispel(Frame& frame, BuffBehavior_Dispel& self, EntityHandle modifier, const Buff& buff) {
  auto& store = frame.Entities();
  const EntityHandle target = buff.Target;
  if (!store.Has<Modifiers>(target)) return;
  // The modifier's player is the one who applied it: a modifier entity has no Owner of its own,
  // which would make every dispel strip player 1's modifiers whoever cast it.
  lockstep::PlayerIndex applier = EntityExtensions::Player(modifier, frame);
  // Falls back to the player stored in the buff when the modifier entity yields none.
  if (!applier.IsValid()) applier = buff.SourcePlayer;
  const lockstep::PlayerIndex dispelled =
      applier == lockstep::PlayerIndex::FromIndex(1) ? lockstep::PlayerIndex::FromIndex(0) : lockstep::PlayerIndex::FromIndex(1);
  ModifierLock& lock = store.AddOrGet<ModifierLock>(target);
  // The lock is in place before the removal below, so it already holds while the modifiers are
  // being taken off.
  lock.RemainingTicks = 10;
  lock.PlayerModifierLocked = dispelled;
  store.AddOrGet<TargetLock>(target).RemainingTicks = 10;
  ModifierUtils::RemoveModifierByPlayer(frame, target, dispelled, nullptr);
  // If the owner no longer exists, SourcePosition keeps the value it had.
  if (const VeyTransform* owner = Exists(frame, buff.Owner) ? store.TryGet<VeyTransform>(buff.Owner) : nullptr) {
    self.SourcePosition = owner->Position;
  }
}

// ---------------------------------------------------------------- ChangeAnimations

void ResetAnimations(Frame& frame, EntityHandle target, bool death) {
  Animator* animator = frame.Entities().TryGet<Animator>(target);
  if (animator == nullptr) return;
  animator->ResetWalkAnimation();
  animator->ResetIdleAnimation();
  if (death) animator->ResetDeathAnimation();
}

// Disabling also drops the current block target, so no blocked partner is kept. Enabling again
// does not bring that target back.
void SetBlockDisabled(Frame& frame, EntityHandle target, bool disabled) {
  if (Block* block = frame.Entities().TryGet<Block>(target)) {
    block->IsDisabled = disabled;
    if (disabled) block->Target = EntityHandle::None;
  }
}

void SetMovementEnabled(Frame& frame, EntityHandle target, bool enabled) {
  if (Movement* movement = frame.Entities().TryGet<Movement>(target)) movement->Enabled = enabled;
}

// Swaps the target's walk, idle and death animations and, if asked, its movement space. When the
// new walk has an anticipation, the unit stands still until UpdateChangeAnimations sees it
// completed.
void StartChangeAnimations(Frame& frame, BuffBehavior_ChangeAnimations& self, const Buff& buff) {
  auto& store = frame.Entities();
  const EntityHandle target = buff.Target;
  // Both clocks start from zero, since UpdateChangeAnimations measures the anticipation, the
  // duration and the end animation with them.
  self.CurrentTime = FixedPoint::Zero();
  self.EndTime = FixedPoint::Zero();
  if (Animator* animator = store.TryGet<Animator>(target)) {
    animator->ChangeWalkAnimation(self.WalkIndex);
    animator->ChangeDeathAnimation(self.DeathAnimation);
    animator->ChangeIdleAnimation(self.IdleIndex);
    if (animator->GetHasWalkAnticipation(frame, self.WalkIndex)) {
      self.HasInOutAnimations = true;
      self.PlayingAnticipation = true;
      SetMovementEnabled(frame, target, false);
      animator->PlayStartWalk(frame);
    }
  }
  if (self.ChangeMovementSpace) {
    // Must be stored before the change below, because EndChangeAnimations restores the unit from
    // it.
    if (const Unit* unit = store.TryGet<Unit>(target)) self.MovementSpaceSettings.OriginalMovementSpace = unit->MovementSpace;
    EntityExtensions::ChangeEntityMovementSpace(target, frame, self.MovementSpaceSettings.NewMovementSpace);
    SetBlockDisabled(frame, target, true);
  }
}

FixedPoint CurrentAnimationDuration(Frame& frame, const Animator& animator) {
  const Animation* animation = animator.GetCurrentAnimation(frame);
  return animation != nullptr ? animation->Duration : FixedPoint::Zero();
}

// Steps through three phases: anticipation, the changed walk, then the end animation, after which
// the buff is finished. With neither in and out animations nor an end animation it does nothing,
// and the buff has to be ended from elsewhere.
void UpdateChangeAnimations(Frame& frame, BuffBehavior_ChangeAnimations& self, Buff& buff) {
  if (!self.HasInOutAnimations && !self.PlayAnimationOnEnd) return;
  auto& store = frame.Entities();
  const EntityHandle target = buff.Target;
  // Returns before the clock advances, so time spent stunned does not count toward the duration.
  if (!store.Has<Unit>(target) || Unit::IsStunned(frame, target) || !store.Has<Movement>(target)) return;
  Animator* animator = store.TryGet<Animator>(target);
  if (animator == nullptr) return;
  self.CurrentTime += frame.DeltaTime();
  if (self.PlayingAnticipation) {
    // Waits until the clock has passed the length of the animation now playing, then lets the unit
    // move again.
    if (!(CurrentAnimationDuration(frame, *animator) < self.CurrentTime)) return;
    SetMovementEnabled(frame, target, true);
    self.PlayingAnticipation = false;
  }
  // CurrentTime is not reset after the anticipation, so that time is part of Duration: with a
  // Duration of 5 and an anticipation of 1, about 4 remain for the changed walk.
  if (!(self.CurrentTime > self.Duration)) return;
  // Entered once; PlayingEnd keeps later updates from restarting the end animation.
  if (!self.PlayingEnd) {
    SetMovementEnabled(frame, target, false);
    if (self.ChangeMovementSpace) {
      animator->PlayWalkEnd(frame);
    } else if (self.PlayAnimationOnEnd && self.OnEndAnimation != AnimationType::None) {
      animator->PlayAnimation(frame, AnimationSettingsExtensions::GetAbilityEnum(self.OnEndAnimation), 0);
    }
    self.PlayingEnd = true;
  }
  self.EndTime += frame.DeltaTime();
  // Measured against the animation playing now, which is the end animation if one was started
  // above. If none was, the length of whatever is playing decides.
  if (self.EndTime >= CurrentAnimationDuration(frame, *animator)) {
    ResetAnimations(frame, target, true);
    SetMovementEnabled(frame, target, true);
    BuffUtils::SetFinished(buff, true);
  }
}

// Puts back what StartChangeAnimations replaced. With in and out animations the reset of the
// animator is left to UpdateChangeAnimations.
void EndChangeAnimations(Frame& frame, const BuffBehavior_ChangeAnimations& self, const Buff& buff) {
  auto& store = frame.Entities();
  const EntityHandle target = buff.Target;
  if (!self.HasInOutAnimations && store.Has<Animator>(target)) {
    const Health* health = store.TryGet<Health>(target);
    // A living unit gets its own death animation back. For a dead one the replaced animation
    // stays, since it may still have to play.
    ResetAnimations(frame, target, health != nullptr && health->IsAlive());
  }
  if (self.ChangeMovementSpace) {
    EntityExtensions::ChangeEntityMovementSpace(target, frame, self.MovementSpaceSettings.OriginalMovementSpace);
    if (Block* block = store.TryGet<Block>(target)) block->IsDisabled = false;
  }
}

// ---------------------------------------------------------------- Untargetable kinds, FollowTarget, gold, Fear

void SetUntargetable(Frame& frame, const BuffBehavior& behaviour, const Buff& buff, bool on) {
  Unit* unit = frame.Entities().TryGet<Unit>(buff.Target);
  if (unit == nullptr) return;
  switch (behaviour.Field()) {
    case BuffBehavior::UNTARGETABLE: unit->Untargetable = on; return;
    case BuffBehavior::UNTARGETABLEBYUNITTYPE:
      unit->UntargetableByUnitType = on ? behaviour.TryUntargetableByUnitType()->Type : EUnitType::None;
      return;
    case BuffBehavior::UNTARGETABLEBYRANGED: unit->UntargetableByRanged = on; return;
    case BuffBehavior::UNTARGETABLEBYAREAEFFECT: unit->UntargetableByAreaEffect = on; return;
    default: return;
  }
}

void PayGoldReward(Frame& frame, const BuffBehavior_ChangeGoldReward& self, const Buff& buff) {
  // Fractions are rounded up: an ExtraGold of 2.1 pays 3.
  frame.Signals().AddPlayerGold(EntityExtensions::Owner(buff.Target, frame), self.ExtraGold.CeilToInt());
}

// Turns the unit back once, and only when this buff turned it: behaviours are disabled by a count.
void EndFear(Frame& frame, BuffBehavior_Fear& self, const Buff& buff, bool isDying) {
  // A dying unit is left as it is, still turned and with its behaviours off.
  if (isDying || !self.Holds) return;
  self.Holds = false;
  auto& store = frame.Entities();
  const EntityHandle target = buff.Target;
  if (FollowPath* path = store.TryGet<FollowPath>(target)) path->SetFollowPathDirection(frame, target, false);
  if (Block* block = store.TryGet<Block>(target)) block->IgnoreBlock = false;
  if (Unit* unit = store.TryGet<Unit>(target)) unit->EnableBehaviours();
}

void StartFear(Frame& frame, BuffBehavior_Fear& self, const Buff& buff) {
  auto& store = frame.Entities();
  const EntityHandle target = buff.Target;
  // Nothing is held for a target without a Unit or a FollowPath, so EndFear skips it too. A
  // repeated start is ignored, since it would disable the behaviours twice for one release.
  if (self.Holds || !store.Has<Unit>(target) || !store.Has<FollowPath>(target)) return;
  store.Get<FollowPath>(target).SetFollowPathDirection(frame, target, true);
  if (Block* block = store.TryGet<Block>(target)) block->IgnoreBlock = true;
  // Raises the count that EnableBehaviours lowers in EndFear; Holds, set next, keeps the two
  // paired.
  if (Unit* unit = store.TryGet<Unit>(target)) unit->DisableBehaviours();
  self.Holds = true;
}

// The kind's own lists, freed at its end or when an effect's list is freed.
void FreeOwnLists(Frame& frame, BuffBehavior& behaviour) {
  auto& heap = frame.Heap();
  const auto free = [&heap](auto& list) {
    if (!list.IsNone()) heap.Free(list);
    // Clearing the handle makes a second pass over the same behaviour find no list, so nothing is
    // freed twice.
    list.Handle = 0;
  };
  switch (behaviour.Field()) {
    case BuffBehavior::DURATION: free(behaviour.Duration()->EndAnimationDurations); return;
    case BuffBehavior::DAMAGE: {
      BuffBehavior_Damage& self = *behaviour.Damage();
      free(self.ExtraDamages);
      Deinitialize(self.TargetingParams, frame);
      return;
    }
    case BuffBehavior::POLYMORPH:
      free(behaviour.Polymorph()->FlyingEffects);
      free(behaviour.Polymorph()->GroundEffects);
      return;
    case BuffBehavior::TELEPORT: {
      BuffBehavior_Teleport& self = *behaviour.Teleport();
      free(self.VisualEffects);
      self.Damage.ClearPointers(heap);
      return;
    }
    default: return;
  }
}

}  // namespace

// Used wherever a tick length is needed, so that the tick count, the clock and GetDuration agree
// on the same value.
FixedPoint TickTime(const BuffBehavior_HealthOverTime& behaviour) {
  return behaviour.TickTime > FixedPoint::Zero() ? behaviour.TickTime : Constants::ModifiersTickTime;
}

void Initialize(Frame& frame, BuffBehavior& behaviour, EntityHandle modifier, Buff& buff) {
  auto& store = frame.Entities();
  const EntityHandle target = buff.Target;
  switch (behaviour.Field()) {
    case BuffBehavior::DURATION: RefreshDuration(frame, *behaviour.Duration(), buff); return;
    case BuffBehavior::HEALTHOVERTIME:
      RefreshHealthOverTime(frame, *behaviour.HealthOverTime(), buff);
      // The first tick comes at once, so an effect of 6 ticks has 5 left after its start.
      TickHealthOverTime(frame, *behaviour.HealthOverTime(), buff);
      return;
    case BuffBehavior::STATS: StartStats(frame, *behaviour.Stats(), modifier, buff); return;
    case BuffBehavior::STUN: StartStun(frame, *behaviour.Stun(), buff); return;
    case BuffBehavior::INVULNERABLE:
      if (Health* health = store.TryGet<Health>(target)) health->SetInvulnerable();
      return;
    case BuffBehavior::RETURNDAMAGE: StartReturnDamage(frame, buff); return;
    case BuffBehavior::DISPEL: StartDispel(frame, *behaviour.Dispel(), modifier, buff); return;
    case BuffBehavior::UNBLOCKABLE: SetBlockDisabled(frame, target, true); return;
    case BuffBehavior::CHANGEANIMATIONS: StartChangeAnimations(frame, *behaviour.ChangeAnimations(), buff); return;
    case BuffBehavior::CHANGEIDLE:
      if (Animator* animator = store.TryGet<Animator>(target)) animator->ChangeIdleAnimation(behaviour.ChangeIdle()->IdleIndex);
      return;
    case BuffBehavior::UNTARGETABLE:
    case BuffBehavior::UNTARGETABLEBYUNITTYPE:
    case BuffBehavior::UNTARGETABLEBYRANGED:
    case BuffBehavior::UNTARGETABLEBYAREAEFFECT: SetUntargetable(frame, behaviour, buff, true); return;
    case BuffBehavior::FOLLOWTARGET:
      if (Exists(frame, buff.Owner) && Exists(frame, target)) {
        // The owner becomes the child and follows the target. Because the link is dynamic,
        // AttackCycles::ChooseAnimators does not pick the owner as one of the target's animators.
        AddChild(frame, target, buff.Owner, EAttachPoint::Floor, {.isDynamic = true});
      }
      return;
    case BuffBehavior::CHANGEGOLDREWARD:
      if (const Unit* unit = store.TryGet<Unit>(target)) {
        // Turns the configured rate into an amount: a rate of 0.5 on a reward of 20 becomes 10. It
        // overwrites its own input, so it must run once after each Configure.
        behaviour.ChangeGoldReward()->ExtraGold = behaviour.ChangeGoldReward()->ExtraGold * FixedPoint::FromInt(unit->GoldReward);
      }
      return;
    case BuffBehavior::FEAR: StartFear(frame, *behaviour.Fear(), buff); return;
    case BuffBehavior::POLYMORPH: Transforms::StartPolymorph(frame, *behaviour.Polymorph(), buff); return;
    case BuffBehavior::TELEPORT: Transforms::StartTeleport(frame, *behaviour.Teleport(), buff); return;
    default: return;  // Damage and BuffImmunity do nothing at the start.
  }
}

// Overwrites the fields of the kind with the values the configuration has for this level. Kinds
// that have no case here take nothing from it.
void Configure(Frame&, BuffBehavior& behaviour, const IConfiguration& configuration, std::int32_t level) {
  switch (behaviour.Field()) {
    case BuffBehavior::DURATION: {
      BuffBehavior_Duration& self = *behaviour.Duration();
      FixedPoint duration{};
      // A single "duration" wins over the pair and sets both ends alike; "minDuration" and
      // "maxDuration" are looked up only when it is missing.
      if (configuration.TryGetValue("duration", level, duration)) {
        self.MinDuration = duration;
        self.MaxDuration = duration;
      } else {
        ReadKey(configuration, "minDuration", level, self.MinDuration);
        ReadKey(configuration, "maxDuration", level, self.MaxDuration);
      }
      return;
    }
    case BuffBehavior::HEALTHOVERTIME: {
      BuffBehavior_HealthOverTime& self = *behaviour.HealthOverTime();
      ReadKey(configuration, "duration", level, self.TotalTime);
      ReadKey(configuration, "tickTime", level, self.TickTime);
      ReadKey(configuration, "minHealth", level, self.TotalHealthMin);
      ReadKey(configuration, "maxHealth", level, self.TotalHealthMax);
      ReadKey(configuration, "healthPercentage", level, self.TotalHealthPercentage);
      FixedPoint health{};
      // Read after "minHealth" and "maxHealth", so a fixed "health" replaces both and the draw has
      // only one possible result.
      if (configuration.TryGetValue("health", level, health)) {
        self.TotalHealthMin = health;
        self.TotalHealthMax = health;
      }
      return;
    }
    case BuffBehavior::STATS: ConfigureStats(*behaviour.Stats(), configuration, level); return;
    case BuffBehavior::DAMAGE: ConfigureDamage(*behaviour.Damage(), configuration, level); return;
    case BuffBehavior::DISPEL: ReadKey(configuration, "areaRange", level, behaviour.Dispel()->AreaRange); return;
    case BuffBehavior::CHANGEANIMATIONS: ReadKey(configuration, "duration", level, behaviour.ChangeAnimations()->Duration); return;
    case BuffBehavior::CHANGEGOLDREWARD: {
      BuffBehavior_ChangeGoldReward& self = *behaviour.ChangeGoldReward();
      // Unlike the other fields this one is cleared first: without the key there is no extra gold,
      // and an amount already scaled by Initialize is not carried over.
      self.ExtraGold = FixedPoint::Zero();
      FixedPoint percentage{};
      if (configuration.TryGetValue("extraGoldPercentage", level, percentage)) self.ExtraGold = percentage * FixedPoint::FromRaw(655);
      return;
    }
    case BuffBehavior::POLYMORPH: Transforms::ConfigurePolymorph(*behaviour.Polymorph(), configuration, level); return;
    case BuffBehavior::TELEPORT: Transforms::ConfigureTeleport(*behaviour.Teleport(), configuration, level); return;
    default: return;
  }
}

void Update(Frame& frame, BuffBehavior& behaviour, EntityHandle, Buff& buff) {
  switch (behaviour.Field()) {
    case BuffBehavior::DURATION: UpdateDuration(frame, *behaviour.Duration(), buff); return;
    case BuffBehavior::HEALTHOVERTIME: {
      BuffBehavior_HealthOverTime& self = *behaviour.HealthOverTime();
      // The clock is tested before it is lowered, so a tick comes in the update after it went
      // below zero. With a tick time of 0.5 and steps of 0.125, the clock reaches -0.125 in the
      // fifth update and the sixth one ticks.
      if (self.TimeToTick < FixedPoint::Zero()) TickHealthOverTime(frame, self, buff);
      self.TimeToTick -= frame.DeltaTime();
      return;
    }
    case BuffBehavior::DISPEL:
      // Without a valid owner handle no range test is made here, so distance does not end the
      // buff.
      if (buff.Owner.IsValid()) RangeTestDispel(frame, *behaviour.Dispel(), buff);
      return;
    case BuffBehavior::CHANGEANIMATIONS: UpdateChangeAnimations(frame, *behaviour.ChangeAnimations(), buff); return;
    case BuffBehavior::POLYMORPH: Transforms::UpdatePolymorph(frame, *behaviour.Polymorph(), buff); return;
    case BuffBehavior::TELEPORT: Transforms::UpdateTeleport(frame, *behaviour.Teleport()); return;
    default: return;
  }
}

// Renews a buff that is already running. The duration restarts, health over time gets a full set
// of ticks without an immediate one, and a dispel only repeats its range test; other kinds are
// unaffected.
void Refresh(Frame& frame, BuffBehavior& behaviour, EntityHandle, Buff& buff) {
  switch (behaviour.Field()) {
    case BuffBehavior::DURATION: RefreshDuration(frame, *behaviour.Duration(), buff); return;
    case BuffBehavior::HEALTHOVERTIME: RefreshHealthOverTime(frame, *behaviour.HealthOverTime(), buff); return;
    case BuffBehavior::DISPEL: RangeTestDispel(frame, *behaviour.Dispel(), buff); return;
    default: return;
  }
}

// Takes the effect back early. Lists stay allocated, so Deinitialize still has to run afterwards.
void Remove(Frame& frame, BuffBehavior& behaviour, EntityHandle modifier, Buff& buff) {
  switch (behaviour.Field()) {
    case BuffBehavior::HEALTHOVERTIME:
      BuffUtils::SetFinished(buff, true);
      // Stops a counted effect even if Update is called again before the buff is gone, because
      // TickHealthOverTime returns when no ticks remain.
      behaviour.HealthOverTime()->RemainingTicks = 0;
      return;
    case BuffBehavior::STATS: EndStats(frame, *behaviour.Stats(), modifier, buff); return;
    case BuffBehavior::STUN: EndStun(frame, *behaviour.Stun(), buff); return;
    case BuffBehavior::INVULNERABLE:
      if (Health* health = frame.Entities().TryGet<Health>(buff.Target)) health->SetVulnerable();
      return;
    case BuffBehavior::DAMAGE: DealDamage(frame, *behaviour.Damage(), buff); return;
    case BuffBehavior::POLYMORPH: behaviour.Polymorph()->CurrentTime = FixedPoint::Zero(); return;
    case BuffBehavior::UNBLOCKABLE: SetBlockDisabled(frame, buff.Target, false); return;
    case BuffBehavior::UNTARGETABLE:
    case BuffBehavior::UNTARGETABLEBYUNITTYPE:
    case BuffBehavior::UNTARGETABLEBYAREAEFFECT: SetUntargetable(frame, behaviour, buff, false); return;
    case BuffBehavior::FEAR: EndFear(frame, *behaviour.Fear(), buff, false); return;
    case BuffBehavior::TELEPORT: Transforms::EndTeleport(frame, *behaviour.Teleport(), buff); return;
    default: return;  // Dispel removes nothing here.
  }
}

// Final end of a buff: undoes the effect for its kind, then frees the lists. isDying tells a death
// from a normal end; it triggers the gold reward and keeps a feared unit from being turned back.
void Deinitialize(Frame& frame, BuffBehavior& behaviour, EntityHandle modifier, Buff& buff, bool isDying) {
  auto& store = frame.Entities();
  switch (behaviour.Field()) {
    case BuffBehavior::STATS: EndStats(frame, *behaviour.Stats(), modifier, buff); break;
    case BuffBehavior::STUN: EndStun(frame, *behaviour.Stun(), buff); break;
    case BuffBehavior::INVULNERABLE:
      if (Health* health = store.TryGet<Health>(buff.Target)) health->SetVulnerable();
      break;
    case BuffBehavior::DAMAGE: DealDamage(frame, *behaviour.Damage(), buff); break;
    case BuffBehavior::UNBLOCKABLE: SetBlockDisabled(frame, buff.Target, false); break;
    case BuffBehavior::CHANGEANIMATIONS: EndChangeAnimations(frame, *behaviour.ChangeAnimations(), buff); break;
    case BuffBehavior::CHANGEIDLE:
      if (Animator* animator = store.TryGet<Animator>(buff.Target)) animator->ResetIdleAnimation();
      break;
    case BuffBehavior::UNTARGETABLE:
    case BuffBehavior::UNTARGETABLEBYUNITTYPE:
    case BuffBehavior::UNTARGETABLEBYRANGED:
    case BuffBehavior::UNTARGETABLEBYAREAEFFECT: SetUntargetable(frame, behaviour, buff, false); break;
    case BuffBehavior::FOLLOWTARGET:
      // Only the owner's link is cut, which is the one Initialize made when it attached the owner
      // to the target.
      if (Exists(frame, buff.Owner) && store.Has<Parent>(buff.Owner)) store.Remove<Parent>(buff.Owner);
      break;
    case BuffBehavior::CHANGEGOLDREWARD:
      // Extra gold is paid for a death only; a buff that merely runs out pays nothing.
      if (isDying) PayGoldReward(frame, *behaviour.ChangeGoldReward(), buff);
      break;
    case BuffBehavior::FEAR: EndFear(frame, *behaviour.Fear(), buff, isDying); break;
    case BuffBehavior::POLYMORPH: Transforms::EndPolymorph(frame, *behaviour.Polymorph(), buff); break;
    case BuffBehavior::TELEPORT: Transforms::EndTeleport(frame, *behaviour.Teleport(), buff); break;
    default: break;
  }
  // The cases above leave with break and not return so that this runs for every kind. It has to
  // come last, because DealDamage still reads the extra damages and the targeting settings.
  FreeOwnLists(frame, behaviour);
}

// Returns the time left and the full time. Kinds without a length of their own give zero for both.
std::pair<FixedPoint, FixedPoint> GetDuration(const BuffBehavior& behaviour) {
  if (const auto* duration = behaviour.TryDuration()) return {duration->Current, duration->Duration};
  if (const auto* hot = behaviour.TryHealthOverTime()) {
    const FixedPoint tick = TickTime(*hot);
    // The first tick falls at the start, so 6 ticks of 0.5 span 5 intervals, 2.5 in all. Right
    // after the start 5 ticks remain and the time left is 0.5 + 0.5 * 4 = 2.5 as well.
    return {hot->TimeToTick + tick * FixedPoint::FromInt(hot->RemainingTicks - 1), tick * FixedPoint::FromInt(hot->TickCount - 1)};
  }
  // A polymorph reports its full duration as the time left too, so this pair does not count down.
  if (const auto* polymorph = behaviour.TryPolymorph()) return {polymorph->Duration, polymorph->Duration};
  return {FixedPoint::Zero(), FixedPoint::Zero()};
}

// Sends a record back as it is queued on the unit; kinds other than RETURNDAMAGE ignore it.
void OnPendingDamageAdded(Frame& frame, const BuffBehavior& behaviour, const HealthData& healthData) {
  if (behaviour.Field() == BuffBehavior::RETURNDAMAGE) ReturnRecord(frame, healthData);
}

// The plain copy starts out with the same list handles as the original. Each list duplicated below
// becomes the copy's own, so freeing it at the end of one buff leaves the other's list intact.
BuffBehavior Duplicate(Frame& frame, const BuffBehavior& behaviour) {
  BuffBehavior copy = behaviour;
  switch (copy.Field()) {
    case BuffBehavior::DURATION: {
      auto& self = *copy.Duration();
      self.EndAnimationDurations = FrameListExtensions::DuplicateList(self.EndAnimationDurations, frame);
      break;
    }
    case BuffBehavior::DAMAGE: {
      auto& self = *copy.Damage();
      self.ExtraDamages = FrameListExtensions::DuplicateList(self.ExtraDamages, frame);
      self.TargetingParams = Duplicate(self.TargetingParams, frame);
      break;
    }
    case BuffBehavior::POLYMORPH: {
      auto& self = *copy.Polymorph();
      self.FlyingEffects = FrameListExtensions::DuplicateList(self.FlyingEffects, frame);
      self.GroundEffects = FrameListExtensions::DuplicateList(self.GroundEffects, frame);
      break;
    }
    case BuffBehavior::TELEPORT: {
      auto& self = *copy.Teleport();
      self.VisualEffects = FrameListExtensions::DuplicateList(self.VisualEffects, frame);
      break;
    }
    default: break;
  }
  return copy;
}

// Releases the lists alone, without undoing any effect on a target; Deinitialize is the call for a
// buff that has started.
void FreeLists(Frame& frame, BuffBehavior& behaviour) { FreeOwnLists(frame, behaviour); }

}  // namespace sim::BuffKinds
