/*
 * Exercises component handling in EntityStore: adding, setting, looking up, removing, walking,
 * singletons and alignment. The local kinds get their type ids from ComponentTypeId
 * specialisations, and Registry builds one shared registry that pairs them with serializers and
 * hooks. The fixture passes its Hooks object to the store as context, so the hooks append text
 * lines that a test fetches with TakeLog and compares in order. Table-driven tests build a new
 * store for each case, because the call under test changes the state it starts from.
 */
#include "platform/lockstep/ComponentStore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/lockstep/BitStream.h"
#include "platform/lockstep/EntityStore.h"

namespace lockstep {
namespace {

// The one kind here with both an added and a removed hook, so its values show up in the log as
// text.
struct Position {
  std::int32_t X;
  std::int32_t Y;
};
struct Velocity {
  std::int32_t X;
};
struct Tag {
  std::uint8_t Value;
};
// The alignas raises the alignment to 16, so the 17 bytes of members are padded to a size of 32. A
// place that starts off a 16-byte boundary shows up in the alignment test.
struct alignas(16) Wide {
  std::uint64_t A;
  std::uint64_t B;
  std::uint8_t C;
};
struct World {
  std::int32_t Tick;
};
// Larger than what a removed hook's copy keeps on the stack.
struct Blob {
  std::uint8_t Bytes[3000];
};

}  // namespace

// A specialisation must be declared in a namespace that encloses the primary template, so the
// unnamed namespace is closed before these and reopened after them. The ids run from 0 without
// gaps, in the order in which Registry registers the kinds.
template <>
struct ComponentTypeId<Position> {
  static constexpr std::int32_t Value = 0;
};
template <>
struct ComponentTypeId<Velocity> {
  static constexpr std::int32_t Value = 1;
};
template <>
struct ComponentTypeId<Tag> {
  static constexpr std::int32_t Value = 2;
};
template <>
struct ComponentTypeId<Wide> {
  static constexpr std::int32_t Value = 3;
};
template <>
struct ComponentTypeId<World> {
  static constexpr std::int32_t Value = 4;
};
template <>
struct ComponentTypeId<Blob> {
  static constexpr std::int32_t Value = 5;
};

namespace {

// Hook context: the hooks log what they see and may run an extra action on the store.
struct Hooks {
  EntityStore* Store = nullptr;
  std::vector<std::string> Log;
  // Run by Position's removed hook after it has logged. While it is empty, the hook logs and does
  // nothing more.
  std::function<void(EntityHandle)> OnRemoved;
};

// Tag, Wide and Blob pass this to Register, which is given a serializer for each kind; no field is
// read or written through it.
void SerializeNothing(BitStream&, void*) {}

// The context must point to a Hooks object, since it is cast back without a check. A line holds
// the event, the entity's index and both fields: setting {9, 8} on entity 0 logs "added 0 9,8".
// The version is left out.
void LogPosition(void* context, const char* what, EntityHandle e, const void* component) {
  const auto& p = *static_cast<const Position*>(component);
  static_cast<Hooks*>(context)->Log.push_back(std::string(what) + " " + std::to_string(e.Index) + " " +
                                              std::to_string(p.X) + "," + std::to_string(p.Y));
}

// The static is built on the first call and then shared, so two stores in a test have the same
// kinds and one can read what the other wrote.
const ComponentRegistry& Registry() {
  static const ComponentRegistry registry = [] {
    ComponentRegistry r;
    r.Register<Position>(
        "Position", ComponentFlags::None,
        [](BitStream& s, void* c) {
          s.Serialize(static_cast<Position*>(c)->X);
          s.Serialize(static_cast<Position*>(c)->Y);
        },
        [](void* context, EntityHandle e, void* c) { LogPosition(context, "added", e, c); },
        [](void* context, EntityHandle e, void* c) {
          // Logging comes before the action, so removals made by the action appear after the one
          // that caused them.
          LogPosition(context, "removed", e, c);
          if (auto& action = static_cast<Hooks*>(context)->OnRemoved) action(e);
        });
    r.Register<Velocity>("Velocity", ComponentFlags::None,
                         [](BitStream& s, void* c) { s.Serialize(static_cast<Velocity*>(c)->X); });
    r.Register<Tag>("Tag", ComponentFlags::None, SerializeNothing);
    r.Register<Wide>("Wide", ComponentFlags::None, SerializeNothing);
    r.Register<World>("World", ComponentFlags::Singleton,
                      [](BitStream& s, void* c) { s.Serialize(static_cast<World*>(c)->Tick); });
    // The null argument is the added hook, so adding a Blob logs nothing. The removed hook logs
    // the first and the last byte, which shows whether the copy it was given is complete at both
    // ends.
    r.Register<Blob>("Blob", ComponentFlags::None, SerializeNothing, nullptr, [](void* context, EntityHandle, void* c) {
      const auto& blob = *static_cast<const Blob*>(c);
      static_cast<Hooks*>(context)->Log.push_back("removed blob " + std::to_string(blob.Bytes[0]) + "," +
                                                  std::to_string(blob.Bytes[sizeof(blob.Bytes) - 1]));
    });
    return r;
  }();
  return registry;
}

// GoogleTest constructs a new fixture for each test, so a test starts with an empty store, an
// empty log and no removal action.
class ComponentStoreTests : public ::testing::Test {
 protected:
  ComponentStoreTests() {
    hooks.Store = &store;
    store.SetHookContext(&hooks);
  }
  // Moves the lines out and leaves the log empty, so the next comparison covers just the hooks run
  // since this call.
  std::vector<std::string> TakeLog() { return std::exchange(hooks.Log, {}); }
  // On a store that has created nothing yet, the handles get indices 0 to count - 1 in order. The
  // tests rely on this when they treat e[i] as the entity with index i.
  std::vector<EntityHandle> CreateEntities(int count) {
    std::vector<EntityHandle> entities;
    for (int i = 0; i < count; ++i) entities.push_back(store.Create());
    return entities;
  }

