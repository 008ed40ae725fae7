/*
 * Sets up the environment shared by the provider tests: an engine, an in-process collector, SDKs
 * that send to it, a temporary folder and a recording analytics service. Events go from a provider
 * through its SDK to the collector, where Stored reads them back; consent and user-acquisition
 * records go through the analytics bridge to Recording. The gate starts undecided, so a test
 * decides it through GrantAll or its own flags.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "client/analytics/AnalyticsBridge.h"
#include "client/analytics/IAnalyticsService.h"
#include "client/analytics/providers/AnalyticsSdks.h"
#include "client/backend/AppPreferences.h"
#include "client/shell/MainThreadDispatcher.h"
#include "platform/engine/Preferences.h"
#include "services/analytics/Collector.h"
#include "tests/platform/engine/EngineFixture.h"

namespace providertest {

// What reaches the facade's installed service: the user-acquisition records and consent modes.
class Recording : public client::EmptyAnalyticsService {
 public:
  void EventUaTracker(const client::EventUaTracker& event) override { uaTrackers.push_back(event); }
  void SetConsent(const client::ConsentMode& mode) override {
    consents.push_back(mode);
    // Kept in step with consents, so index i in both vectors describes the same call.
    consentThreads.push_back(std::this_thread::get_id());
    for (auto* forward : forwards) forward->SetConsent(mode);
  }
  std::vector<client::EventUaTracker> uaTrackers;
  std::vector<client::ConsentMode> consents;
  std::vector<std::thread::id> consentThreads;
  // Not owned; a test must keep these services alive for as long as consent can arrive.
  std::vector<client::IAnalyticsService*> forwards;
};

// An engine with the main-thread dispatcher, the collector in-process, the outside SDKs over a
// consent gate of their own, a preferences file and a recording analytics service.
class ProvidersTest : public enginetest::EngineFixture {
 protected:
  ProvidersTest() {
    services::CollectorOptions options;
    options.Log = [](const std::string&) {};
    collector = std::make_unique<services::Collector>(options);
    port = collector->Start();
    folder = std::filesystem::temp_directory_path() /
             ("providers-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    preferences = std::make_unique<engine::Preferences>(folder / "prefs.json");
    backend::AppPreferences::Use(preferences.get());
    dispatcher = client::MainThreadDispatcher::Install(engine);
    gate = std::make_shared<consent::ConsentGate>();
    // Comes after the collector and folder, because Settings reads the port and the path.
    sdks = std::make_shared<client::AnalyticsSdks>(Settings(""), gate);
    client::AnalyticsBridge::Install(&recording);
  }
  ~ProvidersTest() override {
    // Taken out first, since the bridge was given the address of a member of this fixture.
    client::AnalyticsBridge::Install(static_cast<client::IAnalyticsService*>(nullptr));
    // Released while the collector still runs, so that work left in the SDKs has somewhere to go.
    sdks.reset();
    engine.Destroy(dispatcher->Owner());
    engine.RunFrame();
    backend::AppPreferences::Use(nullptr);
    collector->Stop();
    std::filesystem::remove_all(folder);
  }

  [[nodiscard]] client::AnalyticsSdkSettings Settings(const std::string& geography) const {
    client::AnalyticsSdkSettings settings;
    settings.CollectorAddress = "http://127.0.0.1:" + std::to_string(port);
    settings.DataFolder = folder.string();
    settings.ConsentGeography = geography;
    return settings;
  }
  void GrantAll() { gate->Decide(consent::ConsentFlags{true, true, true, true}); }
  void WaitSdks() {
    sdks->Attribution->WaitIdle();
    sdks->AppAnalytics->WaitIdle();
    sdks->CrashReport->WaitIdle();
    sdks->Monitoring->WaitIdle();
  }
  std::vector<services::StoredEvent> Stored(const std::string& source, const std::string& key = "") {
    // The SDKs send in the background; reading without this wait could miss events already
    // reported.
    WaitSdks();
    return collector->Stored(source, key);
  }

  std::unique_ptr<services::Collector> collector;
  int port = 0;
  std::filesystem::path folder;
  std::unique_ptr<engine::Preferences> preferences;
  client::MainThreadDispatcher* dispatcher = nullptr;
  std::shared_ptr<consent::ConsentGate> gate;
  std::shared_ptr<client::AnalyticsSdks> sdks;
  Recording recording;
};

}  // namespace providertest
