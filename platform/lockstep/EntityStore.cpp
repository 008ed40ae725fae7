/*
 * Keeps entities as versioned slots and their components in one storage per registered kind. The
 * slot table, the free list and the pending marks lie in one arena, component data in a second,
 * and both are written to a stream as raw bytes. Destruction is either marked and carried out
 * later by DestroyPending or done at once; both ways end in DestroyNow, which runs the removed
 * hooks before it frees the slot. Structural changes and reached component data must be reported
 * before they happen, because HashStructure and HashData reuse kept hashes until then. Reading
 * fills a separate store and checks it before it replaces this one.
 */
#include "platform/lockstep/EntityStore.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace lockstep {
namespace {

// Components with a removed hook up to this size are copied to the stack before the hook runs.
constexpr std::size_t LocalComponentBytes = 4096;

// Wraps to 1 and not to 0, since version 0 means no entity: 7 gives 8, and 2147483647 gives 1.
constexpr std::int32_t NextVersion(std::int32_t version) {
  return version == std::numeric_limits<std::int32_t>::max() ? 1 : version + 1;
}

std::string HandleText(EntityHandle entity) {
  return "(" + std::to_string(entity.Index) + ", " + std::to_string(entity.Version) + ")";
}

// Never returns, so the checks in ReadState need no else branch: the code after a failed check
// does not run.
[[noreturn]] void Malformed(const std::string& what) { throw BitStreamError("malformed entity store: " + what); }

}  // namespace

std::uint64_t EntityStore::Stamp::Next() noexcept {
  // Shared by every store on every thread; 0 is never handed out.
  static std::atomic<std::uint64_t> last{0};
  // Relaxed order is enough because the numbers only have to differ; they order no other memory.
  // The first caller gets 1.
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

EntityStore::EntityStore(const ComponentRegistry& registry) : registry_(&registry) {
  // Storages are indexed by type id, so they are created in registry order, one for each kind even
  // if it is never used.
  storages_.reserve(static_cast<std::size_t>(registry.Count()));
  for (std::int32_t typeId = 0; typeId < registry.Count(); ++typeId) {
    const ComponentKind& kind = registry.Kind(typeId);
    storages_.emplace_back(kind.Size, kind.Alignment);
  }
  // A zero mark means that no hash is kept for the kind, so the first HashData computes it.
  dataHashed_.assign(storages_.size(), 0);
  dataHash_.assign(storages_.size(), 0);
}

EntityStore& EntityStore::operator=(const EntityStore& other) {
  if (this == &other) return *this;
  registry_ = other.registry_;
  hookContext_ = other.hookContext_;
  // The lists hold offsets into the arena, not pointers, so they can be copied as they stand once
  // the arena has been copied.
  memory_ = other.memory_;
  data_ = other.data_;
  slots_ = other.slots_;
  freeSlots_ = other.freeSlots_;
  pending_ = other.pending_;
  liveCount_ = other.liveCount_;
  addSerial_ = other.addSerial_;
  storages_ = other.storages_;
  // The stamp is renewed and not copied, since every component place of this store has just been
  // replaced.
  layoutStamp_.Renew();
  structureHashed_ = other.structureHashed_;
  // The kept structure hash has a meaning only while its flag is set. Kept hashes stay true in the
  // copy because the bytes they cover were copied too.
  if (structureHashed_) structureHash_ = other.structureHash_;
  dataHashed_ = other.dataHashed_;
  dataHash_ = other.dataHash_;
  return *this;
}

EntityHandle EntityStore::Create() {
  StructureChanged();
  ++liveCount_;
  if (!freeSlots_.Empty()) {
    // The slot freed last is reused first. Its version was already advanced when it was freed, so
    // it is handed out unchanged: slot 5 freed at version 2 holds 3 and comes back as (5, 3).
    const std::int32_t index = memory_.PopBack(freeSlots_);
    Slot& slot = memory_.At(slots_)[index];
    slot.State = SlotState::Alive;
    return EntityHandle{index, slot.Version};
  }
  // The new index is the count before the push, and it has to fit the signed Index of a handle.
  assert(slots_.Count < static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()));
  memory_.PushBack(slots_, Slot{1, SlotState::Alive});
  return EntityHandle{static_cast<std::int32_t>(slots_.Count - 1), 1};
}

