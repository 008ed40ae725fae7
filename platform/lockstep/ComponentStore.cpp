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

ComponentStorage& ComponentStorage::operator=(const ComponentStorage& other) {
  if (this == &other) return *this;
  size_ = other.size_;
  stride_ = other.stride_;
  AssignGrowing(owners_, other.owners_);
  AssignGrowing(serials_, other.serials_);
  AssignGrowing(places_, other.places_);
  AssignGrowing(slotOf_, other.slotOf_);
  AssignGrowing(blocks_, other.blocks_);
  AssignGrowing(freePlaces_, other.freePlaces_);
  placeCount_ = other.placeCount_;
  return *this;
}

std::int32_t ComponentStorage::SlotOf(EntityHandle entity) const {
  if (entity.Index < 0 || static_cast<std::size_t>(entity.Index) >= slotOf_.size()) return NoSlot;
  const std::int32_t slot = slotOf_[static_cast<std::size_t>(entity.Index)];
  if (slot == NoSlot || owners_[static_cast<std::size_t>(slot)] != entity) return NoSlot;
  return slot;
}

std::int32_t ComponentStorage::LowerBound(std::int32_t entityIndex) const {
  const auto it = std::lower_bound(owners_.begin(), owners_.end(), entityIndex,
                                   [](EntityHandle owner, std::int32_t index) { return owner.Index < index; });
  return static_cast<std::int32_t>(it - owners_.begin());
}

std::int32_t ComponentStorage::Insert(ReservedArena& arena, EntityHandle entity, std::uint64_t addSerial) {
  assert(entity.Index >= 0);
  const auto index = static_cast<std::size_t>(entity.Index);
  assert(index >= slotOf_.size() || slotOf_[index] == NoSlot);

  std::int32_t place;
  if (!freePlaces_.empty()) {
    place = freePlaces_.back();
  } else {
    place = placeCount_;
    const auto block = static_cast<std::size_t>(std::bit_width(static_cast<std::uint32_t>(place) + 1) - 1);
    if (block == blocks_.size()) {
      // The block is taken before any list changes, so a full arena leaves the storage as it was.
      blocks_.push_back(arena.Grow((std::size_t{1} << block) * static_cast<std::size_t>(stride_)));
    }
  }
  if (index >= slotOf_.size()) slotOf_.resize(index + 1, NoSlot);
  if (!freePlaces_.empty()) {
    freePlaces_.pop_back();
  } else {
    ++placeCount_;
  }

  // Appending is the common case (ascending creation, snapshot reads); skip the search then.
  const std::int32_t slot = owners_.empty() || owners_.back().Index < entity.Index ? Count() : LowerBound(entity.Index);
  owners_.insert(owners_.begin() + slot, entity);
  serials_.insert(serials_.begin() + slot, addSerial);
  places_.insert(places_.begin() + slot, place);
  Reindex(slot);
  return slot;
}

void ComponentStorage::Erase(ReservedArena& arena, std::int32_t slot) {
  assert(slot >= 0 && slot < Count());
  const std::int32_t place = places_[static_cast<std::size_t>(slot)];
  std::memset(arena.Data() + PlaceOffset(place), 0, static_cast<std::size_t>(stride_));
  freePlaces_.push_back(place);
  slotOf_[static_cast<std::size_t>(Owner(slot).Index)] = NoSlot;
  owners_.erase(owners_.begin() + slot);
  serials_.erase(serials_.begin() + slot);
  places_.erase(places_.begin() + slot);
  Reindex(slot);
}

void ComponentStorage::Reindex(std::int32_t fromSlot) {
  for (std::int32_t slot = fromSlot; slot < Count(); ++slot) {
    slotOf_[static_cast<std::size_t>(Owner(slot).Index)] = slot;
  }
}

}  // namespace lockstep
