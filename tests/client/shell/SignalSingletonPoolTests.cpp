/*
 * Checks the shell's signals, singletons and object pools, mostly at their edges: changes during
 * an emission, destroyed instances, empty pools and null arguments. The signal and list pool tests
 * run without an engine, while the singleton and scene object tests need a fixture because their
 * objects live in a scene and are destroyed through the engine. Several of the types tested keep
 * static state, so tests reset counters or clear pools before they measure and in places again
 * afterwards.
 */
#include <gtest/gtest.h>

#include "client/shell/ListPool.h"
#include "client/shell/SceneObjectPool.h"
#include "client/shell/Signals.h"
#include "client/shell/Singleton.h"
#include "tests/client/shell/ShellFixture.h"

namespace {

using client::Signal;
using enginetest::EngineFixture;

struct Listener {
  std::vector<std::string>* log;
  std::string name;
  Signal<int>* signal = nullptr;
  void OnValue(int v) { log->push_back(name + std::to_string(v)); }
  void DisconnectSelf(int v) {
    log->push_back(name + std::to_string(v));
    // Builds a fresh binding instead of keeping the connected one. This works because bindings
    // compare equal when object and method are the same.
    signal->Disconnect(Signal<int>::Bind(this, &Listener::DisconnectSelf));
  }
  void ConnectOther(int v);
  Listener* other = nullptr;
};

void Listener::ConnectOther(int v) {
  log->push_back(name + std::to_string(v));
  if (other != nullptr) signal->Connect(Signal<int>::Bind(other, &Listener::OnValue));
  // Cleared after the first call, so a later emission doesn't connect the same listener a second
  // time.
  other = nullptr;
}

TEST(SignalTests, HandlersChangedDuringAnEmissionCountFromTheNextOne) {
  std::vector<std::string> log;
  Signal<int> signal;
  signal.Emit(0);
  Listener self{&log, "self", &signal};
  Listener later{&log, "later", &signal};
  Listener connector{&log, "connector", &signal};
  connector.other = &later;
  signal.Connect(Signal<int>::Bind(&self, &Listener::DisconnectSelf));
  signal.Connect(Signal<int>::Bind(&connector, &Listener::ConnectOther));
  signal.Emit(1);
  signal.Emit(2);
  // Emission 1 calls self and connector; self drops out and later joins, but later isn't called
  // yet. Emission 2 therefore gives connector2 and later2. Emitting 0 before anything was
  // connected leaves no entry.
  EXPECT_EQ(log, (std::vector<std::string>{"self1", "connector1", "connector2", "later2"}));
}

TEST(SignalTests, DuplicatesDisconnectOneAtATimeAndIdentityIncludesTheBoundObject) {
  std::vector<std::string> log;
  Signal<int> signal;
  Listener a{&log, "a"};
  Listener b{&log, "b"};
  signal.Connect(Signal<int>::Bind(&a, &Listener::OnValue));
  signal.Connect(Signal<int>::Bind(&a, &Listener::OnValue));
  signal.Disconnect(Signal<int>::Bind(&a, &Listener::OnValue));
  // Binding b was not connected, so this removes nothing, even though it names the same method as
  // a.
  signal.Disconnect(Signal<int>::Bind(&b, &Listener::OnValue));
  signal.Connect(Signal<int>::Bind(nullptr));
  // A null binding can be connected and disconnected again without disturbing the one real
  // handler: the count ends at 1 and the emission runs through.
  signal.Disconnect(Signal<int>::Bind(nullptr));
  signal.Emit(7);
  EXPECT_EQ(log, (std::vector<std::string>{"a7"}));
  EXPECT_EQ(signal.HandlerCount(), 1u);
}

TEST(SignalTests, DisconnectRemovesTheLastEqualHandler) {
  std::vector<std::string> log;
  Signal<int> signal;
  Listener a{&log, "a"};
  Listener b{&log, "b"};
  signal.Connect(Signal<int>::Bind(&a, &Listener::OnValue));
  signal.Connect(Signal<int>::Bind(&b, &Listener::OnValue));
  signal.Connect(Signal<int>::Bind(&a, &Listener::OnValue));
  signal.Disconnect(Signal<int>::Bind(&a, &Listener::OnValue));
  signal.Emit(1);
  // Connected as a, b, a. Removing the last a leaves a, b; removing the first would have given b1,
  // a1.
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1"}));
}

TEST(SignalTests, AThrowingHandlerEndsTheEmission) {
  Signal<> signal;
  std::vector<int> ran;
  // The handlers are plain function pointers, made by the unary plus, so their lambdas can't
  // capture. A static can be used without a capture and is pointed at this run's vector.
  static std::vector<int>* sink = nullptr;
  sink = &ran;
  signal.Connect(Signal<>::Bind(+[] { sink->push_back(1); }));
  signal.Connect(Signal<>::Bind(+[] { throw std::runtime_error("handler"); }));
  signal.Connect(Signal<>::Bind(+[] { sink->push_back(3); }));
  EXPECT_THROW(signal.Emit(), std::runtime_error);
  // The exception leaves Emit at the second handler, so the third doesn't add its 3.
  EXPECT_EQ(ran, (std::vector<int>{1}));
  client::Signals::GameOptionsChanged.Emit();
}

struct Created : client::SingletonBehaviour<Created> {
  // Counts across tests because it is static, so a test that reads it sets it to zero first.
  static inline int inits = 0;
  void OnInit() override { ++inits; }
};
struct FoundOnly : client::SingletonSimulationBehaviour<FoundOnly> {
  static inline int inits = 0;
  void OnInit() override { ++inits; }
};

class SingletonTests : public EngineFixture {};

TEST_F(SingletonTests, FoundOrCreatedOnceAndResolvedAgainAfterADestroy) {
  Created::inits = 0;
  Created* first = Created::Instance();
  EXPECT_EQ(Created::Instance(), first);
  EXPECT_EQ(Created::inits, 1);
  // With no instance in the scene, Instance makes an object and names it after the type.
  EXPECT_EQ(first->Owner()->Name(), "Created");
  engine::SceneObject* inactive = engine.CreateObject("Spare");
  inactive->SetActive(false);
  auto* spare = inactive->AddComponent<Created>();
  engine.Destroy(first->Owner());
  // Destroyed reads as missing at once: the inactive one is found, not replaced.
  EXPECT_EQ(Created::Instance(), spare);
  // The spare was not initialised when it was added, but when Instance first resolved to it; hence
  // 2, one for each instance handed out.
  EXPECT_EQ(Created::inits, 2);
  Step();
  auto* second = engine.CreateObject("Second")->AddComponent<Created>();
  engine.Destroy(second->Owner());
  Step();
  // Adding and destroying another instance while spare is current neither replaces spare nor runs
  // OnInit again.
  EXPECT_EQ(Created::Instance(), spare);
  EXPECT_EQ(Created::inits, 2);
}

TEST_F(SingletonTests, AFoundOnlySingletonIsEmptyWithoutAnObjectAndSearchesAgain) {
  FoundOnly::inits = 0;
  // This kind doesn't create an object when none is found. The empty result isn't remembered
  // either, so the lookup below finds the component added in between.
  EXPECT_EQ(FoundOnly::Instance(), nullptr);
  EXPECT_EQ(FoundOnly::inits, 0);
  auto* made = engine.CreateObject("F")->AddComponent<FoundOnly>();
  EXPECT_EQ(FoundOnly::Instance(), made);
  EXPECT_EQ(FoundOnly::inits, 1);
  EXPECT_EQ(FoundOnly::InstanceName(), "FoundOnly");
}

TEST_F(SingletonTests, ACreatedSingletonGoesWithTheSceneActiveWhenItWasMade) {
  engine.Scenes().Register("Other", [](engine::EngineScene& s) { s.CreateRoot("Root"); });
  // A Ref turns empty when its object is destroyed, which a raw pointer could not show after the
  // scene change.
  engine::Ref<Created> first = Created::Instance();
  engine.Scenes().LoadSceneAsync("Other", engine::LoadSceneMode::Single);
  Steps(2);
  EXPECT_FALSE(first);
  Created* again = Created::Instance();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Owner()->Scene()->Name(), "Other");
}

