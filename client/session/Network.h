#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "client/session/Event.h"
#include "client/shell/IService.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/realtime/RealtimeClient.h"
#include "platform/realtime/RoomSessionNetwork.h"

namespace Services {

class Log;

// The application's one connection to the realtime room service: creates and connects the
// client (UDP first, TCP after), pumps it once a frame, reconnects by itself when the link drops,
// keeps it alive with acknowledgement-only sends while paused, learns the best region, and turns
// the client's callbacks into three events and log lines.
//
// Threads: everything on the main thread except the acknowledgement call while paused, which
// reads the paused flag and, under the client lock, sends acknowledgements. Unpause,
// Disconnect, a new connection and Deinitialize end that call before they go on.
class Network final : public engine::Component, public client::IService {
 public:
  static constexpr float TIMEOUT_CONNECT_UDP = 2.0f;
  static constexpr float TIMEOUT_CONNECT_TCP = 2.0f;
  static constexpr float TIMEOUT_DISCONNECT = 5.0f;
  static constexpr float TIMEOUT_RECONNECT = 2.0f;
  static constexpr std::int32_t ACK_INTERVAL_MS = 100;
  static constexpr const char* UserIdPreference = "UserID";

  // The room server address "host:port" that replaces the settings' region list (battle-client
  // --rooms); empty keeps the list.
  static std::string& ServerAddressOverride();
  // The realtime settings connections are made with; the built-in asset unless replaced.
  static std::function<const realtime::RealtimeSettings&()>& SettingsSource();
  // The application's own version, used when the settings name none.
  static std::string& ApplicationVersion();
  // Called when another player leaves the room, with "current user" false: the match data
  // manager's disconnect notice, whose answer is ignored. Tests replace it.
  std::function<void(bool currentUser)> NotifyUserDisconnect;

  Network();
  ~Network() override;

  void Connect(const std::string& region);
  void Connect(const std::string& appID, const std::string& version, const std::string& region, const std::string& userID);
  void Disconnect();
  void Stop();
  void Pause();
  void Unpause();

  [[nodiscard]] bool IsConnected() const { return client_ != nullptr && client_->IsConnected(); }
  [[nodiscard]] bool IsConnectedToMasterServer() const {
    return IsConnected() && client_->Server() == realtime::ServerKind::Master;
  }
  [[nodiscard]] bool IsPaused() const { return isPaused_.load(); }
  [[nodiscard]] bool IsConnecting() const { return connectRoutine_.IsRunning(); }
  [[nodiscard]] const std::string& AppID() const { return appID_; }
  [[nodiscard]] const std::string& Version() const { return version_; }
  [[nodiscard]] const std::string& Region() const { return region_; }
  [[nodiscard]] const std::string& UserID() const { return userID_; }
  [[nodiscard]] realtime::Client* Client() const { return client_.get(); }
  // Changes whenever the client is replaced or disposed of, so a holder can tell a new client
  // from the old one even at the same address.
  [[nodiscard]] std::uint64_t ClientGeneration() const { return clientGeneration_; }
  // A room's session channel for a session runner over the current client, which holds while
  // this service keeps that client: once it is replaced or dropped (a lost link, a disconnection)
  // the channel never touches it again. None without a client.
  [[nodiscard]] std::unique_ptr<realtime::RoomSessionNetwork> MakeSessionChannel();
  [[nodiscard]] const std::string& BestRegion() const { return bestRegion_; }
  [[nodiscard]] const std::string& AllRegions() const { return allRegions_; }
  // The id of the acknowledgement call while one is recorded, else 0.
  [[nodiscard]] std::uint8_t AckCallId() const { return sendAcksOnlyCallId_; }

  Event<> OnConnected;
  Event<> OnDisconnected;
  Event<> OnReconnected;

  void Initialize(client::IServiceProvider& provider) override;
  void Tick() override;
  void Deinitialize() override;

 protected:
  void OnDestroy() override;

 private:
  // The client's callbacks: log lines, and the events.
  class Callbacks;
  friend class Callbacks;
  engine::Routine ConnectRoutine();
  void StartConnectRoutine();
  // A new client for the protocol, registered for the callbacks.
  void CreateClient(realtime::Protocol protocol);
  void DisposeClient();
  // Disconnects (by client logic), flushes and disposes of the client, whatever its state.
  void EndClient();
  // Disconnects the client when it is neither fresh nor disconnected; true when it was asked.
  bool DisconnectClient();
  [[nodiscard]] realtime::AppSettings MakeSettings(realtime::Protocol protocol) const;
  [[nodiscard]] std::string Protocols(realtime::Protocol protocol) const;
  void EndAckCall(bool wait);
  Log& Logger();

  std::string appID_;
  std::string version_;
  std::string region_;
  std::string bestRegion_;
  std::string allRegions_;
  std::string userID_;
  std::unique_ptr<realtime::Client> client_;
  // A client disposed of while it dispatched (a handler disconnected): freed once its pump returns.
  std::unique_ptr<realtime::Client> retired_;
  bool inService_ = false;
  std::unique_ptr<Callbacks> callbacks_;
  engine::RoutineHandle connectRoutine_;
  float reconnectTime_ = 0;
  std::atomic<bool> isPaused_{false};
  // Held by the acknowledgement call while it uses the client, and by the main thread while it
  // replaces or disposes of the client.
  std::mutex clientMutex_;
  Log* log_ = nullptr;
  std::unique_ptr<Log> ownLog_;
  std::uint8_t sendAcksOnlyCallId_ = 0;
  std::uint64_t clientGeneration_ = 0;
};

}  // namespace Services
