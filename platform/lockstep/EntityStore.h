#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <tuple>
#include <type_traits>
#include <vector>

#include "platform/lockstep/BitStream.h"
#include "platform/lockstep/Checksum.h"
#include "platform/lockstep/ComponentStore.h"
#include "platform/lockstep/EntityHandle.h"

namespace lockstep {

enum class SetResult : std::uint8_t { EntityDoesNotExist = 0, Updated = 1, Added = 2 };

// The frame's entities and their components. All state is plain values in two ListArenas, the
// structure (the entity table and the per-kind lists) and the data (the component blocks), beside
// a table of per-kind storages: a copy is a few memcpys, and Serialize writes those bytes as they
// are stored. Only structural operations (creating, marking and destroying entities, adds and
// removals, assigning and reading) change the structure; a component's writes change the data.
//
// Entities: a destroyed slot is reused (last freed, first reused) with its version raised by one,
// so handles to the former occupant stop existing. Destroy only marks the entity; the frame calls
// DestroyPending at one point of the tick, which destroys the marked entities in the order they
// were marked. Destroying an entity runs the removed hooks of its components in type-id order.
// While that runs the entity no longer exists (nothing can be added to it), but its remaining
// components can still be read.
//
// Component references and pointers stay valid while the component is stored: adding and removing
// other components, of any kind, moves none. Assigning or reading the store ends them.
//
// A checksum keeps each kind's hash of its component bytes (HashData) until the kind's data is
// reached through a mutable accessor: every call that hands out a non-const pointer to a kind's
// components (gets, sets, singletons, walks, filters, the added hooks) and every add and removal
// drops the kind's kept hash. A pointer taken before a checksum must therefore not be written
// after it: a cache that keeps mutable component pointers across checksums calls DataReached each
// time it hands one out (a cache of const pointers needs nothing).
class EntityStore {
 public:
  // Address space reserved for the entity table and lists of one store, and as much for its
  // component bytes.
  static constexpr std::size_t ComponentArenaBytes = std::size_t{1} << 28;

  // The registry must outlive the store and its copies.
  explicit EntityStore(const ComponentRegistry& registry);
  EntityStore(const EntityStore&) = default;
  EntityStore(EntityStore&&) noexcept = default;
  EntityStore& operator=(EntityStore&&) noexcept = default;
  // Copies the state as bytes.
  EntityStore& operator=(const EntityStore& other);

  [[nodiscard]] const ComponentRegistry& Registry() const { return *registry_; }
  // Handed to every hook. Not state: a copy keeps the pointer until the owner sets its own.
  void SetHookContext(void* context) { hookContext_ = context; }

  // Entities.
  EntityHandle Create();
  // False for handles whose index is out of range or whose version is not the slot's current one.
  [[nodiscard]] bool Exists(EntityHandle entity) const;
  // A handle this store could have given out: its slot exists and its version is not above the
  // slot's current one. Handles of destroyed entities pass; restored state is checked with it.
  [[nodiscard]] bool WasIssued(EntityHandle entity) const {
    return entity.Index >= 0 && static_cast<std::uint32_t>(entity.Index) < slots_.Count && entity.Version >= 1 &&
           entity.Version <= memory_.At(slots_)[entity.Index].Version;
  }
  // Live entities, those marked for destruction included.
  [[nodiscard]] std::int32_t EntityCount() const { return liveCount_; }
  // Marks the entity for DestroyPending. Returns false when it does not exist; marking twice is
  // one mark.
  bool Destroy(EntityHandle entity);
  [[nodiscard]] bool IsDestroyPending(EntityHandle entity) const;
  // True while the entity's components are removed by its destruction (its removed hooks run).
  [[nodiscard]] bool IsBeingDestroyed(EntityHandle entity) const;
  // Destroys the marked entities, and those that their removed hooks mark in turn.
  void DestroyPending();
  // Destroys at once (a pending mark is dropped). Returns false when it does not exist.
  bool DestroyInstantly(EntityHandle entity);

