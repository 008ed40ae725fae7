#pragma once

// Component kinds and the storage of one kind's components.

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/lockstep/Arena.h"
#include "platform/lockstep/BitStream.h"
#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/ListArena.h"

namespace lockstep {

// Runs after a component is added or removed. `context` is the store's hook context. An added
// hook's component lives in the store and stays valid while it is stored; a removed hook's
// component is a copy of the bytes that lives until the hook returns.
using ComponentHook = void (*)(void* context, EntityHandle entity, void* component);
// Writes or reads one component through the stream (the record's own Serialize).
using ComponentSerializer = void (*)(BitStream& stream, void* component);
// Null when a component's stored bytes are a value its code could store, else the rule they break
// (the record's CheckStored): restored bytes are taken as they come only after this.
using ComponentCheck = const char* (*)(const std::uint8_t* component);

enum class ComponentFlags : std::uint8_t { None = 0, Singleton = 1 };

// Each record stored as a component names its type id:
//   template <> struct ComponentTypeId<Health> { static constexpr std::int32_t Value = 39; };
// Value is the kind's position in the registry.
template <typename T>
struct ComponentTypeId;

struct ComponentKind {
  const char* Name = "";
  std::int32_t Size = 0;
  std::int32_t Alignment = 1;
  ComponentFlags Flags = ComponentFlags::None;
  ComponentSerializer Serializer = nullptr;
  ComponentHook Added = nullptr;
  ComponentHook Removed = nullptr;
  // Optional; without it any bytes are a valid component.
  ComponentCheck Check = nullptr;

  [[nodiscard]] bool IsSingleton() const { return Flags == ComponentFlags::Singleton; }
};

// Records that can check their stored bytes (the generated CheckStored) get it as the kind's check.
template <typename T>
void SetStoredCheck(ComponentKind& kind) {
  if constexpr (requires(const std::uint8_t* bytes) { T::CheckStored(bytes); }) kind.Check = &T::CheckStored;
}

// The kinds, in registration order; a kind's type id is its position. Stores keep a reference to
// the registry, so every kind is registered before the first store is built and none after.
class ComponentRegistry {
 public:
  // Precondition (asserted): Size >= 1, Alignment a power of two no larger than
  // alignof(std::max_align_t), Serializer set. Returns the kind's type id.
  std::int32_t Register(const ComponentKind& kind);

  // Registers T under its name; asserts that ComponentTypeId<T>::Value is the next position.
  template <typename T>
  std::int32_t Register(const char* name, ComponentFlags flags, ComponentSerializer serializer,
                        ComponentHook added = nullptr, ComponentHook removed = nullptr);

  [[nodiscard]] std::int32_t Count() const { return static_cast<std::int32_t>(kinds_.size()); }
  // Precondition (asserted): 0 <= typeId < Count().
  [[nodiscard]] const ComponentKind& Kind(std::int32_t typeId) const;

 private:
  std::vector<ComponentKind> kinds_;
};

// Copies `from` into `to`, growing `to` geometrically: copying into a frame whose lists are a
// little shorter (a rollback, a kept frame) then allocates rarely instead of on every copy.
template <typename T>
void AssignGrowing(std::vector<T>& to, const std::vector<T>& from) {
  if (from.size() > to.capacity()) to.reserve(std::max(from.size(), to.capacity() * 2));
  to.assign(from.begin(), from.end());
}

// One kind's components, listed in entity-index order with an entity-index → position table. The
// component bytes live in blocks that never move (1, 2, 4, .. 64 components, then 128 each: a
// kind's slack stays under 128 components however many it holds); a removed component's place is
// zeroed and reused (last freed, first reused), so a component stays where it is for as long as it
// exists, whatever else is added or removed. Positions in the list move
// when a component of the kind is added or removed; the bytes do not. The lists lie in the store's
// ListArena `memory` and the blocks in its arena `data` (passed to the calls that need them), and
// the storage itself is plain bytes, so the whole store copies as bytes. Only adds and removals
// write `memory` and the storage; a component's own writes touch `data` alone.
class ComponentStorage {
 public:
  static constexpr std::int32_t NoSlot = -1;

