#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/lockstep/Arena.h"
#include "platform/lockstep/BitStream.h"
#include "platform/lockstep/ComponentStore.h"
#include "platform/lockstep/RecordSupport.h"

namespace lockstep {

class FrameHeap;

// Read-only view of a list's elements, resolved once: the address of the first element and the
// count. Valid until the heap next changes (any add, removal, allocation or free, assigning or
// reading the heap); for reading several elements of a list without looking its handle up for each.
template <typename T>
class FrameListView {
 public:
  FrameListView() = default;

  [[nodiscard]] std::int32_t Count() const { return count_; }
  [[nodiscard]] bool Empty() const { return count_ == 0; }
  // Throws std::out_of_range unless 0 <= index < Count().
  [[nodiscard]] const T& operator[](std::int32_t index) const;
  [[nodiscard]] const T* begin() const { return data_; }
  [[nodiscard]] const T* end() const { return data_ + count_; }
  // -1 when absent.
  [[nodiscard]] std::int32_t IndexOf(const T& value) const {
    for (std::int32_t i = 0; i < count_; ++i) {
      if (data_[i] == value) return i;
    }
    return -1;
  }
  [[nodiscard]] bool Contains(const T& value) const { return IndexOf(value) >= 0; }

 private:
  friend class FrameHeap;
  template <typename U>
  friend class FrameList;
  FrameListView(const T* data, std::int32_t count) : data_(data), count_(count) {}

  const T* data_ = nullptr;
  std::int32_t count_ = 0;
};

// View of a list in a FrameHeap. It holds the heap and the handle, not a pointer into the arena, and
// looks the handle up on every call, so it stays valid when the list grows. Elements are returned by
// value: a reference into the arena would dangle at the next allocation.
// Every call throws std::invalid_argument once the list has been freed (or for a default view).
template <typename T>
class FrameList {
  static_assert(std::is_trivially_copyable_v<T>, "frame-heap elements are copied as bytes");

 public:
  FrameList() = default;

  [[nodiscard]] ListPtr<T> Ptr() const { return ListPtr<T>{handle_}; }
  [[nodiscard]] std::int32_t Count() const;
  [[nodiscard]] std::int32_t Capacity() const;
  // Throws std::out_of_range unless 0 <= index < Count().
  [[nodiscard]] T Get(std::int32_t index) const;
  [[nodiscard]] T operator[](std::int32_t index) const { return Get(index); }
  // The stored element itself, without a copy: valid until the list grows or is freed, or the
  // heap is assigned or read. Throws std::out_of_range unless 0 <= index < Count().
  [[nodiscard]] const T& At(std::int32_t index) const;
  // For writing: drops the list's kept checksum hash (see FrameHeap::WriteChecksum).
  [[nodiscard]] T& At(std::int32_t index) { return *Element(WriteOffset(), index); }
  // Throws std::out_of_range unless 0 <= index < Count().
  void Set(std::int32_t index, const T& value);
  // Past the capacity the list moves to a larger block; the handle stays the same.
  // Throws std::length_error when the list cannot grow further.
  void Add(const T& value);
  // Keeps the order of the remaining elements. Throws std::out_of_range for a bad index.
  void RemoveAt(std::int32_t index);
  void Clear();
  // -1 when absent.
  [[nodiscard]] std::int32_t IndexOf(const T& value) const;
  [[nodiscard]] bool Contains(const T& value) const { return IndexOf(value) >= 0; }
  // The elements as they are now; see FrameListView for how long they stay valid.
  [[nodiscard]] FrameListView<T> View() const;

 private:
  friend class FrameHeap;
  FrameList(FrameHeap* heap, std::uint32_t handle) : heap_(heap), handle_(handle) {}
  [[nodiscard]] std::uint32_t Offset() const;
  // Offset() for a write: the container's kept hash is dropped.
  [[nodiscard]] std::uint32_t WriteOffset();
  // The element's address; throws std::out_of_range unless 0 <= index < count.
  [[nodiscard]] T* Element(std::uint32_t offset, std::int32_t index) const;

