/*
 * Exercises the life of entities in EntityStore, its snapshots, and the hashes and layout stamp it
 * keeps. Removed hooks write to a HookLog, which Watch ties to the store under test, so the order
 * of destruction can be compared as text. Snapshot and Restore turn a store into bytes and back;
 * equal bytes are the usual proof that two stores have the same state. Form takes such bytes apart
 * so that a test can break one rule and expect a particular error. HashedChecksum uses whatever
 * hashes a store has kept, and FreshChecksum recomputes them in a newly read store, so a stale
 * hash shows as a difference.
 */
#include "platform/lockstep/EntityStore.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/lockstep/BitStream.h"

namespace lockstep {
namespace {

struct Position {
  std::int32_t X;
  std::int32_t Y;
};
// Destroying its entity marks Target (Instant 0) or destroys it at once (Instant 1).
struct Link {
  EntityHandle Target;
  // The hook tests this against 0, so a value other than 0 destroys the target at once.
  std::int32_t Instant;
};
struct Health {
  std::int64_t Value;
  std::uint8_t Flags;
};
struct World {
  std::int32_t Tick;
};

}  // namespace

// The ids do more than tell kinds apart here: they fix the order of removed hooks when an entity
// dies, the index of a kind in Form's table and its bit in the masks of the hash tests.
template <>
struct ComponentTypeId<Position> {
  static constexpr std::int32_t Value = 0;
};
template <>
struct ComponentTypeId<Link> {
  static constexpr std::int32_t Value = 1;
};
template <>
struct ComponentTypeId<Health> {
  static constexpr std::int32_t Value = 2;
};
template <>
struct ComponentTypeId<World> {
  static constexpr std::int32_t Value = 3;
};

namespace {

using Bytes = std::vector<std::uint8_t>;

// What the hooks see; installed as the store's hook context.
struct HookLog {
  // The hooks query and change this store, so it must be the one whose hooks are running.
  EntityStore* Store = nullptr;
  std::vector<std::string> Lines;
};

// Index and version joined by a dot, so the first entity reads 0.1 and the next one in the same
// slot 0.2.
std::string Text(EntityHandle e) { return std::to_string(e.Index) + "." + std::to_string(e.Version); }

// Shared by the removed hooks of Position, Link and Health. The line gains " exists" when the
// component was removed from a living entity and " +health" while the entity's Health can still be
// found.
void LogRemoval(void* context, const char* kind, EntityHandle entity) {
  auto& log = *static_cast<HookLog*>(context);
  // The dying entity no longer exists, yet its later kinds can still be read.
  std::string line = std::string(kind) + " " + Text(entity) + (log.Store->Exists(entity) ? " exists" : "") +
                     (log.Store->Has<Health>(entity) ? " +health" : "");
  // Tried only when the entity no longer exists, where the add must be refused. A removal from a
  // living entity skips it, so the hook does not put back what the caller took out.
  if (!log.Store->Exists(entity) && log.Store->Add<Position>(entity)) line += " re-added";
  log.Lines.push_back(line);
}

const ComponentRegistry& Registry() {
  static const ComponentRegistry registry = [] {
    ComponentRegistry r;
    r.Register<Position>(
        "Position", ComponentFlags::None,
        [](BitStream& s, void* c) {
          auto& p = *static_cast<Position*>(c);
          s.Serialize(p.X);
          s.Serialize(p.Y);
        },
        nullptr, [](void* context, EntityHandle e, void*) { LogRemoval(context, "Position", e); });
    r.Register<Link>(
        "Link", ComponentFlags::None,
        [](BitStream& s, void* c) {
          auto& l = *static_cast<Link*>(c);
          s.Serialize(l.Target);
          s.Serialize(l.Instant);
        },
        nullptr,
        [](void* context, EntityHandle e, void* c) {
          // Logged before the target is touched, so with an instant link the Link line comes ahead
          // of the lines its target's destruction adds.
          LogRemoval(context, "Link", e);
          const auto& link = *static_cast<const Link*>(c);
          EntityStore& store = *static_cast<HookLog*>(context)->Store;
          if (link.Instant != 0) {
            // Destroys another entity while this one is still being destroyed, which makes the
            // call nested. A target of None or one already gone is refused and changes nothing.
            store.DestroyInstantly(link.Target);
          } else {
            store.Destroy(link.Target);
          }
        });
    r.Register<Health>(
        "Health", ComponentFlags::None,
        [](BitStream& s, void* c) {
          auto& h = *static_cast<Health*>(c);
          s.Serialize(h.Value);
          s.Serialize(h.Flags);
        },
        nullptr, [](void* context, EntityHandle e, void*) { LogRemoval(context, "Health", e); });
    // Registered without hooks, so losing a World adds no line to the log.
    r.Register<World>("World", ComponentFlags::Singleton,
                      [](BitStream& s, void* c) { s.Serialize(static_cast<World*>(c)->Tick); });
    return r;
  }();
  return registry;
}

class EntityStoreTests : public ::testing::Test {
 protected:
  EntityStoreTests() { Watch(store); }

  // The context and log.Store are set together because the hooks reach the store through the log.
  // One log follows one store at a time, so a test has to call this again before running another
  // store's hooks.
  void Watch(EntityStore& s) {
    log.Store = &s;
    s.SetHookContext(&log);
  }
  std::vector<std::string> TakeLog() { return std::exchange(log.Lines, {}); }

