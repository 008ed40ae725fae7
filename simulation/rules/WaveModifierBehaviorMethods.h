#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "platform/lockstep/RecordSupport.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
class IConfiguration;

enum class EAttachPoint : std::uint8_t;
struct Player;
struct ProjectileSettings;
struct TargetEffect;
struct TargetPosition;
struct WaveModifierBehavior;
struct WaveModifierBehavior_EnqueueWave;
struct WaveModifierBehavior_Buff;
struct WaveModifierBehavior_GoldIncome;
struct WaveModifierBehavior_SpellCooldown;
struct WaveModifierBehavior_GhostChance;
struct WaveModifierBehavior_Unit;
struct WaveModifierBehavior_ModifyHolder;
struct WaveModifierBehavior_BarrackSoldiers;
struct WaveModifierBehavior_SpellSingleCast;
struct WaveModifierBehavior_TowerTypeCost;

// The effect a wave modifier, stage randomizer or perk carries, dispatched on the stored member.
// entity is the owner's entity, player the owner's player, level the owner's level and order the
// owner's position among the player's held wave modifiers (0 for the others). For a tag outside
// 1..10, Initialize, Configure, Run and Deinitialize log "Method not implemented"; the hooks
// ignore it.
template <>
struct RecordMethods<WaveModifierBehavior> : RecordSelf<WaveModifierBehavior> {
  void Initialize(Frame& frame, lockstep::EntityHandle entity, lockstep::PlayerIndex player);
  void Configure(Frame& frame, lockstep::EntityHandle entity, const IConfiguration& configuration, std::int32_t level);
  // At every wave start.
  void Run(Frame& frame, lockstep::EntityHandle entity, lockstep::PlayerIndex player, std::int32_t level,
           std::int32_t order);
  void OnUnitSpawn(Frame& frame, lockstep::EntityHandle entity, lockstep::EntityHandle unit);
  void OnUnitDeath(Frame& frame, lockstep::EntityHandle entity, lockstep::EntityHandle deadUnit,
                   lockstep::EntityHandle killer, lockstep::PlayerIndex player, std::int32_t level);
  void OnHolderBought(Frame& frame, lockstep::EntityHandle holder, lockstep::PlayerIndex holderPlayer);
  void OnTowerBought(Frame& frame, lockstep::EntityHandle entity, lockstep::PlayerIndex player,
                     lockstep::EntityHandle tower, lockstep::PlayerIndex towerPlayer);
  // Before a wave-modifier selection (stage randomizers and perks only).
  void OnReset(Frame& frame);
  // When the owner's component is removed: undoes the effect and frees the lists Initialize made.
  void Deinitialize(Frame& frame, lockstep::EntityHandle entity, lockstep::PlayerIndex player);
};

// An extra booster wave for the player at every wave start.
template <>
struct RecordMethods<WaveModifierBehavior_EnqueueWave> : RecordSelf<WaveModifierBehavior_EnqueueWave> {
  // Entry level - 1 (clamped) of the wave asset, delayed by order × WaveModifiersEnqueueWaveDelay.
  void Run(Frame& frame, lockstep::PlayerIndex player, std::int32_t level, std::int32_t order);
};

// Target effects on the player's units found by TargetingParams.
template <>
struct RecordMethods<WaveModifierBehavior_Buff> : RecordSelf<WaveModifierBehavior_Buff> {
  void Initialize(Frame& frame, lockstep::EntityHandle entity);
  void Configure(Frame& frame, lockstep::EntityHandle entity, const IConfiguration& configuration, std::int32_t level);
  void Run(Frame& frame, lockstep::EntityHandle entity, lockstep::PlayerIndex player);
  void OnUnitSpawn(Frame& frame, lockstep::EntityHandle unit);
  void AddBuff(Frame& frame, lockstep::EntityHandle target);
  // Removes the modifiers owned by Source from every unit the search finds.
  void ClearBuff(Frame& frame);
  void Deinitialize(Frame& frame);
};

// Adds Percentage / 100 to the player's gold multiplier, replacing the previous application.
template <>
struct RecordMethods<WaveModifierBehavior_GoldIncome> : RecordSelf<WaveModifierBehavior_GoldIncome> {
  void Initialize();
  void Configure(const IConfiguration& configuration, std::int32_t level);
  void Run(Frame& frame, lockstep::PlayerIndex player);
  void Apply(Frame& frame, lockstep::PlayerIndex player);
  void Clear(Frame& frame, lockstep::PlayerIndex player);
  void Deinitialize(Frame& frame, lockstep::PlayerIndex player);
};

// Moves the cooldown of one, some or all of the player's powers by Percentage, replacing the
// previous application.
template <>
struct RecordMethods<WaveModifierBehavior_SpellCooldown> : RecordSelf<WaveModifierBehavior_SpellCooldown> {
  // Allocates PercentageApplied; Random draws TargetSpellIndex among the available powers (no draw
  // without any).
  void Initialize(Frame& frame, lockstep::PlayerIndex player);
  void Configure(const IConfiguration& configuration, std::int32_t level);
  void Run(Frame& frame, lockstep::PlayerIndex player);
  void Apply(Frame& frame, lockstep::PlayerIndex player);
  void Clear(Frame& frame, lockstep::PlayerIndex player);
  void Deinitialize(Frame& frame, lockstep::PlayerIndex player);
};