  FrameHeap* heap_ = nullptr;
  std::uint32_t handle_ = 0;
};

// View of a dictionary in a FrameHeap: an array of key/value entries in insertion order, searched
// linearly. Keys are compared by their bytes, so key types must have no padding.
// Same validity rules as FrameList.
template <typename K, typename V>
class FrameDictionary {
  static_assert(std::is_trivially_copyable_v<K> && std::is_trivially_copyable_v<V>,
                "frame-heap entries are copied as bytes");
  static_assert(std::has_unique_object_representations_v<K>, "keys are compared by bytes: no padding allowed");

 public:
  struct Entry {
    K Key;
    V Value;
  };

  FrameDictionary() = default;

  [[nodiscard]] DictPtr<K, V> Ptr() const { return DictPtr<K, V>{handle_}; }
  [[nodiscard]] std::int32_t Count() const;
  [[nodiscard]] bool ContainsKey(const K& key) const;
  [[nodiscard]] bool TryGet(const K& key, V& value) const;
  // Replaces the value of a present key in place; appends a new key at the end.
  void Set(const K& key, const V& value);
  // Refuses a present key: returns false and changes nothing.
  bool Add(const K& key, const V& value);
  // Later entries keep their order. False when the key is absent.
  bool Remove(const K& key);
  void Clear();
  // Entries in insertion order. Throws std::out_of_range unless 0 <= index < Count().
  [[nodiscard]] Entry EntryAt(std::int32_t index) const;

  // Walks EntryAt by index; adding or removing while walking shifts what later steps see.
  class Iterator {
   public:
    Entry operator*() const { return dict_->EntryAt(index_); }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.index_ == b.index_; }

   private:
    friend class FrameDictionary;
    Iterator(const FrameDictionary* dict, std::int32_t index) : dict_(dict), index_(index) {}
    const FrameDictionary* dict_;
    std::int32_t index_;
  };
  [[nodiscard]] Iterator begin() const { return Iterator(this, 0); }
  [[nodiscard]] Iterator end() const { return Iterator(this, Count()); }

 private:
  friend class FrameHeap;
  FrameDictionary(FrameHeap* heap, std::uint32_t handle) : heap_(heap), handle_(handle) {}
  [[nodiscard]] std::uint32_t Offset() const;
  [[nodiscard]] std::uint32_t WriteOffset();
  // -1 when absent.
  [[nodiscard]] std::int32_t Find(std::uint32_t offset, const K& key) const;

  FrameHeap* heap_ = nullptr;
  std::uint32_t handle_ = 0;
};

// Deterministic allocator over one contiguous byte arena (a ReservedArena). Containers are named by 32-bit handles
// that index a handle table (handle -> block offset), so a container can move inside the arena
// without changing its handle. The same sequence of calls gives the same handles and the same
// bytes on every machine; unused bytes are kept zero so equal states compare equal. Copying the
// heap copies the arena and the table.
//
// Blocks come in size classes: multiples of 16 bytes from 16 to 256, then eight steps between
// each power of two and the next, so a block wastes at most an eighth of itself. An empty
// container of capacity 0 is its 16-byte header alone. Blocks are carved
// from the top of the arena or reused from a LIFO free list per class; freed handles are reused
// LIFO as well. Nothing is ever coalesced.
class FrameHeap {
 public:
  static constexpr std::uint32_t None = 0;
  // Block size classes; the free-list heads, one per class, are part of the heap's state.
  static constexpr std::size_t ClassCount = 168;
  // Largest key and value (or list element) in bytes: both are packed into one header word.
  static constexpr std::uint32_t MaxFieldBytes = (1u << 15) - 1;
  // The largest arena, for allocating and for reading alike: whatever a heap holds reads back.
  static constexpr std::uint32_t MaxArenaBytes = 1u << 28;

  FrameHeap();
  // A copy reserves the handle table as a new heap does, so its first containers do not grow it.
  FrameHeap(const FrameHeap& other);
  FrameHeap(FrameHeap&&) noexcept = default;
  FrameHeap& operator=(FrameHeap&&) noexcept = default;
  // Copies the arena and the handle table, keeping at least the source's room for handles, so the
  // copy's first new containers grow nothing the source would not.
  FrameHeap& operator=(const FrameHeap& other);