  // Comes before the store so that it is destroyed after it and the context stays valid.
  HookLog log;
  EntityStore store{Registry()};
};

// Takes a non-const store because the same Serialize member also reads.
Bytes Snapshot(EntityStore& s) {
  BitStream writer = BitStream::Writer();
  s.Serialize(writer);
  return writer.TakeBytes();
}

// The store's former content is replaced. Malformed bytes make Serialize throw a BitStreamError,
// which passes through to the caller.
void Restore(EntityStore& s, const Bytes& bytes) {
  BitStream reader = BitStream::Reader(bytes);
  s.Serialize(reader);
}

// After b and then a are freed, the next two creations take slot 0 and then slot 1, both at
// version 2. With no free slot left, the third opens slot 3 at version 1. The raised version is
// what tells a new entity from an old handle to the same slot.
TEST_F(EntityStoreTests, FreedSlotsAreReusedLastFreedFirstWithTheirVersionRaised) {
  const EntityHandle a = store.Create();
  const EntityHandle b = store.Create();
  const EntityHandle c = store.Create();
  EXPECT_EQ(a, (EntityHandle{0, 1}));
  EXPECT_EQ(b, (EntityHandle{1, 1}));
  EXPECT_EQ(c, (EntityHandle{2, 1}));
  EXPECT_NE(a, EntityHandle::None);

  store.DestroyInstantly(b);
  store.DestroyInstantly(a);
  EXPECT_EQ(store.EntityCount(), 1);
  EXPECT_EQ(store.Create(), (EntityHandle{0, 2}));
  EXPECT_EQ(store.Create(), (EntityHandle{1, 2}));
  EXPECT_EQ(store.Create(), (EntityHandle{3, 1}));

  // A slot freed again keeps counting.
  store.DestroyInstantly(EntityHandle{0, 2});
  EXPECT_EQ(store.Create(), (EntityHandle{0, 3}));
  EXPECT_EQ(store.EntityCount(), 4);
}

TEST_F(EntityStoreTests, ExistsRejectsHandlesFromOutsideAndStaleOnes) {
  const EntityHandle live = store.Create();
  const EntityHandle stale = store.Create();
  const EntityHandle pending = store.Create();
  store.DestroyInstantly(stale);
  store.Destroy(pending);

  struct ExistsCase {
    const char* why;
    EntityHandle handle;
    bool expected;
  };
  // Slot 1 is free and already carries version 2, so a version match alone would accept the handle
  // {1, 2}; the slot's state has to be checked too. The extreme indices test the bounds check at
  // both ends of the 32-bit range.
  const ExistsCase cases[] = {
      {"a live entity", live, true},
      {"an entity marked for destruction exists until DestroyPending", pending, true},
      {"None is no entity, though slot 0 is live", EntityHandle::None, false},
      {"a destroyed entity's handle", stale, false},
      {"the version the freed slot will hand out next", EntityHandle{stale.Index, stale.Version + 1}, false},
      {"a version above the live one", EntityHandle{live.Index, live.Version + 1}, false},
      {"a negative index", EntityHandle{-1, 1}, false},
      {"the most negative index", EntityHandle{std::numeric_limits<std::int32_t>::min(), 1}, false},
      {"the first index past the table", EntityHandle{3, 1}, false},
      {"the largest index", EntityHandle{std::numeric_limits<std::int32_t>::max(), 1}, false},
      {"a negative version", EntityHandle{live.Index, -1}, false},
  };
  for (const ExistsCase& c : cases) {
    EXPECT_EQ(store.Exists(c.handle), c.expected) << c.why;
    // Component look-ups take the same handles and must stay in bounds too.
    EXPECT_EQ(store.TryGet<Position>(c.handle), nullptr) << c.why;
    EXPECT_FALSE(store.Remove<Position>(c.handle)) << c.why;
  }
}

TEST_F(EntityStoreTests, DestroyWaitsForDestroyPendingAndRunsRemovedHooksOnceInTypeIdOrder) {
  const EntityHandle e = store.Create();
  // Added against type-id order: the hooks still run Position, Link, Health.
  store.Set(e, Health{10, 0});
  // The link targets None, so its hook logs a line and destroys nothing else.
  store.Set(e, Link{EntityHandle::None, 0});
  store.Set(e, Position{1, 2});

  EXPECT_TRUE(store.Destroy(e));
  EXPECT_TRUE(store.Destroy(e)) << "marking twice is one mark";
  EXPECT_TRUE(store.Exists(e));
  EXPECT_TRUE(store.IsDestroyPending(e));
  EXPECT_EQ(store.Get<Position>(e).Y, 2) << "components stay readable until the destroy point";
  EXPECT_TRUE(TakeLog().empty());

  store.DestroyPending();
  // The last line lacks +health because the Health component has already left the store when its
  // own hook runs, while the two earlier hooks could still find it.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Position 0.1 +health", "Link 0.1 +health", "Health 0.1"}));
  EXPECT_FALSE(store.Exists(e));
  // A missing entity gives false, unlike one already marked, for which Destroy returned true
  // above.
  EXPECT_FALSE(store.Destroy(e));
  EXPECT_EQ(store.Count<Health>(), 0);

  store.DestroyPending();
  EXPECT_TRUE(TakeLog().empty()) << "DestroyPending with nothing marked does nothing";
}

TEST_F(EntityStoreTests, AnEntityBeingDestroyedCanNeitherTakeComponentsNorBeDestroyedAgain) {
  const EntityHandle e = store.Create();
  store.Set(e, Position{0, 0});
  store.Set(e, Link{e, 1});  // its hook destroys its own entity at once
  store.Destroy(e);
  store.DestroyPending();
  // Every hook also tries to add a Position to the dying entity ("re-added" when that works).
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Position 0.1", "Link 0.1"}));
  EXPECT_EQ(store.Count<Position>(), 0);
  // Had the nested destruction freed slot 0 a second time, both creations would be given that
  // slot. The second must open slot 1.
  EXPECT_EQ(store.Create(), (EntityHandle{0, 2}));
  EXPECT_EQ(store.Create(), (EntityHandle{1, 1})) << "the slot was freed once";
}

TEST_F(EntityStoreTests, DestroyPendingFollowsMarksMadeByHooksAndSkipsStaleMarks) {
  const EntityHandle a = store.Create();
  const EntityHandle b = store.Create();
  const EntityHandle c = store.Create();
  const EntityHandle d = store.Create();
  store.Set(a, Link{c, 0});  // a's hook marks c, which is handled in the same call
  store.Set(c, Health{1, 0});
  store.Set(b, Link{d, 1});  // b's hook destroys the marked d at once
  store.Set(d, Health{2, 0});
  store.Destroy(a);
  store.Destroy(b);
  store.Destroy(d);

  store.DestroyPending();
  // The marks start as a, b, d. Handling a appends c; handling b destroys d at once, which leaves
  // d's mark stale; d is then skipped and c comes last. Hence indices 0, 1, 3, 2, with each hook
  // run once.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Link 0.1", "Link 1.1", "Health 3.1", "Health 2.1"}));
  EXPECT_EQ(store.EntityCount(), 0);

  // A mark whose entity was destroyed at once must not reach the slot's next occupant.
  const EntityHandle marked = store.Create();
  store.Destroy(marked);
  store.DestroyInstantly(marked);
  const EntityHandle reused = store.Create();
  // The check below matters only if the new entity sits in the slot that the stale mark names; the
  // version in the mark is what protects it.
  ASSERT_EQ(reused.Index, marked.Index);
  store.DestroyPending();
  EXPECT_TRUE(store.Exists(reused));
}

TEST_F(EntityStoreTests, DestroyInstantlyRunsTheHooksAtOnce) {
  const EntityHandle e = store.Create();
  store.Set(e, Health{5, 0});
  store.Set(e, Position{0, 0});
  EXPECT_TRUE(store.DestroyInstantly(e));
  // Type-id order holds here too, although Health was set before Position.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Position 0.1 +health", "Health 0.1"}));
  EXPECT_FALSE(store.Exists(e));
  EXPECT_FALSE(store.DestroyInstantly(e));
  EXPECT_FALSE(store.Has<Health>(e));
}

// Builds a store in which every part of the state matters: reused and free slots in a
// non-trivial free-list order, pending marks out of index order, components added out of index
// order on several kinds, a singleton.
void Populate(EntityStore& s) {
  std::vector<EntityHandle> e;
  for (int i = 0; i < 8; ++i) e.push_back(s.Create());
  s.DestroyInstantly(e[5]);
  s.DestroyInstantly(e[1]);
  // The entities freed here hold no components, so no hook runs. The free list is now 5, 1, 6, and
  // its last entry is reused first.
  s.DestroyInstantly(e[6]);
  e[1] = s.Create();  // slot 6, version 2
  s.Set(e[7], Position{7, -7});
  s.Set(e[0], Position{0, 100});
  s.Set(e[1], Position{6, 66});
  s.Set(e[3], Health{-3, 0x81});
  // The smallest 64-bit value would be damaged by storage in fewer bits or by dropping the sign.
  s.Set(e[2], Health{std::numeric_limits<std::int64_t>::min(), 2});
  // Destroying entity 4 will mark entity 3, so a later DestroyPending has to handle a mark made
  // during its own run.
  s.Set(e[4], Link{e[3], 0});
  s.Set(e[2], World{42});
  // Entity 4 is marked before entity 0, so a store that kept its marks by index would destroy them
  // in a different order.
  s.Destroy(e[4]);
  s.Destroy(e[0]);
}

TEST_F(EntityStoreTests, SerializeRoundTripRebuildsTheSameStore) {
  Populate(store);
  TakeLog();
  const Bytes bytes = Snapshot(store);

  BitStream measurer = BitStream::Measurer();
  store.Serialize(measurer);
  // The measurer counts bits without giving bytes, so the count is rounded up to whole bytes: 17
  // bits would need 3.
  EXPECT_EQ((measurer.BitPosition() + 7) / 8, bytes.size());

  EntityStore read(Registry());
  read.Create();  // whatever the reader held is replaced
  Restore(read, bytes);
  EXPECT_EQ(Snapshot(read), bytes);
  EXPECT_EQ(read.EntityCount(), store.EntityCount());
  EXPECT_EQ(read.Get<Health>(EntityHandle{2, 1}).Value, std::numeric_limits<std::int64_t>::min());
  // Slot 6 was reused, so its Position is found under version 2.
  EXPECT_EQ(read.Get<Position>(EntityHandle{6, 2}).Y, 66);
  EntityHandle holder;
  ASSERT_NE(read.TryGetSingleton<World>(&holder), nullptr);
  EXPECT_EQ(holder, (EntityHandle{2, 1}));

  // Same behaviour afterwards: the same destructions in the same order, the same handles.
  const auto continueWith = [&](EntityStore& s) {
    // Both stores share the fixture's log, so it must be turned to s before s runs its hooks.
    Watch(s);
    s.DestroyPending();
    std::vector<std::string> lines = TakeLog();
    for (int i = 0; i < 4; ++i) lines.push_back(Text(s.Create()));
    return lines;
  };
  const std::vector<std::string> originalLog = continueWith(store);
  const std::vector<std::string> readLog = continueWith(read);
  // Marks 4 and 0 come first, then 3, which the link of 4 added. Those three join the free list 5,
  // 1 to make 5, 1, 4, 0, 3, and four creations take it from the end: 3, 0, 4, 1, each at version
  // 2.
  EXPECT_EQ(originalLog, (std::vector<std::string>{"Link 4.1", "Position 0.1", "Health 3.1", "3.2", "0.2", "4.2",
                                                   "1.2"}));
  EXPECT_EQ(readLog, originalLog);
  EXPECT_EQ(Snapshot(read), Snapshot(store));
}

TEST_F(EntityStoreTests, CopiesAreIndependent) {
  Populate(store);
  const Bytes before = Snapshot(store);

  EntityStore copy = store;
  // The link hook destroys its target in the store the log points to; without this, destroying the
  // copy's marked entities would change the original.
  Watch(copy);
  copy.Get<Position>(EntityHandle{7, 1}).X = 1000;
  copy.Remove<Health>(EntityHandle{3, 1});
  copy.DestroyPending();
  copy.Create();
  copy.Set(copy.Create(), Position{9, 9});
  EXPECT_EQ(Snapshot(store), before);
  EXPECT_EQ(store.Get<Position>(EntityHandle{7, 1}).X, 7);

  // Rolling back is assigning the saved copy.
  const Bytes changed = Snapshot(copy);
  copy = store;
  EXPECT_EQ(Snapshot(copy), before);
  // Makes sure the edits did alter the copy; otherwise the restored bytes would match even if the
  // assignment did nothing.
  EXPECT_NE(changed, before);

  // Copied into a store that held more, the copy then grows alike: the bytes past the copied
  // ones are no part of its state.
  EntityStore bigger(Registry());
  // These 300 components leave old bytes beyond what the smaller store needs, and the forty
  // additions below grow back over that area in both stores.
  for (int i = 0; i < 300; ++i) bigger.Set(bigger.Create(), Health{i, 1});
  bigger = store;
  for (EntityStore* s : {&store, &bigger}) {
    Watch(*s);
    for (int i = 0; i < 40; ++i) s->Set(s->Create(), Health{i, 2});
  }
  EXPECT_EQ(Snapshot(bigger), Snapshot(store));
}

// A component stays at its address while others of its kind and of every other kind come and go,
// and a freed place is zeroed before it is reused.
TEST_F(EntityStoreTests, ComponentReferencesSurviveAddsAndRemovalsOfOtherComponents) {
  const EntityHandle held = store.Create();
  // Both references are held through everything that follows and used again afterwards, so a
  // component that moved would leave them pointing at old storage.
  Position& position = store.AddOrGet<Position>(held);
  Health& health = store.AddOrGet<Health>(held);
  position.X = 41;
  std::vector<EntityHandle> others;
  for (int i = 0; i < 500; ++i) {
    const EntityHandle e = store.Create();
    store.Set(e, Position{i, i});
    store.Set(e, Health{i, 1});
    others.push_back(e);
  }
  // Frees every second Position, 250 in all, which spreads the free places among those in use; the
  // next loop takes as many places again.
  for (int i = 0; i < 500; i += 2) store.Remove<Position>(others[static_cast<std::size_t>(i)]);
  for (int i = 0; i < 500; i += 2) EXPECT_EQ(store.AddOrGet<Position>(others[static_cast<std::size_t>(i)]).X, 0);
  position.X += 1;
  health.Value = 9;
  EXPECT_EQ(&store.Get<Position>(held), &position);
  EXPECT_EQ(store.Get<Position>(held).X, 42);
  EXPECT_EQ(store.Get<Health>(held).Value, 9);
  // One for each of the 500 others, whose removed positions were added again, and one for the held
  // entity.
  EXPECT_EQ(store.Count<Position>(), 501);
  // Places run over many blocks (1, 2, 4, .. then equal ones): none lies over another, and a
  // restored store finds each where it was.
  EntityStore restored(Registry());
  Restore(restored, Snapshot(store));
  // The casts give both pointers the same const type, which the braced list needs, and make the
  // loop use the const accessors.
  for (const EntityStore* s : {static_cast<const EntityStore*>(&store), static_cast<const EntityStore*>(&restored)}) {
    for (int i = 0; i < 500; ++i) {
      const EntityHandle e = others[static_cast<std::size_t>(i)];
      // Even entities had their Position removed and added again, so they read 0; odd ones still
      // hold i. The Health values were not touched.
      ASSERT_EQ(s->Get<Position>(e).X, i % 2 == 0 ? 0 : i) << i;
      ASSERT_EQ(s->Get<Health>(e).Value, i) << i;
    }
  }
  EXPECT_EQ(Snapshot(restored), Snapshot(store));
}

// The written form taken apart, so that each case can break one rule in it: a few values, the
// table of storages (one entry per kind, in type-id order), the structure arena's bytes, then the
// data arena's size and bytes.
struct List {
  // Offset counts bytes from the start of the arena, Count the elements in use and Capacity the
  // elements there is room for.
  std::uint32_t Offset, Count, Capacity;
};
// Must follow the memory layout of ComponentStorage, as the table is written as raw bytes.
// PlaceCount covers the places handed out so far, including those now free.
struct StoredKind {
  std::int32_t Size, Stride, PlaceCount;
  // Owners, Serials and Places run in parallel: the same position in each describes one component.
  // SlotOf is indexed by entity index and gives that position. Blocks holds 64-bit offsets into
  // the data arena, and FreePlaces lists places waiting for reuse.
  List Owners, Serials, Places, SlotOf, Blocks, FreePlaces;
};
// Catches a change of size but not two fields that swapped places; the check in the malformed test
// that a parsed snapshot writes back to the same bytes does not catch that either.
static_assert(sizeof(StoredKind) == sizeof(ComponentStorage));
struct StoredSlot {
  std::int32_t Version;
  std::uint8_t State;
  // Declared explicitly so that these bytes can be set and read like other fields; a snapshot in
  // which one is not zero is refused.
  std::uint8_t Spare[3];
};
// The 16-byte region made by WithFreeRegion has class 4; the same region with class 3 is refused
// as too small.
struct FreeArea {
  std::uint32_t Offset, SizeClass;
};

// Checks nothing itself, so it can hold and write states that a store would refuse.
struct Form {
  std::uint32_t ArenaBytes = 0;
  std::uint64_t AddSerial = 0;
  List FreeRegions{}, Slots{}, FreeSlots{}, Pending{};
  std::vector<StoredKind> Kinds = std::vector<StoredKind>(4);
  Bytes Arena;
  std::uint32_t DataBytes = 0;
  Bytes Data;

