#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/PlayerIndex.h"
#include "platform/lockstep/RecordSupport.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
class ConfigurationValue;
class TowerSettings;
struct AssetRefBaseAnimationSettings;
struct AssetRefConfigurationSettings;
struct Tower;
struct TowerBarrack;
struct TowerHolder;
struct UpgradeUnitSettings;
enum class AbilityUnlockableType : std::int32_t;

// A building spot of the board. Free while Tower names no existing entity.
template <>
struct RecordMethods<TowerHolder> : RecordSelf<TowerHolder> {
  [[nodiscard]] bool IsOccupied(const Frame& frame) const;
  // Sets Tower and disables the holder's Selectable, if any.
  static void PutTower(Frame& frame, lockstep::EntityHandle holder, lockstep::EntityHandle tower);
  // Clears Tower and enables the holder's Selectable again.
  static void Free(Frame& frame, lockstep::EntityHandle holder);
};

// Where the ability of an unlockable tower skill lives: the carrier unit and the ability's index in
// its behaviour list; BehaviourIndex -1 when there is none.
struct TowerSkillAbility {
  lockstep::EntityHandle Carrier{};
  std::int32_t BehaviourIndex = -1;

  [[nodiscard]] bool Found() const { return BehaviourIndex >= 0; }
};

// A tower unit's economy: what it cost, what its upgrades and skills cost and what a sale returns.
// Operations taking the entity expect it to carry Tower and Unit.
template <>
struct RecordMethods<Tower> : RecordSelf<Tower> {
  // The configuration of the upgrade entry the unit's UpgradeLevel buys next (index clamped); null
  // when that entry names no loaded configuration or the settings have no entry.
  [[nodiscard]] static const ConfigurationValue* GetUpgradeConfigurationValue(const Frame& frame, lockstep::EntityHandle tower);
  // "cost" at the unit's Level in that configuration; 0 with a warning when missing.
  [[nodiscard]] static std::uint16_t GetUpgradeCost(const Frame& frame, lockstep::EntityHandle tower);
  // The tree the tower entity's Configuration component names; null without one.
  [[nodiscard]] static const ConfigurationValue* GetConfigurationValue(const Frame& frame, lockstep::EntityHandle tower);
  // "costUnlockable1" (index 0) or "costUnlockable2" (index 1) at the unit's Level in that tree;
  // 0 with a warning when missing or for any other index.
  [[nodiscard]] static std::uint16_t GetUnlockableSkillCost(const Frame& frame, lockstep::EntityHandle tower, std::int32_t index);
  // Half of CurrentCost, the fraction dropped.
  [[nodiscard]] std::uint16_t SellGoldRefund() const;
  // CurrentCost grows by the price and stops at 65535.
  void AddCost(std::uint16_t price);

  [[nodiscard]] static bool IsAtMaximumLevel(const Frame& frame, lockstep::EntityHandle tower);
  // False only when both skills are bought.
  [[nodiscard]] bool HasLockedSkill() const;
  // The ability skill `index` unlocks: on the tower, or on the first existing soldier of its barrack.
  [[nodiscard]] static TowerSkillAbility GetUnlockableSkillByIndex(const Frame& frame, lockstep::EntityHandle tower,
                                                                   std::int32_t index);
  // The ability's UnlockableType; StartUnlocked when the reference names no ability.
  [[nodiscard]] static AbilityUnlockableType GetUnlockableType(const Frame& frame, const TowerSkillAbility& ability);
  // Marks the skill bought, unlocks its abilities (casting an "enable_spawn" one), plays its sound
  // and raises OnTowerSkillPurchased. Payment is the caller's.
  static void UnlockSkill(Frame& frame, lockstep::EntityHandle tower, std::int32_t index, lockstep::PlayerIndex player);
  // The sound of the upgrade about to be bought, when its entry has one.
  static void PlayUpgradeSFX(Frame& frame, lockstep::EntityHandle tower);
};

namespace TowerSettingsExtensions {
// Number of upgrade entries + 1.
[[nodiscard]] std::int32_t MaxLevel(const TowerSettings& settings);
// The upgrade entry bought from that upgrade level: index upgradeLevel - 1, clamped; null without
// entries.
[[nodiscard]] const UpgradeUnitSettings* UpgradeBoughtAt(const TowerSettings& settings, std::int32_t upgradeLevel);
}  // namespace TowerSettingsExtensions

// The soldiers of a barrack tower. Stale soldier handles are skipped everywhere.
template <>
struct RecordMethods<TowerBarrack> : RecordSelf<TowerBarrack> {
  // Creates the soldiers of the tower's formation (resized by the player's extra soldiers for a
  // tower of type Barrack) around the holder's rally point. The tower carries TowerBarrack, Unit and
  // VeyTransform.
  static void Initialize(Frame& frame, lockstep::EntityHandle tower, lockstep::EntityHandle holder,
                         const TowerSettings& towerSettings, lockstep::PlayerIndex player);
  // Every soldier follows the tower's upgrade with the entry's soldier configuration and animation.
  static void Upgrade(Frame& frame, lockstep::EntityHandle tower, const AssetRefConfigurationSettings& soldierConfiguration,
                      const AssetRefBaseAnimationSettings& soldierAnimation);
  static void TryUpgradeSoldier(Frame& frame, std::int32_t index, const AssetRefConfigurationSettings& soldierConfiguration,
                                const AssetRefBaseAnimationSettings& soldierAnimation,
                                lockstep::ListPtr<lockstep::EntityHandle> soldiers);
  // Destroys the soldiers and frees the list.
  void Deinitialize(Frame& frame);
};

}  // namespace sim