  // capacity >= 0, else std::invalid_argument; std::length_error when the arena is full. A
  // container of capacity 0 takes a block on its first add.
  template <typename T>
  [[nodiscard]] ListPtr<T> AllocateList(std::int32_t capacity) {
    static_assert(std::is_trivially_copyable_v<T>);
    return ListPtr<T>{AllocateContainer(ListType<T>(), capacity)};
  }
  template <typename K, typename V>
  [[nodiscard]] DictPtr<K, V> AllocateDictionary(std::int32_t capacity) {
    static_assert(std::is_trivially_copyable_v<K> && std::is_trivially_copyable_v<V>);
    return DictPtr<K, V>{AllocateContainer(DictionaryType<K, V>(), capacity)};
  }

  // Frees the container behind the handle. None, an unknown or an already freed handle is a no-op
  // that returns false, since handles may come from a peer or a snapshot.
  bool Free(std::uint32_t handle);
  template <typename T>
  bool Free(ListPtr<T> list) {
    return Free(list.Handle);
  }
  template <typename K, typename V>
  bool Free(DictPtr<K, V> dict) {
    return Free(dict.Handle);
  }

  // False for None, an unknown handle or a container of another kind or element size.
  template <typename T>
  [[nodiscard]] bool TryResolve(ListPtr<T> list, FrameList<T>& view) {
    if (FindContainer(list.Handle, ListType<T>()) == NoBlock) return false;
    view = FrameList<T>(this, list.Handle);
    return true;
  }
  template <typename K, typename V>
  [[nodiscard]] bool TryResolve(DictPtr<K, V> dict, FrameDictionary<K, V>& view) {
    if (FindContainer(dict.Handle, DictionaryType<K, V>()) == NoBlock) return false;
    view = FrameDictionary<K, V>(this, dict.Handle);
    return true;
  }
  // The list's elements for reading, looked up once; false (and `view` unchanged) where TryResolve
  // returns false.
  template <typename T>
  [[nodiscard]] bool TryView(ListPtr<T> list, FrameListView<T>& view) const {
    const std::uint32_t offset = FindContainer(list.Handle, ListType<T>());
    if (offset == NoBlock) return false;
    view = FrameListView<T>(reinterpret_cast<const T*>(arena_.Data() + offset + HeaderBytes), CountAt(offset));
    return true;
  }
  // The list's elements in place for writing, looked up once: valid as a FrameListView is, and
  // the list's kept checksum hash is dropped. Throws std::invalid_argument where TryResolve returns
  // false.
  template <typename T>
  [[nodiscard]] std::span<T> ResolveElements(ListPtr<T> list) {
    const std::uint32_t offset = FindContainer(list.Handle, ListType<T>());
    if (offset == NoBlock) ThrowUnknownHandle();
    DropHash(list.Handle);
    return {reinterpret_cast<T*>(arena_.Data() + offset + HeaderBytes), static_cast<std::size_t>(CountAt(offset))};
  }
  // Throws std::invalid_argument where TryView returns false.
  template <typename T>
  [[nodiscard]] FrameListView<T> ResolveView(ListPtr<T> list) const {
    FrameListView<T> view;
    if (!TryView(list, view)) ThrowUnknownHandle();
    return view;
  }
  // One entry of a dictionary for reading, with no view; false for an unknown handle or key.
  template <typename K, typename V>
  [[nodiscard]] bool TryGetEntry(DictPtr<K, V> dict, const K& key, V& value) const {
    const std::uint32_t offset = FindContainer(dict.Handle, DictionaryType<K, V>());
    if (offset == NoBlock) return false;
    for (std::int32_t i = 0, count = CountAt(offset); i < count; ++i) {
      const std::uint8_t* entry = EntryAt(offset, i);
      if (std::memcmp(entry, &key, sizeof(K)) != 0) continue;
      std::memcpy(&value, entry + sizeof(K), sizeof(V));
      return true;
    }
    return false;
  }
  // True when the handle names a live container of this type: what TryResolve accepts.
  template <typename T>
  [[nodiscard]] bool Holds(ListPtr<T> list) const {
    return FindContainer(list.Handle, ListType<T>()) != NoBlock;
  }
  template <typename K, typename V>
  [[nodiscard]] bool Holds(DictPtr<K, V> dict) const {
    return FindContainer(dict.Handle, DictionaryType<K, V>()) != NoBlock;
  }
  // Throw std::invalid_argument where TryResolve returns false.
  template <typename T>
  [[nodiscard]] FrameList<T> ResolveList(ListPtr<T> list) {
    FrameList<T> view;
    if (!TryResolve(list, view)) ThrowUnknownHandle();
    return view;
  }
  template <typename K, typename V>
  [[nodiscard]] FrameDictionary<K, V> ResolveDictionary(DictPtr<K, V> dict) {
    FrameDictionary<K, V> view;
    if (!TryResolve(dict, view)) ThrowUnknownHandle();
    return view;
  }