// Returns null for an index outside the table or a version the slot no longer has. A match alone
// does not mean a living entity, since a free slot already holds its next version; callers must
// test State as well.
const EntityStore::Slot* EntityStore::FindSlot(EntityHandle entity) const {
  if (entity.Index < 0 || static_cast<std::uint32_t>(entity.Index) >= slots_.Count) return nullptr;
  const Slot& slot = memory_.At(slots_)[entity.Index];
  return slot.Version == entity.Version ? &slot : nullptr;
}

// A pending entity still exists and can be read and changed until it is really destroyed. One in
// the Destroying state does not, so a removed hook cannot add components to it or destroy it
// again.
bool EntityStore::Exists(EntityHandle entity) const {
  const Slot* slot = FindSlot(entity);
  return slot != nullptr && (slot->State == SlotState::Alive || slot->State == SlotState::Pending);
}

bool EntityStore::Destroy(EntityHandle entity) {
  if (!Exists(entity)) return false;
  Slot& slot = memory_.At(slots_)[entity.Index];
  // An entity that is already pending gets no second mark, yet the call still returns true.
  if (slot.State == SlotState::Alive) {
    StructureChanged();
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
  if (pending_.Empty()) return;
  // Needed here even if every mark turns out to be stale and DestroyNow never runs, because
  // clearing the list is a structural change too.
  StructureChanged();
  for (std::uint32_t next = 0; next < pending_.Count; ++next) {
    // Copied by value, because a hook that marks another entity can grow the list and move its
    // elements.
    const EntityHandle entity = memory_.At(pending_)[next];
    // Skips marks whose entity was destroyed in the meantime, for example by DestroyInstantly; its
    // slot then has a newer version.
    if (IsDestroyPending(entity)) DestroyNow(entity);
  }
  memory_.Clear(pending_);
}

// Also accepts a pending entity. Its mark stays in the pending list and is skipped later by its
// outdated version.
bool EntityStore::DestroyInstantly(EntityHandle entity) {
  if (!Exists(entity)) return false;
  DestroyNow(entity);
  return true;
}

void EntityStore::DestroyNow(EntityHandle entity) {
  const auto index = static_cast<std::size_t>(entity.Index);
  StructureChanged();
  // Set before any hook runs, so hooks already see the entity as gone. The slot joins the free
  // list only at the end, so a hook that creates an entity cannot be given this slot.
  memory_.At(slots_)[index].State = SlotState::Destroying;
  --liveCount_;
  // Removed hooks run in type id order, the same order on every machine with the same registry.
  // Kinds the entity lacks are passed over by RemoveComponent.
  for (std::int32_t typeId = 0; typeId < Registry().Count(); ++typeId) RemoveComponent(typeId, entity);
  // Hooks may have created entities, which moves the table, so the slot is looked up again.
  memory_.Reserve(freeSlots_, freeSlots_.Count + 1);
  Slot& slot = memory_.At(slots_)[index];
  // The version advances on freeing, not on reuse, so handles to the destroyed entity stop
  // matching at once.
  slot.Version = NextVersion(slot.Version);
  slot.State = SlotState::Free;
  memory_.PushBack(freeSlots_, entity.Index);
}

// Callers must have checked that the entity exists, lacks this component and breaks no singleton
// rule; nothing is tested here. Each add takes the next serial. The layout stamp is renewed after
// the insertion, when the new layout is in place.
std::uint8_t* EntityStore::Insert(std::int32_t typeId, EntityHandle entity) {
  ComponentStorage& storage = Storage(typeId);
  StructureChanged();
  DataReached(typeId);
  std::uint8_t* component = storage.Data(memory_, data_, storage.Insert(memory_, data_, entity, ++addSerial_));
  layoutStamp_.Renew();
  return component;
}

bool EntityStore::SingletonHeldElsewhere(std::int32_t typeId, EntityHandle entity) const {
  const ComponentStorage& storage = Storage(typeId);
  // A singleton has one owner at most, so comparing the first is enough. The result is false when
  // the entity itself is the holder.
  return Registry().Kind(typeId).IsSingleton() && storage.Count() > 0 && storage.Owner(memory_, 0) != entity;
}

// Returns false and changes nothing if the entity does not exist, already has the component, or
// another entity holds the singleton. The added hook runs last, with the component in place.
bool EntityStore::AddComponent(std::int32_t typeId, EntityHandle entity) {
  if (!Exists(entity) || Storage(typeId).SlotOf(memory_, entity) != ComponentStorage::NoSlot ||
      SingletonHeldElsewhere(typeId, entity)) {
    return false;
  }
  std::uint8_t* component = Insert(typeId, entity);
  if (const ComponentHook added = Registry().Kind(typeId).Added) added(hookContext_, entity, component);
  return true;
}

// The value must point to at least kind.Size readable bytes. A missing entity is reported through
// the result, whereas a singleton held by another entity throws. Overwriting an existing component
// runs no hook.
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
  // Copied before the hook is called, so the hook sees the caller's value.
  std::memcpy(component, value, size);
  if (kind.Added != nullptr) kind.Added(hookContext_, entity, component);
  return SetResult::Added;
}