TEST(ListPoolTests, CoreTakesTheFirstLargeEnoughOrGrowsTheLargest) {
  using Pool = Core::ListPool<int>;
  Pool::Clear();
  // An empty pool makes a new list with room for at least 4: asking for 2 gives 4, asking for 8
  // gives 8.
  EXPECT_EQ(Pool::Get(2)->capacity(), 4u);
  EXPECT_EQ(Pool::Get(8)->capacity(), 8u);
  for (int c : {4, 16, 8}) {
    auto l = std::make_unique<std::vector<int>>();
    l->reserve(static_cast<std::size_t>(c));
    Pool::Return(std::move(l));
  }
  auto taken = Pool::Get(6);
  // The pool holds 4, 16, 8 in that order. For 6 the search stops at 16, the first that fits,
  // although 8 would be closer. The other two keep their order.
  EXPECT_EQ(taken->capacity(), 16u);
  EXPECT_EQ(Pool::PooledCapacities(), (std::vector<std::size_t>{4, 8}));
  Pool::Clear();
  for (int i = 0; i < 2; ++i) {
    auto l = std::make_unique<std::vector<int>>();
    l->reserve(4);
    l->push_back(i);
    Pool::Return(std::move(l));
  }
  auto grown = Pool::Get(10);
  // Both pooled lists have room for 4, so one of them is taken out, emptied of its element and
  // grown to 10. One stays behind.
  EXPECT_EQ(grown->capacity(), 10u);
  EXPECT_TRUE(grown->empty());
  EXPECT_EQ(Pool::PooledCount(), 1u);
  lockstep::LogCapture capture;
  Pool::Return(std::make_unique<std::vector<int>>());
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].Text, "Capacity of pooled 'List<int>' reduced to zero!");
  // A list with no capacity is reported in the log but still accepted, which takes the count from
  // 1 to 2.
  EXPECT_EQ(Pool::PooledCount(), 2u);
  Pool::Clear();
}