  // The whole heap: the handle table and the free lists, then the arena's bytes as they lie, unused
  // bytes included (they are zero). Reading replaces this heap only when the bytes describe a
  // consistent heap, unused bytes zero; otherwise it throws BitStreamError and leaves the heap
  // unchanged. Bytes are copied as stored (little-endian hosts).
  void Serialize(BitStream& stream);

  // The heap's part of a frame checksum, for a writer: two 64-bit words, equal for equal heaps.
  // The first hashes the tables (arena size, handle count and table, free-handle and free-block
  // heads, each free-block list's offsets in list order); the second is the sum over the live
  // containers of the hash of each one's header (its handle included) and entries. Both are kept:
  // the tables are hashed again after an allocation or a free of a block, a container after a
  // mutable access to it (a view's writes, the non-const At, ResolveElements), its allocation or
  // its free. Debug builds hash everything kept again and abort, naming the handle, when a kept
  // hash is stale.
  void WriteChecksum(BitStream& stream) const;

  // Arena bytes plus handle-table bytes: what a copy moves.
  [[nodiscard]] std::size_t BytesInUse() const;

  // Where the arena's bytes go, for measuring: live blocks, the headers and entries they hold
  // (a container's count, not its capacity), and free blocks.
  struct Usage {
    std::size_t LiveBlockBytes = 0;
    std::size_t UsedBytes = 0;
    std::size_t FreeBlockBytes = 0;
  };
  [[nodiscard]] Usage Measure() const;

  friend bool operator==(const FrameHeap&, const FrameHeap&) = default;

 private:
  template <typename T>
  friend class FrameList;
  template <typename T>
  friend class FrameListView;
  template <typename K, typename V>
  friend class FrameDictionary;

  enum class Kind : std::uint32_t { List = 1, Dictionary = 2 };

  struct HandleSlot {
    std::uint32_t Offset;    // NoBlock while the handle is free
    std::uint32_t NextFree;  // next free handle, 0 = end; 0 while live
    friend bool operator==(const HandleSlot&, const HandleSlot&) = default;
  };

  static constexpr std::uint32_t NoBlock = 0xFFFFFFFFu;
  static constexpr std::size_t ReservedHandles = 4096;
  static constexpr unsigned MaxBlockShift = 27;
  // Block offsets and sizes are multiples of this.
  static constexpr std::uint32_t BlockAlignment = 16;
  // Block: the handle (0 when free), then for a live block the type word, count and capacity,
  // then the entries; for a free block its size, the next free offset and a zero word. A live
  // block's size is not stored: it is the class of its header and capacity entries.
  static constexpr std::uint32_t HandleField = 0;
  static constexpr std::uint32_t TypeField = 4;
  static constexpr std::uint32_t CountField = 8;
  static constexpr std::uint32_t CapacityField = 12;
  static constexpr std::uint32_t FreeSizeField = 4;
  static constexpr std::uint32_t NextFreeField = 8;
  static constexpr std::uint32_t HeaderBytes = 16;
  static constexpr std::uint32_t MinBlockBytes = HeaderBytes;
  // Up to here classes step by BlockAlignment; above, by an eighth of the power of two below.
  static constexpr std::uint32_t FineClassLimit = 256;
  static constexpr std::size_t FineClassCount = (FineClassLimit - MinBlockBytes) / BlockAlignment + 1;
  static constexpr unsigned FineOctave = static_cast<unsigned>(std::bit_width(FineClassLimit) - 1);
  static_assert(FineClassLimit == 1u << FineOctave);

