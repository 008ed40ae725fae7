#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/client/backend/AnalyticsRecording.h"
#include "client/backend/Analytics.h"
#include "client/backend/Authentication.h"
#include "client/backend/DebugLog.h"
#include "client/backend/LoginDataManager.h"
#include "client/backend/ShellHooks.h"
#include "client/backend/WebRequests.h"
#include "tests/client/backend/AccountsFixture.h"

namespace backend_tests {

// The application's views and services as the backend layer reaches them, recorded in order in
// `steps`; the message box answers at once (its button) unless `holdMessages` keeps it open
// until the test confirms it.
struct ShellRecorder {
  std::vector<std::string> steps;
  bool connected = true;
  bool messageVisible = false;
  bool quittingToStartScene = false;
  bool holdMessages = false;
  std::vector<web::Future<bool>> openMessages;
  engine::CancellationTokenSource scene;
  int nowMs = 0;  // the test's clock, for the time stamps of timed steps
  // The clock to the nearest 10 ms: a wait resumes within a frame (1 ms) of its time.
  [[nodiscard]] std::string Stamp() const { return " @" + std::to_string((nowMs + 5) / 10 * 10); }

  void Install() {
    auto& hooks = backend::ShellHooks::Get();
    hooks.isConnected = [this] { return connected; };
    hooks.isMessageVisible = [this] { return messageVisible; };
    hooks.showMessage = [this](const std::string& title, const std::string&, const std::string& button, bool tapOutside,
                               bool background) {
      steps.push_back("message " + title + " / " + button + (tapOutside ? " tap-outside" : "") +
                      (background ? "" : " no-background"));
      if (!holdMessages) return web::Future<bool>::FromValue(true);
      messageVisible = true;
      web::Future<bool> box;
      openMessages.push_back(box);
      return box;
    };
    hooks.showLoading = [this] { steps.push_back("loading"); };
    hooks.hideLoading = [this] { steps.push_back("hide loading"); };
    hooks.setForceShowSlowConnection = [this](bool force) {
      steps.push_back(std::string(force ? "slow view on" : "slow view off") + Stamp());
    };
    hooks.allowSlowConnectionMessage = [this](bool allow) { steps.push_back(allow ? "allow slow" : "forbid slow"); };
    hooks.currentSceneCancellation = [this] { return scene.Token(); };
    hooks.quittingToStartScene = [this] { return quittingToStartScene; };
    hooks.quitToStartScene = [this] { steps.push_back("start scene"); };
    hooks.quitApplication = [this] { steps.push_back("quit"); };
  }
  // Presses the button of the oldest open message box.
  void Confirm() {
    ASSERT_FALSE(openMessages.empty());
    auto box = openMessages.front();
    openMessages.erase(openMessages.begin());
    messageVisible = !openMessages.empty();
    box.Set(true);
  }
};

// Analytics as the backend layer reports it, one line per report.
class RecordingAnalytics : public backend::RecordingBase {
 public:
  std::vector<std::string> lines;
  void Log(const std::string& text) override { lines.push_back("log:" + text); }
  void LogError(const std::string& text) override { lines.push_back("error:" + text); }
  void LogExceptionMessage(const std::string& message) override { lines.push_back("exception:" + message); }
  void LogNetworkRequest(const std::string&, const std::string&, std::int64_t, std::int64_t, std::uint64_t) override {}
  // The match reports, by kind.
  void EventStartStage(const std::string& matchId, const std::string&, const std::string&, const std::string&, bool, float,
                       std::int32_t, std::int32_t, const std::vector<std::string>&) override {
    lines.push_back("start-stage:" + matchId);
  }
  void EventStageDraw(const std::string& matchId) override { lines.push_back("stage-draw:" + matchId); }
  void EventFinishWave(const client::EventFinishWave& event) override {
    lines.push_back("finish-wave:" + event.matchId + ":" + std::to_string(event.wave));
  }
  void EventFinishStageCard(const std::string&, bool win, std::int32_t, std::int32_t, std::int32_t) override {
    lines.push_back(std::string("finish-card:") + (win ? "win" : "loss"));
  }
  void EventFinishStage(const client::EventMatchEnd& event) override {
    lines.push_back("finish-stage:" + event.matchId + ":" + event.reason);
  }
};

// The services registry as the backend layer finds it: the identity service alone.
class IdentityRegistry final : public client::IServiceProvider {
 public:
  backend::Authentication* identity = nullptr;

