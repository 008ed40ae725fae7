#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include "platform/lockstep/EventQueue.h"

namespace lockstep {
namespace {

// Two kinds of this test's own: the queue knows kinds only by id, size and synced flag.
struct Ping : SimulationEvent {
  static constexpr std::int32_t Id = 0;
  static constexpr bool Synced = false;
  std::int32_t Value;
};
struct Verdict : SimulationEvent {
  static constexpr std::int32_t Id = 1;
  static constexpr bool Synced = true;
  std::int32_t Value;
};
constexpr EventKindInfo Kinds[] = {
    {"Ping", 0, false, 37, static_cast<std::int32_t>(sizeof(Ping))},
    {"Verdict", 1, true, 41, static_cast<std::int32_t>(sizeof(Verdict))},
};

struct Delivered {
  std::int32_t Kind;
  std::int32_t Tick;
  std::int32_t Value;
  friend bool operator==(const Delivered&, const Delivered&) = default;
};

void PrintTo(const Delivered& d, std::ostream* os) {
  *os << (d.Kind == Ping::Id ? "Ping" : "Verdict") << "{tick " << d.Tick << ", value " << d.Value << "}";
}

// A toy session. Each simulated tick raises Ping and Verdict with the tick's input as value; the
// predicted input is the last verified one. Update() steps the verified frame over the inputs
// that arrived, re-simulates the predicted ticks from there up to the local tick, then dispatches.
class EventSession {
 public:
  void Raise(std::int32_t tick, bool verified, std::int32_t value) {
    Queue.BeginStep(tick, verified);
    if (auto* p = Queue.Raise<Ping>(tick, verified)) p->Value = value;
    if (auto* v = Queue.Raise<Verdict>(tick, verified)) v->Value = value;
  }
  // Verified inputs for the ticks after the last verified one.
  void Update(const std::vector<std::int32_t>& arrivedInputs, std::int32_t localTick) {
    for (std::int32_t input : arrivedInputs) {
      lastInput_ = input;
      Raise(++verifiedTick_, true, input);
    }
    for (std::int32_t tick = verifiedTick_ + 1; tick <= localTick; ++tick) Raise(tick, false, lastInput_);
    Dispatch();
  }
  void Dispatch() {
    Queue.Dispatch(verifiedTick_, [this](std::int32_t kind, const SimulationEvent& e) {
      const auto* ping = EventAs<Ping>(kind, e);
      const std::int32_t value = ping ? ping->Value : EventAs<Verdict>(kind, e)->Value;
      Log.push_back({kind, e.Tick, value});
    });
  }
  std::vector<Delivered> TakeLog() { return std::exchange(Log, {}); }

  EventQueue Queue{Kinds};
  std::vector<Delivered> Log;

