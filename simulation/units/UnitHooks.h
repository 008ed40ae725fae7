#pragma once

#include <cstdint>
#include <vector>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "platform/lockstep/RecordSupport.h"

namespace sim {

class Frame;
class IConfiguration;
class UnitSettings;
struct Unit;
struct UnitBehavior;
struct UnitBehavior_Ability;
struct UnitAbility_SpawnVFX;
struct ChildrenSettings;
struct TargetEffect;
struct VisualEffectSettings;
struct Utf8String24;

// How far a behaviour's run got on the stored entry, before any copy: nothing decided; an idle
// ability's search found targets (the start's remaining checks and steps are left); the run decided.
enum class AloneRun : std::uint8_t { Undecided, Searched, Decided };

// What the unit rules ask of the layers above them at fixed points of a unit's life: targeting
// initialises, enables, stops and resumes a unit's target, movement and path following and finds
// the closest path position; combat ends modifiers and visual effects; the rules configure a shiny
// creep. Each layer installs its own (InstallTargetingUnitHooks, InstallModifierUnitHooks,
// InstallRulesUnitHooks); SystemSetup::CreateSystems installs them all for a match. Each is asked
// only where its work or answer lies above (the entity has the component it acts on or reads, the
// action or list belongs to the layer above); there an unset hook throws (RequireHook). The
// behaviour operation tables (Ability, Kinds) are filled per member instead: an empty entry is an
// operation that member does not have.
struct UnitHooks {
  // Before the unit's health is set up.
  void (*InitializeTarget)(Frame& frame, lockstep::EntityHandle entity, const UnitSettings& settings,
                           lockstep::PlayerIndex owner) = nullptr;
  // After its regeneration: movement, then path following.
  void (*InitializeMovement)(Frame& frame, lockstep::EntityHandle entity, const UnitSettings& settings) = nullptr;
  void (*EnableTarget)(Frame& frame, lockstep::EntityHandle entity) = nullptr;
  void (*StopFollowingPath)(Frame& frame, lockstep::EntityHandle entity) = nullptr;
  void (*ResumeFollowingPath)(Frame& frame, lockstep::EntityHandle entity) = nullptr;
  // The point on the nearest path moved by offset along it.
  lockstep::FixedVector2 (*ClosestPathPosition)(Frame& frame, lockstep::FixedVector2 position,
                                                lockstep::FixedPoint offset) = nullptr;
  void (*ConfigureMovement)(Frame& frame, lockstep::EntityHandle entity, const IConfiguration& configuration,
                            std::int32_t level) = nullptr;
  // The entity (which has a Movement) is moving.
  bool (*IsMoving)(Frame& frame, lockstep::EntityHandle entity) = nullptr;
  void (*ConfigureCreepShiny)(Frame& frame, lockstep::EntityHandle entity, const IConfiguration& configuration,
                              std::int32_t level) = nullptr;

