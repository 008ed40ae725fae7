/*
 * Works out what a tower costs, how far it can be upgraded, and which ability a bought skill
 * unlocks. Prices come from configuration trees by key and unit level, while upgrade entries are
 * picked from TowerSettings by the unit's UpgradeLevel. A skill's ability lives either on the
 * tower or on its barrack soldiers, so the lookups first settle on a carrier and then search its
 * behaviour list. Functions taking an entity handle tolerate missing components and assets, and
 * return a null, zero or default result.
 */
#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/lockstep/Log.h"
#include "simulation/core/Constants.h"
#include "simulation/core/Frame.h"
#include "simulation/definitions/FrameOperations.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/definitions/PrototypeChecks.h"
#include "simulation/targeting/TowerSkills.h"
#include "simulation/units/BoardGeometry.h"
#include "simulation/units/ConfigurationSettings.h"

namespace sim {

namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

// Callers must be ready for a null result.
const TowerSettings* SettingsOf(const Frame& frame, const Tower& tower) { return frame.Assets().Get<TowerSettings>(tower.TowerSettings); }

// A per-level price in whole gold: integer or fixed-point arrays, rounded, kept within 0..65535.
bool TryGetPrice(const ConfigurationValue* tree, std::string_view key, std::int32_t level, std::uint16_t& price) {
  FixedPoint value;
  // On failure price keeps the caller's value.
  if (tree == nullptr || !tree->TryGetValue(key, level, value)) return false;
  // Clamped while still 64-bit, because narrowing first would wrap: 65536 would become 0. So 70000
  // gives 65535 and -5 gives 0.
  price = static_cast<std::uint16_t>(std::clamp<std::int64_t>(value.RoundToInt(), 0, 65535));
  return true;
}

std::int32_t LevelOf(const Frame& frame, EntityHandle tower) {
  const Unit* unit = frame.Entities().TryGet<Unit>(tower);
  // An entity without a Unit is priced as level 1.
  return unit != nullptr ? unit->Level : 1;
}

// A one-shot sound at the tower, on the board half of its position.
void PlayTowerSound(Frame& frame, EntityHandle tower, const SfxInfoSettings_Prototype& authored) {
  const VeyTransform* transform = frame.Entities().TryGet<VeyTransform>(tower);
  // Without a transform the sound is placed at the origin, and the side is derived from that point
  // too.
  const lockstep::FixedVector3 position = transform != nullptr ? transform->Position : lockstep::FixedVector3{};
  const lockstep::PlayerIndex side = PathsUtils::GetPathPlayer({position.X, position.Y});
  MaterializationContext context{};
  SfxInfoSettings sound{};
  authored.Materialize(frame, sound, context);
  SfxInfo request;
  // Fields not set below are then zero, not leftover stack contents.
  std::memset(static_cast<void*>(&request), 0, sizeof request);
  request.Prefix = sound.Prefix;
  request.DelayFrame = sound.DelayFrame;
  const EntityHandle entity = definitions::CreateGenericSound(frame, side, position);
  frame.Entities().AddOrGet<SfxInfo>(entity).Initialize(request, tower, position.X, position.Y);
}

// The ability at that index of the carrier's behaviour list becomes Unlocked; with `cast` it also
// asks to run as soon as its scheduling allows.
void UnlockAbility(Frame& frame, EntityHandle carrier, std::int32_t index, bool cast) {
  const Unit* unit = frame.Entities().TryGet<Unit>(carrier);
  lockstep::FrameList<UnitBehavior> behaviours;
  // A negative index is what a failed GetAbilityByName yields, so callers pass its result straight
  // in and a missing ability changes nothing.
  if (unit == nullptr || index < 0 || !frame.Heap().TryResolve(unit->Behaviors, behaviours) || index >= behaviours.Count()) {
    return;
  }
  // This is a copy of the list element. The edits below reach the frame only through the Set at
  // the end.
  UnitBehavior behaviour = behaviours[index];
  if (behaviour.Field() != UnitBehavior::ABILITY) return;
  UnitBehavior_Ability& ability = *behaviour.Ability();
  ability.UnlockableType = AbilityUnlockableType::Unlocked;
  if (cast) ability.CastRequested = true;
  behaviours.Set(index, behaviour);
}

}  // namespace

