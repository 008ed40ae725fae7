/*
 * Keeps a two-level tally on a spawner: SpawnCount maps a spawn group to a dictionary from unit
 * settings to a 16-bit count. Initialize seeds the keys with zero, and Register and Unregister
 * change only keys already there, so a group has to be initialised before its units can be
 * counted. The system's signal handlers tie a created unit to its spawner through SpawnCountItem
 * and follow that link to count it out again. Both dictionary levels live on the frame heap and
 * are allocated and freed by hand.
 */
#include "simulation/units/SpawnCount.h"

#include <limits>

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedAssets.h"

namespace sim {

using lockstep::AssetId;
using lockstep::DictPtr;
using lockstep::EntityHandle;
using lockstep::FrameDictionary;

namespace {

constexpr std::int32_t InitialCapacity = 8;
using Counts = FrameDictionary<AssetId, std::uint16_t>;
using Groups = FrameDictionary<AssetRefSpawnGroupSettings, SpawnGroupCount>;

// A zero handle stands for Groups not yet allocated or already freed, and reads as having no
// groups.
bool ResolveGroups(Frame& frame, const SpawnCount& count, Groups& groups) {
  return count.Groups.Handle != 0 && frame.Heap().TryResolve(count.Groups, groups);
}

// Applies change to the count of unitSettings in every group that holds it. The group dictionaries
// are resolved one at a time, since nothing here allocates.
template <typename Change>
void ForEachCountOf(Frame& frame, const SpawnCount& count, AssetId unitSettings, Change change) {
  Groups groups;
  if (!ResolveGroups(frame, count, groups)) return;
  for (std::int32_t i = 0; i < groups.Count(); ++i) {
    Counts counts;
    if (!frame.Heap().TryResolve(groups.EntryAt(i).Value.EntityCountPerSetting, counts)) continue;
    std::uint16_t value = 0;
    if (counts.TryGet(unitSettings, value)) counts.Set(unitSettings, change(value));
  }
}

}  // namespace

namespace SpawnCounts {

void AllocateGroups(Frame& frame, SpawnCount& count) {
  if (count.Groups.Handle == 0) {
    count.Groups = frame.Heap().AllocateDictionary<AssetRefSpawnGroupSettings, SpawnGroupCount>(InitialCapacity);
  }
}

void FreeGroups(Frame& frame, SpawnCount& count) {
  Groups groups;
  if (ResolveGroups(frame, count, groups)) {
    // The inner dictionaries go first: their handles are stored in the entries of Groups and could
    // not be reached once it is freed.
    for (std::int32_t i = 0; i < groups.Count(); ++i) frame.Heap().Free(groups.EntryAt(i).Value.EntityCountPerSetting);
  }
  frame.Heap().Free(count.Groups);
  // With the handle back at zero, ResolveGroups reports no groups and AllocateGroups can allocate
  // again.
  count.Groups = {};
}

void Initialize(Frame& frame, SpawnCount& count, const SpawnGroupCountItem& item, lockstep::PlayerIndex player) {
  count.PlayerRef = player;
  AllocateGroups(frame, count);
  // A repeated group keeps its running counts, and no second dictionary replaces the first one,
  // which would then have no owner to free it. The player was already updated above.
  if (frame.Heap().ResolveDictionary(count.Groups).ContainsKey(item.Group)) return;
  SpawnGroupCount group{};
  group.EntityCountPerSetting = frame.Heap().AllocateDictionary<AssetId, std::uint16_t>(InitialCapacity);
  Counts counts = frame.Heap().ResolveDictionary(group.EntityCountPerSetting);
  if (const auto* settings = frame.Assets().Get<SpawnGroupSettings>(item.Group.Id)) {
    // The zero entries matter: a unit without a key here is skipped by Register.
    for (const AssetRefUnitSettings& unit : settings->Units) counts.Set(unit.Id, 0);
  }
  // The allocation above may have moved Groups: resolve it again.
  frame.Heap().ResolveDictionary(count.Groups).Set(item.Group, group);
}

void Initialize(Frame& frame, SpawnCount& count, lockstep::ListPtr<SpawnGroupCountItem> items,
                lockstep::PlayerIndex player) {
  lockstep::FrameList<SpawnGroupCountItem> list;
  if (items.Handle == 0 || !frame.Heap().TryResolve(items, list)) return;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    // Resolved again for each item and copied out, because Initialize allocates on the same heap.
    const SpawnGroupCountItem item = frame.Heap().ResolveList(items).Get(i);
    Initialize(frame, count, item, player);
  }
}

void Register(Frame& frame, SpawnCount& count, AssetId unitSettings) {
  ForEachCountOf(frame, count, unitSettings, [](std::uint16_t value) {
    // Without the cap, 65535 + 1 cast back to 16 bits would become 0.
    return value == std::numeric_limits<std::uint16_t>::max() ? value : static_cast<std::uint16_t>(value + 1);
  });
}

void Unregister(Frame& frame, SpawnCount& count, AssetId unitSettings) {
  ForEachCountOf(frame, count, unitSettings,
                 [](std::uint16_t value) { return value == 0 ? value : static_cast<std::uint16_t>(value - 1); });
}

void UnregisterAll(Frame& frame, SpawnCount& count) {
  Groups groups;
  if (!ResolveGroups(frame, count, groups)) return;
  for (std::int32_t i = 0; i < groups.Count(); ++i) {
    Counts counts;
    // Since the keys go too, a unit that outlives this call finds no entry when it is
    // unregistered, and TryGetCount still returns true but with 0.
    if (frame.Heap().TryResolve(groups.EntryAt(i).Value.EntityCountPerSetting, counts)) counts.Clear();
  }
}

bool TryGetCount(Frame& frame, const SpawnCount& count, AssetRefSpawnGroupSettings group, std::uint16_t& result) {
  result = 0;
  Groups groups;
  SpawnGroupCount entry{};
  if (!ResolveGroups(frame, count, groups) || !groups.TryGet(group, entry)) return false;
  Counts counts;
  const auto* settings = frame.Assets().Get<SpawnGroupSettings>(group.Id);
  // The group is known at this point, so a missing asset or dictionary still gives true, with a
  // count of 0.
  if (settings == nullptr || !frame.Heap().TryResolve(entry.EntityCountPerSetting, counts)) return true;
  for (const AssetRefUnitSettings& unit : settings->Units) {
    std::uint16_t value = 0;
    if (counts.TryGet(unit.Id, value)) result = static_cast<std::uint16_t>(result + value);
  }
  return true;
}

}  // namespace SpawnCounts