  // The ability behaviour's own operations, which search targets and apply effects (combat). The
  // behaviour dispatch calls them on the list entry's working copy; unset, an ability never runs.
  // Update, DecideRunAlone and SearchAlone are called on the stored entry instead: they must change
  // nothing but the ability (its own lists included), the unit's main range and (SearchAlone) the
  // generator, stun no unit, and reach neither the unit's behaviour list nor, but for SearchAlone's
  // target lists, the heap's allocator.
  struct AbilityOps {
    void (*Initialize)(Frame& frame, lockstep::EntityHandle entity, UnitBehavior_Ability& ability) = nullptr;
    void (*Configure)(Frame& frame, lockstep::EntityHandle entity, UnitBehavior_Ability& ability,
                      const IConfiguration& configuration) = nullptr;
    // unit: the entity's Unit as a look-up would find it now, or null to have it looked up.
    void (*Update)(Frame& frame, UnitBehavior_Ability& ability, lockstep::EntityHandle entity, Unit* unit) = nullptr;
    bool (*Run)(Frame& frame, UnitBehavior_Ability& ability, lockstep::PlayerIndex owner, lockstep::EntityHandle entity,
                std::uint8_t level, std::uint8_t upgradeLevel) = nullptr;
    // The start of Run that ends before any search or effect; true when it decided, with the
    // result in `ran`. `stunned`: the entity is a unit and stunned.
    bool (*DecideRunAlone)(Frame& frame, UnitBehavior_Ability& ability, lockstep::EntityHandle entity, bool stunned,
                           bool& ran) = nullptr;
    // After an undecided DecideRunAlone: the idle start's search where it reads only the board.
    AloneRun (*SearchAlone)(Frame& frame, UnitBehavior_Ability& ability, lockstep::PlayerIndex owner,
                            lockstep::EntityHandle entity, bool& ran) = nullptr;
    // Run from where DecideRunAlone and SearchAlone left it, on the working copy.
    bool (*RunFrom)(Frame& frame, UnitBehavior_Ability& ability, lockstep::PlayerIndex owner, lockstep::EntityHandle entity,
                    std::uint8_t level, std::uint8_t upgradeLevel, AloneRun reached) = nullptr;
    void (*StopRunning)(Frame& frame, UnitBehavior_Ability& ability, lockstep::PlayerIndex owner,
                        lockstep::EntityHandle entity) = nullptr;
    void (*PlayEndAnimation)(Frame& frame, UnitBehavior_Ability& ability, lockstep::EntityHandle entity) = nullptr;
  } Ability;
  // The other members' own operations (combat), indexed by the union's tag: the spawning
  // behaviours (on death, through a portal), which create units, and the special attacks. The
  // dispatch calls them on the list entry's working copy. A member without its operations does
  // only what the dispatch itself defines; a spawner without them never spawns.
  struct BehaviorKindOps {
    void (*Initialize)(Frame& frame, lockstep::EntityHandle entity, UnitBehavior& behavior) = nullptr;
    void (*Deinitialize)(Frame& frame, UnitBehavior& behavior) = nullptr;
    void (*Configure)(Frame& frame, lockstep::EntityHandle entity, UnitBehavior& behavior,
                      const IConfiguration& configuration) = nullptr;
    void (*Update)(Frame& frame, UnitBehavior& behavior, lockstep::PlayerIndex owner, lockstep::EntityHandle entity) = nullptr;
    bool (*Run)(Frame& frame, UnitBehavior& behavior, lockstep::PlayerIndex owner, lockstep::EntityHandle entity,
                std::uint8_t level, std::uint8_t upgradeLevel) = nullptr;
    // Runs at once when it can, whatever else the unit is doing; false when unset.
    bool (*TryRunNow)(Frame& frame, UnitBehavior& behavior, lockstep::PlayerIndex owner, lockstep::EntityHandle entity,
                      std::uint8_t level, std::uint8_t upgradeLevel) = nullptr;
    void (*StopRunning)(Frame& frame, UnitBehavior& behavior, lockstep::EntityHandle entity) = nullptr;
    void (*OnStunned)(Frame& frame, UnitBehavior& behavior, lockstep::EntityHandle entity) = nullptr;
    void (*OnDeath)(Frame& frame, UnitBehavior& behavior, lockstep::EntityHandle entity) = nullptr;
    void (*OnUpgradeUnit)(Frame& frame, UnitBehavior& behavior, lockstep::EntityHandle entity) = nullptr;
  };
  static constexpr int BehaviorKindCount = 9;
  BehaviorKindOps Kinds[BehaviorKindCount];
  // A shiny creep's mark onto the unit that replaces it (the rules); nothing for another unit.
  void (*CopyCreepShiny)(Frame& frame, lockstep::EntityHandle from, lockstep::EntityHandle to) = nullptr;
  // Whether the wave still spawns creeps (the rules), for an ability condition.
  bool (*CanSpawnNewCreeps)(Frame& frame) = nullptr;
  // The match's creep level multipliers on a creep spawned mid-wave (the rules).
  void (*ApplyCreepLevelMultipliers)(Frame& frame, lockstep::EntityHandle creep) = nullptr;
  // Death and damage actions that act on modifiers and visual effects (combat).
  void (*RemoveInflictedModifiers)(Frame& frame, lockstep::EntityHandle source) = nullptr;
  void (*SpawnUnitVfx)(Frame& frame, lockstep::EntityHandle source, const UnitAbility_SpawnVFX& action) = nullptr;
  // Combat: undoes the modifiers a player applied to the unit, ends its modifiers, ends a
  // visual effect (its exit animation or fade-out).
  void (*RemoveModifiersByPlayer)(Frame& frame, lockstep::EntityHandle entity, lockstep::PlayerIndex player) = nullptr;
  void (*RemoveAllModifiers)(Frame& frame, lockstep::EntityHandle entity, bool includeNotRemovable, bool isDying) = nullptr;
  void (*PlayVisualEffectExit)(Frame& frame, lockstep::EntityHandle entity) = nullptr;
  // Combat, for a tapped buff entity: the modifier of that id leaves the unit the buff sits on;
  // nothing for an entity that is not a buff.
  void (*RemoveModifierByID)(Frame& frame, lockstep::EntityHandle buffEntity, const Utf8String24& id) = nullptr;
  // Combat, for the drag reactions: the per-level values of a list of target effects, the list
  // applied to the unit itself, and visual effects spawned on the unit (its Floor point).
  void (*ConfigureTargetEffects)(Frame& frame, lockstep::ListPtr<TargetEffect> effects,
                                 const IConfiguration& configuration, std::int32_t level) = nullptr;
  void (*ApplyTargetEffectsToSelf)(Frame& frame, lockstep::ListPtr<TargetEffect> effects, lockstep::PlayerIndex owner,
                                   lockstep::EntityHandle unit) = nullptr;
  void (*SpawnVisualEffectsOnSelf)(Frame& frame, lockstep::ListPtr<VisualEffectSettings> effects,
                                   lockstep::EntityHandle unit) = nullptr;

