#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "client/shell/IService.h"
#include "client/session/MatchmakingSettings.h"
#include "client/app/RemoteConfig.h"
#include "client/app/VersionUtils.h"
#include "client/backend/WebRequests.h"
#include "tests/client/ui/UiFixture.h"
#include "tests/platform/remoteconfig/ConfigServer.h"

namespace apptest {

// A provider with no services.
class NoServices : public client::IServiceProvider {
 protected:
  [[nodiscard]] std::size_t ServiceCount() const override { return 0; }
  [[nodiscard]] client::IService* ServiceAt(std::size_t) const override { return nullptr; }
};

// The UI fixture with the process-wide state of the services reset: a fresh run.
class AppFixture : public uitest::UiFixture {
 protected:
  AppFixture() { ResetRunState(); }
  ~AppFixture() override { ResetRunState(); }
  static void ResetRunState() {
    client::MatchmakingSettings::Instance() = client::MatchmakingSettings{};
    client::VersionUtils::ResetRun();
    client::VersionUtils::GetHooks() = {};
  }
  // Frames (each `seconds` of the manual clock) until `done` holds; the loopback transfers
  // are real I/O, so each frame also waits briefly for the sockets.
  bool FramesUntil(const std::function<bool()>& done, double seconds = 1.0 / 60.0, int limit = 3000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Step(seconds);
      backend::WebRequests::Poll(5);
    }
    return done();
  }
  NoServices provider;
};

// A remote configuration service on loopback and the app's service over it; the live-update
// poll every 10 s of the manual clock.
class RemoteConfigFixture : public AppFixture {
 protected:
  RemoteConfigFixture() {
    savedBase = client::RemoteConfig::URL_BASE();
    savedPoll = client::RemoteConfig::PollIntervalSeconds();
    client::RemoteConfig::URL_BASE() = server.Base();
    client::RemoteConfig::PollIntervalSeconds() = 10;
    config.EventConfigReady.Connect(Signal::Bind(this, &RemoteConfigFixture::OnReady));
  }
  ~RemoteConfigFixture() override {
    config.Deinitialize();
    client::RemoteConfig::URL_BASE() = savedBase;
    client::RemoteConfig::PollIntervalSeconds() = savedPoll;
  }
  using Signal = client::Signal<>;
 public:
  void OnReady() { ++readyEvents; }

 protected:
  // Initializes the service and waits for its start-up fetch to be answered.
  void Start() {
    config.Initialize(provider);
    ASSERT_TRUE(FramesUntil([&] { return server.Requests() >= 1 && backend::WebRequests::Client().InFlight() == 0; }));
    Steps(2);
  }
  // Lets the poll interval pass and waits for that poll's answer.
  void NextPoll() {
    const std::size_t before = server.Requests();
    Step(client::RemoteConfig::PollIntervalSeconds());
    ASSERT_TRUE(FramesUntil([&] { return server.Requests() > before && backend::WebRequests::Client().InFlight() == 0; }));
    Steps(2);
  }

  testing_web::ConfigServer server;
  client::RemoteConfig config;
  int readyEvents = 0;
  std::string savedBase;
  double savedPoll = 0;
};

}  // namespace apptest
