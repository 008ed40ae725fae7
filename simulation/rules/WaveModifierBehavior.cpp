/*
 * Carries out the effects of wave modifiers and takes them back. A WaveModifierBehavior holds one
 * variant at a time, and the dispatch methods forward each moment to the variant that Field()
 * names. Initialize comes first, Configure loads the numbers for a level, Run puts them into
 * effect and may be repeated at another level, and Deinitialize undoes what lasts. Variants that
 * add to shared player or card state keep the amount they added in an "Applied" field, because
 * Configure can change the current value before the old one is removed.
 */
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/core/Constants.h"
#include "simulation/combat/Modifiers.h"
#include "simulation/combat/TargetEffects.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/core/MathUtils.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/targeting/TargetSearch.h"
#include "simulation/units/ConfigurationValue.h"

namespace sim {

namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;
using lockstep::PlayerIndex;

const FixedPoint Hundred = FixedPoint::FromInt(100);

// Reached from the default branches below, so a variant that a switch doesn't list logs an error
// and the call otherwise does nothing.
void NotImplemented() { lockstep::Log::Error("Method not implemented"); }

// Looks the key up for the given level and writes the field only on success, so a missing entry
// keeps the earlier value.
void ReadFixedPoint(const IConfiguration& configuration, std::string_view key, std::int32_t level, FixedPoint& field) {
  FixedPoint value;
  if (configuration.TryGetValue(key, level, value)) field = value;
}

// Clamps before narrowing: 300 becomes 255, where a bare cast would wrap to 44, and negative
// values become 0.
std::uint8_t ClampToByte(std::int32_t value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

// The ordered list of powers a ByType spell-cooldown behaviour acts on.
std::vector<std::int32_t> PowersOfType(Frame& frame, const CardManager& manager, EPowerType type) {
  std::vector<std::int32_t> indices;
  lockstep::FrameList<PowerState> powers;
  if (!frame.Heap().TryResolve(manager.AvailablePowers, powers)) return indices;
  // Indices come out in ascending order. Apply and Clear both rely on this order to pair powers
  // with recorded amounts. Powers whose settings can't be found are left out.
  for (std::int32_t i = 0; i < powers.Count(); ++i) {
    const auto* settings = frame.Assets().Get<PowerSettings>(powers[i].PowerSettings);
    if (settings != nullptr && settings->Type == type) indices.push_back(i);
  }
  return indices;
}

}  // namespace

// ---------------------------------------------------------------- dispatch

void RecordMethods<WaveModifierBehavior>::Initialize(Frame& frame, EntityHandle entity, PlayerIndex player) {
  // WaveModifier's Create calls this on a local record that is stored afterwards, so a variant
  // must keep its state in its own fields; it can't yet be found through the entity's component.
  WaveModifierBehavior& self = Self();
  switch (self.Field()) {
    case WaveModifierBehavior::ENQUEUEWAVE:
    case WaveModifierBehavior::UNIT:
      return;
    case WaveModifierBehavior::BUFF:
      self.Buff()->Initialize(frame, entity);
      return;
    case WaveModifierBehavior::GOLDINCOME:
      self.GoldIncome()->Initialize();
      return;
    case WaveModifierBehavior::SPELLCOOLDOWN:
      self.SpellCooldown()->Initialize(frame, player);
      return;
    case WaveModifierBehavior::GHOSTCHANCE:
      self.GhostChance()->Initialize(frame, entity);
      return;
    case WaveModifierBehavior::MODIFYHOLDER:
      self.ModifyHolder()->Initialize(frame, entity, player);
      return;
    case WaveModifierBehavior::BARRACKSOLDIERS:
      self.BarrackSoldiers()->Initialize(frame, player);
      return;
    case WaveModifierBehavior::SPELLSINGLECAST:
      self.SpellSingleCast()->Initialize(frame, player);
      return;
    case WaveModifierBehavior::TOWERTYPECOST:
      self.TowerTypeCost()->Initialize(frame, player);
      return;
    default:
      NotImplemented();
      return;
  }
}

// Only loads values for the level; variants put them into effect on a later Run or event. The
// three that return at once take nothing from the configuration.
void RecordMethods<WaveModifierBehavior>::Configure(Frame& frame, EntityHandle entity, const IConfiguration& configuration,
                                                    std::int32_t level) {
  WaveModifierBehavior& self = Self();
  switch (self.Field()) {
    case WaveModifierBehavior::ENQUEUEWAVE:
    case WaveModifierBehavior::BARRACKSOLDIERS:
    case WaveModifierBehavior::SPELLSINGLECAST:
      return;
    case WaveModifierBehavior::BUFF:
      self.Buff()->Configure(frame, entity, configuration, level);
      return;
    case WaveModifierBehavior::GOLDINCOME:
      self.GoldIncome()->Configure(configuration, level);
      return;
    case WaveModifierBehavior::SPELLCOOLDOWN:
      self.SpellCooldown()->Configure(configuration, level);
      return;
    case WaveModifierBehavior::GHOSTCHANCE:
      self.GhostChance()->Configure(frame, entity, configuration, level, 1);
      return;
    case WaveModifierBehavior::UNIT:
      self.Unit()->Configure(frame, entity, configuration, level);
      return;
    case WaveModifierBehavior::MODIFYHOLDER:
      self.ModifyHolder()->Configure(frame, entity, configuration, level);
      return;
    case WaveModifierBehavior::TOWERTYPECOST:
      self.TowerTypeCost()->Configure(configuration, level);
      return;
    default:
      NotImplemented();
      return;
  }
}

// The variants that return at once do their work at other moments: on initialisation, on a unit's
// death or on a tower purchase. The order argument matters to EnqueueWave alone.
void RecordMethods<WaveModifierBehavior>::Run(Frame& frame, EntityHandle entity, PlayerIndex player, std::int32_t level,
                                              std::int32_t order) {
  WaveModifierBehavior& self = Self();
  switch (self.Field()) {
    case WaveModifierBehavior::GHOSTCHANCE:
    case WaveModifierBehavior::BARRACKSOLDIERS:
    case WaveModifierBehavior::SPELLSINGLECAST:
    case WaveModifierBehavior::TOWERTYPECOST:
      return;
    case WaveModifierBehavior::ENQUEUEWAVE:
      self.EnqueueWave()->Run(frame, player, level, order);
      return;
    case WaveModifierBehavior::BUFF:
      self.Buff()->Run(frame, entity, player);
      return;
    case WaveModifierBehavior::GOLDINCOME:
      self.GoldIncome()->Run(frame, player);
      return;
    case WaveModifierBehavior::SPELLCOOLDOWN:
      self.SpellCooldown()->Run(frame, player);
      return;
    case WaveModifierBehavior::UNIT:
      self.Unit()->Run(frame, entity, player, level);
      return;
    case WaveModifierBehavior::MODIFYHOLDER:
      self.ModifyHolder()->Run(frame);
      return;
    default:
      NotImplemented();
      return;
  }
}

// Lets a buff reach units that appear after its Run, which only covers the targets found at that
// moment.
void RecordMethods<WaveModifierBehavior>::OnUnitSpawn(Frame& frame, EntityHandle, EntityHandle unit) {
  if (Self().Field() == WaveModifierBehavior::BUFF) Self().Buff()->OnUnitSpawn(frame, unit);
}

void RecordMethods<WaveModifierBehavior>::OnUnitDeath(Frame& frame, EntityHandle entity, EntityHandle deadUnit,
                                                      EntityHandle killer, PlayerIndex player, std::int32_t level) {
  if (Self().Field() == WaveModifierBehavior::GHOSTCHANCE) {
    Self().GhostChance()->OnUnitDeath(frame, entity, deadUnit, killer, player, level);
  }
}

void RecordMethods<WaveModifierBehavior>::OnHolderBought(Frame& frame, EntityHandle holder, PlayerIndex) {
  if (Self().Field() == WaveModifierBehavior::MODIFYHOLDER) Self().ModifyHolder()->OnHolderBought(frame, holder);
}

// Passes on both the modifier's player and the tower's player, since the variant has to compare
// them.
void RecordMethods<WaveModifierBehavior>::OnTowerBought(Frame& frame, EntityHandle, PlayerIndex player, EntityHandle tower,
                                                        PlayerIndex towerPlayer) {
  if (Self().Field() == WaveModifierBehavior::TOWERTYPECOST) {
    Self().TowerTypeCost()->OnTowerBought(frame, player, tower, towerPlayer);
  }
}

void RecordMethods<WaveModifierBehavior>::OnReset(Frame& frame) {
  if (Self().Field() == WaveModifierBehavior::MODIFYHOLDER) Self().ModifyHolder()->OnReset(frame);
}

// Undoes lasting changes. The variants that return at once have nothing taken back here; a wave
// already added by EnqueueWave, for instance, stays with the wave manager.
void RecordMethods<WaveModifierBehavior>::Deinitialize(Frame& frame, EntityHandle, PlayerIndex player) {
  WaveModifierBehavior& self = Self();
  switch (self.Field()) {
    case WaveModifierBehavior::ENQUEUEWAVE:
    case WaveModifierBehavior::GHOSTCHANCE:
    case WaveModifierBehavior::UNIT:
      return;
    case WaveModifierBehavior::BUFF:
      self.Buff()->Deinitialize(frame);
      return;
    case WaveModifierBehavior::GOLDINCOME:
      self.GoldIncome()->Deinitialize(frame, player);
      return;
    case WaveModifierBehavior::SPELLCOOLDOWN:
      self.SpellCooldown()->Deinitialize(frame, player);
      return;
    case WaveModifierBehavior::MODIFYHOLDER:
      self.ModifyHolder()->Deinitialize(frame);
      return;
    case WaveModifierBehavior::BARRACKSOLDIERS:
      self.BarrackSoldiers()->Deinitialize(frame, player);
      return;
    case WaveModifierBehavior::SPELLSINGLECAST:
      self.SpellSingleCast()->Deinitialize(frame, player);
      return;
    case WaveModifierBehavior::TOWERTYPECOST:
      self.TowerTypeCost()->Deinitialize(frame, player);
      return;
    default:
      NotImplemented();
      return;
  }
}

// ---------------------------------------------------------------- EnqueueWave

void RecordMethods<WaveModifierBehavior_EnqueueWave>::Run(Frame& frame, PlayerIndex player, std::int32_t level,
                                                          std::int32_t order) {
  const auto* settings = frame.Assets().Get<StageWaveSettings>(Self().Wave);
  // A missing or empty wave list ends the run here, which also keeps the last index computed below
  // from being -1.
  if (settings == nullptr || settings->Waves.empty()) return;
  WaveManager* manager = WaveManager::Instance(frame);
  if (manager == nullptr) return;
  const auto last = static_cast<std::int32_t>(settings->Waves.size()) - 1;
  // Level 1 uses the first wave, and levels past the end repeat the last one. With three waves,
  // level 2 gives index 1 and level 5 gives index 2; level 0 is raised to index 0.
  const WaveSettings& wave = settings->Waves[static_cast<std::size_t>(std::clamp(level - 1, 0, last))];
  // The added wave is marked as giving no reward and is limited to the modifier's player. An index
  // other than 0 or 1 adds no player flag.
  EWaveFlags flags = EWaveFlags::NoReward;
  if (player.Index() == 0) flags = flags | EWaveFlags::Player0;
  if (player.Index() == 1) flags = flags | EWaveFlags::Player1;
  // The delay grows with the order, so modifiers run together start their waves one after another:
  // order 0 has no delay, order 2 has twice the constant.
  manager->AddWave(frame, wave, flags, ClampToByte(level), Constants::WaveModifiersEnqueueWaveDelay * order,
                   WaveCreepType::Booster);
}

// ---------------------------------------------------------------- Buff

void RecordMethods<WaveModifierBehavior_Buff>::Initialize(Frame& frame, EntityHandle entity) {
  // First values for a unit that spawns before any Run; Run replaces both with the ones it is
  // given.
  Self().Source = entity;
  Self().Player = EntityExtensions::Owner(entity, frame);
}

void RecordMethods<WaveModifierBehavior_Buff>::Configure(Frame& frame, EntityHandle,
                                                         const IConfiguration& configuration, std::int32_t level) {
  TargetEffectUtils::ConfigureList(frame, Self().TargetEffects, configuration, level);
}

// Removes the previous effects before applying the current ones, so running again at a higher
// level replaces the buff. Player and Source are set first because ClearBuff searches and removes
// by them.
void RecordMethods<WaveModifierBehavior_Buff>::Run(Frame& frame, EntityHandle entity, PlayerIndex player) {
  Self().Player = player;
  Self().Source = entity;
  ClearBuff(frame);
  // Applying an effect may search again, with lists of its own.
  const TargetSearcher::LentLists lists(frame);
  const TargetSearcher::TargetList& targets =
      TargetSearcher::FindTargets(frame, FixedVector2{}, Self().Player, Self().TargetingParams, Self().Source, false,
                                  nullptr, EAbilityTargetType::Melee, *lists);
  // The search only proposes candidates; AddBuff validates each of them again before applying
  // anything.
  for (const EntityHandle target : targets) AddBuff(frame, target);
}

// A new unit goes through the same validation as the targets of Run, so one that the targeting
// parameters reject gets no effects.
void RecordMethods<WaveModifierBehavior_Buff>::OnUnitSpawn(Frame& frame, EntityHandle unit) { AddBuff(frame, unit); }

void RecordMethods<WaveModifierBehavior_Buff>::AddBuff(Frame& frame, EntityHandle target) {
  FixedVector2 center{};
  // Validation is centred on the X and Y of the source's position. A source without a transform
  // leaves the centre at the origin.
  if (const auto* transform = frame.Entities().TryGet<VeyTransform>(Self().Source)) {
    center = FixedVector2{transform->Position.X, transform->Position.Y};
  }
  if (!TargetSearcher::ValidateTarget(frame, center, Self().Player, Self().TargetingParams,
                                      WaveModifierBehaviorCombat::UnlimitedRange, target, Self().Source, false)) {
    return;
  }
  // Source is passed along with the effects, and it is the same handle by which ClearBuff later
  // removes modifiers.
  TargetEffectUtils::ApplyEffects(frame, Self().TargetEffects, Self().Player, Self().Source,
                                  WaveModifierBehaviorCombat::OnEntity(target, EAttachPoint::Floor), EDamageRangeType::None,
                                  FixedPoint::Zero(), ERangeType::FiniteRange);
}

// Repeats the search of Run with the same arguments and removes modifiers by owner, so those that
// other sources placed on the same units remain.
void RecordMethods<WaveModifierBehavior_Buff>::ClearBuff(Frame& frame) {
  const TargetSearcher::LentLists lists(frame);
  const TargetSearcher::TargetList& targets =
      TargetSearcher::FindTargets(frame, FixedVector2{}, Self().Player, Self().TargetingParams, Self().Source, false,
                                  nullptr, EAbilityTargetType::Melee, *lists);
  for (const EntityHandle target : targets) {
    // Matching targets can lack the Modifiers component, in which case there is nothing to remove.
    if (frame.Entities().Has<Modifiers>(target)) {
      ModifierUtils::RemoveModifierByOwner(frame, target, Self().Source);
    }
  }
}

// Works from the Player and Source stored by the last Run, or by Initialize if there was none.
void RecordMethods<WaveModifierBehavior_Buff>::Deinitialize(Frame& frame) { ClearBuff(frame); }

// ---------------------------------------------------------------- GoldIncome

void RecordMethods<WaveModifierBehavior_GoldIncome>::Initialize() { Self().PercentageApplied = FixedPoint::Zero(); }

// Changes the percentage only. The player's multiplier keeps the old share until the next Run
// swaps it.
void RecordMethods<WaveModifierBehavior_GoldIncome>::Configure(const IConfiguration& configuration, std::int32_t level) {
  ReadFixedPoint(configuration, "goldPercentage", level, Self().Percentage);
}

// Replaces the old share with the new one. With 25 applied and 40 configured, Clear takes 0.25 off
// the multiplier and Apply adds 0.40, so the modifier contributes 0.40 and not 0.65.
void RecordMethods<WaveModifierBehavior_GoldIncome>::Run(Frame& frame, PlayerIndex player) {
  Clear(frame, player);
  Apply(frame, player);
}

void RecordMethods<WaveModifierBehavior_GoldIncome>::Apply(Frame& frame, PlayerIndex player) {
  Player& component = PlayerRefExtensions::Component(player, frame);
  component.GoldMultiplier += Self().Percentage / Hundred;
  // Remembers the percentage actually added, since Configure may overwrite Percentage before the
  // next Clear.
  Self().PercentageApplied = Self().Percentage;
}

// Divides the recorded percentage exactly as Apply did, so the same fixed-point amount comes off
// again. The record is then zeroed, which makes a second Clear, or one before any Apply, subtract
// nothing.
void RecordMethods<WaveModifierBehavior_GoldIncome>::Clear(Frame& frame, PlayerIndex player) {
  Player& component = PlayerRefExtensions::Component(player, frame);
  component.GoldMultiplier -= Self().PercentageApplied / Hundred;
  Self().PercentageApplied = FixedPoint::Zero();
}

void RecordMethods<WaveModifierBehavior_GoldIncome>::Deinitialize(Frame& frame, PlayerIndex player) { Clear(frame, player); }

// ---------------------------------------------------------------- SpellCooldown

void RecordMethods<WaveModifierBehavior_SpellCooldown>::Initialize(Frame& frame, PlayerIndex player) {
  WaveModifierBehavior_SpellCooldown& self = Self();
  self.PercentageApplied = frame.Heap().AllocateList<FixedPoint>(8);
  // A negative index means that no single power is chosen; Apply and Clear then decide by
  // TargetSpell.
  self.TargetSpellIndex = -1;
  if (self.TargetSpell != TargetSpell::Random) return;
  const CardManager* manager = CardManager::Instance(frame, player);
  const std::int32_t count = manager != nullptr ? manager->AvailablePowersCount : 0;
  // No powers to draw from: no draw, the behaviour stays without a target.
  if (count <= 0) return;
  // Drawn once and kept, so every later Run acts on the same power, whatever the level.
  self.TargetSpellIndex = static_cast<std::uint8_t>(MathUtils::GetRandomNumber(frame, 0, count - 1));
}

// The new percentage reaches the powers on the next Run; amounts already applied are held
// separately in the list.
void RecordMethods<WaveModifierBehavior_SpellCooldown>::Configure(const IConfiguration& configuration, std::int32_t level) {
  ReadFixedPoint(configuration, "cooldownPercentage", level, Self().Percentage);
}

// Clear has to come first: it needs the recorded amounts, which Apply empties before writing new
// ones.
void RecordMethods<WaveModifierBehavior_SpellCooldown>::Run(Frame& frame, PlayerIndex player) {
  Clear(frame, player);
  Apply(frame, player);
}

// Adds the cooldown percentage to the chosen powers and records, in the order visited, what the
// card manager returns for each. Clear hands those returned amounts back, so they need not equal
// Percentage.
void RecordMethods<WaveModifierBehavior_SpellCooldown>::Apply(Frame& frame, PlayerIndex player) {
  WaveModifierBehavior_SpellCooldown& self = Self();
  lockstep::FrameList<FixedPoint> applied;
  // A handle that no longer resolves is replaced with a fresh list, so there is somewhere to
  // record the amounts before any power is changed.
  if (!frame.Heap().TryResolve(self.PercentageApplied, applied)) {
    self.PercentageApplied = frame.Heap().AllocateList<FixedPoint>(8);
    applied = frame.Heap().ResolveList(self.PercentageApplied);
  }
  // Records must start at position 0, because Clear pairs them with powers by position.
  applied.Clear();
  CardManager* manager = CardManager::Instance(frame, player);
  if (manager == nullptr) return;
  // Without ShowFeedback the manager gets an empty optional, not false. Clear passes false in the
  // matching case, so the two calls form an on and off pair.
  const std::optional<bool> feedback = self.ShowFeedback ? std::optional<bool>{true} : std::nullopt;
  const auto add = [&](std::int32_t power) {
    applied.Add(manager->AddSpellCooldownPercentage(frame, power, self.Percentage, feedback));
  };
  // A drawn index takes precedence over TargetSpell. A Random behaviour that had no powers to draw
  // from matches none of these branches and changes nothing.
  if (self.TargetSpellIndex >= 0) {
    add(self.TargetSpellIndex);
  } else if (self.TargetSpell == TargetSpell::ByType) {
    for (const std::int32_t power : PowersOfType(frame, *manager, self.PowerType)) add(power);
  } else if (self.TargetSpell == TargetSpell::All) {
    for (std::int32_t power = 0; power < manager->AvailablePowersCount; ++power) add(power);
  }
}

// Walks the powers in the same order as Apply and gives each its recorded amount back. If the list
// doesn't resolve there are no records, so nothing is removed.
void RecordMethods<WaveModifierBehavior_SpellCooldown>::Clear(Frame& frame, PlayerIndex player) {
  WaveModifierBehavior_SpellCooldown& self = Self();
  lockstep::FrameList<FixedPoint> applied;
  if (!frame.Heap().TryResolve(self.PercentageApplied, applied)) return;
  CardManager* manager = CardManager::Instance(frame, player);
  if (manager != nullptr) {
    const std::optional<bool> feedback = self.ShowFeedback ? std::optional<bool>{false} : std::nullopt;
    const auto remove = [&](std::int32_t power, std::int32_t record) {
      manager->RemoveSpellCooldownPercentage(frame, power, applied[record], feedback);
    };
    if (self.TargetSpellIndex >= 0) {
      // The single-power case writes one record at most, and it sits at position 0. An empty list
      // means that nothing has been applied yet.
      if (applied.Count() > 0) remove(self.TargetSpellIndex, 0);
    } else if (self.TargetSpell == TargetSpell::ByType) {
      const std::vector<std::int32_t> powers = PowersOfType(frame, *manager, self.PowerType);
      // Record k belongs to the k-th power of the type: if powers 1 and 4 match, record 0 goes to
      // power 1 and record 1 to power 4. The second bound keeps the loop inside the list, for
      // example on the first Run, when it is still empty.
      for (std::size_t k = 0; k < powers.size() && static_cast<std::int32_t>(k) < applied.Count(); ++k) {
        remove(powers[k], static_cast<std::int32_t>(k));
      }
    } else if (self.TargetSpell == TargetSpell::All) {
      // Here the record position equals the power index, because Apply visited every power from 0
      // upwards.
      for (std::int32_t power = 0; power < manager->AvailablePowersCount && power < applied.Count(); ++power) {
        remove(power, power);
      }
    }
  }
  // Emptied once the amounts are given back, so calling Clear again can't remove them twice.
  applied.Clear();
}

// Clear must run before the list is freed, because it reads the amounts from it. Resetting the
// handle and the index keeps the record from pointing at the freed list or at a power.
void RecordMethods<WaveModifierBehavior_SpellCooldown>::Deinitialize(Frame& frame, PlayerIndex player) {
  Clear(frame, player);
  frame.Heap().Free(Self().PercentageApplied);
  Self().PercentageApplied.Handle = 0;
  Self().TargetSpellIndex = -1;
}

// ---------------------------------------------------------------- Unit

void RecordMethods<WaveModifierBehavior_Unit>::Configure(Frame& frame, EntityHandle entity,
                                                         const IConfiguration& configuration, std::int32_t level) {
  // Loads the level's numbers into the effects, which Run applies only when the entity has no
  // sub-units.
  TargetEffectUtils::ConfigureList(frame, Self().TargetEffects, configuration, level);
  Self().Source = entity;
}

// Takes one of two paths: if the entity already has sub-units, they are brought to the given
// level; otherwise the configured effects are applied.
void RecordMethods<WaveModifierBehavior_Unit>::Run(Frame& frame, EntityHandle entity, PlayerIndex player,
                                                   std::int32_t level) {
  WaveModifierBehavior_Unit& self = Self();
  self.Player = player;
  self.Source = entity;
  auto& store = frame.Entities();
  // Adds the component if it is absent, so it is already on the entity when effects are applied
  // further down.
  const SubUnit& subUnit = store.AddOrGet<SubUnit>(entity);
  lockstep::FrameList<SubUnitUnit> subUnits;
  if (frame.Heap().TryResolve(subUnit.subunitsList, subUnits) && subUnits.Count() > 0) {
    for (std::int32_t i = 0; i < subUnits.Count(); ++i) {
      const EntityHandle member = subUnits[i].Entity;
      ::sim::Unit* unit = store.TryGet<::sim::Unit>(member);
      // A listed entity may no longer have a Unit; it is passed over and the rest are still
      // updated.
      if (unit == nullptr) continue;
      // The level is written before the signal goes out, so its receivers read the new level.
      unit->Level = ClampToByte(level);
      frame.Signals().OnLevelUp(member);
    }
    // Any entry in the list ends the run here, so the effects aren't applied on top of existing
    // sub-units.
    return;
  }
  // Without targeting settings the effects are placed at the origin; otherwise this position is
  // replaced by one attached to the target found.
  TargetPosition position = WaveModifierBehaviorCombat::AtPoint(FixedVector3{});
  if (self.HasTargettingSettings) {
    // The borrowed lists live until the end of this statement. That is long enough, since only the
    // resulting handle is kept.
    const EntityHandle target = TargetSearcher::FindTarget(frame, FixedVector2{}, self.Player, self.TargetingParams,
                                                           EntityHandle::None, false, nullptr, *TargetSearcher::LentLists(frame));
    position = WaveModifierBehaviorCombat::OnEntity(target, EAttachPoint::Target);
  }
  TargetEffectUtils::ApplyEffects(frame, self.TargetEffects, self.Player, self.Source, position, EDamageRangeType::None,
                                  FixedPoint::Zero(), ERangeType::FiniteRange);
}

// ---------------------------------------------------------------- BarrackSoldiers

void RecordMethods<WaveModifierBehavior_BarrackSoldiers>::Initialize(Frame& frame, PlayerIndex player) {
  Player& component = PlayerRefExtensions::Component(player, frame);
  Self().CountApplied = 0;
  // With CountApplied just set to zero this adds the full Count: a Count of 2 raises the player's
  // extra soldiers by 2.
  component.ExtraBarrackSoldiers += Self().Count - Self().CountApplied;
  Self().CountApplied = Self().Count;
}

// Subtracts the recorded amount and not Count, then zeroes the record so that a repeated call
// changes nothing. Other additions to the player's total are untouched.
void RecordMethods<WaveModifierBehavior_BarrackSoldiers>::Deinitialize(Frame& frame, PlayerIndex player) {
  Player& component = PlayerRefExtensions::Component(player, frame);
  component.ExtraBarrackSoldiers -= Self().CountApplied;
  Self().CountApplied = 0;
}

// ---------------------------------------------------------------- SpellSingleCast

void RecordMethods<WaveModifierBehavior_SpellSingleCast>::Initialize(Frame& frame, PlayerIndex player) {
  // Takes effect as soon as the modifier is created and needs no Run. A player without a card
  // manager is skipped.
  if (CardManager* manager = CardManager::Instance(frame, player)) manager->SetSingleCast(true);
}

// Switches single cast off for the player's whole card manager, not for one power.
void RecordMethods<WaveModifierBehavior_SpellSingleCast>::Deinitialize(Frame& frame, PlayerIndex player) {
  if (CardManager* manager = CardManager::Instance(frame, player)) manager->SetSingleCast(false);
}

// ---------------------------------------------------------------- TowerTypeCost

void RecordMethods<WaveModifierBehavior_TowerTypeCost>::Initialize(Frame& frame, PlayerIndex player) {
  Player& component = PlayerRefExtensions::Component(player, frame);
  WaveModifierBehavior_TowerTypeCost& self = Self();
  // One tower type is drawn from the numeric range 1 to 4 and stays fixed for this modifier;
  // purchases are later compared with it.
  self.TowerType = static_cast<::sim::TowerType>(MathUtils::GetRandomNumber(frame, 1, 4));
  // ApplyOnEachBuild chooses between two modes: a single cost change made now, or one more for
  // each matching purchase in OnTowerBought.
  if (!self.ApplyOnEachBuild) ApplyEffect(frame, component);
}

// In the per-purchase mode a new percentage counts for later purchases only; what earlier ones
// added stays as it was.
void RecordMethods<WaveModifierBehavior_TowerTypeCost>::Configure(const IConfiguration& configuration, std::int32_t level) {
  ReadFixedPoint(configuration, "costPercentage", level, Self().Percentage);
}

void RecordMethods<WaveModifierBehavior_TowerTypeCost>::OnTowerBought(Frame& frame, PlayerIndex player, EntityHandle tower,
                                                                      PlayerIndex towerPlayer) {
  WaveModifierBehavior_TowerTypeCost& self = Self();
  // Purchases by other players don't count, and the one-time mode ignores purchases altogether
  // because its change was already made.
  if (!self.ApplyOnEachBuild || towerPlayer != player) return;
  const Tower* component = frame.Entities().TryGet<Tower>(tower);
  // Checks the bought entity's own Tower component, so only towers of the drawn type add to the
  // cost change.
  if (component == nullptr || component->TowerType != self.TowerType) return;
  ApplyEffect(frame, PlayerRefExtensions::Component(player, frame));
}

// Adds the current percentage to the player's modifier for the drawn type and to a running total.
// Three purchases at 5 leave a total of 15, and the total stays right even if Configure changes
// the percentage between them.
void RecordMethods<WaveModifierBehavior_TowerTypeCost>::ApplyEffect(Frame& frame, Player& playerComponent) {
  playerComponent.AddTowerCostModifier(frame, Self().TowerType, Self().Percentage);
  Self().PercentageApplied += Self().Percentage;
}

// Takes the accumulated total back in one call with the opposite sign: after three purchases at 5
// it passes -15.
void RecordMethods<WaveModifierBehavior_TowerTypeCost>::Deinitialize(Frame& frame, PlayerIndex player) {
  PlayerRefExtensions::Component(player, frame).AddTowerCostModifier(frame, Self().TowerType, -Self().PercentageApplied);
}

}  // namespace sim
