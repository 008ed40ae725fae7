#include "platform/lockstep/EntityStore.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace lockstep {
namespace {

// Components with a removed hook up to this size are copied to the stack before the hook runs.
constexpr std::size_t LocalComponentBytes = 4096;

constexpr std::int32_t NextVersion(std::int32_t version) {
  return version == std::numeric_limits<std::int32_t>::max() ? 1 : version + 1;
}

std::string HandleText(EntityHandle entity) {
  return "(" + std::to_string(entity.Index) + ", " + std::to_string(entity.Version) + ")";
}

[[noreturn]] void Malformed(const char* what) { throw BitStreamError(std::string("malformed entity store: ") + what); }

// A count whose entries could not fit in the rest of the input is refused before anything is
// allocated for them.
std::uint32_t ReadCount(BitStream& stream, std::size_t minimumBitsEach) {
  std::uint32_t value = 0;
  stream.Serialize(value);
  if (value > stream.RemainingBits() / minimumBitsEach) Malformed("count exceeds the input");
  return value;
}

}  // namespace

std::uint64_t EntityStore::Stamp::Next() noexcept {
  // Shared by every store on every thread; 0 is never handed out.
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

EntityStore::EntityStore(const ComponentRegistry& registry) : registry_(&registry) {
  storages_.reserve(static_cast<std::size_t>(registry.Count()));
  for (std::int32_t typeId = 0; typeId < registry.Count(); ++typeId) {
    const ComponentKind& kind = registry.Kind(typeId);
    storages_.emplace_back(kind.Size, kind.Alignment);
  }
}

EntityStore& EntityStore::operator=(const EntityStore& other) {
  if (this == &other) return *this;
  registry_ = other.registry_;
  hookContext_ = other.hookContext_;
  memory_ = other.memory_;
  slots_ = other.slots_;
  freeSlots_ = other.freeSlots_;
  pending_ = other.pending_;
  liveCount_ = other.liveCount_;
  addSerial_ = other.addSerial_;
  storages_ = other.storages_;
  layoutStamp_.Renew();
  return *this;
}

EntityHandle EntityStore::Create() {
  ++liveCount_;
  if (!freeSlots_.Empty()) {
    const std::int32_t index = memory_.At(freeSlots_)[--freeSlots_.Count];
    Slot& slot = memory_.At(slots_)[index];
    slot.State = SlotState::Alive;
    return EntityHandle{index, slot.Version};
  }
  assert(slots_.Count < static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()));
  memory_.PushBack(slots_, Slot{1, SlotState::Alive});
  return EntityHandle{static_cast<std::int32_t>(slots_.Count - 1), 1};
}

const EntityStore::Slot* EntityStore::FindSlot(EntityHandle entity) const {
  if (entity.Index < 0 || static_cast<std::uint32_t>(entity.Index) >= slots_.Count) return nullptr;
  const Slot& slot = memory_.At(slots_)[entity.Index];
  return slot.Version == entity.Version ? &slot : nullptr;
}

bool EntityStore::Exists(EntityHandle entity) const {
  const Slot* slot = FindSlot(entity);
  return slot != nullptr && (slot->State == SlotState::Alive || slot->State == SlotState::Pending);
}

bool EntityStore::Destroy(EntityHandle entity) {
  if (!Exists(entity)) return false;
  Slot& slot = memory_.At(slots_)[entity.Index];
  if (slot.State == SlotState::Alive) {
    slot.State = SlotState::Pending;
    memory_.PushBack(pending_, entity);
  }
  return true;
}

bool EntityStore::IsDestroyPending(EntityHandle entity) const {
  const Slot* slot = FindSlot(entity);
  return slot != nullptr && slot->State == SlotState::Pending;
}

bool EntityStore::IsBeingDestroyed(EntityHandle entity) const {
  const Slot* slot = FindSlot(entity);
  return slot != nullptr && slot->State == SlotState::Destroying;
}

void EntityStore::DestroyPending() {
  // Hooks may mark more entities (appended and handled here) or run DestroyPending themselves
  // (the inner call empties the list and this loop ends).
  for (std::uint32_t next = 0; next < pending_.Count; ++next) {
    const EntityHandle entity = memory_.At(pending_)[next];
    if (IsDestroyPending(entity)) DestroyNow(entity);
  }
  pending_.Count = 0;
}