  // Declared before the store and so destroyed after it, which keeps the context address valid for
  // the store's whole life.
  Hooks hooks;
  EntityStore store{Registry()};
};

// Records indices in visiting order without versions, so two stores can be compared by the order
// in which they walk.
std::vector<std::int32_t> VisitedPositions(EntityStore& store) {
  std::vector<std::int32_t> visited;
  store.ForEach<Position>([&](EntityHandle e, Position&) { visited.push_back(e.Index); });
  return visited;
}

TEST_F(ComponentStoreTests, AddAndSetResultsByEntityAndPresence) {
  enum class Target : std::uint8_t { Live, LiveWithComponent, Pending, Destroyed, None, OutOfRange };
  struct AddSetCase {
    const char* why;
    Target target;
    bool added;           // Add's result
    SetResult setResult;  // Set's result on a fresh store in the same state
    // The value -1 stands for TryGet returning null; the cases that leave a component expect 0 or
    // 5, so the two cannot be confused.
    std::int32_t xAfterAdd;
  };
  const AddSetCase cases[] = {
      {"a live entity without the component takes a zeroed one", Target::Live, true, SetResult::Added, 0},
      {"a present component is kept as it is", Target::LiveWithComponent, false, SetResult::Updated, 5},
      {"an entity marked for destruction still exists", Target::Pending, true, SetResult::Added, 0},
      {"a destroyed entity's handle", Target::Destroyed, false, SetResult::EntityDoesNotExist, -1},
      {"None", Target::None, false, SetResult::EntityDoesNotExist, -1},
      {"an index past the table", Target::OutOfRange, false, SetResult::EntityDoesNotExist, -1},
  };
  for (const AddSetCase& c : cases) {
    // Set and Add are tried on separate stores, since whichever ran first would change whether the
    // component is present for the other.
    for (const bool viaSet : {false, true}) {
      EntityStore s(Registry());
      Hooks h;
      s.SetHookContext(&h);
      EntityHandle e = s.Create();
      switch (c.target) {
        case Target::LiveWithComponent: s.Set(e, Position{5, 5}); break;
        // Marks the entity without calling DestroyPending, so it still exists when the call under
        // test runs.
        case Target::Pending: s.Destroy(e); break;
        case Target::Destroyed: s.DestroyInstantly(e); break;
        case Target::None: e = EntityHandle::None; break;
        // One entity was created, so slot 0 is the whole table and index 7 lies beyond it.
        case Target::OutOfRange: e = EntityHandle{7, 1}; break;
        case Target::Live: break;
      }
      // Drops the lines logged by the setup, such as the added line of the LiveWithComponent case.
      h.Log.clear();
      if (viaSet) {
        EXPECT_EQ(s.Set(e, Position{9, 8}), c.setResult) << c.why;
        if (c.setResult != SetResult::EntityDoesNotExist) {
          EXPECT_EQ(s.Get<Position>(e).Y, 8) << c.why;
        }
        // The added hook sees the value Set wrote.
        const bool hooked = c.setResult == SetResult::Added;
        // A set that updates a component already there runs no added hook, so its log must stay
        // empty like that of a refused set.
        EXPECT_EQ(h.Log, hooked ? std::vector<std::string>{"added " + std::to_string(e.Index) + " 9,8"}
                                : std::vector<std::string>{})
            << c.why;
      } else {
        EXPECT_EQ(s.Add<Position>(e), c.added) << c.why;
        const Position* p = s.TryGet<Position>(e);
        EXPECT_EQ(p == nullptr ? -1 : p->X, c.xAfterAdd) << c.why;
        EXPECT_EQ(h.Log.size(), c.added ? 1u : 0u) << c.why;
      }
    }
  }
}

// Both freed places held negative numbers, so a place handed out again with its old bytes would
// show -1 or -2 where 0 is expected.
TEST_F(ComponentStoreTests, AddZeroesTheComponentEvenWhereAnotherOneWas) {
  const auto e = CreateEntities(3);
  store.Set(e[1], Position{-1, -1});
  store.Set(e[2], Position{-2, -2});
  store.Remove<Position>(e[1]);
  store.DestroyInstantly(e[2]);
  ASSERT_TRUE(store.Add<Position>(e[1]));
  EXPECT_EQ(store.Get<Position>(e[1]).X, 0);
  const EntityHandle reused = store.Create();
  ASSERT_TRUE(store.Add<Position>(reused));
  EXPECT_EQ(store.Get<Position>(reused).Y, 0);
}

TEST_F(ComponentStoreTests, LookUpsNeverReachAnotherEntitysComponent) {
  const EntityHandle old = store.Create();
  store.Set(old, Position{1, 1});
  store.DestroyInstantly(old);
  const EntityHandle reused = store.Create();
  // Without the same index the look-ups below would prove nothing: the old handle {0, 1} and the
  // new one {0, 2} must differ in version alone.
  ASSERT_EQ(reused.Index, old.Index);
  store.Set(reused, Position{2, 2});

  EXPECT_EQ(store.TryGet<Position>(old), nullptr);
  EXPECT_FALSE(store.Has<Position>(old));
  EXPECT_THROW((void)store.Get<Position>(old), std::out_of_range);
  EXPECT_FALSE(store.Remove<Position>(old));
  EXPECT_EQ(store.Get<Position>(reused).X, 2);
  EXPECT_THROW((void)store.Get<Velocity>(reused), std::out_of_range);
  // The const overload is chosen here, so both forms of TryGet are covered.
  EXPECT_EQ(std::as_const(store).TryGet<Velocity>(reused), nullptr);
}

TEST_F(ComponentStoreTests, AddOrGetAddsOnceAndRefusesMissingEntities) {
  const EntityHandle e = store.Create();
  Position& added = store.AddOrGet<Position>(e);
  EXPECT_EQ(added.X, 0);
  added.X = 4;
  EXPECT_EQ(store.AddOrGet<Position>(e).X, 4);
  // The hook ran inside the first AddOrGet, before 4 was written, so it logged zeros. The second
  // call found the component and logged nothing.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"added 0 0,0"}));
  store.DestroyInstantly(e);
  // AddOrGet returns a reference and has no value for failure, so a missing entity is reported by
  // an exception, where Add returns false.
  EXPECT_THROW(store.AddOrGet<Position>(e), std::invalid_argument);
}

TEST_F(ComponentStoreTests, RemoveRunsTheHookOnceOnAnIntactCopy) {
  const auto e = CreateEntities(4);
  for (int i = 0; i < 4; ++i) store.Set(e[static_cast<std::size_t>(i)], Position{i, 10 * i});
  // Discards the four added lines, leaving the log to the removals.
  TakeLog();
  // The hook removes and adds other Positions, moving the stored ones under it, then logs again.
  hooks.OnRemoved = [&](EntityHandle removed) {
    // Removing e[0] below runs this action again from inside itself; the check limits the changes
    // to the removal of e[1].
    if (removed != e[1]) return;
    store.Remove<Position>(e[0]);
    // Entities 3 and 2 already hold a Position, so this call updates and the next is refused.
    // Neither logs a line, which is why two removed lines are expected below.
    store.Set(e[3], Position{33, 33});
    store.Add<Position>(e[2]);
  };
  EXPECT_TRUE(store.Remove<Position>(e[1]));
  EXPECT_FALSE(store.Remove<Position>(e[1]));
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"removed 1 1,10", "removed 0 0,0"}));
  // Four positions were set; the removal of e[1] and the nested one of e[0] leave two.
  EXPECT_EQ(store.Count<Position>(), 2);

  // The same for a kind too large for the hook's stack copy.
  Blob blob;
  std::memset(blob.Bytes, 7, sizeof(blob.Bytes));
  blob.Bytes[sizeof(blob.Bytes) - 1] = 9;
  store.Set(e[0], blob);
  // A second blob of zeros stays in the store, so a hook handed the wrong one would log 0,0 and
  // not 7,9.
  store.Set(e[1], Blob{});
  EXPECT_TRUE(store.Remove<Blob>(e[0]));
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"removed blob 7,9"}));
}

