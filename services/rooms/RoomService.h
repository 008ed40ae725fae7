#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/lockstep/Transport.h"
#include "platform/realtime/Properties.h"
#include "platform/realtime/RealtimeClient.h"
#include "platform/realtime/Wire.h"
#include "services/rooms/LobbyFilter.h"

namespace rooms {

struct RoomOptions {
  std::string AppId = "battle-towers";
  std::string AppVersion = "1";
  std::string RegionCode = "local";
  // The relay plugin's name, as rooms ask for it in their plugin list.
  std::string RelayPlugin = "LockstepRelay";
  std::int32_t RelayDelayMs = 0;
  std::int32_t RelayJitterMs = 0;
  std::uint64_t Seed = 1;
  std::int32_t SessionStartWaitMs = 45000;
  std::int32_t ErrorsBeforeDrop = 16;
  std::int32_t HelloWaitMs = 5000;  // a connection that says nothing is dropped
  std::size_t MaxConnections = 8192;
  std::size_t MaxRoomProperties = 128;
  // Test hook: the relay alters the checksum of this tick from this slot (-1: none).
  std::int32_t AlterChecksumTick = -1;
  std::int32_t AlterChecksumSlot = 0;
  // Test hook: the link of this slot breaks when its input of this tick arrives (-1: none): the
  // input is lost and the connection closed without a goodbye.
  std::int32_t CutLinkTick = -1;
  std::int32_t CutLinkSlot = 0;
};

// What the service counts, for tests and the load tool.
struct RoomStats {
  std::uint64_t FramesIn = 0;
  std::uint64_t Refused = 0;       // frames answered with an error
  std::uint64_t CasRefused = 0;
  std::uint64_t Dropped = 0;       // connections dropped for errors
  std::uint64_t SessionForwarded = 0;
  std::uint64_t SessionDropped = 0;
  std::uint64_t SessionFilled = 0; // empty inputs made for a gone slot
};

// The room service without sockets: connections come in by id, frames as bytes, and what goes
// out leaves through the sink. One thread calls it. Time is milliseconds on the caller's clock.
class RoomService {
 public:
  using ConnectionId = std::uint64_t;
  struct Sink {
    // channel 0 room operations, 1 session messages; both reliable and ordered.
    std::function<void(ConnectionId, std::uint8_t channel, std::span<const std::uint8_t> frame)> Send;
    // Closes the connection once what was sent has gone; Disconnected follows from the caller.
    std::function<void(ConnectionId)> Close;
  };

  RoomService(RoomOptions options, Sink sink);
  ~RoomService();

  // False when the service takes no more connections (the caller closes it).
  bool Connected(ConnectionId id, std::int64_t nowMs);
  void Frame(ConnectionId id, std::span<const std::uint8_t> frame, std::int64_t nowMs);
  void Disconnected(ConnectionId id, std::int64_t nowMs);
  // Sends the relay's due messages, starts due sessions, drops silent connections.
  void Tick(std::int64_t nowMs);
  // Milliseconds until the next thing Tick has to do (-1: nothing waits).
  [[nodiscard]] std::int64_t NextDueIn(std::int64_t nowMs) const;

  [[nodiscard]] const RoomStats& Stats() const { return stats_; }
  [[nodiscard]] std::size_t Connections() const { return connections_.size(); }
  [[nodiscard]] std::size_t Rooms() const { return rooms_.size(); }
  // A room's state as members see it (null when there is none).
  [[nodiscard]] const realtime::Room* FindRoom(const std::string& name) const;

 private:
  struct Connection;
  struct RoomState;
  struct Delayed {
    std::int64_t Due;
    std::uint64_t Order;
    ConnectionId To;
    std::vector<std::uint8_t> Frame;
    bool operator>(const Delayed& other) const { return Due != other.Due ? Due > other.Due : Order > other.Order; }
  };

  void Refuse(Connection& connection, realtime::wire::Op op, realtime::ErrorCode code, const std::string& reason);
  static void Accepted(Connection& connection);
  void Room(Connection& c, const realtime::wire::Reader& r, std::int64_t now);
  void Enter(Connection& c, realtime::wire::Op op, const realtime::EnterRoomParams& p, bool create, bool join, std::int64_t now);
  void JoinRandom(Connection& c, realtime::wire::Op op, const realtime::JoinRandomRoomParams& p, const realtime::EnterRoomParams* create, std::int64_t now);
  void AddToRoom(Connection& c, RoomState& room, const realtime::Properties& playerProperties, bool created);
  void Leave(Connection& c, bool notify);
  void SetRoomProperties(Connection& c, const realtime::Properties& set, const realtime::Properties& expected);
  void SetPlayerProperties(Connection& c, std::int32_t actor, const realtime::Properties& set, const realtime::Properties& expected);
  void SessionJoin(Connection& c, std::int64_t now);
  void SessionData(Connection& c, std::span<const std::uint8_t> frame, std::int64_t now);
  void StartSession(RoomState& room);
  void Relay(RoomState& room, ConnectionId except, const lockstep::SessionMessage& message, std::int64_t now);
  // Relays an empty input of each gone slot for every tick up to `tick` it has none for.
  void FillGoneSlots(RoomState& room, std::int32_t tick, std::int64_t now);
  void Broadcast(RoomState& room, std::span<const std::uint8_t> frame, ConnectionId except = 0);
  void Send(ConnectionId id, std::span<const std::uint8_t> frame, std::uint8_t channel = 0) { sink_.Send(id, channel, frame); }
  [[nodiscard]] realtime::Room View(const RoomState& room) const;
  [[nodiscard]] std::string RuleBreak(const Connection& c, const RoomState& room, const realtime::Properties& set, bool cas) const;
  [[nodiscard]] bool IsMaster(const Connection& c, const RoomState& room) const;
  void Drop(Connection& c, realtime::DisconnectCause cause);
  std::string NewRoomName();

  RoomOptions options_;
  Sink sink_;
  RoomStats stats_;
  std::unordered_map<ConnectionId, std::unique_ptr<Connection>> connections_;
  std::map<std::string, std::unique_ptr<RoomState>> rooms_;
  std::uint64_t roomOrder_ = 0;
  std::priority_queue<Delayed, std::vector<Delayed>, std::greater<>> delayed_;
  std::uint64_t delayedOrder_ = 0;
  // The earliest session start or hello deadline; Tick scans the rooms and connections only then.
  std::int64_t nextDeadline_ = INT64_MAX;
  // The caller's clock at its last call, for what a leave relays.
  std::int64_t now_ = 0;
  std::mt19937_64 random_;
  std::vector<std::uint8_t> scratch_;
  lockstep::SessionMessage message_;
  mutable realtime::Room viewCache_;
};

}  // namespace rooms