bool EntityStore::DestroyInstantly(EntityHandle entity) {
  if (!Exists(entity)) return false;
  DestroyNow(entity);
  return true;
}

void EntityStore::DestroyNow(EntityHandle entity) {
  const auto index = static_cast<std::size_t>(entity.Index);
  memory_.At(slots_)[index].State = SlotState::Destroying;
  --liveCount_;
  for (std::int32_t typeId = 0; typeId < Registry().Count(); ++typeId) RemoveComponent(typeId, entity);
  // Hooks may have created entities, which moves the table, so the slot is looked up again.
  memory_.Reserve(freeSlots_, freeSlots_.Count + 1);
  Slot& slot = memory_.At(slots_)[index];
  slot.Version = NextVersion(slot.Version);
  slot.State = SlotState::Free;
  memory_.PushBack(freeSlots_, entity.Index);
}

std::uint8_t* EntityStore::Insert(std::int32_t typeId, EntityHandle entity) {
  ComponentStorage& storage = Storage(typeId);
  std::uint8_t* component = storage.Data(memory_, storage.Insert(memory_, entity, ++addSerial_));
  layoutStamp_.Renew();
  return component;
}

bool EntityStore::SingletonHeldElsewhere(std::int32_t typeId, EntityHandle entity) const {
  const ComponentStorage& storage = Storage(typeId);
  return Registry().Kind(typeId).IsSingleton() && storage.Count() > 0 && storage.Owner(memory_, 0) != entity;
}

bool EntityStore::AddComponent(std::int32_t typeId, EntityHandle entity) {
  if (!Exists(entity) || Storage(typeId).SlotOf(memory_, entity) != ComponentStorage::NoSlot ||
      SingletonHeldElsewhere(typeId, entity)) {
    return false;
  }
  std::uint8_t* component = Insert(typeId, entity);
  if (const ComponentHook added = Registry().Kind(typeId).Added) added(hookContext_, entity, component);
  return true;
}

SetResult EntityStore::SetComponent(std::int32_t typeId, EntityHandle entity, const void* value) {
  if (!Exists(entity)) return SetResult::EntityDoesNotExist;
  const ComponentKind& kind = Registry().Kind(typeId);
  const auto size = static_cast<std::size_t>(kind.Size);
  if (void* component = TryGetComponent(typeId, entity)) {
    std::memcpy(component, value, size);
    return SetResult::Updated;
  }
  if (SingletonHeldElsewhere(typeId, entity)) {
    throw std::invalid_argument(std::string("another entity already holds the singleton ") + kind.Name);
  }
  std::uint8_t* component = Insert(typeId, entity);
  std::memcpy(component, value, size);
  if (kind.Added != nullptr) kind.Added(hookContext_, entity, component);
  return SetResult::Added;
}

void* EntityStore::AddOrGetComponent(std::int32_t typeId, EntityHandle entity) {
  if (!Exists(entity)) throw std::invalid_argument("entity " + HandleText(entity) + " does not exist");
  if (void* component = TryGetComponent(typeId, entity)) return component;
  const ComponentKind& kind = Registry().Kind(typeId);
  if (SingletonHeldElsewhere(typeId, entity)) {
    throw std::invalid_argument(std::string("another entity already holds the singleton ") + kind.Name);
  }
  std::uint8_t* component = Insert(typeId, entity);
  if (kind.Added == nullptr) return component;
  kind.Added(hookContext_, entity, component);
  assert(TryGetComponent(typeId, entity) == component && "an added hook removed its own component");
  return component;
}

void EntityStore::ThrowMissingComponent(std::int32_t typeId, EntityHandle entity) const {
  throw std::out_of_range("entity " + HandleText(entity) + " has no " + Registry().Kind(typeId).Name + " component");
}

