/*
 * Runs the remote configuration and the connection health check against an HTTP backend listening
 * on the loopback address. The fixture starts the server first, because the port it returns
 * becomes part of the base address that both clients read from static settings. Each test then
 * initializes one client with the fixture's provider, steps frames until an answer has arrived and
 * checks what it changed. Those static settings outlive a test, so the fixture saves them and puts
 * them back.
 */
#include <gtest/gtest.h>

#include "client/app/InternetConnection.h"
#include "client/session/MatchmakingSettings.h"
#include "client/app/RemoteConfig.h"
#include "client/app/VersionUtils.h"
#include "services/backend/BackendServer.h"
#include "tests/client/app/AppFixture.h"

namespace {

using client::RemoteConfig;

// The remote configuration and the health check against the loopback backend's own routes.
class ConfigAndHealthBackendTests : public apptest::AppFixture {
 protected:
  ConfigAndHealthBackendTests() {
    services::BackendOptions options;
    options.ContentFolder = BATTLE_CONTENT_DIR;
    options.Log = [](const std::string&) {};
    server = std::make_unique<services::BackendServer>(options);
    const std::string base = "http://127.0.0.1:" + std::to_string(server->Start(0)) + "/";
    saved = {RemoteConfig::URL_BASE(), client::InternetConnection::HealthHost()};
    savedPoll = RemoteConfig::PollIntervalSeconds();
    RemoteConfig::URL_BASE() = base;
    RemoteConfig::PollIntervalSeconds() = 10;
    client::InternetConnection::HealthHost() = base;
    client::VersionUtils::GetHooks().remoteConfig = [this] { return &config; };
  }
  ~ConfigAndHealthBackendTests() override {
    // The client goes down before the server it polls, and the addresses are restored once neither
    // is running.
    config.Deinitialize();
    server->Stop();
    RemoteConfig::URL_BASE() = saved.first;
    client::InternetConnection::HealthHost() = saved.second;
    RemoteConfig::PollIntervalSeconds() = savedPoll;
  }
  bool Idle() { return backend::WebRequests::Client().InFlight() == 0; }

  std::unique_ptr<services::BackendServer> server;
  RemoteConfig config;
  std::pair<std::string, std::string> saved;
  double savedPoll = 0;
};

TEST_F(ConfigAndHealthBackendTests, TheAuthoredConfigurationAppliesAndALiveChangeBlocksTheNextCheck) {
  int ready = 0;
  struct Counter {
    int* count;
    void Count() { ++*count; }
  } counter{&ready};
  config.EventConfigReady.Connect(client::Signal<>::Bind(&counter, &Counter::Count));
  config.Initialize(provider);
  // The exact count matters: the first configuration has to stop at 1, so that the later wait for
  // 2 can only be met by the changed one.
  ASSERT_TRUE(FramesUntil([&] { return ready == 1; }));
  const client::MatchmakingSettings& matchmaking = client::MatchmakingSettings::Instance();
  EXPECT_EQ(matchmaking.filterTrophiesDistance3, 400);
  EXPECT_EQ(matchmaking.filterCardLevelDistance1, 1.5f);
  EXPECT_EQ(matchmaking.botTimeout, 10);
  EXPECT_EQ(matchmaking.regionGroups, (std::vector<std::vector<std::string>>{{"eu"}, {"us", "usw"}, {"asia", "jp"}}));
  EXPECT_EQ(RemoteConfig::GetNotificationsDelayTime(client::NotificationType::TwoDaysReminder), std::chrono::hours(48));
  EXPECT_TRUE(client::VersionUtils::CheckMaintenanceMode());
  EXPECT_TRUE(client::VersionUtils::CheckGameVersion());

  server->SetRemoteConfigValue("maintenance_mode", "Back at 10:00");
  // The value is set before the version moves, so a client that notices the new version also finds
  // the new value.
  server->BumpRemoteConfigVersion();
  // The fixture set the poll interval to 10, so a step of 10 brings the next poll due.
  Step(10);
  ASSERT_TRUE(FramesUntil([&] { return ready == 2; }));
  EXPECT_EQ(config.GetString(RemoteConfig::MAINTENANCE_MODE), "Back at 10:00");
  EXPECT_FALSE(client::VersionUtils::CheckMaintenanceMode());
}

TEST_F(ConfigAndHealthBackendTests, TheHealthCheckAnswersOnTheBackendsRoute) {
  auto* connection = engine.CreateObject("InternetConnection")->AddComponent<client::InternetConnection>();
  connection->Initialize(provider);
  connection->SetCheckConnection(true);
  // The result stays empty until a check has finished; waiting for it keeps IsConnected from being
  // read too early.
  ASSERT_TRUE(FramesUntil([&] { return connection->LastResult().has_value(); }, 0));
  EXPECT_TRUE(connection->IsConnected());
  connection->Deinitialize();
}

}  // namespace
