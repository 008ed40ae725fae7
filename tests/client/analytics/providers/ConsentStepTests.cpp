/*
 * Drives the start-up consent step end to end: real provider services and SDK objects send to an
 * in-process collector, and the tests count what arrives there. Build wires one set of SDKs to a
 * shared consent gate, RunStep pumps engine frames until the consent routine ends, and Report
 * sends one item through each provider. The user's answer travels from the consent SDK through the
 * static bridge to the recording service, which passes it on to app analytics. Bridge and gate
 * registrations are static state, so the fixture clears them after each test. Two further tests
 * check the consent text and the device readers.
 */
#include <sys/statvfs.h>

#include <fstream>
#include <thread>

#include "client/analytics/consent/QuillonBridge.h"
#include "client/analytics/consent/QuillonWrapperUtils.h"
#include "client/analytics/device/DeviceInfo.h"
#include "client/analytics/providers/AppAnalyticsService.h"
#include "client/analytics/providers/AttributionService.h"
#include "client/analytics/providers/CrashReportingService.h"
#include "client/analytics/providers/MonitoringService.h"
#include "tests/client/analytics/providers/ProvidersFixture.h"

namespace {

using client::ConsentMode;
using client::PrivacyOptionsRequirementStatus;
using client::QuillonBridge;
using client::QuillonWrapperUtils;

// Adds nothing to Component; RunStep needs some component on which to start the consent routine.
class Host : public engine::Component {};

// The start-up consent step over the stand-in consent SDK, with the four providers behind a
// recording facade service, against the collector.
class ConsentStepTest : public providertest::ProvidersTest {
 protected:
  // The base constructor has already created the gate, so it can be registered here.
  ConsentStepTest() { QuillonWrapperUtils::UseConsentState(gate); }
  // Runs before the base destructor, so the static bridge and wrapper let go of the facade and
  // gate before the fixture releases the SDKs. The provider services are members of this class and
  // are also gone by then.
  ~ConsentStepTest() override {
    QuillonBridge::Reset();
    QuillonWrapperUtils::UseConsentState(nullptr);
  }

  // Builds the SDKs for the geography (and data folder), the providers and the bridge's facade.
  void Build(const std::string& geography, const std::string& dataFolder = "") {
    auto settings = Settings(geography);
    if (!dataFolder.empty()) settings.DataFolder = dataFolder;
    // Replaces the SDKs the base fixture made, because geography and data folder are passed at
    // construction.
    sdks = std::make_shared<client::AnalyticsSdks>(settings, gate);
    QuillonBridge::UseFacade(QuillonBridge::CreateFacade(sdks->Consent));
    app = std::make_unique<client::AppAnalyticsService>(sdks->AppAnalytics, sdks->CrashReport);
    crash = std::make_unique<client::CrashReportingService>(sdks->CrashReport);
    monitor = std::make_unique<client::MonitoringService>(sdks->Monitoring);
    attribution = engine.CreateObject("AttributionService")->AddComponent<client::AttributionService>();
    attribution->UseSdk(sdks->Attribution, gate);
    // Assigned rather than appended: the make_unique above destroyed the previous case's service,
    // and its pointer must not stay in the list.
    recording.forwards = {app.get()};
    app->InitAnalytics();
    attribution->InitAnalytics();
    sdks->Monitoring->Start();
    // Initialisation may finish on another thread, so wait until the SDK is idle before a test
    // sends events.
    sdks->AppAnalytics->WaitIdle();
  }
  // Sends one item per provider, so a provider's stored count equals the number of Report calls
  // that were let through.
  void Report() {
    app->EventFirstRun();
    attribution->EventFirstRun();
    crash->Log("crumb");
    monitor->Log("line");
  }
  // Runs the start-up step to its end; the form, when one opens, is answered with `accept`.
  void RunStep(bool accept) {
    auto* host = engine.CreateObject("host")->AddComponent<Host>();
    auto handle = engine.Routines().Start(host, QuillonWrapperUtils::CheckAndAskForContentRoutine());
    // The frame limit turns a hang into a test failure. Step runs the engine's side of the
    // routine, and the yield gives the SDK's own thread a chance to open the form or deliver the
    // answer.
    for (int frame = 0; frame < 100000 && handle.IsRunning(); ++frame) {
      if (sdks->Consent->PendingForm()) sdks->Consent->AnswerForm(accept);
      Step();
      std::this_thread::yield();
    }
    // A fatal assertion returns from this helper only; the calling test carries on.
    ASSERT_FALSE(handle.IsRunning());
  }
  std::size_t Count(const std::string& source) { return Stored(source).size(); }