  // Components by type id. Adding to an entity that does not exist, a second component of the
  // kind, or a second instance of a singleton kind is refused. Add zeroes the component, then
  // runs the added hook.
  bool AddComponent(std::int32_t typeId, EntityHandle entity);
  // Copies `value` (Size bytes) in; when adding, the added hook runs after the copy. Throws
  // std::invalid_argument for a singleton kind already held by another entity.
  SetResult SetComponent(std::int32_t typeId, EntityHandle entity, const void* value);
  // Throws std::invalid_argument when the entity does not exist or another entity holds the
  // singleton.
  void* AddOrGetComponent(std::int32_t typeId, EntityHandle entity);
  // Inline: the simulation's most frequent call.
  [[nodiscard]] void* TryGetComponent(std::int32_t typeId, EntityHandle entity) {
    DataReached(typeId);
    ComponentStorage& storage = Storage(typeId);
    const std::int32_t slot = storage.SlotOf(memory_, entity);
    return slot == ComponentStorage::NoSlot ? nullptr : storage.Data(memory_, data_, slot);
  }
  [[nodiscard]] const void* TryGetComponent(std::int32_t typeId, EntityHandle entity) const {
    const ComponentStorage& storage = Storage(typeId);
    const std::int32_t slot = storage.SlotOf(memory_, entity);
    return slot == ComponentStorage::NoSlot ? nullptr : storage.Data(memory_, data_, slot);
  }
  // Throws std::out_of_range when the entity has no component of the kind.
  [[nodiscard]] void* GetComponent(std::int32_t typeId, EntityHandle entity) {
    void* component = TryGetComponent(typeId, entity);
    if (component == nullptr) ThrowMissingComponent(typeId, entity);
    return component;
  }
  [[nodiscard]] bool HasComponent(std::int32_t typeId, EntityHandle entity) const {
    return TryGetComponent(typeId, entity) != nullptr;
  }
  // Takes the component out, then runs the removed hook on a copy of it.
  bool RemoveComponent(std::int32_t typeId, EntityHandle entity);
  [[nodiscard]] std::int32_t ComponentCount(std::int32_t typeId) const { return Storage(typeId).Count(); }
  // The singleton kind's component and its entity, or nullptr.
  [[nodiscard]] void* TryGetSingletonComponent(std::int32_t typeId, EntityHandle* entity = nullptr) {
    assert(Registry().Kind(typeId).IsSingleton());
    DataReached(typeId);
    ComponentStorage& storage = Storage(typeId);
    if (storage.Count() == 0) return nullptr;
    if (entity != nullptr) *entity = storage.Owner(memory_, 0);
    return storage.Data(memory_, data_, 0);
  }
  [[nodiscard]] const void* TryGetSingletonComponent(std::int32_t typeId, EntityHandle* entity = nullptr) const {
    assert(Registry().Kind(typeId).IsSingleton());
    const ComponentStorage& storage = Storage(typeId);
    if (storage.Count() == 0) return nullptr;
    if (entity != nullptr) *entity = storage.Owner(memory_, 0);
    return storage.Data(memory_, data_, 0);
  }

  // The bytes of state a copy moves: the arenas in use and the table of storages.
  [[nodiscard]] std::size_t BytesInUse() const {
    return memory_.Size() + data_.Size() + storages_.size() * sizeof(ComponentStorage);
  }

