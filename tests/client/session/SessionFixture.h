#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/backend/AppPreferences.h"
#include "client/session/Log.h"
#include "client/session/Match.h"
#include "client/session/MatchRequest.h"
#include "client/session/Matchmaking.h"
#include "client/session/Network.h"
#include "client/shell/IService.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Time.h"
#include "services/rooms/RoomServer.h"

namespace session_tests {

// The services a peer's network and matchmaking find at initialisation.
class PeerServices final : public client::IServiceProvider {
 public:
  std::vector<client::IService*> services;

 protected:
  [[nodiscard]] std::size_t ServiceCount() const override { return services.size(); }
  [[nodiscard]] client::IService* ServiceAt(std::size_t index) const override { return services[index]; }
};

// One application's session services: its log (lines kept, nothing to the engine log), network
// and matchmaking on one scene object.
struct Peer {
  std::string userID;
  Services::Log log;
  Services::Network* network = nullptr;
  Services::Matchmaking* matchmaking = nullptr;
  PeerServices registry;
  // The disconnect notices the network sent (its "current user" flags), in order.
  std::vector<bool> notices;

  [[nodiscard]] bool Logged(const std::string& text) const {
    for (const auto& line : log.Messages) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  [[nodiscard]] int CountLogged(const std::string& text) const {
    int count = 0;
    for (const auto& line : log.Messages) count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
  }
};

// A room server in process on a free port (real sockets), an engine on a manual clock, and
// peers. Frames move the manual clock only when asked: Settle runs frames at zero time until the
// sockets have answered, so timers move only by Advance.
class SessionTest : public ::testing::Test {
 protected:
  explicit SessionTest(bool udp = true) : SessionTest(WithUdp(udp)) {}
  explicit SessionTest(rooms::ServerOptions options) : engine(clock) {
    folder = std::filesystem::temp_directory_path() /
             ("session-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
    preferences = std::make_unique<engine::Preferences>(folder / "preferences.json");
    backend::AppPreferences::Use(preferences.get());
    server = std::make_unique<rooms::RoomServer>(options);
    port = server->StartThread(0);
    Services::Network::ServerAddressOverride() = "127.0.0.1:" + std::to_string(port);
  }
  ~SessionTest() override {
    for (auto& peer : peers) {
      peer->matchmaking->Deinitialize();
      peer->network->Deinitialize();
    }
    engine.RunFrame();
    server->Stop();
    Services::Network::ServerAddressOverride().clear();
    backend::AppPreferences::Use(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  static rooms::ServerOptions WithUdp(bool udp) {
    rooms::ServerOptions options;
    options.Udp = udp;
    return options;
  }

  Peer& AddPeer(std::string userID) {
    auto peer = std::make_unique<Peer>();
    peer->userID = std::move(userID);
    peer->log.EnableTimeStamp = false;
    peer->log.OutputToEngineLog = false;
    peer->log.SaveMessages = true;
    engine::SceneObject* object = engine.CreateObject("Session " + peer->userID);
    peer->network = object->AddComponent<Services::Network>();
    peer->matchmaking = object->AddComponent<Services::Matchmaking>();
    Peer* raw = peer.get();
    peer->network->NotifyUserDisconnect = [raw](bool currentUser) { raw->notices.push_back(currentUser); };
    peer->registry.services = {&peer->log, peer->network, peer->matchmaking};
    peer->network->Initialize(peer->registry);
    peer->matchmaking->Initialize(peer->registry);
    peers.push_back(std::move(peer));
    return *peers.back();
  }

  // Connects with the settings' application and the peer's own user id.
  void Connect(Peer& peer, const std::string& region = "local") {
    const auto& settings = realtime::RealtimeSettings::Default();
    peer.network->Connect(settings.AppId, settings.AppVersion, region, peer.userID);
  }

  // Two new peers connected and matched into one relay room of the configuration, the match
  // started in both; the matches by peer.
  std::array<std::shared_ptr<Services::Match>, 2> PairInRelayRoom(Peer& a, Peer& b, const sim::RuntimeConfig& config) {
    std::array<Peer*, 2> players{&a, &b};
    std::array<std::shared_ptr<Services::Match>, 2> rooms;
    for (std::size_t i = 0; i < 2; ++i) {
      Connect(*players[i]);
      EXPECT_TRUE(Settle([&] { return players[i]->network->IsConnectedToMasterServer(); }));
      auto request = std::make_shared<Services::MatchRequest>();
      request->Type = Services::EMatchRequestType::JoinOrCreateRandom;
      request->ExpectedPlayers = 2;
      request->Plugin = "LockstepRelay";
      request->TypedLobby = {"BattleLobby", realtime::LobbyType::SqlLobby};
      request->Config->RuntimeConfig = std::make_shared<sim::RuntimeConfig>(config);
      rooms[i] = players[i]->matchmaking->Run(request);
      EXPECT_TRUE(Settle([&] { return rooms[i]->IsInRoom(); }));
    }
    EXPECT_TRUE(Settle([&] { return rooms[0]->HasStarted && rooms[1]->HasStarted; }));
    return rooms;
  }

  // One frame `seconds` later: the engine (routines), then every peer's network and matchmaking.
  void Frame(double seconds = 0) {
    clock.Advance(seconds);
    engine.RunFrame();
    for (auto& peer : peers) {
      peer->network->Tick();
      peer->matchmaking->Tick();
    }
  }
  // Frames at zero time until done, for at most 5 s of wall time (the sockets' answers).
  bool Settle(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      Frame(0);
      std::this_thread::yield();
    }
    return true;
  }
  // `seconds` of manual time in steps, each followed by frames at zero time while answers come in.
  void Advance(double seconds, double step = 0.05) {
    for (double done = 0; done + 1e-9 < seconds; done += step) {
      Frame(step);
      Drain();
    }
  }
  // A few frames at zero time so that what was sent has been answered.
  void Drain() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
    while (std::chrono::steady_clock::now() < until) {
      Frame(0);
      std::this_thread::yield();
    }
  }

  engine::ManualClock clock;
  engine::Engine engine;
  std::filesystem::path folder;
  std::unique_ptr<engine::Preferences> preferences;
  std::unique_ptr<rooms::RoomServer> server;
  int port = 0;
  std::vector<std::unique_ptr<Peer>> peers;
};

}  // namespace session_tests