TEST(ListPoolTests, ServicesTakesTheLastWhenNoneIsLargeEnough) {
  using Pool = Services::ListPool<int>;
  Pool::Clear();
  EXPECT_EQ(Pool::Get(0)->capacity(), 16u);
  for (int c : {8, 4}) {
    auto l = std::make_unique<std::vector<int>>();
    l->reserve(static_cast<std::size_t>(c));
    Pool::Return(std::move(l));
  }
  auto taken = Pool::Get(10);
  // Neither 8 nor 4 holds 10, so the last one, 4, is taken and grown. The next Get shows that 8
  // was left; taking the largest, as the Core pool does, would have left 4.
  EXPECT_EQ(taken->capacity(), 10u);
  auto remaining = Pool::Get(1);
  EXPECT_EQ(remaining->capacity(), 8u);
  Pool::Clear();
  Services::Pool<std::string>::Return(std::make_unique<std::string>("kept"));
  // The pooled string comes back with its contents, not reset. The second Get finds the pool empty
  // and makes a new one.
  EXPECT_EQ(*Services::Pool<std::string>::Get(), "kept");
  EXPECT_EQ(*Services::Pool<std::string>::Get(), "");
}

struct Named : client::Poolable {
  std::string key;
  const std::string& PoolingKey() const override { return key; }
  void SetPoolingKey(std::string k) override { key = std::move(k); }
  void OnPooled() override {}
};