  // Typed forms; T is registered under ComponentTypeId<T>::Value.
  template <typename T>
  bool Add(EntityHandle entity) {
    return AddComponent(IdOf<T>(), entity);
  }
  template <typename T>
  T& AddOrGet(EntityHandle entity) {
    return *static_cast<T*>(AddOrGetComponent(IdOf<T>(), entity));
  }
  template <typename T>
  SetResult Set(EntityHandle entity, const T& value) {
    return SetComponent(IdOf<T>(), entity, &value);
  }
  template <typename T>
  [[nodiscard]] T& Get(EntityHandle entity) {
    return *static_cast<T*>(GetComponent(IdOf<T>(), entity));
  }
  // Read-only: leaves the kind's kept checksum hash as it is.
  template <typename T>
  [[nodiscard]] const T& Get(EntityHandle entity) const {
    const T* component = TryGet<T>(entity);
    if (component == nullptr) ThrowMissingComponent(IdOf<T>(), entity);
    return *component;
  }
  template <typename T>
  [[nodiscard]] T* TryGet(EntityHandle entity) {
    return static_cast<T*>(TryGetComponent(IdOf<T>(), entity));
  }
  template <typename T>
  [[nodiscard]] const T* TryGet(EntityHandle entity) const {
    return static_cast<const T*>(TryGetComponent(IdOf<T>(), entity));
  }
  template <typename T>
  [[nodiscard]] bool Has(EntityHandle entity) const {
    return HasComponent(IdOf<T>(), entity);
  }
  template <typename T>
  bool Remove(EntityHandle entity) {
    return RemoveComponent(IdOf<T>(), entity);
  }
  template <typename T>
  [[nodiscard]] std::int32_t Count() const {
    return ComponentCount(IdOf<T>());
  }
  template <typename T>
  [[nodiscard]] T* TryGetSingleton(EntityHandle* entity = nullptr) {
    return static_cast<T*>(TryGetSingletonComponent(IdOf<T>(), entity));
  }
  template <typename T>
  [[nodiscard]] const T* TryGetSingleton(EntityHandle* entity = nullptr) const {
    return static_cast<const T*>(TryGetSingletonComponent(IdOf<T>(), entity));
  }
  // Throws std::out_of_range when no entity holds the singleton.
  template <typename T>
  [[nodiscard]] T& GetSingleton(EntityHandle* entity = nullptr);
  template <typename T>
  [[nodiscard]] const T& GetSingleton(EntityHandle* entity = nullptr) const;

  // Names the store's layout: which entities hold which kinds, and where the components lie.
  // Renewed by every add and removal and by every copy, move or read, and never shared by two
  // stores, so addresses of components taken under one stamp stay valid while it is unchanged.
  [[nodiscard]] std::uint64_t LayoutStamp() const { return layoutStamp_.Value(); }

  // Entities holding every listed kind, in entity-index order; see ComponentWalk.
  template <typename... T>
  [[nodiscard]] auto Filter();
  // The same entities for reading (see ConstComponentFilter): reaches no kind, so no kept hash is
  // dropped.
  template <typename... T>
  [[nodiscard]] auto Filter() const;
  // Calls f(EntityHandle, T&...) for each entity of Filter<T...>().
  template <typename... T, typename F>
  void ForEach(F&& f);
  // Calls f(EntityHandle, const T&...) for each entity holding every listed kind, in entity-index
  // order: a read that reaches no kind, so no kept hash is dropped.
  template <typename... T, typename F>
  void ForEach(F&& f) const;

  // The state as it is stored, in two sections of whole bytes. The structure: the structure
  // arena's size, the add serial, the headers of the free regions' list, the entity table (per
  // slot its version, state and three zero bytes), the free list and the pending marks, then the
  // table of storages and the structure arena's bytes in use. The data: the data arena's size and
  // its bytes in use. Reading replaces the state only when the whole input is valid (every list
  // in a region of its own inside the structure arena and every block inside the data arena,
  // unused bytes zero, counts that add up, owners ascending on live slots of their version, places
  // and free places naming every place once, each component's bytes passing its kind's check);
  // malformed input throws BitStreamError. A store must not be written while it is destroying an
  // entity.
  void Serialize(BitStream& stream);

  // The structure section handed to `hash` through `writer`, a writer into it that starts at bit
  // 0 and has `hash` just reset: afterwards `hash` holds the state after the section and `writer`
  // is at bit 0 again. The state is kept, and while no structural operation follows, the next
  // call loads it instead of writing the section (in debug builds it also writes the section to
  // compare, and aborts when they differ). Copies and moves carry the kept state. Not safe to call
  // from two threads at once on one store.
  void HashStructure(BitStream& writer, StreamChecksum& hash) const;
  // Writer or measurer: the data section, which follows the structure.
  void WriteData(BitStream& stream) const;
  // True while a state kept by HashStructure is the structure's.
  [[nodiscard]] bool StructureHashKept() const { return structureHashed_; }
  // What a checksum takes in place of the data section, after the structure: the data arena's
  // size, then every kind's 64-bit hash in type-id order, as the machine stores it (little-endian,
  // like the component bytes): the hash of its places (ComponentStorage::HashPlaces), 0 for a kind
  // with none. A kind's hash is kept until its data is reached mutably, and copies and moves carry
  // the kept hashes. In debug builds every kept hash is computed again and a stale one aborts,
  // naming its kind.
  void HashData(BitStream& writer);
  // True while the kind's kept hash is its data's.
  [[nodiscard]] bool DataHashKept(std::int32_t typeId) const { return dataHashed_[static_cast<std::size_t>(typeId)] != 0; }
  // The kind's data is handed out for writing: its kept hash may no longer be its data's. Every
  // mutable accessor calls it; so does a cache that hands out a pointer it took earlier.
  void DataReached(std::int32_t typeId) { dataHashed_[static_cast<std::size_t>(typeId)] = 0; }

