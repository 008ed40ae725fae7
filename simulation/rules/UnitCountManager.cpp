/*
 * Keeps, for each player, one entity that pairs the authored spawn-group limits with a SpawnCount
 * of the player's units. The per-tick update creates these entities once the gameplay settings can
 * be read, and the unit-created and owner-removed signals then move the counts up and down. Limit
 * checks read both components from the same entity. The limits lie in a list on the frame heap
 * that the manager component owns, so it is freed when the component is removed or set up again.
 */
#include "simulation/rules/UnitCountManager.h"

#include <vector>

#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/rules/GeneratedPrototypes.h"
#include "simulation/units/SpawnCount.h"

namespace sim {

using lockstep::AssetId;
using lockstep::EntityHandle;
using lockstep::PlayerIndex;

namespace {

constexpr std::int32_t InitialCapacity = 8;
// The largest value of the limit's type, so an authored maximum of 255 reads the same as no limit.
constexpr std::uint8_t NoLimit = 255;

// Calls change with the SpawnCount on each manager entity of the player; a manager entity without
// one is passed over.
template <typename Change>
void ForEachManagerOf(Frame& frame, PlayerIndex player, Change change) {
  auto& store = frame.Entities();
  store.ForEach<UnitCountManager>([&](EntityHandle entity, UnitCountManager& manager) {
    if (manager.PlayerRef != player) return;
    if (SpawnCount* count = store.TryGet<SpawnCount>(entity)) change(*count);
  });
}

}  // namespace

namespace UnitCountManagers {

// The entity must already have its UnitCountManager, which is read with Get. Limits of an earlier
// Init are freed first, so a repeated call replaces them.
void Init(Frame& frame, EntityHandle entity, const UnitCountManagerSettings& settings, PlayerIndex player) {
  auto& store = frame.Entities();
  if (!store.Has<SpawnCount>(entity)) store.Add<SpawnCount>(entity);
  UnitCountManager& manager = store.Get<UnitCountManager>(entity);
  Deinitialize(frame, manager);
  const auto groups = frame.Heap().AllocateList<SpawnGroupCountItem>(InitialCapacity);
  store.Get<UnitCountManager>(entity).Groups = groups;
  for (const SpawnGroupCountItem_Prototype& authored : settings.Groups) {
    SpawnGroupCountItem item{};
    MaterializationContext context{};
    authored.Materialize(frame, item, context);
    // The list is resolved anew for each item, after Materialize has had the frame to work on.
    frame.Heap().ResolveList(groups).Add(item);
  }
  store.Get<UnitCountManager>(entity).PlayerRef = player;
  SpawnCounts::Initialize(frame, store.Get<SpawnCount>(entity), groups, player);
}

std::uint8_t GetSpawnGroupLimit(Frame& frame, const UnitCountManager& manager, AssetRefSpawnGroupSettings group) {
  lockstep::FrameList<SpawnGroupCountItem> limits;
  if (manager.Groups.Handle == 0 || !frame.Heap().TryResolve(manager.Groups, limits)) return NoLimit;
  for (std::int32_t i = 0; i < limits.Count(); ++i) {
    const SpawnGroupCountItem item = limits.Get(i);
    // The first match wins: with limits A 3, B 5, A 9, group A gets 3 and group C gets 255.
    if (item.Group == group) return item.MaximumCount;
  }
  return NoLimit;
}

bool IsOverGlobalLimit(Frame& frame, EntityHandle managerEntity, AssetRefSpawnGroupSettings group) {
  auto& store = frame.Entities();
  const UnitCountManager* manager = store.TryGet<UnitCountManager>(managerEntity);
  const SpawnCount* count = store.TryGet<SpawnCount>(managerEntity);
  if (manager == nullptr || count == nullptr) return false;
  std::uint16_t value = 0;
  // Reaching the limit is enough: with a limit of 3, a count of 3 answers true and 2 answers
  // false. A group that has no count is never over.
  return SpawnCounts::TryGetCount(frame, *count, group, value) && value >= GetSpawnGroupLimit(frame, *manager, group);
}

void Deinitialize(Frame& frame, UnitCountManager& manager) {
  frame.Heap().Free(manager.Groups);
  // The cleared pointer keeps a later Init or removal from freeing the same list twice.
  manager.Groups = {};
}

}  // namespace UnitCountManagers

void UnitCountManagerSystem::Update(Frame& frame) {
  auto& store = frame.Entities();
  if (store.Count<UnitCountManager>() > 0) return;
  const GameplaySettings* settings = rules::GameplaySettingsOf(frame);
  // Without settings no manager is made, so the next tick tries again.
  if (settings == nullptr) return;
  std::vector<PlayerIndex> players;
  // The players are gathered first because the loop below creates entities and adds components,
  // which must not happen while the store is being walked.
  store.ForEach<Player>([&](EntityHandle, Player& player) { players.push_back(player.PlayerRef); });
  for (const PlayerIndex player : players) {
    const EntityHandle entity = store.Create();
    store.AddOrGet<Owner>(entity).Player = player;
    store.AddOrGet<UnitCountManager>(entity);
    UnitCountManagers::Init(frame, entity, settings->UnitCountManagerSettings, player);
  }
}

void UnitCountManagerSystem::OnUnitCreated(Frame& frame, EntityHandle entity, EntityHandle, AssetId unitSettings) {
  const PlayerIndex owner = EntityExtensions::Owner(entity, frame);
  if (!owner.IsValid()) return;
  ForEachManagerOf(frame, owner, [&](SpawnCount& count) { SpawnCounts::Register(frame, count, unitSettings); });
}

void UnitCountManagerSystem::OnRemoved(Frame& frame, EntityHandle entity, Owner* component) {
  // The Unit must still be on the entity at this point, as its settings id tells which count goes
  // down.
  const Unit* unit = frame.Entities().TryGet<Unit>(entity);
  if (unit == nullptr || !component->Player.IsValid()) return;
  const AssetId settings = unit->Settings.Id;
  ForEachManagerOf(frame, component->Player, [&](SpawnCount& count) { SpawnCounts::Unregister(frame, count, settings); });
}

void UnitCountManagerSystem::OnRemoved(Frame& frame, EntityHandle, UnitCountManager* component) {
  UnitCountManagers::Deinitialize(frame, *component);
}

}  // namespace sim