TEST_F(ComponentStoreTests, WalksFollowEntityIndexWhateverTheInsertionOrder) {
  const auto e = CreateEntities(7);
  store.DestroyInstantly(e[2]);
  const EntityHandle reused = store.Create();  // index 2 again
  // Index 2 is set last through its reused slot, so insertion order is 5, 1, 6, 0, 2 while the
  // walk must give 0, 1, 2, 5, 6.
  for (std::size_t i : {5u, 1u, 6u, 0u}) store.Set(e[i], Position{});
  store.Set(reused, Position{});
  EXPECT_EQ(VisitedPositions(store), (std::vector<std::int32_t>{0, 1, 2, 5, 6}));

  // A second store with the same content added in another order walks and writes alike.
  EntityStore other(Registry());
  other.SetHookContext(&hooks);
  const auto f = [&] {
    std::vector<EntityHandle> handles;
    for (int i = 0; i < 7; ++i) handles.push_back(other.Create());
    other.DestroyInstantly(handles[2]);
    handles[2] = other.Create();
    return handles;
  }();
  // The same five entities as above in another insertion order; f holds the same handles as the
  // first store because the same creations and destructions were replayed.
  for (std::size_t i : {2u, 6u, 5u, 1u, 0u}) other.Set(f[i], Position{});
  EXPECT_EQ(VisitedPositions(other), VisitedPositions(store));
  // The written form keeps where each component lies, so a store read back lays them out alike.
  for (EntityStore* written : {&store, &other}) {
    BitStream a = BitStream::Writer();
    written->Serialize(a);
    // No hook context is set on this store, and Position's added hook writes through its context,
    // so reading has to bring components back without running that hook.
    EntityStore read(Registry());
    BitStream reader = BitStream::Reader(a.Bytes());
    read.Serialize(reader);
    EXPECT_EQ(VisitedPositions(read), VisitedPositions(store));
    BitStream b = BitStream::Writer();
    read.Serialize(b);
    EXPECT_EQ(a.Bytes(), b.Bytes());
  }
}