TEST(ListPoolTests, NamedPoolsFillOnFirstUseAndStatisticsStampTicks) {
  client::NamedObjectPool<Named> pool(3);
  auto item = pool.Get("bars");
  EXPECT_EQ(item->key, "bars");
  // The first use of a key fills its pool with 3 items, and this Get took one of them.
  EXPECT_EQ(pool.Count("bars"), 2u);
  pool.Put("marks", item);
  // The key "marks" is new, so its pool is filled with 3 before the returned item makes 4. Put
  // also rewrites the item's key to that of the pool it joins.
  EXPECT_EQ(pool.Count("marks"), 4u);
  EXPECT_EQ(item->key, "marks");
  static std::uint32_t now = 0xFFFFFF00u;
  client::PoolStatistics::TickCount = [] { return now; };
  client::PoolStatistics stats(typeid(std::vector<int>), typeid(int));
  stats.OnGet();
  now += 0x200;  // wraps
  // The tick count runs from 0xFFFFFF00 past the 32-bit end to 0x100. Unsigned subtraction still
  // gives 0x200, which is 512 ms.
  EXPECT_FLOAT_EQ(stats.GetSecondsFromLastAccess(), 0.512f);
  EXPECT_EQ(client::PoolStatistics::List().back(), &stats);
  // The constructor put a pointer to this local in the static list, so it's taken out before the
  // object goes out of scope.
  client::PoolStatistics::List().pop_back();
}

struct Observer : client::PoolableObjectObserver {
  int told = 0;
  void OnObjectPooled(engine::SceneObject*) override { ++told; }
};

class SceneObjectPoolTests : public shelltest::ShellFixture {
 protected:
  // Made by a member initialiser, after the base fixture has set up the engine, so each test gets
  // its own template.
  engine::SceneObject* templateObject = [this] {
    engine::SceneObject* t = engine.CreateObject("Bar");
    t->AddComponent<client::PoolableBehaviour>();
    return t;
  }();
};

TEST_F(SceneObjectPoolTests, APoolHandsOutTheOldestWaitingInstance) {
  client::SceneObjectPool pool(templateObject, 3);
  EXPECT_EQ(pool.PooledObjectsCount(), 3);
  std::vector<engine::Image*> none;
  engine::SceneObject* got = pool.Get();
  EXPECT_TRUE(got->ActiveSelf());
  EXPECT_FALSE(got->GetComponent<client::PoolableBehaviour>()->isPooled);
  EXPECT_EQ(pool.PooledObjectsCount(), 2);
  Observer observer;
  got->GetComponent<client::PoolableBehaviour>()->Observers->Add(&observer);
  pool.Put(got);
  // The second return is ignored; otherwise the same instance would wait twice and could be handed
  // to two users.
  pool.Put(got);  // already waiting: ignored
  EXPECT_EQ(pool.PooledObjectsCount(), 3);
  EXPECT_FALSE(got->ActiveSelf());
  pool.Get();
  pool.Get();
  // The returned instance joined the end of the queue behind the two still waiting, so it comes
  // out third. A stack would have given it back on the first Get.
  EXPECT_EQ(pool.Get(), got);
  pool.Put(got);
  // The instance was returned twice since the observer was added, yet the observer was told once.
  // To hear of a later return it has to be added again.
  EXPECT_EQ(observer.told, 1);
  pool.Put(nullptr);
  EXPECT_EQ(pool.PooledObjectsCount(), 1);
}

struct PooledPart : engine::Component, client::Poolable {
  std::string key;
  int pooled = 0;
  const std::string& PoolingKey() const override { return key; }
  void SetPoolingKey(std::string k) override { key = std::move(k); }
  void OnPooled() override { ++pooled; }
};

TEST_F(SceneObjectPoolTests, PoolablePartsOfTheInstanceAndItsActiveChildrenAreToldOnReturn) {
  client::RegisterShellComponents();
  // The global registry outlives the test, so the type is registered only when it isn't there yet.
  if (engine::ComponentRegistry::Global().Find("PooledPart") == nullptr) engine::ComponentRegistry::Global().Register<PooledPart>("PooledPart");
  templateObject->AddComponent<PooledPart>();
  templateObject->CreateChild("Fill")->AddComponent<PooledPart>();
  engine::SceneObject* off = templateObject->CreateChild("Off");
  off->AddComponent<PooledPart>();
  off->SetActive(false);
  // The template has to be complete before the pool copies it: parts added later would be missing
  // from instances already made.
  client::SceneObjectPool pool(templateObject, 0);
  engine::SceneObject* bar = pool.Get();
  pool.Put(bar);
  EXPECT_EQ(bar->GetComponent<PooledPart>()->pooled, 1);
  EXPECT_EQ(bar->Find("Fill")->GetComponent<PooledPart>()->pooled, 1);
  // The part on the inactive child isn't told, so a part that relies on OnPooled to reset itself
  // must sit on an active object when the instance is returned.
  EXPECT_EQ(bar->Find("Off")->GetComponent<PooledPart>()->pooled, 0);
}