  std::unique_ptr<client::AppAnalyticsService> app;
  std::unique_ptr<client::CrashReportingService> crash;
  std::unique_ptr<client::MonitoringService> monitor;
  client::AttributionService* attribution = nullptr;
};

TEST_F(ConsentStepTest, WhatReachesTheCollector) {
  struct Case {
    const char* name;
    const char* geography;
    bool accept;
    bool loadFails;
    // The expected outcome, which is not the same as accept: the load failure row would accept,
    // yet nothing is granted.
    bool granted;
  };
  const Case cases[] = {
      {"not required", "", false, false, true},
      {"required and accepted", "EEA", true, false, true},
      {"required and refused", "EEA", false, false, false},
      {"load failure", "EEA", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one folder, so a choice stored by the previous case would otherwise decide
    // this one.
    std::filesystem::remove(folder / "consent_choice.json");
    services::CollectorOptions options;
    options.Log = [](const std::string&) {};
    // A new collector starts with no stored events. It must be running before Build, because
    // Settings puts its port into the address.
    collector = std::make_unique<services::Collector>(options);
    port = collector->Start();
    // A decided gate would let the first Report through at once, so each case needs a new one, and
    // it has to be registered again because the wrapper was given the old one.
    gate = std::make_shared<consent::ConsentGate>();
    QuillonWrapperUtils::UseConsentState(gate);
    recording.consents.clear();
    recording.consentThreads.clear();
    const auto blocker = folder / "blocker";
    // With a regular file at the data folder's path, nothing can be created beneath it, which
    // makes the consent load fail.
    if (c.loadFails) std::ofstream(blocker) << "a file, not a folder";
    Build(c.geography, c.loadFails ? blocker.string() : "");

    Report();
    EXPECT_EQ(collector->Stored().size(), 0u) << "nothing leaves before the step ends";
    RunStep(c.accept);
    ASSERT_TRUE(gate->Decided());
    ASSERT_EQ(recording.consents.size(), 1u);
    const ConsentMode mode = recording.consents[0];
    EXPECT_EQ(mode.AnalyticsStorage, c.granted);
    EXPECT_EQ(mode.AdStorage, c.granted);
    EXPECT_EQ(mode.AdUserData, c.granted);
    EXPECT_EQ(mode.AdPersonalization, c.granted);
    // The answer came on the SDK's thread; consent was applied on the main thread.
    EXPECT_EQ(recording.consentThreads[0], std::this_thread::get_id());
    Report();
    // When granted, the report held back before the step and the one after it both arrive, 1 + 1 =
    // 2. When refused, both are dropped. Crash reporting and monitoring deliver both in either
    // case, since they wait for a decision but not for a grant.
    const std::size_t both = c.granted ? 2u : 0u;
    EXPECT_EQ(Count("appanalytics"), both);
    EXPECT_EQ(Count("attribution"), both);
    EXPECT_EQ(Count("crashreport"), 2u);
    EXPECT_EQ(Count("monitoring"), 2u);
    if (!c.granted) {
      for (const auto& [type, status] : sdks->AppAnalytics->Consent()) {
        EXPECT_EQ(status, appanalytics::ConsentStatus::Denied);
      }
    }
    // The engine owns this component, so it is destroyed explicitly, and a frame runs before the
    // next case creates another.
    engine.Destroy(attribution->Owner());
    Step();
    std::filesystem::remove(blocker);
  }
}

TEST_F(ConsentStepTest, ManageConsentAppliesAtOnceAndNotRequiredGrantsAll) {
  Build("EEA");
  RunStep(true);
  EXPECT_EQ(QuillonWrapperUtils::GetCurrentRequirementStatus(), PrivacyOptionsRequirementStatus::Required);
  QuillonWrapperUtils::ManageConsent();
  // No Step is needed here: the form opens on the SDK's side, without engine frames.
  for (int frame = 0; frame < 100000 && !sdks->Consent->PendingForm(); ++frame) std::this_thread::yield();
  ASSERT_TRUE(sdks->Consent->AnswerForm(false));
  // Here frames are needed, because the answer is applied on the main thread. Record 1 came from
  // RunStep, so the refusal is record 2.
  for (int frame = 0; frame < 100000 && recording.consents.size() < 2; ++frame) {
    Step();
    std::this_thread::yield();
  }
  ASSERT_EQ(recording.consents.size(), 2u);
  EXPECT_FALSE(recording.consents[1].AnalyticsStorage);
  EXPECT_FALSE(gate->AnalyticsAllowed());
  EXPECT_FALSE(gate->AdsAllowed());

  // Outside the EEA every consent type is granted, whatever the stored choice says.
  sdks->Consent->setTestDeviceGeography(2);
  QuillonWrapperUtils::ManageConsent();
  // No form is answered this time. The last answer was a refusal, so the grant can only come from
  // the geography.
  for (int frame = 0; frame < 100000 && recording.consents.size() < 3; ++frame) {
    Step();
    std::this_thread::yield();
  }
  ASSERT_EQ(recording.consents.size(), 3u);
  EXPECT_TRUE(recording.consents[2].AnalyticsStorage && recording.consents[2].AdStorage &&
              recording.consents[2].AdUserData && recording.consents[2].AdPersonalization);
  EXPECT_TRUE(gate->AdsAllowed());
}

TEST_F(ConsentStepTest, NoFacadeGivesNeutralValuesAndTheStepStillEnds) {
  Build("");
  QuillonBridge::UseFacade(nullptr);
  enginetest::LogCapture log;
  EXPECT_EQ(QuillonWrapperUtils::GetCurrentRequirementStatus(), PrivacyOptionsRequirementStatus::Unknown);
  EXPECT_EQ(QuillonWrapperUtils::GetConsentStatus(), client::ConsentStatus::Unknown);
  EXPECT_EQ(QuillonWrapperUtils::GetEncodedTCString(), "");
  const ConsentMode mode = QuillonWrapperUtils::GetConsentMode();
  EXPECT_FALSE(mode.AnalyticsStorage || mode.AdStorage || mode.AdUserData || mode.AdPersonalization);
  // One error for each of the four getters called above. It is counted before RunStep, which may
  // log more.
  EXPECT_EQ(log.Count(engine::LogType::Error, "Quillon SDK Facade was null while trying to access"), 4);
  // The accept value has no effect without a facade; the gate is still decided, but as a denial,
  // so start-up does not wait forever.
  RunStep(true);
  ASSERT_TRUE(gate->Decided());
  EXPECT_FALSE(gate->AnalyticsAllowed());
}

TEST(ConsentModeText, ListsTheFourFlagsInBrackets) {
  EXPECT_EQ(client::ConsentModeText({true, false, true, false}),
            "[\nAnalyticsStorage: True\nAdStorage: False\nAdUserData: True\nAdPersonalization: False\n]");
}

TEST(DeviceInfo, MemoryFieldsAndFreeDisk) {
  const auto file = std::filesystem::temp_directory_path() / ("meminfo-" + std::to_string(::getpid()));
  // MemFree sits between the two fields that are read, so a reader that took the wrong line would
  // return 100 kB. The values are in kB: 8000 becomes 8192000 bytes.
  std::ofstream(file) << "MemTotal:        8000 kB\nMemFree:  100 kB\nMemAvailable:    3000 kB\n";
  EXPECT_EQ(client::MemoryUtils::ReadMemInfoBytes(file.string(), "MemTotal"), 8000 * 1024);
  EXPECT_EQ(client::MemoryUtils::ReadMemInfoBytes(file.string(), "MemAvailable"), 3000 * 1024);
  EXPECT_THROW((void)client::MemoryUtils::ReadMemInfoBytes(file.string(), "SwapTotal"), std::runtime_error);
  std::filesystem::remove(file);
  EXPECT_GT(client::MemoryUtils::GetTotalMemoryBytes(), 0);
  EXPECT_LE(client::MemoryUtils::GetAvailableMemoryBytes(), client::MemoryUtils::GetTotalMemoryBytes());

  const std::string folder = std::filesystem::temp_directory_path().string();
  struct statvfs info {};
  ASSERT_EQ(::statvfs(folder.c_str(), &info), 0);
  const auto free = client::StorageUtils::GetFreeDiskSpaceBytes(folder);
  // Available blocks (what an app may use), not every free or total block.
  EXPECT_LE(free, static_cast<std::int64_t>(info.f_frsize) * static_cast<std::int64_t>(info.f_bfree));
  EXPECT_GT(free, 0);
  EXPECT_THROW((void)client::StorageUtils::GetFreeDiskSpaceBytes("/no/such/folder/here"), std::system_error);
}

}  // namespace