  StoredKind& Position() { return Kinds[0]; }
  StoredKind& Link() { return Kinds[1]; }
  StoredKind& Health() { return Kinds[2]; }
  StoredKind& World() { return Kinds[3]; }
  template <typename T>
  [[nodiscard]] T Get(const List& list, std::size_t i) const {
    T value;
    // Copied with memcpy because the arena is a plain byte array with no T objects in it. The
    // index is not checked, so a case has to name an element inside the arena.
    std::memcpy(&value, Arena.data() + list.Offset + i * sizeof(T), sizeof(T));
    return value;
  }
  template <typename T>
  void Put(const List& list, std::size_t i, const T& value) {
    std::memcpy(Arena.data() + list.Offset + i * sizeof(T), &value, sizeof(T));
  }
  // Shortens a list, zeroing what it drops, so that no other rule is broken.
  template <typename T>
  void Shorten(List& list, std::uint32_t count) {
    // Has to run before Count is lowered, since the old count tells it where the dropped elements
    // end.
    for (std::uint32_t i = count; i < list.Count; ++i) Put(list, i, T{});
    list.Count = count;
  }
  // Changes one slot of the entity table.
  template <typename F>
  void EditSlot(std::size_t i, F&& edit) {
    auto slot = Get<StoredSlot>(Slots, i);
    edit(slot);
    Put(Slots, i, slot);
  }
  // The first byte of a kind's place in the data arena.
  [[nodiscard]] std::size_t PlaceByte(const StoredKind& kind, std::int32_t place) const {
    // Block k holds 2 to the power k places, so adding 1 makes the highest set bit the block
    // number and the rest the position in the block. Place 0 becomes 1: block 0, position 0. Place
    // 2 becomes 3: block 1, position 1, so one stride into that block.
    const auto biased = static_cast<std::uint32_t>(place) + 1;
    const int block = std::bit_width(biased) - 1;
    return Get<std::uint64_t>(kind.Blocks, static_cast<std::size_t>(block)) + (biased - (1u << block)) * static_cast<std::uint32_t>(kind.Stride);
  }

