/*
 * Checks how four SDKs, for attribution, app analytics, crash reports and monitoring, behave
 * around one shared consent gate. Until the gate is decided their posts are held; the decision
 * then releases or drops them, and later posts follow the same verdict. Each test builds its SDKs
 * against the fixture's collector, uses them, calls WaitIdle so that background work has ended,
 * and only then reads what was stored.
 */
#include <future>

#include "platform/appanalytics/AppAnalyticsSdk.h"
#include "platform/attribution/AttributionSdk.h"
#include "platform/crashreport/CrashReportSdk.h"
#include "platform/monitoring/MonitoringSdk.h"
#include "tests/platform/sdk/CollectorFixture.h"

namespace {

using consent::ConsentFlags;
using consent::ConsentGate;

class SdkGateTest : public sdktest::CollectorTest {
 protected:
  struct Sdks {
    attribution::AttributionSdk attribution;
    appanalytics::AppAnalyticsSdk app;
    crashreport::CrashReportSdk crash;
    monitoring::MonitoringSdk monitor;
    void Use() {
      attribution.SendEvent("af_login", {});
      // Collection has to be switched on before the event, since app analytics stores nothing
      // logged while it is off.
      app.SetAnalyticsCollectionEnabled(true);
      app.LogEvent("event_first_run");
      crash.Log("breadcrumb");
      monitor.Start();
      monitor.Log(monitoring::LogLevel::Info, "line");
    }
    void Wait() {
      attribution.WaitIdle();
      app.WaitIdle();
      crash.WaitIdle();
      monitor.WaitIdle();
    }
  };
  std::unique_ptr<Sdks> Make(const std::shared_ptr<ConsentGate>& gate) {
    attribution::AttributionSettings settings{Settings(), ""};
    // The nested braces initialise the aggregate member by member in declaration order.
    // make_unique cannot deduce braced lists, hence the plain new, which the unique_ptr takes over
    // at once.
    return std::unique_ptr<Sdks>(new Sdks{{settings, gate}, {Settings(), gate}, {Settings(), gate}, {Settings(), gate}});
  }
};

TEST_F(SdkGateTest, NothingLeavesBeforeTheConsentStepThenEachSdkFollowsItsConsent) {
  struct Case {
    const char* name;
    ConsentFlags flags;
    std::size_t attribution, app, crash, monitor;
  };
  // The numbers are posts expected per Use. Attribution needs the second and third flag together,
  // app analytics needs the first, and crash reports and monitoring send under every combination
  // here once a decision exists.
  const Case cases[] = {
      {"all granted", {true, true, true, true}, 1, 1, 1, 1},
      {"all denied", {false, false, false, false}, 0, 0, 1, 1},
      {"analytics only", {true, false, false, false}, 0, 1, 1, 1},
      {"ads without user data", {false, true, false, true}, 0, 0, 1, 1},
      {"ads with user data", {false, true, true, false}, 1, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto gate = std::make_shared<ConsentGate>();
    auto sdks = Make(gate);
    sdks->Use();
    sdks->Wait();
    // Even the two SDKs that ignore the flags' values hold their posts until Decide is called.
    EXPECT_EQ(collector_->Stored().size(), 0u);
    gate->Decide(c.flags);
    sdks->Use();
    sdks->Wait();
    // The held post and the one made after the decision.
    EXPECT_EQ(Count("attribution", "af_login"), 2 * c.attribution);
    // With "analytics only", app is 1, so two events are expected: one released from before the
    // decision and one sent after it. With "all denied" both are dropped and the count is 0.
    EXPECT_EQ(Count("appanalytics", "event_first_run"), 2 * c.app);
    EXPECT_EQ(Count("crashreport", "log"), 2 * c.crash);
    EXPECT_EQ(Count("monitoring", "log"), 2 * c.monitor);
    sdks.reset();
    // A new collector starts empty, so counts do not add up across rows. It may get another port,
    // which is why the SDKs are made inside the loop from fresh Settings.
    collector_ = std::make_unique<services::Collector>(services::CollectorOptions{});
    port_ = collector_->Start();
  }
}

TEST_F(SdkGateTest, AppAnalyticsOwnAnalyticsDenialDropsEvents) {
  auto gate = std::make_shared<ConsentGate>();
  gate->Decide(ConsentFlags{true, true, true, true});
  appanalytics::AppAnalyticsSdk app(Settings(), gate);
  app.LogEvent("before_collection");
  app.SetAnalyticsCollectionEnabled(true);
  // The SDK's own consent setting can deny what the gate allows. The denied event is dropped and
  // not held: granting again below does not bring it back, and one event is stored in all.
  app.SetConsent({{appanalytics::ConsentType::AnalyticsStorage, appanalytics::ConsentStatus::Denied}});
  app.LogEvent("denied");
  app.SetConsent({{appanalytics::ConsentType::AnalyticsStorage, appanalytics::ConsentStatus::Granted}});
  app.LogEvent("granted", {{"Coins", std::string("5")}, {"MatchesWon", std::int64_t{3}}});
  app.WaitIdle();
  const auto stored = collector_->Stored("appanalytics");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].Key, "granted");
  // Parameter types survive the trip: the string "5" stays quoted and the integer 3 stays a
  // number.
  EXPECT_EQ(stored[0].Event.dump(), R"({"Coins":"5","MatchesWon":3})");
}

