#include "platform/lockstep/EventQueue.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <tuple>
#include <utility>

namespace lockstep {
namespace {

// Records per chunk of a kind, and of the chunk every kind gets at set-up: a busy tick of a bot
// match raises over a hundred of one kind (a wave modifier's buff taken off every unit at once).
constexpr std::int32_t ChunkRecords = 64;
constexpr std::int32_t SetUpRecords = 256;
// Unsynced events remembered across the ticks a session predicts, and their bytes.
constexpr std::size_t ReservedRemembered = 1024;
constexpr std::size_t ReservedRememberedBytes = 64 * 1024;

// FNV-1a: narrows the byte comparisons to records that likely match.
std::uint32_t HashBytes(const std::byte* bytes, std::int32_t size) {
  std::uint32_t h = 2166136261u;
  for (std::int32_t i = 0; i < size; ++i) h = (h ^ static_cast<std::uint32_t>(bytes[i])) * 16777619u;
  return h;
}

auto Key(std::int32_t tick, std::int32_t kind, std::uint32_t hash) { return std::tuple(tick, kind, hash); }

// A chunk of `records` records for a kind's pool. Records never move, so queued pointers stay valid.
template <typename Pool>
void AddRecords(Pool& pool, std::int32_t records) {
  auto chunk = std::make_unique<std::byte[]>(static_cast<std::size_t>(pool.Stride) * static_cast<std::size_t>(records));
  pool.Capacity += records;
  pool.Free.reserve(static_cast<std::size_t>(pool.Capacity));
  for (std::int32_t i = records - 1; i >= 0; --i) pool.Free.push_back(chunk.get() + static_cast<std::size_t>(i) * pool.Stride);
  pool.Chunks.push_back(std::move(chunk));
}

}  // namespace

EventQueue::EventQueue(std::span<const EventKindInfo> kinds) : pools_(kinds.size()) {
  constexpr auto align = static_cast<std::int32_t>(alignof(std::max_align_t));
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    assert(kinds[i].Id == static_cast<std::int32_t>(i) && kinds[i].Size >= static_cast<std::int32_t>(sizeof(SimulationEvent)));
    Pool& pool = pools_[i];
    pool.Size = kinds[i].Size;
    pool.Stride = (kinds[i].Size + align - 1) / align * align;
    pool.Synced = kinds[i].Synced;
    // A chunk of every kind at set-up, so that the first raise of a kind in a match allocates nothing.
    AddRecords(pool, SetUpRecords);
  }
  queued_.reserve(static_cast<std::size_t>(ChunkRecords) * kinds.size());
  held_.reserve(static_cast<std::size_t>(ChunkRecords) * kinds.size());
  remembered_.reserve(ReservedRemembered);
  rememberedBytes_.reserve(ReservedRememberedBytes);
  compactBytes_.reserve(ReservedRememberedBytes);
}

std::int32_t EventQueue::PoolCapacity(std::int32_t kindId) const {
  assert(kindId >= 0 && kindId < static_cast<std::int32_t>(pools_.size()));
  return pools_[static_cast<std::size_t>(kindId)].Capacity;
}

void EventQueue::AddChunk(Pool& pool) { AddRecords(pool, ChunkRecords); }

void* EventQueue::Acquire(std::int32_t kindId, std::int32_t size, bool synced) {
  assert(kindId >= 0 && kindId < static_cast<std::int32_t>(pools_.size()));
  Pool& pool = pools_[static_cast<std::size_t>(kindId)];
  assert(pool.Size == size && pool.Synced == synced);
  (void)size;
  (void)synced;
  // Past the chunk reserved at set-up: a tick that raises more of the kind than ever before.
  if (pool.Free.empty()) AddChunk(pool);
  std::byte* slot = pool.Free.back();
  pool.Free.pop_back();
  return slot;
}

void EventQueue::Append(std::int32_t kindId, void* slot, SimulationEvent* record) {
  queued_.push_back({kindId, slot, record});
}

void EventQueue::BeginStep(std::int32_t tick, bool verified) {
  if (muted_) return;
  stepTick_ = tick;
  std::size_t kept = 0;
  for (const Held& held : held_) {
    if (verified ? held.Tick <= tick : held.Tick >= tick) {
      pools_[static_cast<std::size_t>(held.Entry.Kind)].Free.push_back(static_cast<std::byte*>(held.Entry.Slot));
    } else {
      held_[kept++] = held;
    }
  }
  held_.resize(kept);
}

void EventQueue::Promote(std::int32_t tick) {
  std::size_t kept = 0;
  for (const Held& held : held_) {
    if (held.Tick == tick) {
      queued_.push_back(held.Entry);
    } else if (held.Tick < tick) {
      // Left by a tick verified before this one, which delivered its own.
      pools_[static_cast<std::size_t>(held.Entry.Kind)].Free.push_back(static_cast<std::byte*>(held.Entry.Slot));
    } else {
      held_[kept++] = held;
    }
  }
  held_.resize(kept);
}

bool EventQueue::Admit(const Queued& entry, std::int32_t finalTick) {
  const Pool& pool = pools_[static_cast<std::size_t>(entry.Kind)];
  if (pool.Synced) return true;
  const auto* bytes = static_cast<const std::byte*>(entry.Slot);
  const auto size = static_cast<std::uint32_t>(pool.Size);
  const std::int32_t tick = entry.Record->Tick;
  const std::uint32_t hash = HashBytes(bytes, pool.Size);
  const auto key = Key(tick, entry.Kind, hash);
  auto it = std::lower_bound(remembered_.begin(), remembered_.end(), key,
                             [](const Remembered& r, const auto& k) { return Key(r.Tick, r.Kind, r.Hash) < k; });
  for (; it != remembered_.end() && Key(it->Tick, it->Kind, it->Hash) == key; ++it) {
    if (it->Size != size || std::memcmp(rememberedBytes_.data() + it->Offset, bytes, size) != 0) continue;
    if (it->Batch != batch_) {
      it->Batch = batch_;
      it->Seen = 0;
    }
    ++it->Seen;
    if (it->Seen <= it->Delivered) return false;
    it->Delivered = it->Seen;
    return true;
  }
  // A final tick is never simulated again: nothing to recognise later.
  if (tick > finalTick) {
    const auto offset = static_cast<std::uint32_t>(rememberedBytes_.size());
    rememberedBytes_.insert(rememberedBytes_.end(), bytes, bytes + size);
    remembered_.insert(it, Remembered{tick, entry.Kind, hash, offset, size, 1, 1, batch_});
  }
  return true;
}

void EventQueue::EndBatch(std::int32_t finalTick) {
  for (const Queued& entry : queued_) {
    pools_[static_cast<std::size_t>(entry.Kind)].Free.push_back(static_cast<std::byte*>(entry.Slot));
  }
  queued_.clear();
  const auto firstKept = std::partition_point(remembered_.begin(), remembered_.end(),
                                              [finalTick](const Remembered& r) { return r.Tick <= finalTick; });
  if (firstKept == remembered_.begin()) return;
  compactBytes_.clear();
  for (auto it = firstKept; it != remembered_.end(); ++it) {
    const auto offset = static_cast<std::uint32_t>(compactBytes_.size());
    const std::byte* from = rememberedBytes_.data() + it->Offset;
    compactBytes_.insert(compactBytes_.end(), from, from + it->Size);
    it->Offset = offset;
  }
  rememberedBytes_.swap(compactBytes_);
  remembered_.erase(remembered_.begin(), firstKept);
}

}  // namespace lockstep