  // The order of the fields is the snapshot's order, and the same code reads and writes so that
  // the two cannot drift apart.
  void Serialize(BitStream& s) {
    s.Serialize(ArenaBytes);
    s.Serialize(AddSerial);
    for (List* list : {&FreeRegions, &Slots, &FreeSlots, &Pending}) {
      s.Serialize(list->Offset);
      s.Serialize(list->Count);
      s.Serialize(list->Capacity);
    }
    s.SerializeBytes(reinterpret_cast<std::uint8_t*>(Kinds.data()), Kinds.size() * sizeof(StoredKind));
    // Reading must size the vector before its bytes are filled in. Writing leaves it alone, so a
    // case that raises ArenaBytes by itself produces a snapshot that claims more bytes than it
    // carries.
    if (s.Reading()) Arena.resize(ArenaBytes);
    s.SerializeBytes(Arena.data(), Arena.size());
    s.Serialize(DataBytes);
    if (s.Reading()) Data.resize(DataBytes);
    s.SerializeBytes(Data.data(), Data.size());
  }
};

Form Parse(const Bytes& bytes) {
  Form form;
  BitStream reader = BitStream::Reader(bytes);
  form.Serialize(reader);
  return form;
}

// A free region of 16 zero bytes at the end of the arena.
Form WithFreeRegion(Form form) {
  // The entry uses the old ArenaBytes, which is where the new region begins, so this has to come
  // before the size is raised. It fills the first element of a list that is still empty, which
  // needs a capacity of at least 1.
  form.Put(form.FreeRegions, 0, FreeArea{form.ArenaBytes, 4});
  form.FreeRegions.Count = 1;
  form.ArenaBytes += 16;
  // Growing the vector fills the new bytes with zeros, as a free region requires.
  form.Arena.resize(form.ArenaBytes);
  return form;
}

// Takes a copy because Serialize is not const.
Bytes Write(Form form) {
  BitStream writer = BitStream::Writer();
  form.Serialize(writer);
  return writer.TakeBytes();
}

// Slots: 0 alive, 1 free (version 2) with a stale mark of version 1, 2 pending, 3 free (version 2);
// the free list 1, 3. Positions on 0 and 2 in places 0 and 2, place 1 free; a health on 2, the
// world on 0.
Bytes ValidForm() {
  // The removals below run hooks that write through their context, so the store needs a log even
  // though its lines are thrown away.
  HookLog quiet;
  EntityStore s(Registry());
  quiet.Store = &s;
  s.SetHookContext(&quiet);
  std::vector<EntityHandle> e;
  for (int i = 0; i < 4; ++i) e.push_back(s.Create());
  s.Set(e[0], Position{1, 2});
  // Entity 3 gets its Position between those of 0 and 2, so removing it later leaves place 1 free
  // between two places in use.
  s.Set(e[3], Position{5, 5});
  s.Set(e[2], Position{3, 4});
  s.Set(e[2], Health{7, 1});
  s.Set(e[0], World{9});
  s.Remove<Position>(e[3]);
  s.Destroy(e[1]);
  // The mark made just before stays in the list while slot 1 moves on to version 2, which gives
  // the snapshot its stale mark.
  s.DestroyInstantly(e[1]);
  s.DestroyInstantly(e[3]);
  s.Destroy(e[2]);
  return Snapshot(s);
}

TEST_F(EntityStoreTests, MalformedSnapshotsThrowAndLeaveTheStoreAsItWas) {
  const Bytes validBytes = ValidForm();
  const Form valid = Parse(validBytes);
  // Shows that Form reads and writes the format without loss, so a refusal below comes from the
  // deliberate change.
  ASSERT_EQ(Write(valid), validBytes);
  {
    EntityStore read(Registry());
    ASSERT_NO_THROW(Restore(read, validBytes));
    EXPECT_EQ(Snapshot(read), validBytes);
    Watch(read);
    EXPECT_TRUE(read.IsDestroyPending(EntityHandle{2, 1}));
    EXPECT_FALSE(read.Exists(EntityHandle{1, 1}));
    read.DestroyPending();  // skips the stale mark
    EXPECT_EQ(read.EntityCount(), 1);
    // Slot 2 was freed last, so it is reused ahead of the 1, 3 already in the free list, and 3
    // follows it.
    EXPECT_EQ(read.Create(), (EntityHandle{2, 2}));
    EXPECT_EQ(read.Create(), (EntityHandle{3, 2}));
    // The log followed the temporary store, which ends with this block, so it has to be turned
    // back to the fixture's store.
    Watch(store);
    ASSERT_EQ(valid.FreeRegions.Count, 0u);
    ASSERT_GE(valid.FreeRegions.Capacity, 1u) << "the cases below add a free region";
    EntityStore spare(Registry());
    // The form with a free region is accepted as it stands, so the cases built on it fail through
    // their own further change.
    ASSERT_NO_THROW(Restore(spare, Write(WithFreeRegion(valid))));
    ASSERT_EQ(valid.Kinds[0].Stride, 8) << "the cases below break a block's rounding";
  }

  struct MalformedCase {
    const char* why;
    // A piece of the error text, which shows that the snapshot was refused for the intended rule
    // and not for some other one.
    const char* says;
    void (*breakIt)(Form&);
  };
  using Handle = EntityHandle;
  // Each entry starts from the same valid form, in which slots 1 and 3 are free, slot 2 is pending
  // and Position is held by entities 0 and 2.
  const MalformedCase cases[] = {
      // The entity table.
      {"a slot count the input cannot hold", "entity list", [](Form& f) { f.Slots.Count = 0xFFFFFFFFu; }},
      {"version 0 would let None name a slot", "version below 1",
       [](Form& f) { f.EditSlot(0, [](StoredSlot& s) { s.Version = 0; }); }},
      {"a negative version", "version below 1", [](Form& f) { f.EditSlot(1, [](StoredSlot& s) { s.Version = -5; }); }},
      {"an unknown slot state", "slot state", [](Form& f) { f.EditSlot(0, [](StoredSlot& s) { s.State = 3; }); }},
      {"a slot whose spare bytes are not zero", "spare",
       [](Form& f) { f.EditSlot(1, [](StoredSlot& s) { s.Spare[1] = 1; }); }},
      {"a free slot missing from the free list", "free list", [](Form& f) { f.Shorten<std::int32_t>(f.FreeSlots, 1); }},
      {"a live slot on the free list", "wrong state", [](Form& f) { f.Put<std::int32_t>(f.FreeSlots, 1, 0); }},
      {"a free slot listed twice", "listed twice", [](Form& f) { f.Put<std::int32_t>(f.FreeSlots, 0, 3); }},
      {"a free-list index past the table", "out of range", [](Form& f) { f.Put<std::int32_t>(f.FreeSlots, 1, 4); }},
      {"a negative free-list index", "out of range", [](Form& f) { f.Put<std::int32_t>(f.FreeSlots, 1, -1); }},
      {"a pending slot without its mark", "pending marks", [](Form& f) { f.Shorten<Handle>(f.Pending, 1); }},
      {"a mark on a live slot", "wrong state", [](Form& f) { f.Put(f.Pending, 1, Handle{0, 1}); }},
      {"a mark past the table", "out of range", [](Form& f) { f.Put(f.Pending, 1, Handle{0x7FFFFFFF, 1}); }},
      {"a mark of a version its slot never had", "mark's version", [](Form& f) { f.Put(f.Pending, 0, Handle{1, 3}); }},
      // Components.
      {"a component count the input cannot hold", "Position: a list", [](Form& f) { f.Position().Owners.Count = 0x7FFFFFFFu; }},
      {"a component on a free slot", "free slot", [](Form& f) { f.Put(f.Position().Owners, 1, Handle{1, 2}); }},
      {"a component entity past the table", "out of range", [](Form& f) { f.Put(f.Position().Owners, 1, Handle{4, 1}); }},
      {"a negative component entity", "not ascending", [](Form& f) { f.Put(f.Health().Owners, 0, Handle{-1, 1}); }},
      {"component entities out of order", "not ascending", [](Form& f) {
         // Both handles are real owners, just swapped, so it is the order alone that is wrong in
         // this list.
         f.Put(f.Position().Owners, 0, Handle{2, 1});
         f.Put(f.Position().Owners, 1, Handle{0, 1});
       }},
      {"two components on one entity", "not ascending", [](Form& f) { f.Put(f.Position().Owners, 1, Handle{0, 1}); }},
      {"a singleton held twice", "singleton", [](Form& f) {
         f.World().Owners.Count = 2;
         // Entity 2 exists at version 1, so the added owner is a valid handle and the complaint
         // must be about the second holder.
         f.Put(f.World().Owners, 1, Handle{2, 1});
       }},
      {"an owner's version that is not its slot's", "version is not its slot's", [](Form& f) {
         // Slot 0 has version 1, so an owner of version 2 names an entity that the slot does not
         // hold.
         f.Put(f.Position().Owners, 0, Handle{0, 2});
       }},
      {"a place named twice", "named twice", [](Form& f) { f.Put<std::int32_t>(f.Position().Places, 0, 2); }},
      {"a place past those handed out", "out of range", [](Form& f) { f.Put<std::int32_t>(f.Position().Places, 1, 3); }},
      {"a negative place", "out of range", [](Form& f) { f.Put<std::int32_t>(f.Position().Places, 0, -1); }},
      {"a free place that is also in use", "named twice", [](Form& f) { f.Put<std::int32_t>(f.Position().FreePlaces, 0, 0); }},
      {"a free place holding bytes", "free place holds bytes", [](Form& f) { f.Data[f.PlaceByte(f.Position(), 1)] = 1; }},
      {"places that do not add up", "do not add up", [](Form& f) { f.Position().PlaceCount = 4; }},
      {"more places than the input holds", "do not add up", [](Form& f) { f.Position().PlaceCount = 0x7FFFFFFF; }},
      {"blocks that do not match the places", "blocks do not match", [](Form& f) {
         // Three places need block 0 with one place and block 1 with two. A single block leaves
         // places 1 and 2 without storage.
         f.Shorten<std::uint64_t>(f.Position().Blocks, 1);
       }},
      {"lists of a kind that do not agree", "lists do not agree", [](Form& f) {
         f.Shorten<std::uint64_t>(f.Position().Serials, 1);
       }},
      {"an add serial past the store's", "add serial", [](Form& f) { f.AddSerial = 1; }},
      {"an entity-index table naming another position", "misnames", [](Form& f) {
         // Entity 2 is the second owner, at position 1; position 0 belongs to entity 0.
         f.Put<std::int32_t>(f.Position().SlotOf, 2, 0);
       }},
      {"an entity-index table naming an entity without the kind", "without a component", [](Form& f) {
         // Entity 1 has no Position, yet its entry now names the one that entity 0 holds.
         f.Put<std::int32_t>(f.Position().SlotOf, 1, 0);
       }},
      {"an entity-index table too short for its owners", "misses an owner", [](Form& f) {
         // Two entries cover entities 0 and 1, so the owner with index 2 falls outside the table.
         f.Shorten<std::int32_t>(f.Position().SlotOf, 2);
       }},
      {"a kind of another size", "sizes", [](Form& f) { f.Position().Size = 4; }},
      // Where the lists lie.
      {"an arena size off the alignment", "arena size", [](Form& f) {
         // Size and bytes grow together, so nothing is missing from the input. Growth by 16 is
         // accepted in WithFreeRegion, while 8 breaks the alignment.
         f.ArenaBytes += 8;
         f.Arena.resize(f.ArenaBytes);
       }},
      {"an arena the input cannot hold", "arena exceeds the input", [](Form& f) { f.ArenaBytes = 0x0FFFFFF0u; }},
      {"a list past the arena", "Health: a list", [](Form& f) { f.Health().Owners.Offset = f.ArenaBytes; }},
      {"two lists over each other", "Health: a list", [](Form& f) { f.Health().Owners.Offset = f.Position().Owners.Offset; }},
      {"a list in a region of no region size", "Position: a list", [](Form& f) { f.Position().Owners.Capacity = 3; }},
      {"a list off the alignment", "entity list", [](Form& f) { f.Slots.Offset += 8; }},
      {"a count past the capacity", "entity list", [](Form& f) { f.Pending.Count = f.Pending.Capacity + 1; }},
      {"an empty list with an offset", "Link: a list", [](Form& f) { f.Link().Owners.Offset = 16; }},
      // Where the blocks lie.
      {"a block over another kind's block", "Health: a block", [](Form& f) {
         f.Put<std::uint64_t>(f.Health().Blocks, 0, f.Get<std::uint64_t>(f.Position().Blocks, 0));
       }},
      {"a block past the data arena", "Position: a block",
       [](Form& f) { f.Put<std::uint64_t>(f.Position().Blocks, 1, f.DataBytes); }},
      {"a block off the alignment", "Position: a block",
       [](Form& f) { f.Put<std::uint64_t>(f.Position().Blocks, 0, f.Get<std::uint64_t>(f.Position().Blocks, 0) + 8); }},
      {"a data arena size off the alignment", "data arena size", [](Form& f) {
         f.DataBytes += 8;
         f.Data.resize(f.DataBytes);
       }},
      {"a data arena the input cannot hold", "data arena exceeds the input", [](Form& f) { f.DataBytes = 0x0FFFFFF0u; }},
      {"a free region past the arena", "free region", [](Form& f) {
         f = WithFreeRegion(f);
         // ArenaBytes already includes the added region here, so this offset is the very end of
         // the arena and the region would lie wholly outside it.
         f.Put(f.FreeRegions, 0, FreeArea{f.ArenaBytes, 4});
       }},
      {"a free region over a list", "region of its own", [](Form& f) {
         f = WithFreeRegion(f);
         // The region's offset now points at the entity table's list, so two users claim the same
         // bytes.
         f.Put(f.FreeRegions, 0, FreeArea{f.Slots.Offset, 4});
       }},
      {"a free region smaller than a region", "free region", [](Form& f) {
         f = WithFreeRegion(f);
         f.Put(f.FreeRegions, 0, FreeArea{f.ArenaBytes - 16, 3});
       }},
      // Unused bytes.
      {"a byte in a free region", "unused arena bytes", [](Form& f) {
         f = WithFreeRegion(f);
         // The free region is the last 16 bytes, so 11 before the end is its byte 5.
         f.Arena[f.ArenaBytes - 11] = 1;
       }},
      {"a byte past a list's count", "unused arena bytes", [](Form& f) {
         // The list holds 4-byte indices, so this is the first byte after the last one in use.
         f.Arena[f.FreeSlots.Offset + f.FreeSlots.Count * 4] = 1;
       }},
      {"a byte in a block's rounding", "unused data arena bytes", [](Form& f) {
         // Block 0 of Position holds one place of 8 bytes, so byte 8 is the first that belongs to
         // no component.
         f.Data[f.Get<std::uint64_t>(f.Position().Blocks, 0) + 8] = 1;
       }},
      {"a byte in the data arena that no block holds", "unused data arena bytes", [](Form& f) {
         f.DataBytes += 16;
         f.Data.resize(f.DataBytes);
         // Growing by 16 keeps the size aligned; the byte set is number 11 of the added ones,
         // which no block covers.
         f.Data[f.DataBytes - 5] = 1;
       }},
  };

  Populate(store);
  // The fixture's store holds a state unlike the valid form, so even a partly applied read would
  // change these bytes.
  const Bytes before = Snapshot(store);
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.why);
    Form form = valid;
    c.breakIt(form);
    // A try block is used because the message has to be examined, which EXPECT_THROW does not
    // offer.
    try {
      Restore(store, Write(form));
      ADD_FAILURE() << "accepted";
    } catch (const BitStreamError& error) {
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
    }
    // Checked after each case: a read that throws must leave the earlier state whole, byte for
    // byte.
    EXPECT_EQ(Snapshot(store), before);
  }
}

