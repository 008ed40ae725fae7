#include "platform/lockstep/FrameHeap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/lockstep/ByteCopy.h"
#include "platform/lockstep/Checksum.h"

namespace lockstep {

namespace {

[[noreturn]] void Malformed(const char* what) {
  throw BitStreamError(std::string("FrameHeap: malformed stream: ") + what);
}

template <typename T, std::size_t N>
std::span<const std::uint8_t> BytesOf(std::span<T, N> values) {
  return {reinterpret_cast<const std::uint8_t*>(values.data()), values.size_bytes()};
}

// Assigns a handle table with at least the room its source has once it must grow, so that a heap
// copied from another takes the handles the source would take without growing its table.
template <typename T>
void AssignWithRoom(std::vector<T>& to, const std::vector<T>& from) {
  if (from.size() > to.capacity()) to.reserve(std::max(from.capacity(), to.capacity() * 2));
  to.assign(from.begin(), from.end());
}

}  // namespace

FrameHeap::FrameHeap() : arena_(MaxArenaBytes) {
  static_assert(ClassesAreConsistent());
  freeBlocks_.fill(NoBlock);
  // Room for the handles a match uses, so that neither a tick nor a copy into this heap grows the
  // table; a heap that needs more grows it geometrically.
  slots_.reserve(ReservedHandles);
  kept_.Hashes.reserve(ReservedHandles);
  kept_.Stale.reserve(ReservedHandles);
}

FrameHeap::FrameHeap(const FrameHeap& other) : FrameHeap() { *this = other; }

FrameHeap& FrameHeap::operator=(const FrameHeap& other) {
  if (this == &other) return *this;
  arena_ = other.arena_;
  AssignWithRoom(slots_, other.slots_);
  AssignWithRoom(kept_.Hashes, other.kept_.Hashes);
  AssignWithRoom(kept_.Stale, other.kept_.Stale);
  kept_.Sum = other.kept_.Sum;
  kept_.Tables = other.kept_.Tables;
  kept_.TablesStale = other.kept_.TablesStale;
  CopyBytes(freeBlocks_.data(), other.freeBlocks_.data(), sizeof freeBlocks_);
  freeHandles_ = other.freeHandles_;
  return *this;
}

void FrameHeap::ThrowUnknownHandle() {
  throw std::invalid_argument("FrameHeap: unknown handle or wrong container type");
}

std::uint32_t FrameHeap::AllocateContainer(std::uint32_t type, std::int32_t capacity) {
  if (capacity < 0) throw std::invalid_argument("FrameHeap: capacity must not be negative");
  const std::uint64_t needed = ContainerBytes(EntryBytesOf(type), static_cast<std::uint64_t>(capacity));
  if (needed > (std::uint64_t{1} << MaxBlockShift)) throw std::length_error("FrameHeap: container too large");
  if (freeHandles_ == 0 && slots_.size() >= std::numeric_limits<std::uint32_t>::max() - 1) {
    throw std::length_error("FrameHeap: out of handles");
  }
  const std::uint32_t offset = AllocateBlock(ClassOf(needed));
  std::uint32_t handle;
  if (freeHandles_ != 0) {
    handle = freeHandles_;
    HandleSlot& slot = slots_[handle - 1];
    freeHandles_ = slot.NextFree;
    slot = HandleSlot{offset, 0};
  } else {
    slots_.push_back(HandleSlot{offset, 0});
    kept_.Hashes.push_back(0);
    kept_.Stale.push_back(0);
    handle = static_cast<std::uint32_t>(slots_.size());
  }
  DropHash(handle);
  Store(offset + HandleField, handle);
  Store(offset + TypeField, type);
  Store(offset + CountField, 0);
  Store(offset + CapacityField, static_cast<std::uint32_t>(capacity));
  return handle;
}

// The block comes back zeroed past its header words, which the caller writes.
std::uint32_t FrameHeap::AllocateBlock(std::size_t sizeClass) {
  kept_.TablesStale = true;
  const std::uint32_t blockBytes = ClassBytes(sizeClass);
  std::uint32_t offset = freeBlocks_[sizeClass];
  if (offset != NoBlock) {
    freeBlocks_[sizeClass] = Load(offset + NextFreeField);
    Store(offset + FreeSizeField, 0);
    Store(offset + NextFreeField, 0);
    return offset;
  }
  if (arena_.Size() + blockBytes > MaxArenaBytes) throw std::length_error("FrameHeap: arena full");
  return static_cast<std::uint32_t>(arena_.Grow(blockBytes));
}

std::uint32_t FrameHeap::BlockBytesAt(std::uint32_t offset) const {
  if (Load(offset + HandleField) == None) return Load(offset + FreeSizeField);
  return LiveBlockBytes(EntryBytesAt(offset), Load(offset + CapacityField));
}

void FrameHeap::FreeBlock(std::uint32_t offset) {
  kept_.TablesStale = true;
  const std::uint32_t blockBytes = BlockBytesAt(offset);
  std::memset(arena_.Data() + offset, 0, blockBytes);
  const std::size_t sizeClass = ClassOf(blockBytes);
  Store(offset + FreeSizeField, blockBytes);
  Store(offset + NextFreeField, freeBlocks_[sizeClass]);
  freeBlocks_[sizeClass] = offset;
}

bool FrameHeap::Free(std::uint32_t handle) {
  if (handle == None || handle > slots_.size()) return false;
  HandleSlot& slot = slots_[handle - 1];
  if (slot.Offset == NoBlock) return false;
  FreeBlock(slot.Offset);
  DropHash(handle);
  slot = HandleSlot{NoBlock, freeHandles_};
  freeHandles_ = handle;
  return true;
}

void FrameHeap::ThrowIndexOutOfRange() { throw std::out_of_range("FrameHeap: index out of range"); }

std::uint8_t* FrameHeap::AppendEntry(std::uint32_t handle) {
  DropHash(handle);
  std::uint32_t offset = slots_[handle - 1].Offset;
  const std::int32_t count = CountAt(offset);
  const std::int32_t capacity = CapacityAt(offset);
  const std::uint32_t entryBytes = EntryBytesAt(offset);
  if (count == capacity) {
    if (capacity == std::numeric_limits<std::int32_t>::max()) throw std::length_error("FrameHeap: container full");
    // Doubles; an empty container of capacity 0 takes room for one entry.
    std::int32_t grown = std::numeric_limits<std::int32_t>::max();
    if (capacity == 0) {
      grown = 1;
    } else if (capacity <= std::numeric_limits<std::int32_t>::max() / 2) {
      grown = capacity * 2;
    }
    const std::uint64_t needed = ContainerBytes(entryBytes, static_cast<std::uint64_t>(grown));
    if (needed > (std::uint64_t{1} << MaxBlockShift)) throw std::length_error("FrameHeap: container too large");
    const std::uint32_t moved = AllocateBlock(ClassOf(needed));
    std::memcpy(arena_.Data() + moved, arena_.Data() + offset, HeaderBytes + static_cast<std::size_t>(count) * entryBytes);
    Store(moved + CapacityField, static_cast<std::uint32_t>(grown));
    FreeBlock(offset);
    slots_[handle - 1].Offset = moved;
    offset = moved;
  }
  Store(offset + CountField, static_cast<std::uint32_t>(count + 1));
  return arena_.Data() + offset + HeaderBytes + static_cast<std::size_t>(count) * entryBytes;
}

void FrameHeap::RemoveEntry(std::uint32_t offset, std::int32_t index) {
  std::uint8_t* entry = EntryAt(offset, index);
  const std::int32_t count = CountAt(offset);
  const std::uint32_t entryBytes = EntryBytesAt(offset);
  std::memmove(entry, entry + entryBytes, static_cast<std::size_t>(count - 1 - index) * entryBytes);
  std::memset(arena_.Data() + offset + HeaderBytes + static_cast<std::size_t>(count - 1) * entryBytes, 0, entryBytes);
  Store(offset + CountField, static_cast<std::uint32_t>(count - 1));
}

void FrameHeap::ClearEntries(std::uint32_t offset) {
  std::memset(arena_.Data() + offset + HeaderBytes, 0,
              static_cast<std::size_t>(CountAt(offset)) * EntryBytesAt(offset));
  Store(offset + CountField, 0);
}

std::size_t FrameHeap::BytesInUse() const { return arena_.Size() + slots_.size() * sizeof(HandleSlot); }

FrameHeap::Usage FrameHeap::Measure() const {
  Usage usage;
  for (std::uint32_t offset = 0; offset < arena_.Size(); offset += BlockBytesAt(offset)) {
    const std::uint32_t blockBytes = BlockBytesAt(offset);
    if (Load(offset + HandleField) == None) {
      usage.FreeBlockBytes += blockBytes;
      continue;
    }
    usage.LiveBlockBytes += blockBytes;
    usage.UsedBytes += HeaderBytes + static_cast<std::size_t>(CountAt(offset)) * EntryBytesAt(offset);
  }
  return usage;
}

void FrameHeap::Serialize(BitStream& stream) {
  if (stream.Reading()) {
    FrameHeap rebuilt;
    rebuilt.Read(stream);
    *this = std::move(rebuilt);
  } else {
    Write(stream);
  }
}

// Layout: arena size, slot count, free-handle head, the handle table as stored (offset and next
// free handle per slot), the free-block heads, then the arena's bytes as they lie. The heap keeps
// every byte no field uses zero, so equal heaps write equal bytes, and a writer with a sink hands
// the table and the arena over in place.
void FrameHeap::Write(BitStream& stream) const {
  static_assert(sizeof(HandleSlot) == 8 && std::has_unique_object_representations_v<HandleSlot>);
  auto put = [&stream](std::uint32_t value) { stream.Serialize(value); };
  put(static_cast<std::uint32_t>(arena_.Size()));
  put(static_cast<std::uint32_t>(slots_.size()));
  put(freeHandles_);
  stream.WriteBytes(reinterpret_cast<const std::uint8_t*>(slots_.data()), slots_.size() * sizeof(HandleSlot));
  stream.WriteBytes(reinterpret_cast<const std::uint8_t*>(freeBlocks_.data()), sizeof freeBlocks_);
  stream.WriteBytes(arena_.Data(), arena_.Size());
}

std::uint64_t FrameHeap::ContainerHash(std::uint32_t offset) const {
  return Checksum64({arena_.Data() + offset, HeaderBytes + static_cast<std::size_t>(CountAt(offset)) * EntryBytesAt(offset)});
}

// A live container's bytes past its entries are zero and its block's size follows from its
// header, so the tables and the containers' headers and entries stand for every byte of the
// arena: a free block is its size class, from the list it is on, and its next offset.
std::uint64_t FrameHeap::TablesHash() const {
  const std::uint32_t sizes[] = {static_cast<std::uint32_t>(arena_.Size()), static_cast<std::uint32_t>(slots_.size()),
                                 freeHandles_};
  std::uint64_t hash = Checksum64(BytesOf(std::span(sizes)));
  hash = Checksum64(BytesOf(std::span(slots_)), hash);
  hash = Checksum64(BytesOf(std::span(freeBlocks_)), hash);
  // The free lists' offsets, a run at a time.
  std::array<std::uint32_t, 64> run;
  std::size_t inRun = 0;
  for (const std::uint32_t head : freeBlocks_) {
    for (std::uint32_t block = head; block != NoBlock;) {
      block = Load(block + NextFreeField);
      run[inRun++] = block;
      if (inRun == run.size()) {
        hash = Checksum64(BytesOf(std::span(run)), hash);
        inRun = 0;
      }
    }
  }
  return Checksum64(BytesOf(std::span(run).first(inRun)), hash);
}

void FrameHeap::WriteChecksum(BitStream& stream) const {
  KeptHashes& kept = kept_;
  const std::size_t handles = slots_.size();
#ifndef NDEBUG
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < handles; ++i) {
    sum += kept.Hashes[i];
    if (kept.Stale[i] != 0) continue;
    const std::uint32_t offset = slots_[i].Offset;
    if (kept.Hashes[i] != (offset == NoBlock ? 0 : ContainerHash(offset))) {
      std::fprintf(stderr, "FrameHeap: the kept hash of handle %zu is stale; a write reached its container unseen\n", i + 1);
      std::abort();
    }
  }
  if (sum != kept.Sum || (!kept.TablesStale && kept.Tables != TablesHash())) {
    std::fprintf(stderr, "FrameHeap: the kept hash of the tables or the sum of the containers' is stale\n");
    std::abort();
  }
#endif
  if (kept.TablesStale) {
    kept.Tables = TablesHash();
    kept.TablesStale = false;
  }
  const auto refresh = [&](std::size_t i) {
    const std::uint32_t offset = slots_[i].Offset;
    kept.Sum -= kept.Hashes[i];
    kept.Hashes[i] = offset == NoBlock ? 0 : ContainerHash(offset);
    kept.Sum += kept.Hashes[i];
    kept.Stale[i] = 0;
  };
  // Eight flags (bytes of 0 or 1) at a time: most words are all zero.
  const std::uint8_t* stale = kept.Stale.data();
  std::size_t word = 0;
  for (; word + 8 <= handles; word += 8) {
    std::uint64_t flags;
    std::memcpy(&flags, stale + word, sizeof flags);
    for (; flags != 0; flags &= flags - 1) refresh(word + static_cast<std::size_t>(std::countr_zero(flags)) / 8);
  }
  for (; word < handles; ++word) {
    if (stale[word] != 0) refresh(word);
  }
  std::uint64_t words[] = {kept.Tables, kept.Sum};
  for (std::uint64_t& word : words) stream.Serialize(word);
}