  // Reads of the components of the layers above, asked only of an entity that has the component
  // (ComponentIds).
  // The rules: a barrack's soldiers; whether its units appear at their idle position when released;
  // the children a tower's skill of that index adds (null when the tower has no such skill).
  lockstep::ListPtr<lockstep::EntityHandle> (*BarrackSoldiers)(Frame& frame, lockstep::EntityHandle barrack) = nullptr;
  bool (*SpawnsAtIdlePosition)(Frame& frame, lockstep::EntityHandle barrack) = nullptr;
  const std::vector<ChildrenSettings>* (*TowerSkillChildren)(Frame& frame, lockstep::EntityHandle tower,
                                                              std::int32_t skillIndex) = nullptr;
  // Targeting, for a unit that is stunned, disappears or reappears: the Movement's Enabled flag
  // and the Target's IsDisabled flag, written as they stand (none of their own enabling runs).
  void (*WriteMovementEnabled)(Frame& frame, lockstep::EntityHandle entity, bool enabled) = nullptr;
  void (*WriteTargetDisabled)(Frame& frame, lockstep::EntityHandle entity, bool disabled) = nullptr;
  // Targeting: the Target's owner, for a unit that changes sides; whether the unit walked off the
  // end of its path (its FollowPath).
  void (*WriteTargetOwner)(Frame& frame, lockstep::EntityHandle entity, lockstep::PlayerIndex owner) = nullptr;
  bool (*ReachedPathExit)(Frame& frame, lockstep::EntityHandle entity) = nullptr;
  // The rules: the tutorial's settings of a unit whose settings carry them.
  void (*AddTutorialUnitSettings)(Frame& frame, lockstep::EntityHandle entity, bool nonBlockableByEnemy) = nullptr;
  // Combat: the projectiles a unit stores; the animators of the visual effects of the unit's
  // modifiers switched on or off; a visual effect's fade-out when it is looped (false otherwise).
  lockstep::ListPtr<lockstep::EntityHandle> (*StoredProjectiles)(Frame& frame, lockstep::EntityHandle entity) = nullptr;
  void (*SetModifierEffectsEnabled)(Frame& frame, lockstep::EntityHandle entity, bool enabled) = nullptr;
  bool (*LoopedVisualEffectFadeOut)(Frame& frame, lockstep::EntityHandle effect, lockstep::FixedPoint& fadeOut) = nullptr;
};

// The process's hooks: the same on every peer, installed before the first match and never changed
// during one.
[[nodiscard]] UnitHooks& InstalledUnitHooks();

// Whether the wave still lets creeps spawn (the rules' WaveManager); true without a wave manager.
[[nodiscard]] bool CanSpawnNewCreeps(Frame& frame);

// The soldier list of the entity's barrack (the rules' TowerBarrack); none for an entity without one.
[[nodiscard]] lockstep::ListPtr<lockstep::EntityHandle> BarrackSoldiersOf(Frame& frame, lockstep::EntityHandle entity);

}  // namespace sim