TEST_F(EntityStoreTests, EveryTruncationOfASnapshotThrows) {
  Populate(store);
  const Bytes bytes = Snapshot(store);
  // Starts with empty input and stops one byte short of the full snapshot, so the end of input
  // falls at every possible byte.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    // A copy of exactly that length, so reading past it is caught by the sanitizer as well.
    const Bytes truncated(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    EntityStore target(Registry());
    EXPECT_THROW(Restore(target, truncated), BitStreamError) << length << " of " << bytes.size() << " bytes";
  }
}


// The checksum as a frame takes it: the structure through HashStructure, then the kinds' hashes.
std::uint64_t HashedChecksum(EntityStore& s) {
  // Has a side effect the tests build on: afterwards the store keeps its structure hash and the
  // hash of each kind, so a second call can start from those.
  StreamChecksum hash;
  BitStream writer = BitStream::Writer(hash);
  s.HashStructure(writer, hash);
  s.HashData(writer);
  // The writer is finished before the digest is taken, so the digest covers everything written.
  writer.Finish();
  return hash.Digest();
}

// The checksum of the same state with nothing kept: a fresh store that read its snapshot.
std::uint64_t FreshChecksum(EntityStore& s) {
  EntityStore fresh(Registry());
  Restore(fresh, Snapshot(s));
  return HashedChecksum(fresh);
}

