#include "platform/lockstep/ComponentStore.h"

#include <algorithm>
#include <cstring>

namespace lockstep {

static_assert(ReservedArena::Alignment >= alignof(std::max_align_t));

std::int32_t ComponentRegistry::Register(const ComponentKind& kind) {
  assert(kind.Size >= 1);
  assert(kind.Alignment >= 1 && (kind.Alignment & (kind.Alignment - 1)) == 0);
  // Arena blocks are aligned for any fundamental type, and strides keep every component aligned.
  assert(static_cast<std::size_t>(kind.Alignment) <= alignof(std::max_align_t));
  assert(kind.Serializer != nullptr);
  kinds_.push_back(kind);
  return Count() - 1;
}

const ComponentKind& ComponentRegistry::Kind(std::int32_t typeId) const {
  assert(typeId >= 0 && typeId < Count());
  return kinds_[static_cast<std::size_t>(typeId)];
}

ComponentStorage::ComponentStorage(std::int32_t size, std::int32_t alignment)
    : size_(size), stride_((size + alignment - 1) / alignment * alignment) {}

std::int32_t ComponentStorage::LowerBound(const ListArena& memory, std::int32_t entityIndex) const {
  const EntityHandle* owners = memory.At(owners_);
  const EntityHandle* it = std::lower_bound(owners, owners + owners_.Count, entityIndex,
                                            [](EntityHandle owner, std::int32_t index) { return owner.Index < index; });
  return static_cast<std::int32_t>(it - owners);
}

std::int32_t ComponentStorage::Insert(ListArena& memory, EntityHandle entity, std::uint64_t addSerial) {
  assert(entity.Index >= 0);
  const auto index = static_cast<std::uint32_t>(entity.Index);
  assert(index >= slotOf_.Count || memory.At(slotOf_)[index] == NoSlot);

  // Room first, so that a full arena leaves the storage's contents as they were.
  memory.Reserve(owners_, owners_.Count + 1);
  memory.Reserve(serials_, serials_.Count + 1);
  memory.Reserve(places_, places_.Count + 1);
  if (index >= slotOf_.Count) memory.Reserve(slotOf_, index + 1);
  std::int32_t place;
  if (!freePlaces_.Empty()) {
    place = memory.At(freePlaces_)[freePlaces_.Count - 1];
  } else {
    place = placeCount_;
    const auto block = static_cast<std::uint32_t>(std::bit_width(static_cast<std::uint32_t>(place) + 1) - 1);
    if (block == blocks_.Count) {
      memory.Reserve(blocks_, blocks_.Count + 1);
      const std::uint64_t offset = memory.Block((std::size_t{1} << block) * static_cast<std::size_t>(stride_));
      memory.PushBack(blocks_, offset);
    }
  }
  if (index >= slotOf_.Count) memory.Resize(slotOf_, index + 1, NoSlot);
  if (!freePlaces_.Empty()) {
    --freePlaces_.Count;
  } else {
    ++placeCount_;
  }

  // Appending is the common case (ascending creation, snapshot reads); skip the search then.
  const std::int32_t slot =
      owners_.Empty() || memory.At(owners_)[owners_.Count - 1].Index < entity.Index ? Count() : LowerBound(memory, entity.Index);
  const auto at = static_cast<std::uint32_t>(slot);
  memory.Insert(owners_, at, entity);
  memory.Insert(serials_, at, addSerial);
  memory.Insert(places_, at, place);
  Reindex(memory, slot);
  return slot;
}

void ComponentStorage::Erase(ListArena& memory, std::int32_t slot) {
  assert(slot >= 0 && slot < Count());
  const auto at = static_cast<std::uint32_t>(slot);
  const std::int32_t place = memory.At(places_)[at];
  memory.Reserve(freePlaces_, freePlaces_.Count + 1);  // the one step that can fail comes first
  std::memset(memory.Data() + PlaceOffset(memory, place), 0, static_cast<std::size_t>(stride_));
  memory.PushBack(freePlaces_, place);
  memory.At(slotOf_)[Owner(memory, slot).Index] = NoSlot;
  memory.Erase(owners_, at);
  memory.Erase(serials_, at);
  memory.Erase(places_, at);
  Reindex(memory, slot);
}

void ComponentStorage::Rebuild(ListArena& memory, const EntityHandle* owners, const std::int32_t* places,
                               std::uint32_t count, const std::int32_t* freePlaces, std::uint32_t freeCount,
                               std::int32_t placeCount) {
  assert(owners_.Empty() && placeCount_ == 0 && placeCount >= 0);
  for (std::uint32_t block = 0; (std::int64_t{1} << block) - 1 < placeCount; ++block) {
    memory.Reserve(blocks_, blocks_.Count + 1);
    const std::uint64_t offset = memory.Block((std::size_t{1} << block) * static_cast<std::size_t>(stride_));
    memory.PushBack(blocks_, offset);
  }
  placeCount_ = placeCount;
  memory.Resize(owners_, count, EntityHandle{});
  memory.Resize(serials_, count, std::uint64_t{0});
  memory.Resize(places_, count, 0);
  memory.Resize(freePlaces_, freeCount, 0);
  if (count > 0) {
    std::memcpy(memory.At(owners_), owners, count * sizeof(EntityHandle));
    std::memcpy(memory.At(places_), places, count * sizeof(std::int32_t));
    memory.Resize(slotOf_, static_cast<std::uint32_t>(owners[count - 1].Index) + 1, NoSlot);
  }
  if (freeCount > 0) std::memcpy(memory.At(freePlaces_), freePlaces, freeCount * sizeof(std::int32_t));
  Reindex(memory, 0);
}

void ComponentStorage::Reindex(ListArena& memory, std::int32_t fromSlot) {
  const EntityHandle* owners = memory.At(owners_);
  std::int32_t* slotOf = memory.At(slotOf_);
  for (std::int32_t slot = fromSlot; slot < Count(); ++slot) slotOf[owners[slot].Index] = slot;
}

}  // namespace lockstep