// A creep of the other side that dies may come back for the player as a ghost.
template <>
struct RecordMethods<WaveModifierBehavior_GhostChance> : RecordSelf<WaveModifierBehavior_GhostChance> {
  // Chance 1 %, LifeToSpawnBigUnit 500; adds a SpawnCount to the entity when it has none.
  void Initialize(Frame& frame, lockstep::EntityHandle entity);
  void Configure(Frame& frame, lockstep::EntityHandle entity, const IConfiguration& configuration, std::int32_t level,
                 std::int32_t upgradeLevel);
  // True when every check passed and the ghost was sent.
  bool OnUnitDeath(Frame& frame, lockstep::EntityHandle entity, lockstep::EntityHandle deadUnit,
                   lockstep::EntityHandle killer, lockstep::PlayerIndex player, std::int32_t level);
  // One draw in [0, 1]; true when r × 100 < Chance.
  [[nodiscard]] bool EvalChance(Frame& frame) const;
  [[nodiscard]] bool UnitExtraConditions(Frame& frame, lockstep::EntityHandle deadUnit) const;
  [[nodiscard]] bool IsOverGhostCountLocalLimit(Frame& frame, lockstep::EntityHandle entity) const;
  [[nodiscard]] bool IsOverGhostCountGlobalLimit(Frame& frame, lockstep::PlayerIndex player) const;
  // Draws a path of the player and sends the projectile there from the dead unit.
  void SpawnProjectile(Frame& frame, lockstep::EntityHandle entity, lockstep::EntityHandle deadUnit,
                       lockstep::PlayerIndex player, std::int32_t level);
  // FlyingUnit for a flying dead unit, else BigUnit from LifeToSpawnBigUnit maximum health (scaled by
  // the player's booster level), else SmallUnit.
  [[nodiscard]] lockstep::ListPtr<TargetEffect> GetUnitsToSpawn(Frame& frame, lockstep::EntityHandle deadUnit,
                                                                lockstep::PlayerIndex player) const;
};

// A unit of the player, spawned once and levelled with the owner.
template <>
struct RecordMethods<WaveModifierBehavior_Unit> : RecordSelf<WaveModifierBehavior_Unit> {
  void Configure(Frame& frame, lockstep::EntityHandle entity, const IConfiguration& configuration, std::int32_t level);
  void Run(Frame& frame, lockstep::EntityHandle entity, lockstep::PlayerIndex player, std::int32_t level);
};

// Blocks (Disable) or buffs (Buff) a random choice of the player's tower holders; the chosen
// indices are shared through Gameplay::AffectedHolders.
template <>
struct RecordMethods<WaveModifierBehavior_ModifyHolder> : RecordSelf<WaveModifierBehavior_ModifyHolder> {
  // player stands in for the entity's Owner when the entity has none (a wave modifier's entity).
  void Initialize(Frame& frame, lockstep::EntityHandle entity, lockstep::PlayerIndex player);
  void Configure(Frame& frame, lockstep::EntityHandle entity, const IConfiguration& configuration, std::int32_t level);
  // Buff type only.
  void Run(Frame& frame);
  void RunDisableHolders(Frame& frame);
  void RunBuffHolders(Frame& frame);
  void OnHolderBought(Frame& frame, lockstep::EntityHandle holder);
  void OnReset(Frame& frame);
  void Deinitialize(Frame& frame);
};

// Extra soldiers in every barrack of the player.
template <>
struct RecordMethods<WaveModifierBehavior_BarrackSoldiers> : RecordSelf<WaveModifierBehavior_BarrackSoldiers> {
  void Initialize(Frame& frame, lockstep::PlayerIndex player);
  void Deinitialize(Frame& frame, lockstep::PlayerIndex player);
};

// While held, a cast restarts the player's other powers' cooldowns too.
template <>
struct RecordMethods<WaveModifierBehavior_SpellSingleCast> : RecordSelf<WaveModifierBehavior_SpellSingleCast> {
  void Initialize(Frame& frame, lockstep::PlayerIndex player);
  void Deinitialize(Frame& frame, lockstep::PlayerIndex player);
};

// The build cost of one randomly drawn tower type, changed once or on every build of that type.
template <>
struct RecordMethods<WaveModifierBehavior_TowerTypeCost> : RecordSelf<WaveModifierBehavior_TowerTypeCost> {
  void Initialize(Frame& frame, lockstep::PlayerIndex player);
  void Configure(const IConfiguration& configuration, std::int32_t level);
  void OnTowerBought(Frame& frame, lockstep::PlayerIndex player, lockstep::EntityHandle tower,
                     lockstep::PlayerIndex towerPlayer);
  // Adds Percentage to the player's cost modifier of TowerType; no caller in the rules.
  void ApplyEffect(Frame& frame, Player& playerComponent);
  void Deinitialize(Frame& frame, lockstep::PlayerIndex player);
};

// What the behaviours hand to combat beside its own entry points (TargetEffectUtils,
// ModifierUtils, ProjectileUtils): target positions, the unlimited validation range and the
// projectile's configuration.
namespace WaveModifierBehaviorCombat {

// The range a validation without a limit uses: the widest whose square the range test holds.
inline constexpr lockstep::FixedPoint UnlimitedRange = lockstep::FixedPoint::FromInt(46340);

// A target position on the entity (zero offset) or at a point.
[[nodiscard]] TargetPosition OnEntity(lockstep::EntityHandle entity, EAttachPoint attachPoint);
[[nodiscard]] TargetPosition AtPoint(lockstep::FixedVector3 position);

// The projectile's behaviour reads its per-level values here; only the plain flight is built, and
// it reads none, so nothing changes yet.
void ConfigureProjectile(Frame& frame, ProjectileSettings& projectile, lockstep::EntityHandle entity,
                         const IConfiguration& configuration, std::int32_t level, std::int32_t upgradeLevel);

}  // namespace WaveModifierBehaviorCombat

}  // namespace sim