// The kept structure hash must be dropped by every operation that changes the structure and only
// by those: a kept hash that is no longer the structure's gives a checksum that is not the
// snapshot's (and aborts in debug builds), and a dropped one costs a hash of the structure.
TEST_F(EntityStoreTests, TheHashedChecksumIsTheSnapshotsAfterEveryOperation) {
  Populate(store);  // entities 0 and 4 marked
  using Handle = EntityHandle;
  struct Case {
    const char* why;
    // Says whether the change must drop the kept structure hash. Writing fields or making a
    // refused call must not.
    bool structural;
    void (*change)(EntityStore& s);
  };
  const Case cases[] = {
      {"writing a component", false, [](EntityStore& s) { s.Get<Position>(Handle{7, 1}).X = 70; }},
      {"setting a held component", false, [](EntityStore& s) { s.Set(Handle{3, 1}, Health{5, 5}); }},
      {"getting a held component", false, [](EntityStore& s) { s.AddOrGet<Position>(Handle{7, 1}).Y = 1; }},
      {"refused adds and removals", false, [](EntityStore& s) {
         // Each call fails for its own reason: entity 7 already holds a Position, the handle {5,
         // 1} is stale, and entity 7 has no Link. Nothing changes, so the hash must survive.
         EXPECT_FALSE(s.Add<Position>(Handle{7, 1}));
         EXPECT_FALSE(s.Add<Position>(Handle{5, 1}));
         EXPECT_FALSE(s.Remove<Link>(Handle{7, 1}));
         EXPECT_FALSE(s.Destroy(Handle{5, 1}));
         EXPECT_FALSE(s.DestroyInstantly(Handle{5, 1}));
       }},
      {"marking an entity marked already", false, [](EntityStore& s) { EXPECT_TRUE(s.Destroy(Handle{0, 1})); }},
      {"destroying with nothing marked", false, [](EntityStore& s) {
         // This first call does change the structure. The checksum after it keeps a new hash, and
         // the second call, with nothing marked, must leave that one alone.
         s.DestroyPending();
         (void)HashedChecksum(s);
         s.DestroyPending();
       }},
      {"a creation", true, [](EntityStore& s) { (void)s.Create(); }},
      {"a creation reusing a slot", true, [](EntityStore& s) {
         // The destruction drops the hash and the checksum restores it, so the final check judges
         // the creation alone.
         s.DestroyInstantly(Handle{7, 1});
         (void)HashedChecksum(s);
         EXPECT_EQ(s.Create(), (Handle{7, 2}));
       }},
      {"a mark", true, [](EntityStore& s) { EXPECT_TRUE(s.Destroy(Handle{3, 1})); }},
      {"destroying the marked", true, [](EntityStore& s) { s.DestroyPending(); }},
      {"an instant destruction", true, [](EntityStore& s) { EXPECT_TRUE(s.DestroyInstantly(Handle{7, 1})); }},
      {"an add", true, [](EntityStore& s) { EXPECT_TRUE(s.Add<Health>(Handle{7, 1})); }},
      {"a set that adds", true, [](EntityStore& s) { EXPECT_EQ(s.Set(Handle{7, 1}, Health{1, 1}), SetResult::Added); }},
      {"a get that adds", true, [](EntityStore& s) { s.AddOrGet<Link>(Handle{7, 1}).Instant = 1; }},
      {"an add into a freed place", true, [](EntityStore& s) {
         // Removal and add would both drop the hash; the checksum between them makes sure the add
         // has one to drop.
         EXPECT_TRUE(s.Remove<Position>(Handle{7, 1}));
         (void)HashedChecksum(s);
         EXPECT_TRUE(s.Add<Position>(Handle{7, 1}));
       }},
      {"a removal", true, [](EntityStore& s) { EXPECT_TRUE(s.Remove<Health>(Handle{3, 1})); }},
      {"a read of the same state", true, [](EntityStore& s) { Restore(s, Snapshot(s)); }},
      {"a read of another state", true, [](EntityStore& s) {
         EntityStore other(Registry());
         other.Set(other.Create(), Position{1, 1});
         Restore(s, Snapshot(other));
       }},
      {"an assignment from a store never hashed", true, [](EntityStore& s) {
         EntityStore other(Registry());
         other.Set(other.Create(), Position{1, 1});
         s = other;
       }},
  };
  (void)HashedChecksum(store);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Copied from a store that was just hashed, so a case begins with a kept hash and cannot
    // disturb the next one.
    EntityStore s = store;
    Watch(s);
    EXPECT_TRUE(s.StructureHashKept()) << "a copy carries the kept hash";
    c.change(s);
    // Has to be asked before the next checksum, which keeps the hash again and would hide the
    // answer.
    EXPECT_EQ(s.StructureHashKept(), !c.structural);
    // Compared with a store that has no history: a hash wrongly kept after a change gives a
    // different value here.
    EXPECT_EQ(HashedChecksum(s), FreshChecksum(s));
    EXPECT_TRUE(s.StructureHashKept());
    EXPECT_EQ(HashedChecksum(s), FreshChecksum(s)) << "from the kept hash";
  }
}