  // The type word: kind in bits 0-1, key (or element) size in bits 2-16, value size in bits 17-31.
  static constexpr unsigned KeyShift = 2;
  static constexpr unsigned ValueShift = 17;
  static_assert(MaxFieldBytes << ValueShift >> ValueShift == MaxFieldBytes && (MaxFieldBytes << KeyShift) < (1u << ValueShift));
  static constexpr std::uint32_t TypeWord(Kind kind, std::uint32_t keySize, std::uint32_t valueSize) {
    return static_cast<std::uint32_t>(kind) | keySize << KeyShift | valueSize << ValueShift;
  }
  static constexpr std::uint32_t KindOf(std::uint32_t type) { return type & ((1u << KeyShift) - 1); }
  static constexpr std::uint32_t KeySizeOf(std::uint32_t type) { return type >> KeyShift & MaxFieldBytes; }
  static constexpr std::uint32_t ValueSizeOf(std::uint32_t type) { return type >> ValueShift; }
  static constexpr std::uint32_t EntryBytesOf(std::uint32_t type) { return KeySizeOf(type) + ValueSizeOf(type); }
  template <typename T>
  static constexpr std::uint32_t ListType() {
    static_assert(sizeof(T) <= MaxFieldBytes, "list elements are at most MaxFieldBytes");
    return TypeWord(Kind::List, sizeof(T), 0);
  }
  template <typename K, typename V>
  static constexpr std::uint32_t DictionaryType() {
    static_assert(sizeof(K) <= MaxFieldBytes && sizeof(V) <= MaxFieldBytes, "keys and values are at most MaxFieldBytes");
    return TypeWord(Kind::Dictionary, sizeof(K), sizeof(V));
  }

  // The smallest class holding `bytes` (1 <= bytes <= 2^MaxBlockShift).
  static constexpr std::size_t ClassOf(std::uint64_t bytes) {
    if (bytes <= FineClassLimit) {
      return bytes <= MinBlockBytes ? 0 : static_cast<std::size_t>((bytes - MinBlockBytes + BlockAlignment - 1) / BlockAlignment);
    }
    const auto octave = static_cast<unsigned>(std::bit_width(bytes - 1) - 1);  // 2^octave < bytes <= 2^(octave+1)
    const std::uint64_t step = std::uint64_t{1} << (octave - 3);
    return FineClassCount - 1 + (octave - FineOctave) * 8 +
           static_cast<std::size_t>((bytes - (std::uint64_t{1} << octave) + step - 1) / step);
  }
  static constexpr std::uint32_t ClassBytes(std::size_t sizeClass) {
    if (sizeClass < FineClassCount) return MinBlockBytes + static_cast<std::uint32_t>(sizeClass) * BlockAlignment;
    const std::size_t coarse = sizeClass - FineClassCount;
    const auto octave = static_cast<unsigned>(FineOctave + coarse / 8);
    return (1u << octave) + static_cast<std::uint32_t>(coarse % 8 + 1) * (1u << (octave - 3));
  }
  static constexpr bool ClassesAreConsistent() {
    for (std::size_t c = 0; c < ClassCount; ++c) {
      const std::uint32_t bytes = ClassBytes(c);
      if (bytes % BlockAlignment != 0 || ClassOf(bytes) != c) return false;
      if (c + 1 < ClassCount && (ClassOf(bytes + 1) != c + 1 || ClassBytes(c + 1) <= bytes)) return false;
    }
    return ClassBytes(ClassCount - 1) == (1u << MaxBlockShift);
  }
  // The bytes a container's header and `capacity` entries take.
  static constexpr std::uint64_t ContainerBytes(std::uint32_t entryBytes, std::uint64_t capacity) {
    return HeaderBytes + std::uint64_t{entryBytes} * capacity;
  }
  // The size of a live container's block: the class its header and capacity entries are taken
  // from. Precondition: ContainerBytes(entryBytes, capacity) is at most 2^MaxBlockShift.
  static constexpr std::uint32_t LiveBlockBytes(std::uint32_t entryBytes, std::uint64_t capacity) {
    return ClassBytes(ClassOf(ContainerBytes(entryBytes, capacity)));
  }