// Throws where AddComponent would return false, except that a component already present is simply
// returned, without running its hook.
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
  // The pointer was taken before the hook ran and is what the caller receives, so an added hook
  // must leave its own component where it is.
  assert(TryGetComponent(typeId, entity) == component && "an added hook removed its own component");
  return component;
}

void EntityStore::ThrowMissingComponent(std::int32_t typeId, EntityHandle entity) const {
  throw std::out_of_range("entity " + HandleText(entity) + " has no " + Registry().Kind(typeId).Name + " component");
}

// Does not ask whether the entity exists, because DestroyNow calls it on entities in the
// Destroying state, for which Exists is false.
bool EntityStore::RemoveComponent(std::int32_t typeId, EntityHandle entity) {
  ComponentStorage& storage = Storage(typeId);
  const std::int32_t slot = storage.SlotOf(memory_, entity);
  if (slot == ComponentStorage::NoSlot) return false;
  layoutStamp_.Renew();
  StructureChanged();
  DataReached(typeId);
  const ComponentKind& kind = Registry().Kind(typeId);
  if (kind.Removed == nullptr) {
    storage.Erase(memory_, data_, slot);
    return true;
  }
  // The hook gets a copy, since the place is freed (and may be reused by the hook's own adds).
  const auto size = static_cast<std::size_t>(kind.Size);
  // Aligned for any ordinary type, since the hook reads the bytes as its component. A component of
  // 4096 bytes still fits here; one of 4097 goes to the vector.
  alignas(std::max_align_t) std::uint8_t local[LocalComponentBytes];
  std::vector<std::uint8_t> large;
  std::uint8_t* copy = local;
  if (size > LocalComponentBytes) {
    large.resize(size);
    copy = large.data();
  }
  std::memcpy(copy, storage.Data(memory_, data_, slot), size);
  storage.Erase(memory_, data_, slot);
  // Runs after the erase, so the hook finds the entity without this component. The copy lives only
  // for the call, and changes made to it are lost.
  kind.Removed(hookContext_, entity, copy);
  return true;
}

void EntityStore::ThrowMissingSingleton(std::int32_t typeId) const {
  throw std::out_of_range(std::string("no entity holds the singleton ") + Registry().Kind(typeId).Name);
}

void EntityStore::Serialize(BitStream& stream) {
  if (!stream.Reading()) {
    WriteStructure(stream);
    WriteData(stream);
    return;
  }
  // Read into a separate store, so a malformed stream throws before anything here has changed. The
  // hook context is not part of the stream and is carried over by hand.
  EntityStore read(Registry());
  read.hookContext_ = hookContext_;
  read.ReadState(stream);
  *this = std::move(read);
}

namespace {

// Handles only where a list lies, in both directions; its elements travel with the arena bytes.
template <typename T>
void SerializeList(BitStream& stream, ArenaList<T>& list) {
  stream.Serialize(list.Offset);
  stream.Serialize(list.Count);
  stream.Serialize(list.Capacity);
}

}  // namespace