 private:
  friend class ComponentWalk;
  template <typename... T>
  friend class ConstComponentFilter;

  enum class SlotState : std::uint8_t { Free = 0, Alive = 1, Pending = 2, Destroying = 3 };
  // A value no other store or state has had; a copy or move takes a new one on both sides.
  class Stamp {
   public:
    Stamp() noexcept : value_(Next()) {}
    Stamp(const Stamp&) noexcept : value_(Next()) {}
    Stamp& operator=(const Stamp&) noexcept {
      Renew();
      return *this;
    }
    void Renew() noexcept { value_ = Next(); }
    [[nodiscard]] std::uint64_t Value() const { return value_; }

   private:
    static std::uint64_t Next() noexcept;
    std::uint64_t value_;
  };
  // No implicit padding: the table is written and checksummed as it is stored.
  struct Slot {
    std::int32_t Version = 1;
    SlotState State = SlotState::Free;
    std::uint8_t Spare[3] = {0, 0, 0};  // always zero
  };
  static_assert(sizeof(Slot) == 8 && std::has_unique_object_representations_v<Slot>);

  template <typename T>
  std::int32_t IdOf() const {
    static_assert(std::is_trivially_copyable_v<T>, "components are stored and copied as bytes");
    constexpr std::int32_t id = ComponentTypeId<T>::Value;
    assert(Registry().Kind(id).Size == static_cast<std::int32_t>(sizeof(T)));
    return id;
  }
  [[nodiscard]] ComponentStorage& Storage(std::int32_t typeId) {
    assert(typeId >= 0 && static_cast<std::size_t>(typeId) < storages_.size());
    return storages_[static_cast<std::size_t>(typeId)];
  }
  [[nodiscard]] const ComponentStorage& Storage(std::int32_t typeId) const {
    assert(typeId >= 0 && static_cast<std::size_t>(typeId) < storages_.size());
    return storages_[static_cast<std::size_t>(typeId)];
  }
  [[nodiscard]] const Slot* FindSlot(EntityHandle entity) const;
  // Inserts a zeroed component; the caller has checked the entity and the singleton rule.
  std::uint8_t* Insert(std::int32_t typeId, EntityHandle entity);
  [[nodiscard]] bool SingletonHeldElsewhere(std::int32_t typeId, EntityHandle entity) const;
  void DestroyNow(EntityHandle entity);
  [[noreturn]] void ThrowMissingSingleton(std::int32_t typeId) const;
  [[noreturn]] void ThrowMissingComponent(std::int32_t typeId, EntityHandle entity) const;
  // Writer or measurer: the structure section from the stored bytes.
  void WriteStructure(BitStream& stream) const;
  // A structural operation: the kept structure hash is no longer the structure's.
  void StructureChanged() { structureHashed_ = false; }
  // Reader: *this is a fresh store.
  void ReadState(BitStream& stream);