  [[noreturn]] static void ThrowUnknownHandle();
  [[noreturn]] static void ThrowIndexOutOfRange();

  [[nodiscard]] std::uint32_t Load(std::uint32_t at) const {
    std::uint32_t v;
    std::memcpy(&v, arena_.Data() + at, sizeof v);
    return v;
  }
  void Store(std::uint32_t at, std::uint32_t v) { std::memcpy(arena_.Data() + at, &v, sizeof v); }
  // The live handle's container may change: its kept hash no longer holds.
  void DropHash(std::uint32_t handle) { kept_.Stale[handle - 1] = 1; }
  // What the kept hashes stand for, hashed afresh.
  [[nodiscard]] std::uint64_t ContainerHash(std::uint32_t offset) const;
  [[nodiscard]] std::uint64_t TablesHash() const;

  std::uint32_t AllocateContainer(std::uint32_t type, std::int32_t capacity);
  std::uint32_t AllocateBlock(std::size_t sizeClass);
  void FreeBlock(std::uint32_t offset);
  // The size of the block at `offset`, live or free.
  [[nodiscard]] std::uint32_t BlockBytesAt(std::uint32_t offset) const;
  // Offset of the live container behind the handle, NoBlock when it is not one of this type.
  // Inline: every element access of a list or dictionary view passes here.
  [[nodiscard, gnu::always_inline]] std::uint32_t FindContainer(std::uint32_t handle, std::uint32_t type) const {
    // handle - 1 wraps for None, so one comparison rejects it and the handles past the table.
    if (handle - 1 >= slots_.size()) return NoBlock;
    const std::uint32_t offset = slots_[handle - 1].Offset;
    if (offset == NoBlock || Load(offset + TypeField) != type) return NoBlock;
    return offset;
  }
  [[nodiscard]] std::int32_t CountAt(std::uint32_t offset) const {
    return static_cast<std::int32_t>(Load(offset + CountField));
  }
  [[nodiscard]] std::int32_t CapacityAt(std::uint32_t offset) const {
    return static_cast<std::int32_t>(Load(offset + CapacityField));
  }
  [[nodiscard]] std::uint32_t EntryBytesAt(std::uint32_t offset) const { return EntryBytesOf(Load(offset + TypeField)); }
  // Throws std::out_of_range unless 0 <= index < count.
  [[nodiscard]] const std::uint8_t* EntryAt(std::uint32_t offset, std::int32_t index) const {
    if (index < 0 || index >= CountAt(offset)) ThrowIndexOutOfRange();
    return arena_.Data() + offset + HeaderBytes + static_cast<std::size_t>(index) * EntryBytesAt(offset);
  }
  [[nodiscard]] std::uint8_t* EntryAt(std::uint32_t offset, std::int32_t index) {
    return const_cast<std::uint8_t*>(static_cast<const FrameHeap&>(*this).EntryAt(offset, index));
  }
  // Appends a zeroed entry, growing the container first when it is full; returns the entry, valid
  // until the next allocation.
  std::uint8_t* AppendEntry(std::uint32_t handle);
  void RemoveEntry(std::uint32_t offset, std::int32_t index);
  void ClearEntries(std::uint32_t offset);

  void Write(BitStream& stream) const;
  void Read(BitStream& stream);
  // True when the arena's bytes from `from` up to `to` are all zero.
  [[nodiscard]] bool ZeroFrom(std::uint32_t from, std::uint32_t to) const {
    return AllZero(arena_.Data() + from, to - from);
  }