// Prices.

const ConfigurationValue* RecordMethods<Tower>::GetUpgradeConfigurationValue(const Frame& frame, EntityHandle tower) {
  // Walks from the tower to its settings, the upgrade entry and that entry's configuration asset.
  // The first missing link ends the walk with null, which TryGetPrice accepts as having no price.
  const Tower* self = frame.Entities().TryGet<Tower>(tower);
  const Unit* unit = frame.Entities().TryGet<Unit>(tower);
  const TowerSettings* settings = self != nullptr ? SettingsOf(frame, *self) : nullptr;
  if (settings == nullptr || unit == nullptr) return nullptr;
  const UpgradeUnitSettings* entry = TowerSettingsExtensions::UpgradeBoughtAt(*settings, unit->UpgradeLevel);
  if (entry == nullptr || !entry->Configuration.IsValid()) return nullptr;
  const auto* configuration = frame.Assets().Get<ConfigurationSettings>(entry->Configuration);
  return configuration != nullptr ? &configuration->Value : nullptr;
}

std::uint16_t RecordMethods<Tower>::GetUpgradeCost(const Frame& frame, EntityHandle tower) {
  std::uint16_t price = 0;
  // Two levels are involved: UpgradeLevel picks the upgrade entry, and the Unit's Level picks the
  // value within its "cost" array.
  if (!TryGetPrice(GetUpgradeConfigurationValue(frame, tower), "cost", LevelOf(frame, tower), price)) {
    lockstep::Log::Warning("Tower has no upgrade cost setting in json file.");
    // A missing price and a real price of 0 look the same to the caller; the warning is the only
    // difference.
    return 0;
  }
  return price;
}

const ConfigurationValue* RecordMethods<Tower>::GetConfigurationValue(const Frame& frame, EntityHandle tower) {
  // Reads the configuration attached to the tower itself, where the skill prices are kept, not the
  // one of an upgrade entry.
  const Configuration* configuration = frame.Entities().TryGet<Configuration>(tower);
  if (configuration == nullptr || !configuration->Settings.IsValid()) return nullptr;
  const auto* settings = frame.Assets().Get<ConfigurationSettings>(configuration->Settings);
  return settings != nullptr ? &settings->Value : nullptr;
}

std::uint16_t RecordMethods<Tower>::GetUnlockableSkillCost(const Frame& frame, EntityHandle tower, std::int32_t index) {
  // Indexes count from 0 and keys from 1. Other indexes have no key and end in the warning with a
  // price of 0.
  const char* key = index == 0 ? "costUnlockable1" : index == 1 ? "costUnlockable2" : nullptr;
  std::uint16_t price = 0;
  if (key == nullptr || !TryGetPrice(GetConfigurationValue(frame, tower), key, LevelOf(frame, tower), price)) {
    lockstep::Log::Warning("Unlockable Skill {0} has no upgrade cost setting in json file.", index);
    return 0;
  }
  return price;
}

std::uint16_t RecordMethods<Tower>::SellGoldRefund() const {
  // Rounds down, so the fraction is never paid out. If the multiplier were 0.5, a CurrentCost of
  // 125 would give 62.5 and refund 62.
  return static_cast<std::uint16_t>((FixedPoint::FromInt(Self().CurrentCost) * Constants::SellTowerGoldMultiplier).FloorToInt());
}

void RecordMethods<Tower>::AddCost(std::uint16_t price) {
  // Added in 32 bits and then capped: 65000 plus 1000 gives 65535 instead of wrapping to 464,
  // which would shrink the sell refund.
  Self().CurrentCost = static_cast<std::uint16_t>(std::min<std::int32_t>(std::int32_t{Self().CurrentCost} + price, 65535));
}

// Levels and skills.