// Rolling back assigns a kept copy and promoting moves one: either way the hash kept with the
// bytes is the one they had, and the first checksum after it needs no hash of the structure.
TEST_F(EntityStoreTests, CopiesAndMovesCarryTheKeptHashWithTheirBytes) {
  Populate(store);
  (void)HashedChecksum(store);
  const EntityStore saved = store;
  const std::uint64_t savedChecksum = FreshChecksum(store);
  store.Set(store.Create(), Position{3, 3});
  store.DestroyPending();
  const std::uint64_t changed = HashedChecksum(store);
  // The state must really have moved on; otherwise the checksum after the rollback would match
  // even without one.
  ASSERT_NE(changed, savedChecksum);

  // Brings back the bytes and their hashes together. Keeping the hash of the changed state would
  // pair it with the older bytes.
  store = saved;
  EXPECT_TRUE(store.StructureHashKept());
  EXPECT_TRUE(store.DataHashKept(ComponentTypeId<Position>::Value));
  EXPECT_EQ(HashedChecksum(store), savedChecksum);
  EntityStore moved = std::move(store);
  EXPECT_TRUE(moved.StructureHashKept());
  EXPECT_TRUE(moved.DataHashKept(ComponentTypeId<Health>::Value));
  EXPECT_EQ(HashedChecksum(moved), savedChecksum);
  EntityStore assigned(Registry());
  assigned = std::move(moved);
  EXPECT_EQ(HashedChecksum(assigned), savedChecksum);
  // A copy of a store whose hash was dropped keeps none either.
  Watch(assigned);
  // Removes the Health of entity 3, which changes the structure and the data of Health. The copy
  // made next must therefore lack those two hashes and still have that of Position.
  assigned.Remove<Health>(EntityHandle{3, 1});
  const EntityStore unhashed = assigned;
  EXPECT_FALSE(unhashed.StructureHashKept());
  EXPECT_FALSE(unhashed.DataHashKept(ComponentTypeId<Health>::Value));
  EXPECT_TRUE(unhashed.DataHashKept(ComponentTypeId<Position>::Value));
}

// Each kind's hash is kept until its data is reached through a mutable accessor: every path that
// can write a kind's bytes must drop that kind's hash (else the checksum misses the write), and
// reads and paths to other kinds keep it (else every checksum hashes every kind again).
TEST_F(EntityStoreTests, EveryMutableAccessDropsTheKeptHashOfItsKindAlone) {
  using Handle = EntityHandle;
  // One bit per type id, giving 1, 2, 4 and 8, so a case names a set of kinds by joining them: H |
  // W is 12.
  constexpr unsigned P = 1u << ComponentTypeId<Position>::Value;
  constexpr unsigned L = 1u << ComponentTypeId<Link>::Value;
  constexpr unsigned H = 1u << ComponentTypeId<Health>::Value;
  constexpr unsigned W = 1u << ComponentTypeId<World>::Value;
  struct Case {
    const char* why;
    unsigned dropped;  // kinds whose kept hash the change drops
    bool changes;      // whether it changes the state
    void (*change)(EntityStore& s);
  };
  const Case cases[] = {
      {"reads", 0, false, [](EntityStore& s) {
         // Reads go through a const reference because the non-const accessors hand out writable
         // references and drop the hash even if nothing is written.
         const EntityStore& c = s;
         EXPECT_EQ(c.TryGet<Position>(Handle{7, 1})->X, 7);
         EXPECT_EQ(c.Get<Position>(Handle{7, 1}).X, 7);
         EXPECT_THROW((void)c.Get<Health>(Handle{7, 1}), std::out_of_range);
         EXPECT_TRUE(s.Has<Health>(Handle{3, 1}));
         EXPECT_EQ(s.Count<World>(), 1);
         EXPECT_FALSE(s.Add<Position>(Handle{7, 1}));
         EXPECT_FALSE(s.Remove<Health>(Handle{7, 1}));
         EXPECT_EQ(c.GetSingleton<World>().Tick, 42);
         EXPECT_THROW((void)EntityStore(Registry()).GetSingleton<World>(), std::out_of_range);
         std::vector<EntityHandle> walked;
         for (auto f = c.Filter<Health, World>(); f.Next();) {
           walked.push_back(f.Entity());
           EXPECT_EQ(f.Get<Health>().Flags, 2);
           EXPECT_EQ(f.Get<World>().Tick, 42);
         }
         c.ForEach<Position>([&](EntityHandle e, const Position& p) {
           walked.push_back(e);
           // Holds because Populate gives entities 0, 6 and 7 a Position whose X equals the index.
           EXPECT_EQ(p.X, e.Index);
         });
         c.ForEach<World, Health>([&](EntityHandle e, const World&, const Health&) { walked.push_back(e); });
         // The filter finds entity 2, the Position walk adds 0, 6 and 7 in index order, and the
         // last walk finds entity 2 again.
         EXPECT_EQ(walked, (std::vector<EntityHandle>{{2, 1}, {0, 1}, {6, 2}, {7, 1}, {2, 1}}));
       }},
      {"a cache's mark", P, false, [](EntityStore& s) { s.DataReached(ComponentTypeId<Position>::Value); }},
      {"TryGet", P, true, [](EntityStore& s) { s.TryGet<Position>(Handle{7, 1})->X = 1; }},
      {"Get", H, true, [](EntityStore& s) { s.Get<Health>(Handle{3, 1}).Value = 5; }},
      {"GetComponent by type id", P, true, [](EntityStore& s) {
         static_cast<Position*>(s.GetComponent(ComponentTypeId<Position>::Value, Handle{6, 2}))->Y = 2;
       }},
      {"AddOrGet of a held component", L, true, [](EntityStore& s) { s.AddOrGet<Link>(Handle{4, 1}).Instant = 1; }},
      {"Set of a held component", H, true, [](EntityStore& s) {
         EXPECT_EQ(s.Set(Handle{2, 1}, Health{9, 9}), SetResult::Updated);
       }},
      {"TryGetSingleton", W, true, [](EntityStore& s) { s.TryGetSingleton<World>()->Tick = 43; }},
      {"GetSingleton", W, true, [](EntityStore& s) { s.GetSingleton<World>().Tick = 44; }},
      {"a filter's first kind", P, true, [](EntityStore& s) {
         for (auto f = s.Filter<Position>(); f.Next();) f.Reached<Position>().X += 1;
       }},
      {"a filter's other kind", W, true, [](EntityStore& s) {
         // Health is part of the filter but is not fetched, so it keeps its hash and World alone
         // loses it.
         for (auto f = s.Filter<Health, World>(); f.Next();) f.Get<World>().Tick = 1;
       }},
      {"a filter's other kind reached", W, true, [](EntityStore& s) {
         for (auto f = s.Filter<Health, World>(); f.Next();) f.Reached<World>().Tick = 2;
       }},
      {"ForEach", H | W, true, [](EntityStore& s) {
         // The body leaves World alone, but ForEach passes a writable reference to it as well, so
         // its hash must be dropped too.
         s.ForEach<Health, World>([](EntityHandle, Health& h, World&) { h.Flags ^= 1; });
       }},
      {"a walk's driver component", P, true, [](EntityStore& s) {
         const std::int32_t ids[] = {ComponentTypeId<Position>::Value};
         // A walk given its kinds as run-time ids. Its first stop is entity 0, whose X goes from 0
         // to 5.
         ComponentWalk walk(s, ids);
         ASSERT_TRUE(walk.Next());
         static_cast<Position*>(walk.DriverComponent())->X = 5;
       }},
      {"an add", H, true, [](EntityStore& s) { EXPECT_TRUE(s.Add<Health>(Handle{7, 1})); }},
      {"a set that adds", L, true, [](EntityStore& s) {
         EXPECT_EQ(s.Set(Handle{7, 1}, Link{Handle{7, 1}, 0}), SetResult::Added);
       }},
      {"a removal", P, true, [](EntityStore& s) { EXPECT_TRUE(s.Remove<Position>(Handle{7, 1})); }},
      {"destroying the marked", P | L | H, true, [](EntityStore& s) { s.DestroyPending(); }},
      {"an instant destruction", H | W, true, [](EntityStore& s) { EXPECT_TRUE(s.DestroyInstantly(Handle{2, 1})); }},
      {"a read", P | L | H | W, true, [](EntityStore& s) {
         // The source holds one of each kind, so that every kind's data is replaced and every hash
         // has to go.
         EntityStore other(Registry());
         other.Set(other.Create(), Position{1, 1});
         other.Set(other.Create(), Link{});
         other.Set(other.Create(), Health{});
         other.Set(other.Create(), World{});
         Restore(s, Snapshot(other));
       }},
      {"an assignment from a store never hashed", P | L | H | W, true, [](EntityStore& s) {
         EntityStore other(Registry());
         for (int i = 0; i < 8; ++i) other.Set(other.Create(), Position{i, i});
         other.Set(other.Create(), Link{});
         other.Set(other.Create(), Health{});
         other.Set(other.Create(), World{});
         s = other;
       }},
  };
  Populate(store);
  const std::uint64_t before = HashedChecksum(store);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EntityStore s = store;
    Watch(s);
    c.change(s);
    for (std::int32_t typeId = 0; typeId < Registry().Count(); ++typeId) {
      // A kind's hash must be kept exactly when its bit is clear. For a mask of 12, types 0 and 1
      // keep theirs while types 2 and 3 do not.
      EXPECT_EQ(s.DataHashKept(typeId), (c.dropped & (1u << typeId)) == 0) << Registry().Kind(typeId).Name;
    }
    const std::uint64_t after = HashedChecksum(s);
    // Confirms that a case marked as changing the state does so, and that a dropped hash by itself
    // leaves the checksum as it was.
    EXPECT_EQ(after != before, c.changes);
    EXPECT_EQ(after, FreshChecksum(s));
    for (std::int32_t typeId = 0; typeId < Registry().Count(); ++typeId) EXPECT_TRUE(s.DataHashKept(typeId));
  }
}