  // At a fixed address, reserved up to MaxArenaBytes: copies are a memcpy between page-aligned
  // arenas, whatever the allocator did with other blocks.
  ReservedArena arena_;
  std::vector<HandleSlot> slots_;  // handle h at slots_[h - 1]
  std::array<std::uint32_t, ClassCount> freeBlocks_;
  std::uint32_t freeHandles_ = 0;
  // What WriteChecksum last found, for the next one. Per handle (at h - 1) its container's hash
  // then (0 for a handle free then) and whether its container may have changed since; Sum is the
  // sum of Hashes. Not state: heaps that keep different hashes still compare equal. Copies and
  // moves carry it.
  struct KeptHashes {
    std::vector<std::uint64_t> Hashes;
    std::vector<std::uint8_t> Stale;
    std::uint64_t Sum = 0;
    std::uint64_t Tables = 0;
    bool TablesStale = true;
    friend bool operator==(const KeptHashes&, const KeptHashes&) { return true; }
  };
  mutable KeptHashes kept_;
};

template <typename T>
const T& FrameListView<T>::operator[](std::int32_t index) const {
  if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(count_)) [[unlikely]] {
    FrameHeap::ThrowIndexOutOfRange();
  }
  return data_[index];
}

template <typename T>
[[gnu::always_inline]] inline std::uint32_t FrameList<T>::Offset() const {
  if (heap_ == nullptr) [[unlikely]] FrameHeap::ThrowUnknownHandle();
  const std::uint32_t offset = heap_->FindContainer(handle_, FrameHeap::ListType<T>());
  if (offset == FrameHeap::NoBlock) [[unlikely]] FrameHeap::ThrowUnknownHandle();
  return offset;
}

// The container is known to hold elements of sizeof(T) bytes: no need to load the entry size.
template <typename T>
[[gnu::always_inline]] inline T* FrameList<T>::Element(std::uint32_t offset, std::int32_t index) const {
  static_assert(alignof(T) <= FrameHeap::BlockAlignment, "entries are aligned as the blocks are");
  if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(heap_->CountAt(offset))) [[unlikely]] {
    FrameHeap::ThrowIndexOutOfRange();
  }
  return reinterpret_cast<T*>(heap_->arena_.Data() + offset + FrameHeap::HeaderBytes) + index;
}

template <typename T>
[[gnu::always_inline]] inline std::uint32_t FrameList<T>::WriteOffset() {
  const std::uint32_t offset = Offset();
  heap_->DropHash(handle_);
  return offset;
}

template <typename T>
FrameListView<T> FrameList<T>::View() const {
  const std::uint32_t offset = Offset();
  return FrameListView<T>(reinterpret_cast<const T*>(heap_->arena_.Data() + offset + FrameHeap::HeaderBytes),
                          heap_->CountAt(offset));
}

template <typename T>
std::int32_t FrameList<T>::Count() const {
  const std::uint32_t offset = Offset();
  return heap_->CountAt(offset);
}

template <typename T>
std::int32_t FrameList<T>::Capacity() const {
  const std::uint32_t offset = Offset();
  return heap_->CapacityAt(offset);
}

template <typename T>
T FrameList<T>::Get(std::int32_t index) const {
  T value;
  std::memcpy(&value, Element(Offset(), index), sizeof(T));
  return value;
}

template <typename T>
const T& FrameList<T>::At(std::int32_t index) const {
  return *Element(Offset(), index);
}

template <typename T>
void FrameList<T>::Set(std::int32_t index, const T& value) {
  std::memcpy(Element(WriteOffset(), index), &value, sizeof(T));
}

template <typename T>
void FrameList<T>::Add(const T& value) {
  static_cast<void>(Offset());
  const T copy = value;  // the value may live in the arena, which growth reallocates
  std::memcpy(heap_->AppendEntry(handle_), &copy, sizeof(T));
}

template <typename T>
void FrameList<T>::RemoveAt(std::int32_t index) {
  const std::uint32_t offset = WriteOffset();
  heap_->RemoveEntry(offset, index);
}

template <typename T>
void FrameList<T>::Clear() {
  const std::uint32_t offset = WriteOffset();
  heap_->ClearEntries(offset);
}