  const ComponentRegistry* registry_;
  void* hookContext_ = nullptr;
  // The entity table and every kind's lists.
  ListArena memory_{ComponentArenaBytes};
  // Every kind's component blocks; no list lies here.
  ListArena data_{ComponentArenaBytes};
  ArenaList<Slot> slots_;
  ArenaList<std::int32_t> freeSlots_;  // reused from the back
  // In marking order. An entity destroyed instantly leaves a stale mark, skipped by its version.
  ArenaList<EntityHandle> pending_;
  std::int32_t liveCount_ = 0;
  // Counts adds; a walk visits only components whose add serial is at most the one at its start.
  std::uint64_t addSerial_ = 0;
  std::vector<ComponentStorage> storages_;
  Stamp layoutStamp_;
  // The hash state after the structure section, valid while structureHashed_: not state, kept by
  // the writing walk.
  mutable bool structureHashed_ = false;
  mutable ChecksumState structureHash_;
  // Per kind, its data's hash, valid while its byte in dataHashed_ is set: not state, kept by
  // HashData. A byte each, so that the mark on every mutable access is one store.
  std::vector<std::uint8_t> dataHashed_;
  std::vector<std::uint64_t> dataHash_;
};

// Walks the entities that hold every listed kind, in ascending entity index, driven by the first
// kind (list the rarest first). The rule while the walk's body adds and removes components: an
// entity is visited when, at the moment the walk reaches it, it holds every listed kind with
// components that were all there when the walk started. So components added during the walk are
// never visited (a component removed and added again is a new one), and removals and destructions
// take effect for the entities not yet reached at once. Entities already passed are not revisited.
class ComponentWalk {
 public:
  static constexpr std::size_t MaxKinds = 8;

  // Precondition (asserted): 1 to MaxKinds type ids.
  ComponentWalk(EntityStore& store, std::span<const std::int32_t> typeIds);

  // Moves to the next entity; false when there is none.
  bool Next();
  [[nodiscard]] EntityHandle Entity() const { return entity_; }
  [[nodiscard]] EntityStore& Store() const { return *store_; }
  // The first kind's component of the entity just reached; valid until the store next changes.
  [[nodiscard]] void* DriverComponent() const {
    store_->DataReached(typeIds_[0]);
    return store_->Storage(typeIds_[0]).Data(store_->memory_, store_->data_, slot_);
  }

 private:
  [[nodiscard]] bool HoldsOlderComponent(std::int32_t typeId, EntityHandle entity) const;

  EntityStore* store_;
  std::array<std::int32_t, MaxKinds> typeIds_{};
  std::size_t kindCount_;
  std::uint64_t startSerial_;
  EntityHandle entity_ = EntityHandle::None;
  std::int32_t lastIndex_ = -1;
  std::int32_t slot_ = -1;  // the driver slot of the entity last reached
};

template <typename... T>
class ComponentFilter {
  static_assert(sizeof...(T) >= 1 && sizeof...(T) <= ComponentWalk::MaxKinds);

 public:
  explicit ComponentFilter(EntityStore& store) : walk_(store, TypeIds) {}

  bool Next() { return walk_.Next(); }
  [[nodiscard]] EntityHandle Entity() const { return walk_.Entity(); }
  // Throws std::out_of_range when the body has removed it since.
  template <typename U>
  [[nodiscard]] U& Get() const {
    return walk_.Store().template Get<U>(walk_.Entity());
  }
  // Get, after Next and before the store changes: the first kind's component is then where the
  // walk stands, so it needs no look-up.
  template <typename U>
  [[nodiscard]] U& Reached() const {
    if constexpr (std::is_same_v<U, std::tuple_element_t<0, std::tuple<T...>>>) {
      return *static_cast<U*>(walk_.DriverComponent());
    } else {
      return Get<U>();
    }
  }

 private:
  static constexpr std::array<std::int32_t, sizeof...(T)> TypeIds{ComponentTypeId<T>::Value...};
  ComponentWalk walk_;
};

// The entities holding every listed kind, in ascending entity index, for reading: driven by the
// first kind (list the rarest first), it hands out const components and marks no kind as reached.
// The store must not change while the walk runs.
template <typename... T>
class ConstComponentFilter {
  static_assert(sizeof...(T) >= 1);
  using Driver = std::tuple_element_t<0, std::tuple<T...>>;

 public:
  explicit ConstComponentFilter(const EntityStore& store) : store_(&store) {}