TEST_F(ComponentStoreTests, FiltersVisitOnlyEntitiesWithEveryKind) {
  const auto e = CreateEntities(6);
  // Positions go to 0, 2, 4, 5 and velocities to 1, 2, 4, 5, so entities 0 and 1 each lack one
  // kind and 2, 4, 5 remain. The values i and 10 * i show that both references belong to the
  // visited entity.
  for (std::size_t i : {4u, 0u, 2u, 5u}) store.Set(e[i], Position{static_cast<std::int32_t>(i), 0});
  for (std::size_t i : {5u, 1u, 2u, 4u}) store.Set(e[i], Velocity{static_cast<std::int32_t>(10 * i)});
  std::vector<std::string> visited;
  store.ForEach<Position, Velocity>([&](EntityHandle entity, Position& p, Velocity& v) {
    visited.push_back(std::to_string(entity.Index) + ":" + std::to_string(p.X) + "," + std::to_string(v.X));
  });
  EXPECT_EQ(visited, (std::vector<std::string>{"2:2,20", "4:4,40", "5:5,50"}));

  // The driving kind changes nothing but speed.
  std::vector<std::int32_t> driven;
  for (auto filter = store.Filter<Velocity, Position>(); filter.Next();) driven.push_back(filter.Entity().Index);
  EXPECT_EQ(driven, (std::vector<std::int32_t>{2, 4, 5}));
}

