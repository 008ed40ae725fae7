#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/app/Services.h"
#include "client/app/StandIns.h"
#include "client/analytics/AnalyticsService.h"
#include "client/backend/AnalyticsDataCollector.h"
#include "client/session/Log.h"
#include "client/session/MatchManager.h"
#include "client/session/Matchmaking.h"
#include "client/session/Network.h"
#include "client/session/StagesManager.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::IService;
using client::IServiceProvider;
using client::ServiceSlot;
using client::Services;
using client::ServiceWay;

// The function-local static is one log for the whole process, shared by the recording classes and
// outliving each test, which is why the fixture empties it on construction.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// Notes every call; on Initialize it notes whether the service created last is reachable.
class Recorded : public IService {
 public:
  // Set by the factory in Plain right after creation, so it is already there when Initialize
  // writes the first log line with it.
  std::string tag;
  void Initialize(IServiceProvider& provider) override;
  void Deinitialize() override { Log().push_back(tag + ":Deinitialize"); }
  void Tick() override { Log().push_back(tag + ":Tick"); }
};
class Last final : public Recorded {};
// Defined outside the class because GetService<Last>() needs Last as a complete type, and Last
// itself derives from Recorded.
void Recorded::Initialize(IServiceProvider& provider) {
  Log().push_back(tag + ":Initialize" + (provider.GetService<Last>() != nullptr ? " sees last" : ""));
}
class First final : public Recorded {};
class Second final : public Recorded {};

// A component service that notes whether its object still stood when it was deinitialized.
class RecordedComponent final : public engine::Component, public IService {
 public:
  void Initialize(IServiceProvider&) override { Log().push_back("component:Initialize"); }
  void Deinitialize() override {
    // Owner() is asked during the call itself, so the line tells whether the object was destroyed
    // before or after its component's teardown.
    Log().push_back(std::string("component:Deinitialize") + (Owner()->IsDestroyed() ? " object gone" : " object stands"));
  }
  void Tick() override { Log().push_back("component:Tick"); }
};

// Builds a slot whose factory creates a T and labels it. The lambda keeps the bare pointer and not
// a copy of the text, so tag must outlive the slot; the string literals passed here do.
template <typename T>
ServiceSlot Plain(const char* tag) {
  return {tag, ServiceWay::Plain, [tag](Services& s) -> IService* {
            auto* service = s.CreatePlain<T>();
            service->tag = tag;
            return service;
          }};
}

class ServicesTests : public enginetest::EngineFixture {
 protected:
  // Without this, lines left by an earlier test would appear in the exact list comparisons.
  ServicesTests() { Log().clear(); }
  // The component slot sits between plain ones, so the expected orders also show that the two ways
  // of creation are not handled as separate groups.
  std::vector<ServiceSlot> Slots() {
    return {Plain<First>("first"),
            {"RecordedComponent", ServiceWay::Component, [](Services& s) -> IService* { return s.CreateComponent<RecordedComponent>(); }},
            Plain<Second>("second"), Plain<Last>("last")};
  }
};

TEST_F(ServicesTests, CreatesAllThenInitializesInOrderTicksInOrderAndTearsDownInReverse) {
  Services services(Slots());
  services.Tick();
  EXPECT_TRUE(Log().empty()) << "a tick before Initialize reaches nobody";

  services.Initialize();
  ASSERT_TRUE(services.IsInitialized());
  // Every reference is set before the first Initialize: even the first service sees the last.
  EXPECT_EQ(Log(), (std::vector<std::string>{"first:Initialize sees last", "component:Initialize",
                                             "second:Initialize sees last", "last:Initialize sees last"}));
  // Four services gave four lines, so an unchanged size shows that the second call neither
  // initialized them again nor added new ones.
  services.Initialize();
  EXPECT_EQ(Log().size(), 4u) << "a second Initialize has no effect";

  Log().clear();
  services.Tick();
  EXPECT_EQ(Log(), (std::vector<std::string>{"first:Tick", "component:Tick", "second:Tick", "last:Tick"}));

  auto* component = services.GetService<RecordedComponent>();
  ASSERT_NE(component, nullptr);
  // Taken while the object stands, because a raw pointer could not be tested after teardown. The
  // Ref turns false once the object is destroyed.
  engine::Ref<engine::SceneObject> object(component->Owner());
  EXPECT_EQ(object->Name(), "RecordedComponent");
  EXPECT_EQ(object->Scene(), &engine.Scenes().PersistentScene()) << "component services survive scene loads";

  Log().clear();
  services.Deinitialize();
  EXPECT_EQ(Log(), (std::vector<std::string>{"last:Deinitialize", "second:Deinitialize",
                                             "component:Deinitialize object stands", "first:Deinitialize"}));
  EXPECT_FALSE(object) << "the component's object is destroyed after its own Deinitialize";
  EXPECT_FALSE(services.IsInitialized());
  EXPECT_EQ(services.Count(), 0u);
  Log().clear();
  services.Tick();
  EXPECT_TRUE(Log().empty()) << "a tick after Deinitialize reaches nobody";
}