// The order of the fields is the format: ReadState must take them in exactly this sequence, and
// any change has to be made in both.
void EntityStore::WriteStructure(BitStream& stream) const {
#ifndef NDEBUG
  for (std::uint32_t i = 0; i < slots_.Count; ++i) {
    assert(memory_.At(slots_)[i].State != SlotState::Destroying && "a store is written while it destroys an entity");
  }
#endif
  // A few values, then two runs of bytes as they are stored: a checksum hashes them in place.
  // Whole bytes, so the data section starts on a byte.
  assert(memory_.Size() <= std::numeric_limits<std::uint32_t>::max());
  auto arenaBytes = static_cast<std::uint32_t>(memory_.Size());
  stream.Serialize(arenaBytes);
  auto addSerial = addSerial_;
  stream.Serialize(addSerial);
  ArenaList<FreeRegion> freeRegions = memory_.FreeRegions();
  SerializeList(stream, freeRegions);
  auto slots = slots_;
  auto freeSlots = freeSlots_;
  auto pending = pending_;
  SerializeList(stream, slots);
  SerializeList(stream, freeSlots);
  SerializeList(stream, pending);
  // The table is stored in its memory layout, so a change to the members of ComponentStorage
  // changes the stream and the checksum.
  stream.WriteBytes(reinterpret_cast<const std::uint8_t*>(storages_.data()), storages_.size() * sizeof(ComponentStorage));
  stream.WriteBytes(memory_.Data(), memory_.Size());
}

void EntityStore::WriteData(BitStream& stream) const {
  assert(data_.Size() <= std::numeric_limits<std::uint32_t>::max());
  auto dataBytes = static_cast<std::uint32_t>(data_.Size());
  stream.Serialize(dataBytes);
  stream.WriteBytes(data_.Data(), data_.Size());
}

// Writes the size of the data arena and one hash per kind in place of the data itself. Only kinds
// without a kept hash are hashed again, which is why the method is not const.
void EntityStore::HashData(BitStream& writer) {
  assert(data_.Size() <= std::numeric_limits<std::uint32_t>::max());
  auto dataBytes = static_cast<std::uint32_t>(data_.Size());
  writer.Serialize(dataBytes);
  const auto hashOf = [&](const ComponentStorage& storage) {
    return storage.PlaceCount() == 0 ? std::uint64_t{0} : storage.HashPlaces(memory_, data_);
  };
#ifndef NDEBUG
  // A write through a pointer taken before the hash was kept shows here.
  for (std::size_t typeId = 0; typeId < storages_.size(); ++typeId) {
    if (dataHashed_[typeId] != 0 && hashOf(storages_[typeId]) != dataHash_[typeId]) {
      std::fprintf(stderr, "EntityStore: the kept hash of %s is not its data's; a write did not drop it\n",
                   Registry().Kind(static_cast<std::int32_t>(typeId)).Name);
      std::abort();
    }
  }
#endif
  // The kinds reached since their hash was kept, the marks searched many at a time.
  const std::uint8_t* marks = dataHashed_.data();
  const std::size_t kinds = dataHashed_.size();
  // memchr jumps to the next zero mark. With marks 1, 1, 0, 1, 0 the loop hashes kinds 2 and 4,
  // then ends.
  for (std::size_t typeId = 0; typeId < kinds; ++typeId) {
    const void* reached = std::memchr(marks + typeId, 0, kinds - typeId);
    if (reached == nullptr) break;
    typeId = static_cast<std::size_t>(static_cast<const std::uint8_t*>(reached) - marks);
    dataHash_[typeId] = hashOf(storages_[typeId]);
    dataHashed_[typeId] = 1;
  }
  // All hashes are written, kept or new, so the output does not depend on which kinds were
  // reached.
  writer.WriteBytes(reinterpret_cast<const std::uint8_t*>(dataHash_.data()), dataHash_.size() * sizeof(std::uint64_t));
}

// Leaves the hash in the state it has after the whole structure, either loaded from the kept one
// or computed now. The state is kept and not the digest, so that the caller can go on hashing
// after it.
void EntityStore::HashStructure(BitStream& writer, StreamChecksum& hash) const {
  if (structureHashed_) {
#ifndef NDEBUG
    // A structural write that did not clear the kept state shows here. Through the caller's hash
    // and writer, which allocate nothing more.
    WriteStructure(writer);
    writer.Finish();
    writer.Restart();
    if (hash.Digest() != StreamChecksum::Digest(structureHash_)) {
      std::fprintf(stderr, "EntityStore: the kept structure hash is not the structure's; a structural write left it\n");
      std::abort();
    }
#endif
    hash.Load(structureHash_);
    return;
  }
  assert(writer.Writing() && writer.BitPosition() == 0);
  WriteStructure(writer);
  // Whole bytes: the data section then starts where the restarted writer does.
  assert(writer.BitPosition() % 8 == 0);
  // The writer is finished before the state is saved, so that the kept state covers the structure
  // to its last byte.
  writer.Finish();
  writer.Restart();
  hash.Save(structureHash_);
  structureHashed_ = true;
}

