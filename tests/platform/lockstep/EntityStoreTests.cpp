#include "platform/lockstep/EntityStore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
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
  EntityStore* Store = nullptr;
  std::vector<std::string> Lines;
};

std::string Text(EntityHandle e) { return std::to_string(e.Index) + "." + std::to_string(e.Version); }

void LogRemoval(void* context, const char* kind, EntityHandle entity) {
  auto& log = *static_cast<HookLog*>(context);
  // The dying entity no longer exists, yet its later kinds can still be read.
  std::string line = std::string(kind) + " " + Text(entity) + (log.Store->Exists(entity) ? " exists" : "") +
                     (log.Store->Has<Health>(entity) ? " +health" : "");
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
          LogRemoval(context, "Link", e);
          const auto& link = *static_cast<const Link*>(c);
          EntityStore& store = *static_cast<HookLog*>(context)->Store;
          if (link.Instant != 0) {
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
    r.Register<World>("World", ComponentFlags::Singleton,
                      [](BitStream& s, void* c) { s.Serialize(static_cast<World*>(c)->Tick); });
    return r;
  }();
  return registry;
}

class EntityStoreTests : public ::testing::Test {
 protected:
  EntityStoreTests() { Watch(store); }

  void Watch(EntityStore& s) {
    log.Store = &s;
    s.SetHookContext(&log);
  }
  std::vector<std::string> TakeLog() { return std::exchange(log.Lines, {}); }

  HookLog log;
  EntityStore store{Registry()};
};

Bytes Snapshot(EntityStore& s) {
  BitStream writer = BitStream::Writer();
  s.Serialize(writer);
  return writer.TakeBytes();
}

void Restore(EntityStore& s, const Bytes& bytes) {
  BitStream reader = BitStream::Reader(bytes);
  s.Serialize(reader);
}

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
  store.Set(e, Link{EntityHandle::None, 0});
  store.Set(e, Position{1, 2});

  EXPECT_TRUE(store.Destroy(e));
  EXPECT_TRUE(store.Destroy(e)) << "marking twice is one mark";
  EXPECT_TRUE(store.Exists(e));
  EXPECT_TRUE(store.IsDestroyPending(e));
  EXPECT_EQ(store.Get<Position>(e).Y, 2) << "components stay readable until the destroy point";
  EXPECT_TRUE(TakeLog().empty());

  store.DestroyPending();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Position 0.1 +health", "Link 0.1 +health", "Health 0.1"}));
  EXPECT_FALSE(store.Exists(e));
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
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Link 0.1", "Link 1.1", "Health 3.1", "Health 2.1"}));
  EXPECT_EQ(store.EntityCount(), 0);

  // A mark whose entity was destroyed at once must not reach the slot's next occupant.
  const EntityHandle marked = store.Create();
  store.Destroy(marked);
  store.DestroyInstantly(marked);
  const EntityHandle reused = store.Create();
  ASSERT_EQ(reused.Index, marked.Index);
  store.DestroyPending();
  EXPECT_TRUE(store.Exists(reused));
}

TEST_F(EntityStoreTests, DestroyInstantlyRunsTheHooksAtOnce) {
  const EntityHandle e = store.Create();
  store.Set(e, Health{5, 0});
  store.Set(e, Position{0, 0});
  EXPECT_TRUE(store.DestroyInstantly(e));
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
  s.DestroyInstantly(e[6]);
  e[1] = s.Create();  // slot 6, version 2
  s.Set(e[7], Position{7, -7});
  s.Set(e[0], Position{0, 100});
  s.Set(e[1], Position{6, 66});
  s.Set(e[3], Health{-3, 0x81});
  s.Set(e[2], Health{std::numeric_limits<std::int64_t>::min(), 2});
  s.Set(e[4], Link{e[3], 0});
  s.Set(e[2], World{42});
  s.Destroy(e[4]);
  s.Destroy(e[0]);
}

