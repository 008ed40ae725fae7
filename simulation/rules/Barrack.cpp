/*
 * Creates, upgrades and removes the soldiers that belong to a barrack tower. Initialize spawns a
 * soldier per formation position, ties its Spawn to the tower, groups the soldiers of a larger
 * formation into a squad and stores their handles in a frame-heap list on TowerBarrack. Upgrade
 * walks that list and also restarts the spawn of soldiers still in Respawning. Deinitialize
 * destroys the soldiers and frees the list. A soldier may be gone while the list still names it,
 * so handles are checked against the store before use.
 */
#include <algorithm>
#include <span>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/core/Constants.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/lifecycle/Spawn.h"
#include "simulation/lifecycle/UnitLife.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/lifecycle/UnitFactories.h"

namespace sim {

namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;

// The formation for the tower's own soldier count plus the player's extra soldiers, capped at the
// largest one the gameplay settings list.
const FormationSettings* ResizedFormation(Frame& frame, const FormationSettings* formation, std::int32_t extraSoldiers) {
  // The index counts on entry k of BarrackFormations being the formation for k + 1 soldiers. With
  // 3 own positions and 1 extra soldier it is 3, the fourth entry; if just three are listed it
  // drops to 2. A null formation counts as 0 soldiers, and a negative total is raised to the first
  // entry. Without a list the tower keeps the formation it came with.
  const GameplaySettings* gameplay = rules::GameplaySettingsOf(frame);
  if (gameplay == nullptr || gameplay->BarrackFormations.empty()) return formation;
  const auto own = formation != nullptr ? static_cast<std::int64_t>(formation->Positions.size()) : 0;
  const auto last = static_cast<std::int64_t>(gameplay->BarrackFormations.size()) - 1;
  const std::int64_t index = std::min(last, std::max<std::int64_t>(0, own + extraSoldiers - 1));
  return frame.Assets().Get<FormationSettings>(gameplay->BarrackFormations[static_cast<std::size_t>(index)]);
}

// A spawn waiting for its authority (the tower) to release it, started over: the restart asks the
// tower's enable_spawn ability to run.
void BindSpawnToTower(Frame& frame, EntityHandle soldier, EntityHandle tower) {
  // A soldier without a Spawn has nothing to release, so this leaves it alone; Initialize puts
  // such a soldier into play directly.
  Spawn* spawn = frame.Entities().TryGet<Spawn>(soldier);
  if (spawn == nullptr) return;
  spawn->SpawnAuthority = tower;
  // The authority and the state are written before Restart, which is handed this same Spawn.
  spawn->State = SpawnState::SpawnRequested;
  lifecycle::Restart(frame, *spawn, soldier);
}

void SetLeash(MovementRange& range, FixedVector2 centre, FixedPoint radius) {
  range.RangeCenter = centre;
  range.Range = radius;
}

}  // namespace