TEST_F(EntityStoreTests, AReadingWalkVisitsWhatTheWalkVisitsInEntityOrder) {
  std::vector<EntityHandle> entities;
  for (int i = 0; i < 60; ++i) entities.push_back(store.Create());
  // Added out of index order, with gaps and a reused slot.
  for (int i = 59; i >= 0; --i) {
    if (i % 2 == 0) store.Set(entities[static_cast<std::size_t>(i)], Position{i, 0});
    if (i % 3 == 0) store.Set(entities[static_cast<std::size_t>(i)], Health{i, 0});
  }
  store.DestroyInstantly(entities[12]);
  // Slot 12 is reused by an entity with Health but no Position, so it belongs in the Health walk
  // and not in the one that needs both.
  store.Set(store.Create(), Health{99, 0});
  const EntityStore& reading = store;
  // Takes its argument as auto because filters over different kinds, and over const and non-const
  // stores, may differ in type.
  auto walk = [](auto filter) {
    std::vector<EntityHandle> seen;
    while (filter.Next()) seen.push_back(filter.Entity());
    return seen;
  };
  const std::vector<EntityHandle> both = walk(store.Filter<Health, Position>());
  // The multiples of 6 from 0 to 54 are ten entities; losing 12 leaves nine.
  EXPECT_EQ(both.size(), 9u) << "multiples of 6 below 60, but 12";
  EXPECT_EQ(walk(reading.Filter<Health, Position>()), both);
  EXPECT_EQ(walk(reading.Filter<Position, Health>()), both) << "whichever kind drives";
  EXPECT_EQ(walk(reading.Filter<Health>()), walk(store.Filter<Health>()));
  EXPECT_TRUE(walk(reading.Filter<World>()).empty());
}

// The hash covers a kind's places block by block, so a write to the last place in use of a
// later block, and one to a freed (zeroed) place taken again, both reach it.
TEST_F(EntityStoreTests, AKindsHashCoversEveryPlaceInUse) {
  std::vector<EntityHandle> held;
  // Eleven places are used, 0 to 10. Blocks 0, 1 and 2 hold seven of them, so places 7 to 10 lie
  // in block 3 and place 10 is the last in use.
  for (int i = 0; i < 11; ++i) {
    held.push_back(store.Create());
    store.Set(held.back(), Position{i, i});
  }
  const std::uint64_t first = HashedChecksum(store);
  store.Get<Position>(held.back()).Y = -1;  // place 10, in block 3
  const std::uint64_t written = HashedChecksum(store);
  EXPECT_NE(written, first);
  EXPECT_EQ(written, FreshChecksum(store));
  store.Remove<Position>(held[4]);
  const std::uint64_t removed = HashedChecksum(store);
  EXPECT_EQ(removed, FreshChecksum(store));
  // The freed place had been zeroed and is filled again with a Y of 40, so the checksum must move
  // away from the one taken while it was empty.
  store.Set(held[4], Position{4, 40});
  EXPECT_NE(HashedChecksum(store), removed);
  EXPECT_EQ(HashedChecksum(store), FreshChecksum(store));
}

#ifndef NDEBUG
// A pointer taken before a checksum and written after it bypasses the marks; debug builds compute
// every kept hash again and stop, naming the kind.
TEST_F(EntityStoreTests, AWriteThatBypassesTheMarksAbortsTheNextChecksumInDebugBuilds) {
  Populate(store);
  // Taking the reference drops the hash of Position, but the checksum that follows keeps a new
  // one, and the later write through the old reference goes unnoticed.
  Position& held = store.Get<Position>(EntityHandle{7, 1});
  (void)HashedChecksum(store);
  held.X = 1;
  // The statement runs in a child process, so the abort does not end the test program, and its
  // error output must contain the given text.
  EXPECT_DEATH((void)HashedChecksum(store), "kept hash of Position");
}
#endif

// A table of component addresses is kept while the stamp holds, so every change of layout must
// renew it, and no state of another store may share it; writing a component's fields is no change.
TEST_F(EntityStoreTests, LayoutStampMarksEveryChangeOfLayout) {
  const EntityHandle a = store.Create();
  store.AddOrGet<Position>(a);
  const EntityHandle b = store.Create();
  store.AddOrGet<Position>(b);
  store.AddOrGet<Health>(b);
  // Taken before the cases run, so the reading case puts back exactly the state its copy started
  // from.
  const Bytes snapshot = Snapshot(store);
  struct Case {
    const char* why;
    // Concerns where components lie, not what they hold. Creating an entity without components
    // therefore leaves the stamp as it is.
    bool changesLayout;
    void (*change)(EntityStore& s, EntityHandle a, EntityHandle b, const Bytes& snapshot);
  };
  const Case cases[] = {
      {"writing a field", false, [](EntityStore& s, EntityHandle a, EntityHandle, const Bytes&) {
         s.Get<Position>(a).X = 7;
       }},
      {"an entity without components", false, [](EntityStore& s, EntityHandle, EntityHandle, const Bytes&) {
         (void)s.Create();
       }},
      {"an add", true, [](EntityStore& s, EntityHandle a, EntityHandle, const Bytes&) { s.AddOrGet<Health>(a); }},
      {"a removal", true, [](EntityStore& s, EntityHandle, EntityHandle b, const Bytes&) { s.Remove<Health>(b); }},
      {"an instant destruction", true,
       [](EntityStore& s, EntityHandle a, EntityHandle, const Bytes&) { s.DestroyInstantly(a); }},
      {"a read of the same state", true,
       [](EntityStore& s, EntityHandle, EntityHandle, const Bytes& bytes) { Restore(s, bytes); }},
      {"a copy of itself taken before", true, [](EntityStore& s, EntityHandle, EntityHandle, const Bytes&) {
         // The bytes come back unchanged, yet the stamp must still be renewed, because an
         // assignment counts as a change of layout whatever it brings.
         const EntityStore copy = s;
         s = copy;
       }},
      {"a checksum", false, [](EntityStore& s, EntityHandle a, EntityHandle, const Bytes&) {
         s.Get<Position>(a).X = 8;
         (void)HashedChecksum(s);
       }},
  };
  for (const Case& c : cases) {
    EntityStore s = store;
    // If copies shared a stamp, addresses gathered from one store could be taken as valid for the
    // other.
    EXPECT_NE(s.LayoutStamp(), store.LayoutStamp()) << "a copy has a stamp of its own";
    const std::uint64_t before = s.LayoutStamp();
    c.change(s, a, b, snapshot);
    EXPECT_EQ(s.LayoutStamp() != before, c.changesLayout) << c.why;
  }
}

}  // namespace
}  // namespace lockstep