std::int32_t TowerSettingsExtensions::MaxLevel(const TowerSettings& settings) {
  // Levels start at 1 before any upgrade, so three entries allow level 4.
  return static_cast<std::int32_t>(settings.UpgradeSettings.size()) + 1;
}

const UpgradeUnitSettings* TowerSettingsExtensions::UpgradeBoughtAt(const TowerSettings& settings, std::int32_t upgradeLevel) {
  if (settings.UpgradeSettings.empty()) return nullptr;
  const auto last = static_cast<std::int32_t>(settings.UpgradeSettings.size()) - 1;
  // With three entries, levels 1, 2 and 3 give entries 0, 1 and 2. Level 4 is clamped to entry 2
  // and level 0 to entry 0, so the index stays in range.
  return &settings.UpgradeSettings[static_cast<std::size_t>(std::clamp(upgradeLevel - 1, 0, last))];
}

bool RecordMethods<Tower>::IsAtMaximumLevel(const Frame& frame, EntityHandle tower) {
  const Tower* self = frame.Entities().TryGet<Tower>(tower);
  const Unit* unit = frame.Entities().TryGet<Unit>(tower);
  // A handle that is not a tower with a Unit is reported as not at maximum.
  if (self == nullptr || unit == nullptr) return false;
  const TowerSettings* settings = SettingsOf(frame, *self);
  // Without settings the maximum is 1, so a tower at UpgradeLevel 1 already counts as fully
  // upgraded.
  const std::int32_t maxLevel = settings != nullptr ? TowerSettingsExtensions::MaxLevel(*settings) : 1;
  return unit->UpgradeLevel >= maxLevel;
}

// True until both skills have been unlocked.
bool RecordMethods<Tower>::HasLockedSkill() const { return !(Self().IsSkill1Unlocked && Self().IsSkill2Unlocked); }

TowerSkillAbility RecordMethods<Tower>::GetUnlockableSkillByIndex(const Frame& frame, EntityHandle tower, std::int32_t index) {
  auto& store = frame.Entities();
  const Tower* self = store.TryGet<Tower>(tower);
  const UnlockableSkillSettings* skill = self != nullptr ? UnlockableSkillOf(frame, *self, index) : nullptr;
  if (skill == nullptr) return {};
  const UnlockableSkillSettings& record = *skill;
  EntityHandle carrier = EntityHandle::None;
  // The skill's settings say who holds the ability. For a tower-sourced skill it is the tower
  // itself, otherwise a soldier of its barrack.
  if (record.Source == UnlockableSkillSource::Tower) {
    carrier = tower;
  } else if (const TowerBarrack* barrack = store.TryGet<TowerBarrack>(tower)) {
    lockstep::FrameListView<EntityHandle> soldiers;
    if (frame.Heap().TryView(barrack->Soldiers, soldiers)) {
      // Stops at the first soldier that still exists, which stands for the rest of the barrack.
      // With no living soldier the result is the default one, the same as for an unknown skill.
      for (std::int32_t i = 0; i < soldiers.Count() && !carrier.IsValid(); ++i) {
        if (soldiers[i].IsValid() && store.Exists(soldiers[i])) carrier = soldiers[i];
      }
    }
  }
  const Unit* unit = carrier.IsValid() ? store.TryGet<Unit>(carrier) : nullptr;
  if (unit == nullptr) return {};
  // The authored name is converted to the fixed-length string type that GetAbilityByName is given.
  const auto name = PrototypeChecks::AssignFixedString<Utf8String16>(record.Name, MaterializationContext{});
  const std::int32_t found = unit->GetAbilityByName(frame, name);
  return found < 0 ? TowerSkillAbility{} : TowerSkillAbility{carrier, found};
}