TEST_F(SceneObjectPoolTests, EmptyDestroyedAndClearedPools) {
  client::SceneObjectPool empty(templateObject, 0);
  // An empty pool makes a new instance on demand, and that instance counts as waiting only once
  // it's put back.
  EXPECT_NE(empty.Get(), nullptr);
  EXPECT_EQ(empty.PooledObjectsCount(), 0);

  client::SceneObjectPool pool(templateObject, 2);
  pool.DestroyPooledObjects(0);
  EXPECT_EQ(pool.PooledObjectsCount(), 2);
  // Asking for more than are waiting removes the 2 there are and stops at zero.
  pool.DestroyPooledObjects(5);
  EXPECT_EQ(pool.PooledObjectsCount(), 0);

  client::SceneObjectPool broken(templateObject, 1);
  std::vector<client::PoolableBehaviour*> all;
  // Passing true includes inactive objects. It's needed here because waiting instances are
  // inactive.
  engine.FindObjectsOfType(all, true);
  engine.Destroy(all.back()->Owner());
  // A waiting instance destroyed from outside stays in the queue, and Get throws on reaching it
  // rather than passing over it.
  EXPECT_THROW(broken.Get(), std::runtime_error);

  client::SceneObjectPool kept(templateObject, 2);
  all.clear();
  engine.FindObjectsOfType(all, true);
  // Passing false empties the pool but leaves the instances alive and inactive, so from here on
  // the caller has to look after them.
  kept.Clear(false);
  EXPECT_EQ(kept.PooledObjectsCount(), 0);
  EXPECT_TRUE(engine::IsAlive(all.back()));
  EXPECT_FALSE(all.back()->Owner()->ActiveSelf());
}

TEST_F(SceneObjectPoolTests, TemplatesWithoutTheBehaviourAndTheDictionary) {
  engine::SceneObject* bare = engine.CreateObject("Bare");
  EXPECT_THROW(client::SceneObjectPool(nullptr, 1), std::invalid_argument);
  EXPECT_THROW(client::SceneObjectPool(bare, 1), std::invalid_argument);
  // Ignoring a template that lacks the behaviour isn't enough on its own. The pool also has to be
  // told to add one, as in the next case.
  EXPECT_THROW(client::SceneObjectPool(bare, 1, client::SceneObjectPool::IgnoreTemplatePoolable), std::invalid_argument);
  client::SceneObjectPool added(bare, 1, client::SceneObjectPool::IgnoreTemplatePoolable | client::SceneObjectPool::AddPoolableBehaviour);
  EXPECT_NE(added.Get()->GetComponent<client::PoolableBehaviour>(), nullptr);

  client::SceneObjectPoolDictionary pools;
  engine::SceneObject* instance = pools.Get(templateObject);
  EXPECT_TRUE(pools.Put(templateObject, instance));
  EXPECT_FALSE(instance->ActiveSelf());
  engine::SceneObject* other = engine.Instantiate(*templateObject);
  // No Get has been made for bare, so the dictionary has no pool to take the object. Put reports
  // false and leaves it active, still in the caller's hands.
  EXPECT_FALSE(pools.Put(bare, other));
  EXPECT_TRUE(other->ActiveSelf());
  EXPECT_FALSE(pools.Put(nullptr, other));
  EXPECT_FALSE(pools.Put(templateObject, nullptr));
  engine::Ref<engine::SceneObject> waiting = instance;
  pools.Clear(true);
  Step();
  EXPECT_FALSE(waiting);
}

}  // namespace
