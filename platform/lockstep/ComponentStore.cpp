/*
 * Keeps one kind's components in blocks that never move, while parallel lists in a second arena
 * record, in entity-index order, who owns which place. Insert takes a free place or the next new
 * one, and Erase zeroes a place and gives it back; both shift the three lists together and then
 * call Reindex so that the entity-index table matches. For restored bytes ClaimStored must pass
 * first, since CheckStoredLists follows the lists and sizes its table by counts checked there. The
 * registry gives each kind its type id by position.
 */
#include "platform/lockstep/ComponentStore.h"

#include <algorithm>
#include <cstring>

#include "platform/lockstep/Checksum.h"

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

// Rounds the size up to a multiple of the alignment: 6 bytes aligned to 4 give (6 + 3) / 4 * 4 =
// 8.
ComponentStorage::ComponentStorage(std::int32_t size, std::int32_t alignment)
    : size_(size), stride_((size + alignment - 1) / alignment * alignment) {}

std::uint64_t ComponentStorage::HashPlaces(const ListArena& memory, const ListArena& data) const {
  std::uint64_t hash = 0;
  const auto places = static_cast<std::uint32_t>(placeCount_);
  const std::uint64_t* offsets = memory.At(blocks_);
  // The step must add the current block's size before the block number moves on. With 5 places the
  // blocks hold 1, 2 and 4, of which 1, 2 and 2 are hashed; with no places the hash is 0.
  for (std::uint32_t block = 0, first = 0; first < places; first += BlockPlaces(block), ++block) {
    const std::uint32_t inUse = std::min(BlockPlaces(block), places - first);
    const std::uint8_t* bytes = data.Data() + offsets[block];
    hash = Checksum64(std::span(bytes, static_cast<std::size_t>(inUse) * static_cast<std::size_t>(stride_)), hash);
  }
  return hash;
}

// Owners with indices 2, 5 and 9 give position 1 for index 5, 2 for 6 and 3 for 10.
std::int32_t ComponentStorage::LowerBound(const ListArena& memory, std::int32_t entityIndex) const {
  const EntityHandle* owners = memory.At(owners_);
  const EntityHandle* it = std::lower_bound(owners, owners + owners_.Count, entityIndex,
                                            [](EntityHandle owner, std::int32_t index) { return owner.Index < index; });
  return static_cast<std::int32_t>(it - owners);
}

std::int32_t ComponentStorage::Insert(ListArena& memory, ListArena& data, EntityHandle entity, std::uint64_t addSerial) {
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
    // Only looked at here; it is popped below, once the steps that can run out of room are done.
    place = memory.At(freePlaces_)[freePlaces_.Count - 1];
  } else {
    place = placeCount_;
    const std::uint32_t block = blocks_.Count;
    // Places fill the blocks in order, so a new block is due just when the next place is the first
    // of block blocks_.Count: with 3 places in 2 blocks, place 3 equals BlockFirst(2) and a block
    // of 4 is taken.
    if (static_cast<std::uint32_t>(place) == BlockFirst(block)) {
      memory.Reserve(blocks_, blocks_.Count + 1);
      const std::uint64_t offset = data.Block(std::size_t{BlockPlaces(block)} * static_cast<std::size_t>(stride_));
      memory.PushBack(blocks_, offset);
    }
  }
  if (index >= slotOf_.Count) memory.Resize(slotOf_, index + 1, NoSlot);
  if (!freePlaces_.Empty()) {
    (void)memory.PopBack(freePlaces_);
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
  // Later components moved up by one; this also enters the new one in the table.
  Reindex(memory, slot);
  return slot;
}

void ComponentStorage::Erase(ListArena& memory, ListArena& data, std::int32_t slot) {
  assert(slot >= 0 && slot < Count());
  const auto at = static_cast<std::uint32_t>(slot);
  const std::int32_t place = memory.At(places_)[at];
  memory.Reserve(freePlaces_, freePlaces_.Count + 1);  // the one step that can fail comes first
  // Insert hands this place out again without clearing it, so the zeroing here is what makes a
  // reused component start zeroed.
  std::memset(data.Data() + PlaceOffset(memory, place), 0, static_cast<std::size_t>(stride_));
  memory.PushBack(freePlaces_, place);
  // Done before the owner leaves the list, as the index is read from there. Reindex visits only
  // the remaining owners and would leave the stale entry.
  memory.At(slotOf_)[Owner(memory, slot).Index] = NoSlot;
  memory.Erase(owners_, at);
  memory.Erase(serials_, at);
  memory.Erase(places_, at);
  Reindex(memory, slot);
}