 private:
  std::int32_t verifiedTick_ = 0;
  std::int32_t lastInput_ = 7;
};

constexpr std::int32_t P = Ping::Id;
constexpr std::int32_t V = Verdict::Id;

struct SuppressCase {
  const char* why;
  bool synced;
  bool verified;
  bool queued;
};
constexpr SuppressCase SuppressCases[] = {
    {"a synced kind of a predicted frame is held for its tick", true, false, false},
    {"a synced kind is queued on a verified frame", true, true, true},
    {"an unsynced kind is queued on a predicted frame at once", false, false, true},
    {"an unsynced kind is queued on a verified frame", false, true, true},
};

TEST(EventQueue, SyncedKindsAreQueuedOnVerifiedFramesOnly) {
  for (const auto& c : SuppressCases) {
    SCOPED_TRACE(c.why);
    EventQueue queue{Kinds};
    SimulationEvent* record = c.synced ? static_cast<SimulationEvent*>(queue.Raise<Verdict>(4, c.verified))
                                       : static_cast<SimulationEvent*>(queue.Raise<Ping>(4, c.verified));
    ASSERT_NE(record, nullptr) << "the raiser fills its record either way";
    EXPECT_EQ(record->Tick, 4);
    EXPECT_EQ(queue.QueuedCount(), c.queued ? 1 : 0);
    EXPECT_EQ(queue.HeldCount(), c.queued ? 0 : 1);
    int delivered = 0;
    queue.Dispatch(4, [&](std::int32_t, const SimulationEvent&) { ++delivered; });
    EXPECT_EQ(delivered, c.queued ? 1 : 0);
  }
}

// A predicted tick's synced raises wait for its promotion, which delivers them in raise order
// among the events queued by then; stepping the tick again, predicted or verified, drops them, and
// the held records go back to their pools.
TEST(EventQueue, APromotedTickDeliversTheSyncedEventsItsPredictionHeld) {
  EventQueue queue{Kinds};
  std::vector<Delivered> log;
  const auto dispatch = [&](std::int32_t finalTick) {
    queue.Dispatch(finalTick, [&](std::int32_t kind, const SimulationEvent& e) {
      const auto* ping = EventAs<Ping>(kind, e);
      log.push_back({kind, e.Tick, ping ? ping->Value : EventAs<Verdict>(kind, e)->Value});
    });
    return std::exchange(log, {});
  };
  const auto step = [&](std::int32_t tick, bool verified, std::int32_t value, int verdicts) {
    queue.BeginStep(tick, verified);
    queue.Raise<Ping>(tick, verified)->Value = value;
    for (int i = 0; i < verdicts; ++i) queue.Raise<Verdict>(tick, verified)->Value = value + i;
  };
  step(1, false, 10, 2);
  step(2, false, 20, 1);
  step(3, false, 30, 1);
  EXPECT_EQ(dispatch(0), (std::vector<Delivered>{{P, 1, 10}, {P, 2, 20}, {P, 3, 30}}));
  EXPECT_EQ(queue.HeldCount(), 4);
  // A rollback re-simulates ticks 2 and 3 on a new input.
  step(2, false, 21, 2);
  step(3, false, 31, 0);
  EXPECT_EQ(dispatch(0), (std::vector<Delivered>{{P, 2, 21}, {P, 3, 31}}));
  EXPECT_EQ(queue.HeldCount(), 4) << "tick 1's two and the new tick 2's two";
  // Tick 1 is promoted, tick 2 stepped as verified, tick 3 promoted with nothing held.
  queue.Promote(1);
  step(2, true, 21, 2);
  queue.Promote(3);
  EXPECT_EQ(dispatch(3), (std::vector<Delivered>{{V, 1, 10}, {V, 1, 11}, {V, 2, 21}, {V, 2, 22}}));
  EXPECT_EQ(queue.HeldCount(), 0);

  const std::int32_t capacity = queue.PoolCapacity(Verdict::Id);
  for (std::int32_t round = 0; round < 20; ++round) {
    const std::int32_t first = 4 + round * 5;
    for (std::int32_t tick = first; tick < first + 5; ++tick) step(tick, false, tick, 3);
    for (std::int32_t tick = first + 2; tick < first + 5; ++tick) step(tick, false, -tick, 3);
    for (std::int32_t tick = first; tick < first + 5; ++tick) queue.Promote(tick);
    const auto delivered = dispatch(first + 4);
    ASSERT_EQ(std::count_if(delivered.begin(), delivered.end(), [](const Delivered& d) { return d.Kind == V; }), 15);
    EXPECT_TRUE(std::none_of(delivered.begin(), delivered.end(), [&](const Delivered& d) {
      return d.Kind == V && d.Tick >= first + 2 && d.Value > 0;
    })) << "a re-simulated tick delivered its replaced prediction";
  }
  EXPECT_EQ(queue.PoolCapacity(Verdict::Id), capacity) << "held records are reused";
}

TEST(EventQueue, DeliversInRaiseOrderWithTheFilledPayload) {
  EventSession s;
  s.Raise(1, true, 10);
  s.Raise(2, true, 20);
  s.Dispatch();
  EXPECT_EQ(s.TakeLog(), (std::vector<Delivered>{{P, 1, 10}, {V, 1, 10}, {P, 2, 20}, {V, 2, 20}}));
  EXPECT_EQ(s.Queue.QueuedCount(), 0);
  s.Dispatch();
  EXPECT_TRUE(s.TakeLog().empty()) << "a dispatched event is not handed out again";
}

TEST(EventQueue, PoolRecordsAreReusedZeroedAfterDispatch) {
  EventQueue queue{Kinds};
  std::vector<Ping*> first;
  for (int i = 0; i < 20; ++i) {
    first.push_back(queue.Raise<Ping>(1, true));
    first.back()->Value = 100 + i;
  }
  const std::int32_t capacity = queue.PoolCapacity(Ping::Id);
  EXPECT_GE(capacity, 20);
  EXPECT_GT(queue.PoolCapacity(Verdict::Id), 0) << "every kind has records reserved at set-up, raised or not";
  queue.Dispatch(1, [](std::int32_t, const SimulationEvent&) {});

  for (int round = 0; round < 3; ++round) {
    std::vector<Ping*> again;
    for (int i = 0; i < 20; ++i) again.push_back(queue.Raise<Ping>(2 + round, true));
    EXPECT_EQ(queue.PoolCapacity(Ping::Id), capacity) << "round " << round;
    for (Ping* p : again) {
      EXPECT_NE(std::find(first.begin(), first.end(), p), first.end()) << "a record from outside the pool";
      EXPECT_EQ(p->Value, 0) << "a reused record keeps the previous payload";
    }
    queue.Dispatch(2 + round, [](std::int32_t, const SimulationEvent&) {});
  }
}

TEST(EventQueue, RecordsStayInPlaceWhileThePoolGrows) {
  EventQueue queue{Kinds};
  Ping* early = queue.Raise<Ping>(1, true);
  early->Value = 5;
  for (int i = 0; i < 100; ++i) queue.Raise<Ping>(1, true)->Value = i;
  EXPECT_EQ(early->Value, 5);
  std::vector<std::int32_t> values;
  queue.Dispatch(1, [&](std::int32_t kind, const SimulationEvent& e) { values.push_back(EventAs<Ping>(kind, e)->Value); });
  ASSERT_EQ(values.size(), 101u);
  EXPECT_EQ(values.front(), 5);
  EXPECT_EQ(values.back(), 99);
}

TEST(EventQueue, ReSimulatedTicksDeliverTheirEventsOnce) {
  EventSession s;
  s.Update({}, 4);  // ticks 1..4 predicted
  EXPECT_EQ(s.TakeLog(), (std::vector<Delivered>{{P, 1, 7}, {P, 2, 7}, {P, 3, 7}, {P, 4, 7}}));

  s.Update({7, 7}, 5);  // ticks 1, 2 verified as predicted; 3..5 predicted again
  EXPECT_EQ(s.TakeLog(), (std::vector<Delivered>{{V, 1, 7}, {V, 2, 7}, {P, 5, 7}}));

  s.Update({}, 6);  // a rollback with no news: 3..6 re-simulated
  EXPECT_EQ(s.TakeLog(), (std::vector<Delivered>{{P, 6, 7}}));

  s.Update({7, 7, 7, 7}, 6);  // everything verified
  EXPECT_EQ(s.TakeLog(), (std::vector<Delivered>{{V, 3, 7}, {V, 4, 7}, {V, 5, 7}, {V, 6, 7}}));
  EXPECT_EQ(s.Queue.RememberedCount(), 0) << "final ticks are forgotten";
}

TEST(EventQueue, AReSimulatedEventWithADifferentPayloadIsDelivered) {
  EventSession s;
  s.Update({}, 3);
  s.TakeLog();
  // Tick 2's real input differs: it and the ticks predicted from it raise new payloads.
  s.Update({7, 9}, 4);
  EXPECT_EQ(s.TakeLog(),
            (std::vector<Delivered>{{V, 1, 7}, {P, 2, 9}, {V, 2, 9}, {P, 3, 9}, {P, 4, 9}}));
  // The replaced predictions stay delivered once; re-simulating the new ones adds nothing.
  s.Update({}, 4);
  EXPECT_TRUE(s.TakeLog().empty());
}

TEST(EventQueue, IdenticalRaisesWithinATickAreCountedNotMerged) {
  EventQueue queue{Kinds};
  std::vector<std::int32_t> ticks;
  auto raise = [&](int count) {
    for (int i = 0; i < count; ++i) queue.Raise<Ping>(3, false)->Value = 1;
    queue.Dispatch(0, [&](std::int32_t, const SimulationEvent& e) { ticks.push_back(e.Tick); });
    return std::exchange(ticks, {}).size();
  };
  EXPECT_EQ(raise(2), 2u) << "two identical events of one tick are two events";
  EXPECT_EQ(raise(2), 0u) << "re-simulated, both were delivered already";
  EXPECT_EQ(raise(3), 1u) << "a third occurrence is new";
  EXPECT_EQ(raise(1), 0u);
  EXPECT_EQ(queue.RememberedCount(), 1);
}

TEST(EventQueue, AnEventOfTheFinalTickIsRecognisedThenForgotten) {
  EventQueue queue{Kinds};
  int delivered = 0;
  auto count = [&](std::int32_t, const SimulationEvent&) { ++delivered; };
  queue.Raise<Ping>(5, false)->Value = 1;
  queue.Dispatch(4, count);
  EXPECT_EQ(queue.RememberedCount(), 1);
  // The verified pass of tick 5 raises it again: recognised, and tick 5 is final from now on.
  queue.Raise<Ping>(5, true)->Value = 1;
  queue.Dispatch(5, count);
  EXPECT_EQ(delivered, 1);
  EXPECT_EQ(queue.RememberedCount(), 0);
  // A verified event of a final tick is not remembered at all.
  queue.Raise<Ping>(6, true)->Value = 1;
  queue.Dispatch(6, count);
  EXPECT_EQ(delivered, 2);
  EXPECT_EQ(queue.RememberedCount(), 0);
}

TEST(EventQueue, PruningKeepsThePayloadsOfTicksNotFinalYet) {
  EventQueue queue{Kinds};
  int delivered = 0;
  auto count = [&](std::int32_t, const SimulationEvent&) { ++delivered; };
  for (std::int32_t tick = 1; tick <= 6; ++tick) queue.Raise<Ping>(tick, false)->Value = tick * 11;
  queue.Dispatch(0, count);
  ASSERT_EQ(delivered, 6);
  queue.Raise<Ping>(1, true)->Value = 11;
  queue.Raise<Ping>(2, true)->Value = 22;
  queue.Dispatch(2, count);  // forgets ticks 1, 2 and moves the rest
  EXPECT_EQ(queue.RememberedCount(), 4);
  for (std::int32_t tick = 3; tick <= 6; ++tick) queue.Raise<Ping>(tick, false)->Value = tick * 11;
  queue.Dispatch(2, count);
  EXPECT_EQ(delivered, 6) << "a moved payload no longer matches its re-simulated event";
}

}  // namespace
}  // namespace lockstep