TEST_F(ServicesTests, GetServiceOfASharedBaseGivesTheEarliestAndNullForNone) {
  Services services(Slots());
  services.Initialize();
  // First, Second and Last all derive from Recorded, so three services match and the one in the
  // earliest slot must win. RecordedComponent does not derive from it, but does match IService in
  // the next check.
  EXPECT_EQ(services.GetService<Recorded>(), services.GetService<First>());
  EXPECT_EQ(services.GetService<IService>(), services.At(0));
  EXPECT_EQ(services.GetService<::Services::Network>(), nullptr);
  services.Deinitialize();
}

TEST_F(ServicesTests, TheApplicationRegistryHasItsTwentyOneServicesInOrder) {
  // The start scene holds the two found services, one under a scene root.
  engine::SceneObject* root = engine.CreateObject("StartRoot");
  // Put on a child, not on the root, so that the later checks can tell moving the service's own
  // object from moving the whole tree.
  root->CreateChild("Stages")->AddComponent<client::StagesManager>();
  engine.CreateObject("Match")->AddComponent<client::MatchManager>();

  Services services;
  services.Initialize();
  const std::vector<std::pair<std::string, ServiceWay>> expected = {
      {"ServicesLog", ServiceWay::Plain},         {"RemoteConfig", ServiceWay::Plain},
      {"InternetConnection", ServiceWay::Component}, {"AssetsDownloader", ServiceWay::Component},
      {"Network", ServiceWay::Component},         {"Matchmaking", ServiceWay::Component},
      {"Authentication", ServiceWay::Component},  {"StagesManager", ServiceWay::Found},
      {"MatchManager", ServiceWay::Found},        {"NotificationManager", ServiceWay::Component},
      {"IAPManager", ServiceWay::Component},      {"ScenesDataLoader", ServiceWay::Component},
      {"SocialManager", ServiceWay::Component},   {"Achievements", ServiceWay::Component},
      {"AnalyticsService", ServiceWay::Plain},    {"AttributionService", ServiceWay::Component},
      {"AppAnalyticsService", ServiceWay::Plain}, {"CrashReportingService", ServiceWay::Plain},
      {"TelvarnService", ServiceWay::Plain},      {"MonitoringService", ServiceWay::Plain},
      {"AnalyticsDataCollector", ServiceWay::Plain}};
  const auto slots = Services::DefaultSlots();
  ASSERT_EQ(slots.size(), expected.size());
  ASSERT_EQ(services.Count(), expected.size());
  // Each index is checked both in the slot table and in the live registry, since a service left
  // out at creation would shift the ones after it.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(slots[i].name, expected[i].first) << i;
    EXPECT_EQ(slots[i].way, expected[i].second) << i;
    EXPECT_EQ(services.NameAt(i), expected[i].first) << i;
  }
  // The five providers, in creation order, are the composite's providers.
  ASSERT_NE(services.Analytics, nullptr);
  ASSERT_EQ(services.Analytics->Providers().size(), 5u);
  // Indices 15 to 19 are the entries from AttributionService to MonitoringService, right after
  // AnalyticsService at 14. The dynamic_cast goes from the provider interface to IService, so that
  // the pointers compared have the same type.
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(dynamic_cast<IService*>(services.Analytics->Providers()[i]), services.At(15 + i));
  EXPECT_EQ(services.At(0), static_cast<IService*>(services.Log));
  EXPECT_EQ(services.At(20), static_cast<IService*>(services.AnalyticsDataCollector));

  // Only the found service's own object survives loads; the scene root it sat under stays.
  ASSERT_NE(services.StagesManager, nullptr);
  EXPECT_EQ(services.StagesManager->Owner()->Scene(), &engine.Scenes().PersistentScene());
  EXPECT_EQ(root->Scene(), engine.Scenes().ActiveScene());
  // The root started with one child, so zero shows that the child was taken out from under it, not
  // copied.
  EXPECT_EQ(root->ChildCount(), 0u);
  engine::Ref<client::StagesManager> stages(services.StagesManager);
  services.Deinitialize();
  EXPECT_FALSE(stages) << "found services' objects are destroyed at teardown too";
}

// Uses plain TEST, because the names come from a static call that needs neither an engine nor a
// registry.
TEST(ServicesStandInTests, TheBootLineNamesTheMainMenuStandIns) {
  const std::vector<std::string> names = client::Services::StandInNames();
  for (const char* name : {"StandInShopView", "StandInShopOffers", "StandInEventsView", "StandInActionsController"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
}

TEST_F(ServicesTests, AMissingFoundServiceIsReportedAndLeftOut) {
  enginetest::LogCapture capture;
  // The factory stores the result of Find in the field and also returns it, so with no such
  // component in the scene both are null. The service after it must still be created, which leaves
  // a count of 1.
  Services services({{"StagesManager", ServiceWay::Found, [](Services& s) -> IService* { return s.StagesManager = s.Find<client::StagesManager>(); }},
                     Plain<Last>("last")});
  services.Initialize();
  EXPECT_EQ(capture.Count(engine::LogType::Error, "Services: no StagesManager in the loaded scenes"), 1);
  EXPECT_EQ(services.StagesManager, nullptr);
  EXPECT_EQ(services.Count(), 1u);
  services.Deinitialize();
}

}  // namespace