const char* ComponentStorage::ClaimStored(ArenaClaims& claims, ArenaClaims& dataClaims, const ListArena& memory,
                                          const ComponentStorage& fresh) const {
  if (size_ != fresh.size_ || stride_ != fresh.stride_) return "a kind's sizes are not its registered ones";
  if (!claims.ClaimList(owners_) || !claims.ClaimList(serials_) || !claims.ClaimList(places_) ||
      !claims.ClaimList(slotOf_) || !claims.ClaimList(blocks_) || !claims.ClaimList(freePlaces_)) {
    return "a list not in a region of its own inside the arena";
  }
  if (serials_.Count != owners_.Count || places_.Count != owners_.Count) return "a kind's lists do not agree";
  // The sum is taken in 64 bits so that two large counts cannot wrap to a matching total.
  if (placeCount_ < 0 || std::uint64_t{owners_.Count} + freePlaces_.Count != static_cast<std::uint64_t>(placeCount_)) {
    return "components and free places do not add up";
  }
  if (blocks_.Count != BlockCount(static_cast<std::uint32_t>(placeCount_))) return "blocks do not match the places";
  const std::uint64_t* blocks = memory.At(blocks_);
  for (std::uint32_t block = 0; block < blocks_.Count; ++block) {
    const std::uint64_t size = BlockPlaces(block);
    // Cannot underflow: the block count has just matched, so each block starts below placeCount_.
    // With 5 places the third block claims room for 4, with 2 in use.
    const std::uint64_t places = std::min(size, static_cast<std::uint64_t>(placeCount_) - BlockFirst(block));
    const auto stride = static_cast<std::uint64_t>(stride_);
    if (!dataClaims.ClaimBlock(blocks[block], size * stride, places * stride)) {
      return "a block not in a region of its own inside the data arena";
    }
  }
  return nullptr;
}

const char* ComponentStorage::CheckStoredLists(const ListArena& memory, const ListArena& data, std::uint32_t slotCount,
                                               std::uint64_t addSerial) const {
  std::vector<std::uint8_t> named(static_cast<std::size_t>(placeCount_), 0);
  const auto name = [&](const std::int32_t* places, std::uint32_t count) -> const char* {
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::int32_t place = places[i];
      if (place < 0 || place >= placeCount_) return "a place out of range";
      // No repeats, all in range and a total equal to placeCount_ (checked by ClaimStored)
      // together mean that every place is named once.
      if (named[static_cast<std::size_t>(place)] != 0) return "a place named twice";
      named[static_cast<std::size_t>(place)] = 1;
    }
    return nullptr;
  };
  if (const char* problem = name(memory.At(places_), places_.Count)) return problem;
  if (const char* problem = name(memory.At(freePlaces_), freePlaces_.Count)) return problem;
  const std::int32_t* freePlaces = memory.At(freePlaces_);
  for (std::uint32_t i = 0; i < freePlaces_.Count; ++i) {
    const std::uint8_t* bytes = PlaceData(memory, data, freePlaces[i]);
    if (std::any_of(bytes, bytes + stride_, [](std::uint8_t b) { return b != 0; })) return "a free place holds bytes";
  }
  const EntityHandle* owners = memory.At(owners_);
  const std::int32_t* slotOf = memory.At(slotOf_);
  if (slotOf_.Count > slotCount) return "the entity-index table is longer than the entity table";
  // Owners ascend, so checking the last one bounds all of them for the look-ups below.
  if (!owners_.Empty() && static_cast<std::uint32_t>(owners[owners_.Count - 1].Index) >= slotOf_.Count) {
    return "the entity-index table misses an owner";
  }
  for (std::uint32_t slot = 0; slot < owners_.Count; ++slot) {
    if (slotOf[owners[slot].Index] != static_cast<std::int32_t>(slot)) return "the entity-index table misnames a position";
  }
  // Each owner has its own entry by now, so an equal count leaves no room for an extra one; any
  // value but NoSlot counts as an entry.
  const auto listed = static_cast<std::uint32_t>(
      std::count_if(slotOf, slotOf + slotOf_.Count, [](std::int32_t slot) { return slot != NoSlot; }));
  if (listed != owners_.Count) return "the entity-index table names an entity without a component";
  const std::uint64_t* serials = memory.At(serials_);
  if (std::any_of(serials, serials + serials_.Count, [&](std::uint64_t serial) { return serial > addSerial; })) {
    return "an add serial past the store's";
  }
  return nullptr;
}

// Positions before fromSlot did not shift and keep their entries. The table must already reach
// every listed owner's index, which is why Insert resizes it first.
void ComponentStorage::Reindex(ListArena& memory, std::int32_t fromSlot) {
  const EntityHandle* owners = memory.At(owners_);
  std::int32_t* slotOf = memory.At(slotOf_);
  for (std::int32_t slot = fromSlot; slot < Count(); ++slot) slotOf[owners[slot].Index] = slot;
}

}  // namespace lockstep