// While visiting entity 2 of six that all hold Position and Velocity, the body changes the store;
// the walk must follow the documented rule.
TEST_F(ComponentStoreTests, ChangesDuringAWalkFollowTheRule) {
  struct WalkCase {
    const char* why;
    // A plain function pointer, so the case lambdas cannot capture and reach the store and the
    // entities through their parameters.
    void (*change)(EntityStore&, const std::vector<EntityHandle>&);
    std::vector<std::int32_t> visitedPosition;          // ForEach<Position>
    std::vector<std::int32_t> visitedPositionVelocity;  // ForEach<Position, Velocity>
  };
  const WalkCase cases[] = {
      {"nothing changes", [](EntityStore&, const std::vector<EntityHandle>&) {}, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}},
      {"a later entity's component removed is not visited",
       [](EntityStore& s, const std::vector<EntityHandle>& e) { s.Remove<Position>(e[4]); },
       {0, 1, 2, 3, 5},
       {0, 1, 2, 3, 5}},
      {"a later entity's second kind removed is not visited",
       [](EntityStore& s, const std::vector<EntityHandle>& e) { s.Remove<Velocity>(e[3]); },
       {0, 1, 2, 3, 4, 5},
       {0, 1, 2, 4, 5}},
      {"removing the visited component moves no one past the walk",
       [](EntityStore& s, const std::vector<EntityHandle>& e) { s.Remove<Position>(e[2]); },
       {0, 1, 2, 3, 4, 5},
       {0, 1, 2, 3, 4, 5}},
      {"removing earlier components moves no one past the walk",
       [](EntityStore& s, const std::vector<EntityHandle>& e) {
         // Entities 0 and 1 have been visited by now. If the store filled their places by shifting
         // later components down, the walk could skip some of those.
         s.Remove<Position>(e[0]);
         s.Remove<Position>(e[1]);
       },
       {0, 1, 2, 3, 4, 5},
       {0, 1, 2, 3, 4, 5}},
      {"a component added to a later entity is not visited",
       [](EntityStore& s, const std::vector<EntityHandle>& e) {
         // Entity 6 gains a Position alone and entity 7 gains both kinds, so the single-kind walk
         // and the two-kind walk each have a newcomer they must leave out.
         s.Add<Position>(e[6]);
         s.Add<Position>(e[7]);
         s.Add<Velocity>(e[7]);
       },
       {0, 1, 2, 3, 4, 5},
       {0, 1, 2, 3, 4, 5}},
      {"a second kind added to a later entity is not visited",
       [](EntityStore& s, const std::vector<EntityHandle>& e) { s.Add<Velocity>(e[6]); },
       {0, 1, 2, 3, 4, 5},
       {0, 1, 2, 3, 4, 5}},
      {"a component removed and added again is a new one",
       [](EntityStore& s, const std::vector<EntityHandle>& e) {
         // Entity 3 is still ahead of the walk and holds a Position when its turn comes, so
         // checking for presence alone would visit it.
         s.Remove<Position>(e[3]);
         s.Add<Position>(e[3]);
       },
       {0, 1, 2, 4, 5},
       {0, 1, 2, 4, 5}},
      {"an entity destroyed at once is not visited",
       [](EntityStore& s, const std::vector<EntityHandle>& e) { s.DestroyInstantly(e[5]); },
       {0, 1, 2, 3, 4},
       {0, 1, 2, 3, 4}},
      {"an entity marked for destruction is still visited",
       [](EntityStore& s, const std::vector<EntityHandle>& e) { s.Destroy(e[5]); },
       {0, 1, 2, 3, 4, 5},
       {0, 1, 2, 3, 4, 5}},
      {"a new entity taking a later component's place is not visited",
       [](EntityStore& s, const std::vector<EntityHandle>& e) {
         // The freed slot 4 goes to the new entity with a raised version, so index 4 holds a
         // Position again, yet neither the old nor the new entity may appear.
         s.DestroyInstantly(e[4]);
         s.Set(s.Create(), Position{});
       },
       {0, 1, 2, 3, 5},
       {0, 1, 2, 3, 5}},
  };
  for (const WalkCase& c : cases) {
    for (const bool withVelocity : {false, true}) {
      EntityStore s(Registry());
      Hooks h;
      s.SetHookContext(&h);
      std::vector<EntityHandle> e;
      // Eight entities are created but six get components; 6 and 7 stay bare for the cases that
      // add during the walk.
      for (int i = 0; i < 8; ++i) e.push_back(s.Create());
      for (std::size_t i = 0; i < 6; ++i) {
        s.Set(e[i], Position{});
        s.Set(e[i], Velocity{});
      }
      std::vector<std::int32_t> visited;
      const auto visit = [&](EntityHandle entity) {
        visited.push_back(entity.Index);
        // The change happens while entity 2 is visited, so 0 and 1 are behind the walk and 3, 4, 5
        // are still ahead.
        if (entity == e[2]) c.change(s, e);
      };
      if (withVelocity) {
        s.ForEach<Position, Velocity>([&](EntityHandle entity, Position&, Velocity&) { visit(entity); });
        EXPECT_EQ(visited, c.visitedPositionVelocity) << c.why << " (Position, Velocity)";
      } else {
        s.ForEach<Position>([&](EntityHandle entity, Position&) { visit(entity); });
        EXPECT_EQ(visited, c.visitedPosition) << c.why << " (Position)";
      }
    }
  }
}