void SpawnerUtils::Copy(Spawner& spawner, const Spawner& other) {
  spawner.Type = other.Type;
  spawner.Entity = other.Entity;
}

void SpawnCountSystem::OnUnitCreated(Frame& frame, EntityHandle entity, EntityHandle source, AssetId unitSettings) {
  auto& store = frame.Entities();
  EntityHandle owner = source;
  // Units created by spawned units count for the spawner of their creator.
  if (store.Exists(source)) {
    if (const SpawnCountItem* item = store.TryGet<SpawnCountItem>(source); item != nullptr && store.Exists(item->Spawner)) {
      // The item already names the counting spawner, so one step is enough for any depth: if B
      // spawned U and U creates V, V is tied to B, and units made by V are too.
      owner = item->Spawner;
    }
  }
  // A unit whose owner keeps no SpawnCount gets no item, so nothing is counted out for it later.
  if (!store.Exists(owner) || !store.Has<SpawnCount>(owner) || !store.Exists(entity)) return;
  SpawnCountItem& item = store.AddOrGet<SpawnCountItem>(entity);
  item.Asset = unitSettings;
  item.Spawner = owner;
  SpawnCounts::Register(frame, store.Get<SpawnCount>(owner), unitSettings);
}

void SpawnCountSystem::OnBeforeEntityDestroyed(Frame& frame, EntityHandle entity) {
  auto& store = frame.Entities();
  if (SpawnCount* count = store.TryGet<SpawnCount>(entity)) SpawnCounts::UnregisterAll(frame, *count);
  // Calls the removal handler directly, so the unit is counted out while its item is still
  // attached.
  if (SpawnCountItem* item = store.TryGet<SpawnCountItem>(entity)) OnRemoved(frame, entity, item);
}

void SpawnCountSystem::OnRemoved(Frame& frame, EntityHandle, SpawnCountItem* component) {
  auto& store = frame.Entities();
  const EntityHandle spawner = component->Spawner;
  // Cleared first, so the removal that follows the before-destroy signal counts nothing again.
  component->Spawner = EntityHandle::None;
  if (!spawner.IsValid() || !store.Exists(spawner)) return;
  if (SpawnCount* count = store.TryGet<SpawnCount>(spawner)) SpawnCounts::Unregister(frame, *count, component->Asset);
}

void SpawnCountSystem::OnAdded(Frame& frame, EntityHandle, SpawnCount* component) {
  SpawnCounts::AllocateGroups(frame, *component);
}

void SpawnCountSystem::OnRemoved(Frame& frame, EntityHandle, SpawnCount* component) {
  SpawnCounts::FreeGroups(frame, *component);
}

}  // namespace sim