void RecordMethods<TowerBarrack>::Initialize(Frame& frame, EntityHandle tower, EntityHandle holder,
                                             const TowerSettings& towerSettings, lockstep::PlayerIndex player) {
  auto& store = frame.Entities();
  TowerBarrack* barrack = store.TryGet<TowerBarrack>(tower);
  const VeyTransform* towerTransform = store.TryGet<VeyTransform>(tower);
  Unit* towerUnit = store.TryGet<Unit>(tower);
  if (barrack == nullptr || towerTransform == nullptr || towerUnit == nullptr) {
    lockstep::Log::Error("Barrack tower without TowerBarrack, VeyTransform or Unit");
    return;
  }
  const TowerBarrackSettings& settings = towerSettings.TowerBarrack;
  barrack->Range = settings.Range;
  barrack->ShouldSpawnAtIdlePosition = settings.SpawnAtIdlePosition;
  // The tower's position, owner, level and range are copied out here. The spawn loop works from
  // these copies and not from the component pointers above, so creating entities cannot disturb
  // them.
  const FixedVector3 position = towerTransform->Position;
  const FixedVector2 centre{position.X, position.Y};
  const lockstep::PlayerIndex owner = EntityExtensions::Owner(tower, frame);
  const std::uint8_t level = towerUnit->Level;
  const FixedPoint range = settings.Range;
  // The unit's own main range follows the barrack's range, the same value that leashes the
  // soldiers below.
  towerUnit->MainRange = range;

  const UnitSettings* soldierSettings = frame.Assets().Get<UnitSettings>(settings.Unit);
  const FormationSettings* formation = frame.Assets().Get<FormationSettings>(settings.Formation);
  // Extra soldiers count for towers of type Barrack alone; another tower type that uses this code
  // keeps its configured formation. They are read from the player passed in, while the soldiers
  // belong to the tower's owner.
  if (towerSettings.TowerType == TowerType::Barrack) {
    const Player* playerComponent = Player::Instance(frame, player);
    if (playerComponent != nullptr && playerComponent->ExtraBarrackSoldiers != 0) {
      formation = ResizedFormation(frame, formation, playerComponent->ExtraBarrackSoldiers);
    }
  }
  // The formation asset outlives the match: its positions are read in place.
  const std::span<const FixedVector2> offsets =
      formation != nullptr ? std::span<const FixedVector2>(formation->Positions) : std::span<const FixedVector2>{};

  // Allocated before the soldier settings are checked, so a barrack that ends up without soldiers
  // still gets a list, an empty one.
  const lockstep::ListPtr<EntityHandle> soldiersPtr = frame.Heap().AllocateList<EntityHandle>(8);
  if (soldierSettings == nullptr && !offsets.empty()) {
    lockstep::Log::Error("Barrack soldier settings {0} not found", settings.Unit.Id.Value);
  }
  const TowerHolder* towerHolder = store.TryGet<TowerHolder>(holder);
  const bool hasHolder = towerHolder != nullptr;
  const FixedVector2 rallyPoint = hasHolder ? towerHolder->RallyPoint : FixedVector2{};

  EntityHandle squad = EntityHandle::None;
  // The index j serves as formation position and squad slot alike. Missing soldier settings end
  // the loop before its first pass.
  for (std::size_t j = 0; soldierSettings != nullptr && j < offsets.size(); ++j) {
    const EntityHandle soldier = CreateUnit(frame, owner, position, *soldierSettings, level, tower, 1, ESpawnerType::None);
    // The new unit may already be gone when CreateUnit returns; it is then left out of the list
    // and its formation position stays empty.
    if (!store.Exists(soldier)) continue;
    store.AddOrGet<TowerBarrackSoldiersDisableActiveAbilities>(soldier);
    TowerBarrackSoldiersDisableActiveAbilities::Initialize(frame, soldier);
    // A soldier waits in Respawning for its Spawn to be released by the tower; one without a Spawn
    // would never leave it (never fight, never be a target), so it is in play at once.
    const bool released = !store.Has<Spawn>(soldier);
    store.Get<Unit>(soldier).SetState(frame, soldier, released ? UnitState::Idle : UnitState::Respawning);
    // The list is resolved for each add, so no view of it is held while units are being created.
    frame.Heap().ResolveList(soldiersPtr).Add(soldier);
    if (Unit* unit = store.TryGet<Unit>(soldier)) unit->TowerBarrack = tower;
    // Target and Selectable follow the same flag: a soldier that waits for the tower can be
    // neither targeted nor selected, one without a Spawn can be both from the start.
    if (Target* target = store.TryGet<Target>(soldier)) target->IsDisabled = !released;
    BindSpawnToTower(frame, soldier, tower);
    if (FadeIn* fadeIn = store.TryGet<FadeIn>(soldier)) fadeIn->SetDelayToStart(frame, Constants::TowersBuildTime);
    if (TimeToLive* timeToLive = store.TryGet<TimeToLive>(soldier)) {
      timeToLive->ElapsedTime = FixedPoint::Zero();
      timeToLive->Disable();
    }
    if (Selectable* selectable = store.TryGet<Selectable>(soldier)) selectable->IsDisabled = !released;
    store.AddOrGet<SelectableDraggable>(soldier);

    // With two or more positions the squad carries the leash, with a single one the soldier
    // carries it and squad stays None. For three positions the first pass creates the squad, and
    // the passes for slots 0, 1 and 2 each add a member and write the same centre and range again.
    if (offsets.size() >= 2) {
      if (j == 0) {
        squad = Squad::CreateFor(frame, owner, position, soldier);
      }
      Squad::AddMember(frame, squad, static_cast<std::int32_t>(j), soldier, offsets[j]);
      SetLeash(store.AddOrGet<MovementRange>(squad), centre, range);
    } else {
      SetLeash(store.AddOrGet<MovementRange>(soldier), centre, range);
    }
    // The idle position is the rally point plus this soldier's offset: rally (4, 2) and offset (1,
    // 0) give (5, 2). Without a holder rallyPoint is just the zero vector, so the move is skipped
    // instead of sending soldiers towards the origin.
    if (Block* block = store.TryGet<Block>(soldier); block != nullptr && hasHolder) {
      block->MoveIdlePositionByUser(frame, rallyPoint + offsets[j], true);
    }
  }

  // The component is fetched again here, because the pointer taken at the top dates from before
  // the units were created. Upgrade and Deinitialize find the soldiers through this handle.
  store.Get<TowerBarrack>(tower).Soldiers = soldiersPtr;
}