// Every value read is checked before it is used as an index or an offset.
void EntityStore::ReadState(BitStream& stream) {
  std::uint32_t arenaBytes = 0;
  stream.Serialize(arenaBytes);
  stream.Serialize(addSerial_);
  ArenaList<FreeRegion> freeRegions;
  SerializeList(stream, freeRegions);
  SerializeList(stream, slots_);
  SerializeList(stream, freeSlots_);
  SerializeList(stream, pending_);
  // The raw read below overwrites the whole table, so the entries made by the constructor are set
  // aside for ClaimStored to compare with.
  const std::vector<ComponentStorage> fresh = storages_;
  const std::size_t tableBytes = storages_.size() * sizeof(ComponentStorage);
  // Lengths are compared with the remaining input before the bytes are read, here and for both
  // arenas.
  if (tableBytes > stream.RemainingBits() / 8) Malformed("the kinds' table exceeds the input");
  stream.SerializeBytes(reinterpret_cast<std::uint8_t*>(storages_.data()), tableBytes);
  // The size must be proved to fit before Adopt takes it over, since the bytes are then read
  // straight into the arena.
  if (arenaBytes % ReservedArena::Alignment != 0 || arenaBytes > memory_.Capacity()) Malformed("arena size");
  if (arenaBytes > stream.RemainingBits() / 8) Malformed("the arena exceeds the input");
  memory_.Adopt(arenaBytes, freeRegions);
  stream.SerializeBytes(memory_.Data(), arenaBytes);
  std::uint32_t dataBytes = 0;
  stream.Serialize(dataBytes);
  if (dataBytes % ReservedArena::Alignment != 0 || dataBytes > data_.Capacity()) Malformed("data arena size");
  if (dataBytes > stream.RemainingBits() / 8) Malformed("the data arena exceeds the input");
  data_.Adopt(dataBytes, ArenaList<FreeRegion>{});
  stream.SerializeBytes(data_.Data(), dataBytes);

  // Where everything lies: each list in a region of its own inside the structure arena, each block
  // inside the data arena.
  ArenaClaims claims(memory_);
  // Claims must cover everything in use before the unused bytes are checked, or bytes of a list
  // not yet claimed would count as unused.
  ArenaClaims dataClaims(data_);
  if (!claims.ClaimFreeRegions()) Malformed("a free region outside the arena, over another or of no region size");
  if (!claims.ClaimList(slots_) || !claims.ClaimList(freeSlots_) || !claims.ClaimList(pending_)) {
    Malformed("an entity list not in a region of its own inside the arena");
  }
  const auto kinds = static_cast<std::size_t>(Registry().Count());
  for (std::size_t typeId = 0; typeId < kinds; ++typeId) {
    const ComponentKind& kind = Registry().Kind(static_cast<std::int32_t>(typeId));
    const ComponentStorage& storage = storages_[typeId];
    if (kind.IsSingleton() && storage.Count() > 1) Malformed("singleton held twice");
    if (const char* problem = storage.ClaimStored(claims, dataClaims, memory_, fresh[typeId])) Malformed(std::string(kind.Name) + ": " + problem);
  }
  // The arena is hashed as raw bytes, so leftovers in unused places would give equal stores
  // different checksums.
  if (!claims.UnusedBytesZero()) Malformed("unused arena bytes are not zero");
  if (!dataClaims.UnusedBytesZero()) Malformed("unused data arena bytes are not zero");

  // The entity table.
  const std::uint32_t slotCount = slots_.Count;
  // Checked first, because the counts and indices below are signed 32-bit numbers.
  if (slotCount > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) Malformed("slot count");
  const Slot* slots = memory_.At(slots_);
  std::int32_t freeCount = 0;
  std::int32_t pendingCount = 0;
  for (std::uint32_t i = 0; i < slotCount; ++i) {
    const Slot& slot = slots[i];
    if (slot.Version < 1) Malformed("slot version below 1");
    // The state arrived as a raw byte and may be no enumerator at all, so its number is compared.
    if (static_cast<std::uint8_t>(slot.State) > static_cast<std::uint8_t>(SlotState::Pending)) Malformed("slot state");
    if (slot.Spare[0] != 0 || slot.Spare[1] != 0 || slot.Spare[2] != 0) Malformed("slot spare bytes not zero");
    freeCount += slot.State == SlotState::Free ? 1 : 0;
    pendingCount += slot.State == SlotState::Pending ? 1 : 0;
  }
  // The live count is not in the stream but derived: 10 slots with 3 free give 7. Pending entities
  // count as live, as they do in Destroy.
  liveCount_ = static_cast<std::int32_t>(slotCount) - freeCount;

  // Lists that must name every slot in a state exactly once.
  std::vector<std::uint8_t> listed(slotCount, 0);
  const auto list = [&](std::int32_t index, SlotState state) {
    if (index < 0 || static_cast<std::uint32_t>(index) >= slotCount) Malformed("slot index out of range");
    if (slots[index].State != state) Malformed("listed slot in the wrong state");
    if (listed[static_cast<std::size_t>(index)] != 0) Malformed("slot listed twice");
    listed[static_cast<std::size_t>(index)] = 1;
  };
  // Equal counts, together with no repeats and the right state for each entry, prove that the list
  // names every free slot: three distinct free entries for three free slots leave none out.
  if (freeSlots_.Count != static_cast<std::uint32_t>(freeCount)) Malformed("free list does not match the slots");
  for (std::uint32_t i = 0; i < freeSlots_.Count; ++i) list(memory_.At(freeSlots_)[i], SlotState::Free);
  // Marks of the slots' current versions name the pending slots; older ones are stale (their
  // entity was destroyed at once) and skipped by DestroyPending.
  std::fill(listed.begin(), listed.end(), std::uint8_t{0});
  std::int32_t marks = 0;
  for (std::uint32_t i = 0; i < pending_.Count; ++i) {
    const EntityHandle mark = memory_.At(pending_)[i];
    if (mark.Index < 0 || static_cast<std::uint32_t>(mark.Index) >= slotCount) Malformed("slot index out of range");
    if (mark.Version < 1 || mark.Version > slots[mark.Index].Version) Malformed("a mark's version is not one its slot had");
    // With slot 2 at version 4, the mark (2, 3) is stale and skipped, while (2, 4) must name a
    // pending slot.
    if (mark.Version < slots[mark.Index].Version) continue;
    list(mark.Index, SlotState::Pending);
    ++marks;
  }
  if (marks != pendingCount) Malformed("pending marks do not match the slots");

  // Each kind's owners, then its lists and components.
  for (std::size_t typeId = 0; typeId < kinds; ++typeId) {
    const ComponentKind& kind = Registry().Kind(static_cast<std::int32_t>(typeId));
    const ComponentStorage& storage = storages_[typeId];
    const EntityHandle* owners = storage.Owners(memory_);
    // Starting at -1 lets one comparison reject negative, repeated and unordered indices: 0, 3, 7
    // passes, while 0, 3, 3 fails at the third.
    std::int32_t previous = -1;
    for (std::int32_t i = 0; i < storage.Count(); ++i) {
      const EntityHandle owner = owners[i];
      if (owner.Index <= previous) Malformed("component entities not ascending");
      if (static_cast<std::uint32_t>(owner.Index) >= slotCount) Malformed("component entity out of range");
      const Slot slot = slots[owner.Index];
      if (slot.State == SlotState::Free) Malformed("component on a free slot");
      if (slot.Version != owner.Version) Malformed("component owner's version is not its slot's");
      previous = owner.Index;
    }
    // Runs once the owners are known to be valid, and takes the slot count and the last add serial
    // to check the stored values against.
    if (const char* problem = storage.CheckStoredLists(memory_, data_, slotCount, addSerial_)) {
      Malformed(std::string(kind.Name) + ": " + problem);
    }
    // A kind's own check comes last, when its places and owners have been verified; kinds without
    // one are accepted as they are.
    if (kind.Check == nullptr) continue;
    for (std::int32_t i = 0; i < storage.Count(); ++i) {
      if (const char* problem = kind.Check(storage.Data(memory_, data_, i))) {
        Malformed(std::string(kind.Name) + " of entity " + std::to_string(owners[i].Index) + ": " + problem);
      }
    }
  }
}

}  // namespace lockstep