  ComponentStorage(std::int32_t size, std::int32_t alignment);

  [[nodiscard]] std::int32_t Count() const { return static_cast<std::int32_t>(owners_.Count); }
  // The list position of the entity's component, NoSlot unless the owner is exactly this handle.
  // Inline: every component look-up passes here.
  [[nodiscard]] std::int32_t SlotOf(const ListArena& memory, EntityHandle entity) const {
    // A negative index wraps past any count the arena can hold.
    const auto index = static_cast<std::uint32_t>(entity.Index);
    if (index >= slotOf_.Count) return NoSlot;
    const std::uint8_t* base = memory.Data();
    const std::int32_t slot = reinterpret_cast<const std::int32_t*>(base + slotOf_.Offset)[index];
    if (slot == NoSlot) return NoSlot;
    // Index and version compared as one word.
    static_assert(sizeof(EntityHandle) == sizeof(std::uint64_t) && std::has_unique_object_representations_v<EntityHandle>);
    std::uint64_t owner;
    std::memcpy(&owner, base + owners_.Offset + static_cast<std::size_t>(slot) * sizeof(EntityHandle), sizeof owner);
    return owner == std::bit_cast<std::uint64_t>(entity) ? slot : NoSlot;
  }
  // The first position whose entity index is at least entityIndex (Count() when none).
  [[nodiscard]] std::int32_t LowerBound(const ListArena& memory, std::int32_t entityIndex) const;

  [[nodiscard]] EntityHandle Owner(const ListArena& memory, std::int32_t slot) const {
    return memory.At(owners_, static_cast<std::size_t>(slot));
  }
  // The serial of the add that created the component (see EntityStore's walk rule).
  [[nodiscard]] std::uint64_t AddSerial(const ListArena& memory, std::int32_t slot) const {
    return memory.At(serials_, static_cast<std::size_t>(slot));
  }
  // The component at a list position.
  [[nodiscard]] std::uint8_t* Data(const ListArena& memory, ListArena& data, std::int32_t slot) const {
    return data.Data() + PlaceOffset(memory, memory.At(places_, static_cast<std::size_t>(slot)));
  }
  [[nodiscard]] const std::uint8_t* Data(const ListArena& memory, const ListArena& data, std::int32_t slot) const {
    return data.Data() + PlaceOffset(memory, memory.At(places_, static_cast<std::size_t>(slot)));
  }
  [[nodiscard]] std::int32_t Size() const { return size_; }

  // Inserts a zeroed component in entity-index order and returns its position. Precondition
  // (asserted): no component of this entity index is stored. Throws std::length_error when an
  // arena is full, changing nothing but the room reserved for the lists.
  std::int32_t Insert(ListArena& memory, ListArena& data, EntityHandle entity, std::uint64_t addSerial);
  // Zeroes the component's bytes and frees its place.
  void Erase(ListArena& memory, ListArena& data, std::int32_t slot);

  // The stored form is this storage's bytes (a table entry), the lists' arena's (owners, add
  // serials and places by list position, the entity-index table, the block offsets into the data
  // arena, the free places, the last reused first) and the data arena's: the blocks, whose places
  // past those handed out stay zero.
  [[nodiscard]] std::int32_t PlaceCount() const { return placeCount_; }
  [[nodiscard]] std::uint32_t FreeCount() const { return freePlaces_.Count; }
  [[nodiscard]] const EntityHandle* Owners(const ListArena& memory) const { return memory.At(owners_); }
  [[nodiscard]] const std::uint8_t* PlaceData(const ListArena& memory, const ListArena& data, std::int32_t place) const {
    return data.Data() + PlaceOffset(memory, place);
  }
  // The 64-bit hash of the places handed out (free ones included, which are zero), block by
  // block: each block's bytes in use are hashed with the previous block's hash as the seed. The
  // block slack past them is zero and not hashed.
  [[nodiscard]] std::uint64_t HashPlaces(const ListArena& memory, const ListArena& data) const;
  // Checks of a storage read as stored bytes, against the arena it lies in: each returns null when
  // its rules hold, else the rule broken. First, the kind's sizes are those of `fresh` (a storage
  // of the registered kind), every list and block lies in a region of its own (lists claimed in
  // `claims`, blocks in `dataClaims`) and the counts agree: as many add serials and places as
  // owners, places handed out as many as components and free places, a block for each of them.
  [[nodiscard]] const char* ClaimStored(ArenaClaims& claims, ArenaClaims& dataClaims, const ListArena& memory,
                                        const ComponentStorage& fresh) const;
  // Then, once the caller has checked that owners ascend and lie below `slotCount`: places and
  // free places name every place once, free places are zero, the entity-index table names each
  // owner's position and nothing else, and no add serial is past `addSerial`.
  [[nodiscard]] const char* CheckStoredLists(const ListArena& memory, const ListArena& data, std::uint32_t slotCount,
                                             std::uint64_t addSerial) const;