// Answers StartUnlocked when the ability cannot be found, so callers cannot tell that case from an
// ability that begins unlocked.
AbilityUnlockableType RecordMethods<Tower>::GetUnlockableType(const Frame& frame, const TowerSkillAbility& ability) {
  const Unit* unit = ability.Found() ? frame.Entities().TryGet<Unit>(ability.Carrier) : nullptr;
  lockstep::FrameListView<UnitBehavior> behaviours;
  // The list is viewed afresh and the index checked again, since the ability record may be older
  // than the behaviour list.
  if (unit == nullptr || !frame.Heap().TryView(unit->Behaviors, behaviours) || ability.BehaviourIndex >= behaviours.Count()) {
    return AbilityUnlockableType::StartUnlocked;
  }
  const UnitBehavior& behaviour = behaviours[ability.BehaviourIndex];
  const UnitBehavior_Ability* member = behaviour.TryAbility();
  return member != nullptr ? member->UnlockableType : AbilityUnlockableType::StartUnlocked;
}

void RecordMethods<Tower>::UnlockSkill(Frame& frame, EntityHandle tower, std::int32_t index, lockstep::PlayerIndex) {
  auto& store = frame.Entities();
  Tower* self = store.TryGet<Tower>(tower);
  if (self == nullptr) return;
  // The flag is set before the settings are looked up, so the skill counts as bought even when no
  // settings or ability are found. The price and the current lock state are not checked here,
  // which leaves both to the caller.
  if (index == 0) self->IsSkill1Unlocked = true;
  if (index == 1) self->IsSkill2Unlocked = true;
  const UnlockableSkillSettings* skill = UnlockableSkillOf(frame, *self, index);
  if (skill == nullptr) return;
  const UnlockableSkillSettings& record = *skill;
  const auto name = PrototypeChecks::AssignFixedString<Utf8String16>(record.Name, MaterializationContext{});

  if (record.Source == UnlockableSkillSource::Tower) {
    if (const Unit* unit = store.TryGet<Unit>(tower)) {
      // Only the ability named "enable_spawn" is also asked to run at once; others are merely
      // unlocked.
      UnlockAbility(frame, tower, unit->GetAbilityByName(frame, name), record.Name == "enable_spawn");
    }
  } else if (const TowerBarrack* barrack = store.TryGet<TowerBarrack>(tower)) {
    lockstep::FrameListView<EntityHandle> soldiers;
    if (frame.Heap().TryView(barrack->Soldiers, soldiers)) {
      // Unlike GetUnlockableSkillByIndex, which settles for one soldier, this goes through the
      // whole list and skips handles that no longer exist. Soldiers added afterwards are not
      // touched by this call.
      for (std::int32_t i = 0; i < soldiers.Count(); ++i) {
        const EntityHandle soldier = soldiers[i];
        const Unit* unit = soldier.IsValid() && store.Exists(soldier) ? store.TryGet<Unit>(soldier) : nullptr;
        if (unit != nullptr) UnlockAbility(frame, soldier, unit->GetAbilityByName(frame, name), false);
      }
    }
  }

  if (record.HasSfx) PlayTowerSound(frame, tower, record.Sfx);
  // Sent last, so handlers see the flags and abilities already unlocked. The second argument is
  // true for the first skill and false otherwise.
  frame.Signals().OnTowerSkillPurchased(tower, index == 0);
}

void RecordMethods<Tower>::PlayUpgradeSFX(Frame& frame, EntityHandle tower) {
  const Tower* self = frame.Entities().TryGet<Tower>(tower);
  const Unit* unit = frame.Entities().TryGet<Unit>(tower);
  const TowerSettings* settings = self != nullptr ? SettingsOf(frame, *self) : nullptr;
  if (settings == nullptr || unit == nullptr) return;
  // The entry follows UpgradeLevel at the moment of the call, so it matters whether the level has
  // been raised yet: with at least two entries, level 1 plays the sound of entry 0 and level 2
  // that of entry 1.
  const UpgradeUnitSettings* entry = TowerSettingsExtensions::UpgradeBoughtAt(*settings, unit->UpgradeLevel);
  if (entry == nullptr || !entry->HasSfx) return;
  PlayTowerSound(frame, tower, entry->Sfx);
}

}  // namespace sim