  bool Next() {
    const ComponentStorage& driver = store_->Storage(store_->template IdOf<Driver>());
    while (++slot_ < driver.Count()) {
      const EntityHandle owner = driver.Owner(store_->memory_, slot_);
      if (((std::is_same_v<T, Driver> || store_->template Has<T>(owner)) && ...)) {
        entity_ = owner;
        return true;
      }
    }
    slot_ = driver.Count();
    entity_ = EntityHandle::None;
    return false;
  }
  [[nodiscard]] EntityHandle Entity() const { return entity_; }
  template <typename U>
  [[nodiscard]] const U& Get() const {
    if constexpr (std::is_same_v<U, Driver>) {
      const ComponentStorage& driver = store_->Storage(store_->template IdOf<Driver>());
      return *static_cast<const U*>(static_cast<const void*>(driver.Data(store_->memory_, store_->data_, slot_)));
    } else {
      return store_->template Get<U>(entity_);
    }
  }

 private:
  const EntityStore* store_;
  std::int32_t slot_ = -1;
  EntityHandle entity_ = EntityHandle::None;
};

// Inline: every walk step of every system passes here.
inline bool ComponentWalk::HoldsOlderComponent(std::int32_t typeId, EntityHandle entity) const {
  const ComponentStorage& storage = store_->Storage(typeId);
  const std::int32_t slot = storage.SlotOf(store_->memory_, entity);
  return slot != ComponentStorage::NoSlot && storage.AddSerial(store_->memory_, slot) <= startSerial_;
}

inline ComponentWalk::ComponentWalk(EntityStore& store, std::span<const std::int32_t> typeIds)
    : store_(&store), kindCount_(typeIds.size()), startSerial_(store.addSerial_) {
  assert(!typeIds.empty() && typeIds.size() <= MaxKinds);
  for (std::size_t k = 0; k < typeIds.size(); ++k) typeIds_[k] = typeIds[k];
}

inline bool ComponentWalk::Next() {
  const ComponentStorage& driver = store_->Storage(typeIds_[0]);
  // The walk's position is the last entity index reached; the slot is only a hint, since the
  // body's adds and removals move slots.
  const ListArena& memory = store_->memory_;
  std::int32_t slot = 0;  // no entity reached yet: the driver's first slot
  if (lastIndex_ >= 0) {
    slot = slot_ >= 0 && slot_ < driver.Count() && driver.Owner(memory, slot_).Index == lastIndex_
               ? slot_ + 1
               : driver.LowerBound(memory, lastIndex_ + 1);
  }
  for (; slot < driver.Count(); ++slot) {
    const EntityHandle owner = driver.Owner(memory, slot);
    lastIndex_ = owner.Index;
    slot_ = slot;
    if (driver.AddSerial(memory, slot) > startSerial_) continue;
    bool holdsAll = true;
    for (std::size_t k = 1; k < kindCount_ && holdsAll; ++k) holdsAll = HoldsOlderComponent(typeIds_[k], owner);
    if (holdsAll) {
      entity_ = owner;
      return true;
    }
  }
  entity_ = EntityHandle::None;
  return false;
}

template <typename T>
T& EntityStore::GetSingleton(EntityHandle* entity) {
  T* component = TryGetSingleton<T>(entity);
  if (component == nullptr) ThrowMissingSingleton(IdOf<T>());
  return *component;
}

template <typename T>
const T& EntityStore::GetSingleton(EntityHandle* entity) const {
  const T* component = TryGetSingleton<T>(entity);
  if (component == nullptr) ThrowMissingSingleton(IdOf<T>());
  return *component;
}

template <typename... T>
auto EntityStore::Filter() {
  return ComponentFilter<T...>(*this);
}

template <typename... T>
auto EntityStore::Filter() const {
  return ConstComponentFilter<T...>(*this);
}

template <typename... T, typename F>
void EntityStore::ForEach(F&& f) {
  // Many per-tick walks drive by a kind that is mostly absent: its count answers them without
  // setting the walk up.
  using Driver = std::tuple_element_t<0, std::tuple<T...>>;
  if (ComponentCount(IdOf<Driver>()) == 0) return;
  for (auto filter = Filter<T...>(); filter.Next();) {
    f(filter.Entity(), filter.template Reached<T>()...);
  }
}

template <typename... T, typename F>
void EntityStore::ForEach(F&& f) const {
  for (auto filter = Filter<T...>(); filter.Next();) f(filter.Entity(), filter.template Get<T>()...);
}

}  // namespace lockstep