bool EntityStore::RemoveComponent(std::int32_t typeId, EntityHandle entity) {
  ComponentStorage& storage = Storage(typeId);
  const std::int32_t slot = storage.SlotOf(memory_, entity);
  if (slot == ComponentStorage::NoSlot) return false;
  layoutStamp_.Renew();
  const ComponentKind& kind = Registry().Kind(typeId);
  if (kind.Removed == nullptr) {
    storage.Erase(memory_, slot);
    return true;
  }
  // The hook gets a copy, since the place is freed (and may be reused by the hook's own adds).
  const auto size = static_cast<std::size_t>(kind.Size);
  alignas(std::max_align_t) std::uint8_t local[LocalComponentBytes];
  std::vector<std::uint8_t> large;
  std::uint8_t* copy = local;
  if (size > LocalComponentBytes) {
    large.resize(size);
    copy = large.data();
  }
  std::memcpy(copy, storage.Data(memory_, slot), size);
  storage.Erase(memory_, slot);
  kind.Removed(hookContext_, entity, copy);
  return true;
}

void EntityStore::ThrowMissingSingleton(std::int32_t typeId) const {
  throw std::out_of_range(std::string("no entity holds the singleton ") + Registry().Kind(typeId).Name);
}

void EntityStore::Serialize(BitStream& stream) {
  if (!stream.Reading()) {
    WriteState(stream);
    return;
  }
  EntityStore read(Registry());
  read.hookContext_ = hookContext_;
  read.ReadState(stream);
  *this = std::move(read);
}

void EntityStore::WriteState(BitStream& stream) const {
  const auto put = [&stream](std::size_t count) {
    assert(count <= std::numeric_limits<std::uint32_t>::max());
    auto value = static_cast<std::uint32_t>(count);
    stream.Serialize(value);
  };
#ifndef NDEBUG
  for (std::uint32_t i = 0; i < slots_.Count; ++i) {
    assert(memory_.At(slots_)[i].State != SlotState::Destroying && "a store is written while it destroys an entity");
  }
#endif
  put(slots_.Count);
  stream.WriteBytes(reinterpret_cast<const std::uint8_t*>(memory_.At(slots_)), std::size_t{slots_.Count} * sizeof(Slot));
  put(freeSlots_.Count);
  stream.WriteBytes(reinterpret_cast<const std::uint8_t*>(memory_.At(freeSlots_)),
                    std::size_t{freeSlots_.Count} * sizeof(std::int32_t));
  // Pending marks in marking order, stale ones left out; the versions are the slots'.
  std::size_t markCount = 0;
  for (std::uint32_t i = 0; i < pending_.Count; ++i) markCount += IsDestroyPending(memory_.At(pending_)[i]) ? 1 : 0;
  put(markCount);
  for (std::uint32_t i = 0; i < pending_.Count; ++i) {
    const EntityHandle entity = memory_.At(pending_)[i];
    if (IsDestroyPending(entity)) stream.WriteBytes(reinterpret_cast<const std::uint8_t*>(&entity.Index), sizeof entity.Index);
  }
  // Most kinds hold nothing in most frames: their count is all they write.
  const std::int32_t kinds = Registry().Count();
  for (std::int32_t typeId = 0; typeId < kinds; ++typeId) {
    const ComponentStorage& storage = Storage(typeId);
    const std::int32_t count = storage.Count();
    stream.WriteBytes(reinterpret_cast<const std::uint8_t*>(&count), sizeof count);
    if (count > 0) WriteComponents(stream, Registry().Kind(typeId), storage);
  }
}