 private:
  [[nodiscard]] std::size_t PlaceOffset(const ListArena& memory, std::int32_t place) const {
    const auto p = static_cast<std::uint32_t>(place);
    std::uint32_t block;
    std::uint32_t index;
    if (p < DoublingPlaces) {
      block = static_cast<std::uint32_t>(std::bit_width(p + 1) - 1);
      index = p + 1 - (1u << block);
    } else {
      block = DoublingBlocks + ((p - DoublingPlaces) >> DoublingBlocks);
      index = (p - DoublingPlaces) & (ChunkPlaces - 1);
    }
    return memory.At(blocks_, block) + static_cast<std::size_t>(index) * static_cast<std::size_t>(stride_);
  }
  void Reindex(ListArena& memory, std::int32_t fromSlot);

  // Block b < DoublingBlocks holds the 2^b places from 2^b - 1; every later block holds
  // ChunkPlaces, so that a kind's blocks have at most ChunkPlaces - 1 places of slack.
  static constexpr std::uint32_t DoublingBlocks = 7;
  static constexpr std::uint32_t ChunkPlaces = 1u << DoublingBlocks;
  static constexpr std::uint32_t DoublingPlaces = ChunkPlaces - 1;  // places in the doubling blocks
  [[nodiscard]] static std::uint32_t BlockPlaces(std::uint32_t block) {
    return block < DoublingBlocks ? 1u << block : ChunkPlaces;
  }
  [[nodiscard]] static std::uint32_t BlockFirst(std::uint32_t block) {
    return block < DoublingBlocks ? (1u << block) - 1 : DoublingPlaces + (block - DoublingBlocks) * ChunkPlaces;
  }
  // Blocks needed for `places` places.
  [[nodiscard]] static std::uint32_t BlockCount(std::uint32_t places) {
    if (places <= DoublingPlaces) return static_cast<std::uint32_t>(std::bit_width(places));
    return DoublingBlocks + (places - DoublingPlaces + ChunkPlaces - 1) / ChunkPlaces;
  }

  std::int32_t size_;
  std::int32_t stride_;  // size rounded up to the alignment
  std::int32_t placeCount_ = 0;  // places handed out so far, free ones included
  // Listed by entity index: owner, add serial and place of each component.
  ArenaList<EntityHandle> owners_;
  ArenaList<std::uint64_t> serials_;
  ArenaList<std::int32_t> places_;
  ArenaList<std::int32_t> slotOf_;   // by entity index; NoSlot when absent
  ArenaList<std::uint64_t> blocks_;  // data arena offset of each block
  ArenaList<std::int32_t> freePlaces_;
};

static_assert(std::is_trivially_copyable_v<ComponentStorage>);

template <typename T>
std::int32_t ComponentRegistry::Register(const char* name, ComponentFlags flags, ComponentSerializer serializer,
                                         ComponentHook added, ComponentHook removed) {
  static_assert(std::is_trivially_copyable_v<T>, "components are stored and copied as bytes");
  assert(ComponentTypeId<T>::Value == Count() && "registration order must match ComponentTypeId");
  ComponentKind kind{name, static_cast<std::int32_t>(sizeof(T)), static_cast<std::int32_t>(alignof(T)),
                     flags, serializer, added, removed};
  SetStoredCheck<T>(kind);
  return Register(kind);
}

}  // namespace lockstep