TEST_F(EntityStoreTests, SerializeRoundTripRebuildsTheSameStore) {
  Populate(store);
  TakeLog();
  const Bytes bytes = Snapshot(store);

  BitStream measurer = BitStream::Measurer();
  store.Serialize(measurer);
  EXPECT_EQ((measurer.BitPosition() + 7) / 8, bytes.size());

  EntityStore read(Registry());
  read.Create();  // whatever the reader held is replaced
  Restore(read, bytes);
  EXPECT_EQ(Snapshot(read), bytes);
  EXPECT_EQ(read.EntityCount(), store.EntityCount());
  EXPECT_EQ(read.Get<Health>(EntityHandle{2, 1}).Value, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(read.Get<Position>(EntityHandle{6, 2}).Y, 66);
  EntityHandle holder;
  ASSERT_NE(read.TryGetSingleton<World>(&holder), nullptr);
  EXPECT_EQ(holder, (EntityHandle{2, 1}));

  // Same behaviour afterwards: the same destructions in the same order, the same handles.
  const auto continueWith = [&](EntityStore& s) {
    Watch(s);
    s.DestroyPending();
    std::vector<std::string> lines = TakeLog();
    for (int i = 0; i < 4; ++i) lines.push_back(Text(s.Create()));
    return lines;
  };
  const std::vector<std::string> originalLog = continueWith(store);
  const std::vector<std::string> readLog = continueWith(read);
  EXPECT_EQ(originalLog, (std::vector<std::string>{"Link 4.1", "Position 0.1", "Health 3.1", "3.2", "0.2", "4.2",
                                                   "1.2"}));
  EXPECT_EQ(readLog, originalLog);
  EXPECT_EQ(Snapshot(read), Snapshot(store));
}

TEST_F(EntityStoreTests, CopiesAreIndependent) {
  Populate(store);
  const Bytes before = Snapshot(store);

  EntityStore copy = store;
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
  EXPECT_NE(changed, before);
}

// A component stays at its address while others of its kind and of every other kind come and go,
// and a freed place is zeroed before it is reused.
TEST_F(EntityStoreTests, ComponentReferencesSurviveAddsAndRemovalsOfOtherComponents) {
  const EntityHandle held = store.Create();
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
  for (int i = 0; i < 500; i += 2) store.Remove<Position>(others[static_cast<std::size_t>(i)]);
  for (int i = 0; i < 500; i += 2) EXPECT_EQ(store.AddOrGet<Position>(others[static_cast<std::size_t>(i)]).X, 0);
  position.X += 1;
  health.Value = 9;
  EXPECT_EQ(&store.Get<Position>(held), &position);
  EXPECT_EQ(store.Get<Position>(held).X, 42);
  EXPECT_EQ(store.Get<Health>(held).Value, 9);
  EXPECT_EQ(store.Get<Position>(others[1]).X, 1);
  EXPECT_EQ(store.Count<Position>(), 501);
}

// The snapshot layout, written field by field so each case can break one rule.
struct Layout {
  std::optional<std::uint32_t> slotCount;
  std::vector<std::pair<std::int32_t, std::uint8_t>> slots;  // version, state (0 free, 1 alive, 2 pending)
  std::uint8_t spare = 0;  // the middle spare byte of slot 1, zero in every stored slot
  std::vector<std::int32_t> freeList;
  std::vector<std::int32_t> marks;
  std::optional<std::uint32_t> positionCount;
  std::vector<std::vector<std::int32_t>> owners = std::vector<std::vector<std::int32_t>>(4);  // per kind
  // Positions' places by list position (0, 1, ... when empty), their free places and the byte
  // stored in the first free place; the version written for the first position's owner.
  std::vector<std::int32_t> positionPlaces;
  std::vector<std::int32_t> positionFreePlaces;
  std::uint8_t freePlaceByte = 0;
  std::optional<std::int32_t> firstOwnerVersion;
  std::optional<std::uint32_t> positionPlaceCount;
};

Bytes Write(const Layout& layout) {
  BitStream s = BitStream::Writer();
  std::uint32_t n = layout.slotCount.value_or(static_cast<std::uint32_t>(layout.slots.size()));
  s.Serialize(n);
  for (std::size_t i = 0; i < layout.slots.size(); ++i) {
    auto [version, state] = layout.slots[i];
    s.Serialize(version);
    s.Serialize(state);
    std::uint8_t spares[3] = {0, i == 1 ? layout.spare : std::uint8_t{0}, 0};
    for (std::uint8_t& spare : spares) s.Serialize(spare);
  }
  for (const auto* list : {&layout.freeList, &layout.marks}) {
    n = static_cast<std::uint32_t>(list->size());
    s.Serialize(n);
    for (std::int32_t index : *list) s.Serialize(index);
  }
  // Per kind: count, places handed out, free places; then each kind's lists and place bytes.
  const auto placesOf = [&](std::int32_t typeId) {
    std::vector<std::int32_t> places = typeId == 0 ? layout.positionPlaces : std::vector<std::int32_t>{};
    for (std::size_t i = places.size(); i < layout.owners[static_cast<std::size_t>(typeId)].size(); ++i) {
      places.push_back(static_cast<std::int32_t>(i));
    }
    return places;
  };
  const auto freeOf = [&](std::int32_t typeId) { return typeId == 0 ? layout.positionFreePlaces : std::vector<std::int32_t>{}; };
  std::uint32_t placeCounts[4] = {};
  for (std::int32_t typeId = 0; typeId < 4; ++typeId) {
    const auto& owners = layout.owners[static_cast<std::size_t>(typeId)];
    n = typeId == 0 ? layout.positionCount.value_or(static_cast<std::uint32_t>(owners.size()))
                    : static_cast<std::uint32_t>(owners.size());
    std::uint32_t freeCount = static_cast<std::uint32_t>(freeOf(typeId).size());
    std::uint32_t places = n + freeCount;
    if (typeId == 0) places = layout.positionPlaceCount.value_or(places);
    placeCounts[typeId] = places;
    s.Serialize(n);
    s.Serialize(places);
    s.Serialize(freeCount);
  }
  for (std::int32_t typeId = 0; typeId < 4; ++typeId) {
    if (placeCounts[typeId] == 0) continue;
    const auto& owners = layout.owners[static_cast<std::size_t>(typeId)];
    for (std::size_t i = 0; i < owners.size(); ++i) {
      std::int32_t index = owners[i];
      std::int32_t version = index >= 0 && static_cast<std::size_t>(index) < layout.slots.size()
                                 ? layout.slots[static_cast<std::size_t>(index)].first
                                 : 1;
      if (typeId == 0 && i == 0 && layout.firstOwnerVersion) version = *layout.firstOwnerVersion;
      s.Serialize(index);
      s.Serialize(version);
    }
    for (std::int32_t place : placesOf(typeId)) s.Serialize(place);
    const auto freePlaces = freeOf(typeId);
    for (std::int32_t place : freePlaces) s.Serialize(place);
    const auto size = static_cast<std::uint32_t>(Registry().Kind(typeId).Size);
    // The bytes of the places the lists name, whatever count the table claims.
    const auto written = static_cast<std::uint32_t>(placesOf(typeId).size() + freePlaces.size());
    for (std::uint32_t place = 0; place < written; ++place) {
      for (std::uint32_t b = 0; b < size; ++b) {
        std::uint8_t byte = !freePlaces.empty() && place == static_cast<std::uint32_t>(freePlaces[0]) && b == 0
                                ? layout.freePlaceByte
                                : std::uint8_t{0};
        s.Serialize(byte);
      }
    }
  }
  return s.TakeBytes();
}

Layout ValidLayout() {
  Layout l;
  l.slots = {{1, 1}, {2, 0}, {1, 2}, {3, 0}};
  l.freeList = {3, 1};
  l.marks = {2};
  l.owners = {{0, 2}, {}, {2}, {0}};
  return l;
}

TEST_F(EntityStoreTests, MalformedSnapshotsThrowAndLeaveTheStoreAsItWas) {
  {
    EntityStore valid(Registry());
    ASSERT_NO_THROW(Restore(valid, Write(ValidLayout())));
    EXPECT_TRUE(valid.IsDestroyPending(EntityHandle{2, 1}));
    EXPECT_EQ(valid.Create(), (EntityHandle{1, 2}));
    // A free place of its own, zero, is restored and reused first.
    Layout withFree = ValidLayout();
    withFree.positionPlaces = {2, 0};
    withFree.positionFreePlaces = {1};
    EntityStore holes(Registry());
    ASSERT_NO_THROW(Restore(holes, Write(withFree)));
    EXPECT_EQ(Write(withFree), Snapshot(holes));
  }

  struct MalformedCase {
    const char* why;
    void (*breakIt)(Layout&);
  };
  const MalformedCase cases[] = {
      {"a slot count the input cannot hold", [](Layout& l) { l.slotCount = 0xFFFFFFFFu; }},
      {"a component count the input cannot hold", [](Layout& l) { l.positionCount = 0x7FFFFFFFu; }},
      {"version 0 would let None name a slot", [](Layout& l) { l.slots[0].first = 0; }},
      {"a negative version", [](Layout& l) { l.slots[1].first = -5; }},
      {"an unknown slot state", [](Layout& l) { l.slots[0].second = 3; }},
      {"a slot whose spare bytes are not zero", [](Layout& l) { l.spare = 1; }},
      {"a free slot missing from the free list", [](Layout& l) { l.freeList = {3}; }},
      {"a live slot on the free list", [](Layout& l) { l.freeList = {3, 0}; }},
      {"a free slot listed twice", [](Layout& l) { l.freeList = {3, 3}; }},
      {"a free-list index past the table", [](Layout& l) { l.freeList = {3, 4}; }},
      {"a negative free-list index", [](Layout& l) { l.freeList = {3, -1}; }},
      {"a pending slot without its mark", [](Layout& l) { l.marks = {}; }},
      {"a mark on a live slot", [](Layout& l) { l.marks = {0}; }},
      {"a mark past the table", [](Layout& l) { l.marks = {0x7FFFFFFF}; }},
      {"a component on a free slot", [](Layout& l) { l.owners[0] = {0, 1}; }},
      {"a component entity past the table", [](Layout& l) { l.owners[0] = {0, 4}; }},
      {"a negative component entity", [](Layout& l) { l.owners[2] = {-1}; }},
      {"component entities out of order", [](Layout& l) { l.owners[0] = {2, 0}; }},
      {"two components on one entity", [](Layout& l) { l.owners[0] = {0, 0}; }},
      {"a singleton held twice", [](Layout& l) { l.owners[3] = {0, 2}; }},
      {"an owner's version that is not its slot's", [](Layout& l) { l.firstOwnerVersion = 2; }},
      {"a place named twice", [](Layout& l) { l.positionPlaces = {1, 1}; }},
      {"a place past those handed out", [](Layout& l) { l.positionPlaces = {0, 2}; }},
      {"a negative place", [](Layout& l) { l.positionPlaces = {-1, 0}; }},
      {"a free place that is also in use", [](Layout& l) { l.positionFreePlaces = {0}; }},
      {"a free place holding bytes", [](Layout& l) {
         l.positionFreePlaces = {2};
         l.freePlaceByte = 1;
       }},
      {"places that do not add up", [](Layout& l) { l.positionPlaceCount = 3; }},
      {"more places than the input holds", [](Layout& l) {
         l.positionFreePlaces = {2};
         l.positionPlaceCount = 0x7FFFFFFFu;
       }},
  };

  Populate(store);
  const Bytes before = Snapshot(store);
  for (const MalformedCase& c : cases) {
    Layout layout = ValidLayout();
    c.breakIt(layout);
    EXPECT_THROW(Restore(store, Write(layout)), BitStreamError) << c.why;
    EXPECT_EQ(Snapshot(store), before) << c.why;
  }
}

TEST_F(EntityStoreTests, EveryTruncationOfASnapshotThrows) {
  Populate(store);
  const Bytes bytes = Snapshot(store);
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    // A copy of exactly that length, so reading past it is caught by the sanitizer as well.
    const Bytes truncated(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    EntityStore target(Registry());
    EXPECT_THROW(Restore(target, truncated), BitStreamError) << length << " of " << bytes.size() << " bytes";
  }
}


// A table of component addresses is kept while the stamp holds, so every change of layout must
// renew it, and no state of another store may share it; writing a component's fields is no change.
TEST_F(EntityStoreTests, LayoutStampMarksEveryChangeOfLayout) {
  const EntityHandle a = store.Create();
  store.AddOrGet<Position>(a);
  const EntityHandle b = store.Create();
  store.AddOrGet<Position>(b);
  store.AddOrGet<Health>(b);
  const Bytes snapshot = Snapshot(store);
  struct Case {
    const char* why;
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
         const EntityStore copy = s;
         s = copy;
       }},
  };
  for (const Case& c : cases) {
    EntityStore s = store;
    EXPECT_NE(s.LayoutStamp(), store.LayoutStamp()) << "a copy has a stamp of its own";
    const std::uint64_t before = s.LayoutStamp();
    c.change(s, a, b, snapshot);
    EXPECT_EQ(s.LayoutStamp() != before, c.changesLayout) << c.why;
  }
}

}  // namespace
}  // namespace lockstep