// Every value read is checked before it is used as an index.
void EntityStore::ReadState(BitStream& stream) {
  const std::uint32_t slotCount = ReadCount(stream, 8 * sizeof(Slot));
  if (slotCount > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) Malformed("slot count");
  memory_.Resize(slots_, slotCount, Slot{});
  std::int32_t freeCount = 0;
  std::int32_t pendingCount = 0;
  for (std::uint32_t i = 0; i < slotCount; ++i) {
    Slot& slot = memory_.At(slots_)[i];
    stream.Serialize(slot.Version);
    std::uint8_t state = 0;
    stream.Serialize(state);
    for (std::uint8_t& spare : slot.Spare) stream.Serialize(spare);
    if (slot.Version < 1) Malformed("slot version below 1");
    if (state > static_cast<std::uint8_t>(SlotState::Pending)) Malformed("slot state");
    if (slot.Spare[0] != 0 || slot.Spare[1] != 0 || slot.Spare[2] != 0) Malformed("slot spare bytes not zero");
    slot.State = static_cast<SlotState>(state);
    freeCount += slot.State == SlotState::Free ? 1 : 0;
    pendingCount += slot.State == SlotState::Pending ? 1 : 0;
  }
  liveCount_ = static_cast<std::int32_t>(slotCount) - freeCount;

  // Reads one slot index of a list that must name every slot in `state` exactly once.
  std::vector<std::uint8_t> listed;
  const auto readListed = [&](SlotState state) {
    std::int32_t index = 0;
    stream.Serialize(index);
    if (index < 0 || static_cast<std::uint32_t>(index) >= slotCount) Malformed("slot index out of range");
    if (memory_.At(slots_)[index].State != state) Malformed("listed slot in the wrong state");
    if (listed[static_cast<std::size_t>(index)] != 0) Malformed("slot listed twice");
    listed[static_cast<std::size_t>(index)] = 1;
    return index;
  };

  // Free list, bottom first.
  const std::uint32_t freeListCount = ReadCount(stream, 32);
  if (freeListCount != static_cast<std::uint32_t>(freeCount)) Malformed("free list does not match the slots");
  memory_.Resize(freeSlots_, freeListCount, 0);
  listed.assign(slotCount, 0);
  for (std::uint32_t i = 0; i < freeListCount; ++i) memory_.At(freeSlots_)[i] = readListed(SlotState::Free);

  const std::uint32_t markCount = ReadCount(stream, 32);
  if (markCount != static_cast<std::uint32_t>(pendingCount)) Malformed("pending marks do not match the slots");
  listed.assign(slotCount, 0);
  for (std::uint32_t i = 0; i < markCount; ++i) {
    const std::int32_t index = readListed(SlotState::Pending);
    memory_.PushBack(pending_, EntityHandle{index, memory_.At(slots_)[index].Version});
  }

  // Components per kind: entity index (ascending), then the kind's serializer.
  for (std::int32_t typeId = 0; typeId < Registry().Count(); ++typeId) {
    const ComponentKind& kind = Registry().Kind(typeId);
    ComponentStorage& storage = Storage(typeId);
    const std::uint32_t count = ReadCount(stream, 32);
    if (kind.IsSingleton() && count > 1) Malformed("singleton held twice");
    std::int32_t previous = -1;
    for (std::uint32_t i = 0; i < count; ++i) {
      std::int32_t index = 0;
      stream.Serialize(index);
      if (index <= previous) Malformed("component entities not ascending");
      if (static_cast<std::uint32_t>(index) >= slotCount) Malformed("component entity out of range");
      const Slot slot = memory_.At(slots_)[index];
      if (slot.State == SlotState::Free) Malformed("component on a free slot");
      previous = index;
      const std::int32_t stored = storage.Insert(memory_, EntityHandle{index, slot.Version}, 0);
      kind.Serializer(stream, storage.Data(memory_, stored));
    }
  }
}

void EntityStore::WriteComponents(BitStream& stream, const ComponentKind& kind, const ComponentStorage& storage) const {
  // Each component's entity index as its four stored bytes (its stream form on a little-endian
  // host), then its walk; the kind's form is chosen once, not per component.
  const auto size = static_cast<std::size_t>(kind.Size);
  const std::int32_t count = storage.Count();
  const auto writeIndex = [&](std::int32_t slot) {
    const std::int32_t index = storage.Owner(memory_, slot).Index;
    stream.WriteBytes(reinterpret_cast<const std::uint8_t*>(&index), sizeof index);
  };
  if (kind.WalkIsBytes) {
    for (std::int32_t slot = 0; slot < count; ++slot) {
      writeIndex(slot);
      stream.WriteBytes(storage.Data(memory_, slot), size);
    }
  } else if (kind.Writer != nullptr) {
    for (std::int32_t slot = 0; slot < count; ++slot) {
      writeIndex(slot);
      kind.Writer(stream, storage.Data(memory_, slot));
    }
  } else {
    for (std::int32_t slot = 0; slot < count; ++slot) {
      writeIndex(slot);
      kind.Serializer(stream, const_cast<std::uint8_t*>(storage.Data(memory_, slot)));
    }
  }
}

}  // namespace lockstep
