#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/lockstep/SimulationEvent.h"

namespace lockstep {

// The events a session's simulation raises, held until the session hands them to the client. A
// queue belongs to one session's context, beside its frames; queues share nothing.
//
// Records come from a pool per kind, so after warm-up raising and dispatching allocate nothing.
//
// Once-only delivery: a rollback re-simulates predicted ticks, which raise their unsynced events
// again. Dispatch remembers each unsynced event it delivered for a tick that is not final yet, by
// tick, kind and record bytes, and skips a raise that matches one already delivered; the n-th
// identical raise within a tick matches the n-th delivered one. A re-simulated event whose payload
// differs is a new event and is delivered.
//
// Synced kinds are delivered for verified ticks only. A verified step's raises are queued as they
// come. A predicted step's are held by tick: a tick the session promotes (its prediction becomes
// the verified frame unstepped) has them queued by Promote, where its verified step would have
// raised them, and a tick stepped again (BeginStep) drops them.
class EventQueue {
 public:
  // kinds[i].Id must be i; the table is copied.
  explicit EventQueue(std::span<const EventKindInfo> kinds);
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  // Takes a zeroed record of kind E from its pool, stamps it with tick and queues it, or holds it
  // when E is synced and the frame is predicted (verified false). The record stays valid, for the
  // raiser to fill, until the next Dispatch (a held one until it is dropped or dispatched). Returns
  // nullptr while muted.
  template <typename E>
  E* Raise(std::int32_t tick, bool verified) {
    static_assert(std::is_base_of_v<SimulationEvent, E> && std::has_unique_object_representations_v<E>,
                  "an event record derives from SimulationEvent and has no implicit padding");
    static_assert(alignof(E) <= alignof(std::max_align_t));
    if (muted_) return nullptr;
    void* slot = Acquire(E::Id, static_cast<std::int32_t>(sizeof(E)), E::Synced);
    E* record = ::new (slot) E{};
    record->Tick = tick;
    if (E::Synced && !verified) {
      held_.push_back({stepTick_, {E::Id, slot, record}});
    } else {
      Append(E::Id, slot, record);
    }
    return record;
  }

  // A step of `tick` begins: what it raises until the next BeginStep is held for that tick, however
  // the records are stamped. The synced events held for the tick, which it raises anew, are
  // dropped, and with them those of the later ticks a predicted step of it re-simulates (verified
  // false), or those of the earlier ticks a verified step leaves behind (verified true). Nothing
  // while muted.
  void BeginStep(std::int32_t tick, bool verified);
  // The predicted step of `tick` stands for its verified step: the synced events it held are queued,
  // in the order raised, after whatever is queued already.
  void Promote(std::int32_t tick);

  // Calls deliver(std::int32_t kindId, const SimulationEvent& record) for each queued event not
  // delivered before, in raise order, then returns every record to its pool. Ticks up to
  // finalTick are final (verified, never simulated again): nothing of theirs is remembered after
  // the call. Call it once per session update, after the verified and predicted ticks of the
  // update ran, so each tick's raises in a batch come from one simulation of it. deliver must not
  // keep the reference past its call.
  template <typename Deliver>
  void Dispatch(std::int32_t finalTick, Deliver&& deliver) {
    BatchScope scope(*this, finalTick);
    for (std::size_t i = 0; i < queued_.size(); ++i) {
      const Queued entry = queued_[i];
      if (Admit(entry, finalTick)) deliver(entry.Kind, *entry.Record);
    }
  }

  [[nodiscard]] std::int32_t QueuedCount() const { return static_cast<std::int32_t>(queued_.size()); }

  // While one lives, raises queue nothing: for stepping again a tick whose events were delivered.
  class MuteScope {
   public:
    explicit MuteScope(EventQueue& queue) : queue_(queue), was_(queue.muted_) { queue_.muted_ = true; }
    ~MuteScope() { queue_.muted_ = was_; }
    MuteScope(const MuteScope&) = delete;
    MuteScope& operator=(const MuteScope&) = delete;

   private:
    EventQueue& queue_;
    bool was_;
  };
  // Records the kind's pool holds, queued or free.
  [[nodiscard]] std::int32_t PoolCapacity(std::int32_t kindId) const;
  // Synced events of predicted ticks held for their promotion.
  [[nodiscard]] std::int32_t HeldCount() const { return static_cast<std::int32_t>(held_.size()); }
  // Delivered unsynced events kept for recognising a re-simulated raise.
  [[nodiscard]] std::int32_t RememberedCount() const { return static_cast<std::int32_t>(remembered_.size()); }

 private:
  struct Queued {
    std::int32_t Kind;
    void* Slot;  // the pool storage holding the record's bytes
    SimulationEvent* Record;
  };
  struct Pool {
    std::int32_t Size = 0;
    std::int32_t Stride = 0;
    bool Synced = false;
    std::vector<std::unique_ptr<std::byte[]>> Chunks;
    std::vector<std::byte*> Free;
    std::int32_t Capacity = 0;
  };
  // Sorted by (Tick, Kind, Hash); the record bytes live at Offset in rememberedBytes_.
  struct Remembered {
    std::int32_t Tick;
    std::int32_t Kind;
    std::uint32_t Hash;
    std::uint32_t Offset;
    std::uint32_t Size;
    std::uint32_t Delivered;  // most identical raises of one simulation of the tick delivered so far
    std::uint32_t Seen;       // identical raises in batch Batch
    std::uint32_t Batch;
  };
  // Ends the batch even when deliver throws, so every record returns to its pool.
  class BatchScope {
   public:
    BatchScope(EventQueue& queue, std::int32_t finalTick) : queue_(queue), finalTick_(finalTick) { ++queue_.batch_; }
    ~BatchScope() { queue_.EndBatch(finalTick_); }
    BatchScope(const BatchScope&) = delete;
    BatchScope& operator=(const BatchScope&) = delete;

   private:
    EventQueue& queue_;
    std::int32_t finalTick_;
  };

  static void AddChunk(Pool& pool);
  void* Acquire(std::int32_t kindId, std::int32_t size, bool synced);
  void Append(std::int32_t kindId, void* slot, SimulationEvent* record);
  // Whether the queued event is to be delivered; remembers it when its tick is not final.
  bool Admit(const Queued& entry, std::int32_t finalTick);
  void EndBatch(std::int32_t finalTick);

  std::vector<Pool> pools_;
  std::vector<Queued> queued_;
  struct Held {
    std::int32_t Tick;  // of the step that raised it
    Queued Entry;
  };
  // By tick, in raise order within a tick.
  std::vector<Held> held_;
  std::int32_t stepTick_ = 0;
  std::vector<Remembered> remembered_;
  std::vector<std::byte> rememberedBytes_;
  std::vector<std::byte> compactBytes_;
  std::uint32_t batch_ = 0;
  bool muted_ = false;
};

}  // namespace lockstep