 protected:
  [[nodiscard]] std::size_t ServiceCount() const override { return identity != nullptr ? 1 : 0; }
  [[nodiscard]] client::IService* ServiceAt(std::size_t) const override { return identity; }
};

// A data-manager world with the shell recorded, analytics captured and the identity service of
// the application on the identity service in process. Time moves only through
// Advance; requests to the loopback services are answered in real time while it stands still.
class SessionTest : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    StartSession();
    client::AnalyticsBridge::Install(&analytics);
    backend::DebugLog::SetSink([this](backend::DebugLog::Level, const std::string& line) { OnDebugLine(line); }, true);
  }
  void TearDown() override {
    // No debug line and no analytics report carries the session or the identity's token.
    std::vector<std::string> secrets = {backend::DataManagerBase::GetToken(), sessionTokensSeen};
    // The identity service may be gone with its world (a log-out ends in the start scene).
    if (auto* identity = identityAlive.Get()) secrets.push_back(identity->AccessToken());
    for (std::string secret : secrets) {
      if (secret.rfind("Bearer ", 0) == 0) secret = secret.substr(7);
      if (secret.size() < 8) continue;
      for (const auto& line : debugLines) EXPECT_EQ(line.find(secret), std::string::npos) << line;
      for (const auto& line : analytics.lines) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
    backend::DebugLog::SetSink({}, false);
    client::AnalyticsBridge::Install(nullptr);
    AccountsTest::TearDown();
  }
  // The shell and the identity service of a (new) world.
  void StartSession() {
    shell.Install();
    registry.identity = world->CreateObject("Services")->AddComponent<backend::Authentication>();
    identityAlive = registry.identity;
    registry.identity->Initialize(registry);
    backend::ShellHooks::Get().services = [this]() -> client::IServiceProvider* { return &registry; };
  }
  // A new run of the application on the same device.
  void RestartSession() {
    RestartWorld();
    StartSession();
  }
  backend::LoginDataManager& Login() { return *backend::LoginDataManager::Instance(); }
  // One sign-in without messages, to its end.
  backend::ResultType SignedIn() {
    auto done = Login().SignIn(true);
    EXPECT_TRUE(RunUntilDone(done));
    return done.IsDone() ? done.Get() : backend::ResultType::Error;
  }

  // Debug lines that mark a step: the sign-in's player id line and the refresh request.
  virtual void OnDebugLine(const std::string& line) {
    if (sessionTokensSeen.empty() && backend::DataManagerBase::HasToken()) sessionTokensSeen = backend::DataManagerBase::GetToken();
    debugLines.push_back(line);
    if (line.find("PlayerId:") != std::string::npos) shell.steps.push_back("sign-in");
    if (line.find("<color=magenta>Refresh Token</color>") != std::string::npos) shell.steps.push_back("refresh");
  }

  // Answers every request in flight and runs a frame, until nothing is in flight.
  void Settle() {
    auto& client = backend::WebRequests::Client();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      while (client.InFlight() > 0 && std::chrono::steady_clock::now() < end) client.Poll(5);
      world->RunFrame();
    } while (client.InFlight() > 0 && std::chrono::steady_clock::now() < end);
  }
  // Moves the clock in 1 ms frames, settling the requests at each.
  void Advance(int ms) {
    for (int passed = 0; passed < ms; ++passed) {
      clock.Advance(0.001);
      shell.nowMs += 1;
      Settle();
    }
  }
  // Settles and advances until `future` is done or `limitMs` of clock time have passed.
  template <class T>
  bool RunUntilDone(const web::Future<T>& future, int limitMs = 20000) {
    Settle();
    for (int passed = 0; !future.IsDone() && passed < limitMs; ++passed) Advance(1);
    return future.IsDone();
  }

  ShellRecorder shell;
  IdentityRegistry registry;
  engine::Ref<backend::Authentication> identityAlive;
  RecordingAnalytics analytics;
  std::vector<std::string> debugLines;
  std::string sessionTokensSeen;  // the first session token stored, checked at the end too
};

}  // namespace backend_tests