TEST_F(ComponentStoreTests, ASingletonKindHasAtMostOneComponent) {
  const auto e = CreateEntities(2);
  EXPECT_EQ(store.TryGetSingleton<World>(), nullptr);
  EXPECT_THROW((void)store.GetSingleton<World>(), std::out_of_range);

  EXPECT_EQ(store.Set(e[1], World{3}), SetResult::Added);
  // Three ways of refusing a second holder: Add returns false, while Set and AddOrGet throw. The
  // present holder may still be updated.
  EXPECT_FALSE(store.Add<World>(e[0]));
  EXPECT_THROW(store.Set(e[0], World{4}), std::invalid_argument);
  EXPECT_THROW(store.AddOrGet<World>(e[0]), std::invalid_argument);
  EXPECT_EQ(store.Set(e[1], World{5}), SetResult::Updated);
  EXPECT_EQ(store.Count<World>(), 1);

  EntityHandle holder;
  EXPECT_EQ(store.GetSingleton<World>(&holder).Tick, 5);
  EXPECT_EQ(holder, e[1]);

  // Once its entity is gone, another entity may take it.
  store.Destroy(e[1]);
  // The mark alone leaves the component in place; the singleton becomes free when the pending
  // destruction is carried out.
  store.DestroyPending();
  EXPECT_EQ(store.TryGetSingleton<World>(), nullptr);
  EXPECT_TRUE(store.Add<World>(e[0]));
  ASSERT_NE(store.TryGetSingleton<World>(&holder), nullptr);
  EXPECT_EQ(holder, e[0]);
}

TEST_F(ComponentStoreTests, ComponentsKeepTheirAlignment) {
  const auto e = CreateEntities(9);
  for (std::size_t i : {3u, 8u, 0u, 5u, 1u, 7u, 2u}) {
    store.Add<Tag>(e[i]);
    // A holds the entity's index and B its complement, so the walk below detects a component
    // overwritten by a neighbour as well as one at a misaligned address.
    store.Set(e[i], Wide{i, ~i, static_cast<std::uint8_t>(i)});
  }
  store.Remove<Wide>(e[5]);
  store.ForEach<Wide>([](EntityHandle entity, Wide& w) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&w) % alignof(Wide), 0u) << entity.Index;
    EXPECT_EQ(w.A, static_cast<std::uint64_t>(entity.Index));
    EXPECT_EQ(w.B, ~static_cast<std::uint64_t>(entity.Index));
  });
}

}  // namespace
}  // namespace lockstep