template <typename T>
std::int32_t FrameList<T>::IndexOf(const T& value) const {
  const std::uint32_t offset = Offset();
  const std::int32_t count = heap_->CountAt(offset);
  for (std::int32_t i = 0; i < count; ++i) {
    T element;
    std::memcpy(&element, Element(offset, i), sizeof(T));
    if (element == value) return i;
  }
  return -1;
}

template <typename K, typename V>
[[gnu::always_inline]] inline std::uint32_t FrameDictionary<K, V>::Offset() const {
  if (heap_ == nullptr) [[unlikely]] FrameHeap::ThrowUnknownHandle();
  const std::uint32_t offset = heap_->FindContainer(handle_, FrameHeap::DictionaryType<K, V>());
  if (offset == FrameHeap::NoBlock) [[unlikely]] FrameHeap::ThrowUnknownHandle();
  return offset;
}

template <typename K, typename V>
[[gnu::always_inline]] inline std::uint32_t FrameDictionary<K, V>::WriteOffset() {
  const std::uint32_t offset = Offset();
  heap_->DropHash(handle_);
  return offset;
}

template <typename K, typename V>
std::int32_t FrameDictionary<K, V>::Find(std::uint32_t offset, const K& key) const {
  const std::int32_t count = heap_->CountAt(offset);
  for (std::int32_t i = 0; i < count; ++i) {
    if (std::memcmp(heap_->EntryAt(offset, i), &key, sizeof(K)) == 0) return i;
  }
  return -1;
}

template <typename K, typename V>
std::int32_t FrameDictionary<K, V>::Count() const {
  const std::uint32_t offset = Offset();
  return heap_->CountAt(offset);
}

template <typename K, typename V>
bool FrameDictionary<K, V>::ContainsKey(const K& key) const {
  return Find(Offset(), key) >= 0;
}

template <typename K, typename V>
bool FrameDictionary<K, V>::TryGet(const K& key, V& value) const {
  const std::uint32_t offset = Offset();
  const std::int32_t index = Find(offset, key);
  if (index < 0) return false;
  std::memcpy(&value, heap_->EntryAt(offset, index) + sizeof(K), sizeof(V));
  return true;
}

template <typename K, typename V>
void FrameDictionary<K, V>::Set(const K& key, const V& value) {
  const std::uint32_t offset = WriteOffset();
  const std::int32_t index = Find(offset, key);
  if (index >= 0) {
    std::memcpy(heap_->EntryAt(offset, index) + sizeof(K), &value, sizeof(V));
    return;
  }
  Add(key, value);
}

template <typename K, typename V>
bool FrameDictionary<K, V>::Add(const K& key, const V& value) {
  if (Find(Offset(), key) >= 0) return false;
  const K keyCopy = key;  // the arguments may live in the arena, which growth reallocates
  const V valueCopy = value;
  std::uint8_t* entry = heap_->AppendEntry(handle_);
  std::memcpy(entry, &keyCopy, sizeof(K));
  std::memcpy(entry + sizeof(K), &valueCopy, sizeof(V));
  return true;
}

template <typename K, typename V>
bool FrameDictionary<K, V>::Remove(const K& key) {
  const std::uint32_t offset = WriteOffset();
  const std::int32_t index = Find(offset, key);
  if (index < 0) return false;
  heap_->RemoveEntry(offset, index);
  return true;
}

template <typename K, typename V>
void FrameDictionary<K, V>::Clear() {
  const std::uint32_t offset = WriteOffset();
  heap_->ClearEntries(offset);
}

template <typename K, typename V>
typename FrameDictionary<K, V>::Entry FrameDictionary<K, V>::EntryAt(std::int32_t index) const {
  const std::uint32_t offset = Offset();
  const std::uint8_t* bytes = heap_->EntryAt(offset, index);
  Entry entry;
  std::memcpy(&entry.Key, bytes, sizeof(K));
  std::memcpy(&entry.Value, bytes + sizeof(K), sizeof(V));
  return entry;
}

}  // namespace lockstep