TEST_F(SdkGateTest, AttributionStartDeliversConversionDataOffTheCallerThread) {
  auto gate = std::make_shared<ConsentGate>();
  attribution::AttributionSdk sdk(attribution::AttributionSettings{Settings(), ""}, gate);
  std::promise<std::string> data;
  auto got = data.get_future();
  attribution::AttributionCallbacks callbacks;
  callbacks.OnConversionDataSuccess = [&](const std::string& json) { data.set_value(json); };
  sdk.StartSdk();  // before InitSdk: nothing
  EXPECT_FALSE(sdk.IsStarted());
  sdk.InitSdk("dev-key-never-posted-00", "app.id", callbacks);
  sdk.SetCustomerUserId("u7");
  sdk.StartSdk();
  // Blocks until the callback has run. The gate is still undecided at this point, so conversion
  // data does not wait for consent, while the start post does.
  const auto parsed = nlohmann::json::parse(got.get());
  EXPECT_EQ(parsed.value("af_status", ""), "Organic");
  EXPECT_EQ(parsed.value(attribution::kDeviceIdKey, ""), sdk.DeviceId());
  // The decision itself releases the held start post; no further SDK call is needed. Exactly one
  // is stored, so the StartSdk before InitSdk left nothing behind.
  gate->Decide(ConsentFlags{true, true, true, true});
  sdk.WaitIdle();
  const auto stored = collector_->Stored("attribution", "start");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].UserId, "u7");
  EXPECT_EQ(stored[0].Event.dump().find("dev-key"), std::string::npos);
}

TEST_F(SdkGateTest, CrashExceptionCarriesTheCustomKeys) {
  auto gate = std::make_shared<ConsentGate>();
  gate->Decide(ConsentFlags{});
  crashreport::CrashReportSdk crash(Settings(), gate);
  crash.SetCustomKey("UserID", "u1");
  crash.SetCustomKey("Stage", "s1");
  crash.RecordException("std::runtime_error", "boom");
  crash.WaitIdle();
  const auto stored = collector_->Stored("crashreport", "exception");
  ASSERT_EQ(stored.size(), 1u);
  // The custom key "UserID" also becomes the user id of the stored event, while "Stage" is found
  // under the event's keys.
  EXPECT_EQ(stored[0].UserId, "u1");
  EXPECT_EQ(stored[0].Event["message"], "boom");
  EXPECT_EQ(stored[0].Event["fatal"], false);
  EXPECT_EQ(stored[0].Event["keys"]["Stage"], "s1");
}

}  // namespace