// Reads into a fresh heap and checks every invariant the rest of the class relies on, so nothing
// read can make a later call touch memory outside the arena: the arena's bytes are walked block by
// block where they were read.
void FrameHeap::Read(BitStream& stream) {
  auto get = [&stream]() {
    std::uint32_t value = 0;
    stream.Serialize(value);
    return value;
  };
  const std::uint32_t arenaBytes = get();
  if (arenaBytes > MaxArenaBytes) Malformed("arena too large");
  const std::uint32_t slotCount = get();
  if (slotCount >= std::numeric_limits<std::uint32_t>::max() - 1 ||
      slotCount > stream.RemainingBits() / (8 * sizeof(HandleSlot))) {
    Malformed("bad handle count");
  }
  freeHandles_ = get();
  slots_.resize(slotCount);
  kept_.Hashes.assign(slotCount, 0);
  kept_.Stale.assign(slotCount, 1);
  stream.SerializeBytes(reinterpret_cast<std::uint8_t*>(slots_.data()), slots_.size() * sizeof(HandleSlot));
  std::uint32_t freeSlots = 0;
  for (const HandleSlot& slot : slots_) {
    if (slot.Offset != NoBlock) {
      // A live slot's offset must be met by the block walk below, by a block naming this handle.
      if (slot.NextFree != 0) Malformed("live handle with a next free handle");
    } else {
      if (slot.NextFree > slotCount) Malformed("free handle out of range");
      ++freeSlots;
    }
  }
  stream.SerializeBytes(reinterpret_cast<std::uint8_t*>(freeBlocks_.data()), sizeof freeBlocks_);
  // Checked before the arena grows: the bytes it takes must be in the stream.
  if (arenaBytes > stream.RemainingBits() / 8) Malformed("arena past the end of the stream");
  static_cast<void>(arena_.Grow(arenaBytes));  // rounded up to whole blocks: the walk stays inside
  stream.SerializeBytes(arena_.Data(), arenaBytes);

  std::vector<std::uint8_t> placed(slotCount, 0);
  static_assert(ClassCount < 255);
  // Per BlockAlignment unit: size class + 1 of a free block starting there.
  std::vector<std::uint8_t> freeClassAt(arena_.Size() / BlockAlignment, 0);
  std::uint32_t freeBlockCount = 0;
  for (std::uint32_t offset = 0; offset < arenaBytes;) {
    const std::uint32_t handle = Load(offset + HandleField);
    if (handle == None) {
      const std::uint32_t blockBytes = Load(offset + FreeSizeField);
      const std::size_t sizeClass =
          blockBytes == 0 || blockBytes > (1u << MaxBlockShift) ? ClassCount : ClassOf(blockBytes);
      if (sizeClass == ClassCount || ClassBytes(sizeClass) != blockBytes) Malformed("bad block size");
      if (std::uint64_t{offset} + blockBytes > arenaBytes) Malformed("block past the arena");
      const std::uint32_t end = offset + blockBytes;
      if (!ZeroFrom(offset + NextFreeField + 4, end)) Malformed("free block bytes not zero");
      freeClassAt[offset / BlockAlignment] = static_cast<std::uint8_t>(sizeClass + 1);
      ++freeBlockCount;
      offset = end;
      continue;
    }
    if (handle > slotCount) Malformed("block handle out of range");
    if (slots_[handle - 1].Offset != offset) Malformed("block handle not live at this offset");
    placed[handle - 1] = 1;
    const std::uint32_t type = Load(offset + TypeField);
    const std::uint32_t keySize = KeySizeOf(type);
    const std::uint32_t valueSize = ValueSizeOf(type);
    const std::uint32_t count = Load(offset + CountField);
    const std::uint32_t capacity = Load(offset + CapacityField);
    if (KindOf(type) == static_cast<std::uint32_t>(Kind::List)) {
      if (keySize == 0 || valueSize != 0) Malformed("bad list element size");
    } else if (KindOf(type) == static_cast<std::uint32_t>(Kind::Dictionary)) {
      if (keySize == 0 || valueSize == 0) Malformed("bad dictionary entry size");
    } else {
      Malformed("bad container kind");
    }
    const std::uint32_t entryBytes = keySize + valueSize;
    if (capacity > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) || count > capacity ||
        ContainerBytes(entryBytes, capacity) > (std::uint64_t{1} << MaxBlockShift)) {
      Malformed("bad container count or capacity");
    }
    const std::uint32_t blockBytes = LiveBlockBytes(entryBytes, capacity);
    if (std::uint64_t{offset} + blockBytes > arenaBytes) Malformed("block past the arena");
    const std::uint32_t end = offset + blockBytes;
    if (!ZeroFrom(offset + static_cast<std::uint32_t>(ContainerBytes(entryBytes, count)), end)) {
      Malformed("unused container bytes not zero");
    }
    offset = end;
  }

  for (std::uint32_t i = 0; i < slotCount; ++i) {
    if (slots_[i].Offset != NoBlock && placed[i] == 0) Malformed("live handle without a block");
  }
  std::uint32_t visitedSlots = 0;
  for (std::uint32_t handle = freeHandles_; handle != None;) {
    if (handle > slotCount || slots_[handle - 1].Offset != NoBlock || visitedSlots == freeSlots) {
      Malformed("bad free-handle chain");
    }
    ++visitedSlots;
    handle = slots_[handle - 1].NextFree;
  }
  if (visitedSlots != freeSlots) Malformed("free handle missing from the chain");

  // Each free block is reached once, from the list of its own size class.
  std::uint32_t visitedBlocks = 0;
  for (std::size_t sizeClass = 0; sizeClass < ClassCount; ++sizeClass) {
    for (std::uint32_t block = freeBlocks_[sizeClass]; block != NoBlock;) {
      if (block >= arena_.Size() || block % BlockAlignment != 0 || freeClassAt[block / BlockAlignment] != sizeClass + 1) {
        Malformed("bad free-block list");
      }
      freeClassAt[block / BlockAlignment] = 0;
      ++visitedBlocks;
      block = Load(block + NextFreeField);
    }
  }
  if (visitedBlocks != freeBlockCount) Malformed("free block missing from the lists");
}

}  // namespace lockstep