void RecordMethods<TowerBarrack>::Upgrade(Frame& frame, EntityHandle tower, const AssetRefConfigurationSettings& soldierConfiguration,
                                          const AssetRefBaseAnimationSettings& soldierAnimation) {
  auto& store = frame.Entities();
  // A tower without a TowerBarrack has no soldiers to upgrade, so the call does nothing and logs
  // nothing.
  const TowerBarrack* barrack = store.TryGet<TowerBarrack>(tower);
  if (barrack == nullptr) return;
  const lockstep::ListPtr<EntityHandle> soldiersPtr = barrack->Soldiers;
  lockstep::FrameList<EntityHandle> soldiers;
  // The list is looked up afresh for each soldier: an upgrade runs other systems' handlers.
  for (std::int32_t j = 0; frame.Heap().TryResolve(soldiersPtr, soldiers) && j < soldiers.Count(); ++j) {
    // The handle is copied before the upgrade runs, since the list view may be out of date once
    // the handlers have returned.
    const EntityHandle soldier = soldiers[j];
    TryUpgradeSoldier(frame, j, soldierConfiguration, soldierAnimation, soldiersPtr);
    // The handlers may have destroyed the soldier, so its existence is checked again before its
    // state is read.
    if (!soldier.IsValid() || !store.Exists(soldier)) continue;
    const Unit* unit = store.TryGet<Unit>(soldier);
    // A soldier still waiting to respawn has its spawn started over and tied to this tower again.
    // Soldiers in other states keep going undisturbed.
    if (unit != nullptr && unit->State == UnitState::Respawning) BindSpawnToTower(frame, soldier, tower);
  }
}

void RecordMethods<TowerBarrack>::TryUpgradeSoldier(Frame& frame, std::int32_t index,
                                                    const AssetRefConfigurationSettings& soldierConfiguration,
                                                    const AssetRefBaseAnimationSettings& soldierAnimation,
                                                    lockstep::ListPtr<EntityHandle> soldiersPtr) {
  auto& store = frame.Entities();
  lockstep::FrameList<EntityHandle> soldiers;
  // The list, the index and the soldier are checked here as well, so a bad index or a dead soldier
  // ends the call quietly.
  if (!frame.Heap().TryResolve(soldiersPtr, soldiers) || index < 0 || index >= soldiers.Count()) return;
  const EntityHandle soldier = soldiers[index];
  if (!soldier.IsValid() || !store.Exists(soldier)) return;
  Unit* unit = store.TryGet<Unit>(soldier);
  if (unit == nullptr) return;
  // Raised before the signal goes out, so the handlers of OnUnitUpgrade already see the new level.
  unit->UpgradeLevel = static_cast<std::uint8_t>(unit->UpgradeLevel + 1);
  UpgradeUnitSettings entry{};
  entry.Configuration = soldierConfiguration;
  entry.AnimationSettings = soldierAnimation;
  frame.Signals().OnUnitUpgrade(soldier, entry);
}

void RecordMethods<TowerBarrack>::Deinitialize(Frame& frame) {
  auto& store = frame.Entities();
  const lockstep::ListPtr<EntityHandle> soldiersPtr = Self().Soldiers;
  // The handle is cleared before a soldier is destroyed, so code reached through Destroy finds no
  // list on this barrack. From here on the local copy is the one way to reach the list, and it
  // must be freed below.
  Self().Soldiers.Handle = 0;
  lockstep::FrameList<EntityHandle> soldiers;
  if (!frame.Heap().TryResolve(soldiersPtr, soldiers)) return;
  for (std::int32_t i = 0; i < soldiers.Count(); ++i) {
    const EntityHandle soldier = soldiers[i];
    if (soldier.IsValid() && store.Exists(soldier)) store.Destroy(soldier);
  }
  // The list is emptied and freed after the last soldier has been handled, as the loop reads its
  // handles from it.
  soldiers.Clear();
  frame.Heap().Free(soldiersPtr);
}

}  // namespace sim
