#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/realtime/Properties.h"

namespace realtime {

// A typed read that found another type, or no value.
class TypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Protocol : std::uint8_t { Udp, Tcp };

enum class ClientState : std::uint8_t {
  Created,            // fresh, never connected
  Connecting,
  ConnectedToMaster,  // connected, outside a room: room operations may be sent
  Joining,            // a room operation is on its way
  Joined,             // in a room
  Leaving,
  Disconnecting,
  Disconnected,
};
[[nodiscard]] const char* ToString(ClientState state);

enum class DisconnectCause : std::uint8_t {
  None,
  DisconnectByClientLogic,
  DisconnectByServer,
  ServerTimeout,       // the link went silent
  ConnectFailed,       // the server could not be reached
  InvalidApplication,  // the server refused the application id or version
  InvalidAuthentication,
  TooManyErrors,       // the server dropped the connection after repeated refused frames
};
[[nodiscard]] const char* ToString(DisconnectCause cause);

enum class ServerKind : std::uint8_t { None, Master, Game };

// Error codes of refused operations and frames.
enum class ErrorCode : std::int32_t {
  Ok = 0,
  BadFrame = 1,         // the frame does not decode or breaks a limit
  NotAllowed = 2,       // the sender may not write that key or do that operation here
  CasFailed = 3,        // an expected property did not hold; nothing changed
  NoMatchFound = 4,     // a random join found no room
  GameDoesNotExist = 5,
  GameFull = 6,
  GameClosed = 7,
  GameIdAlreadyExists = 8,
  BadFilter = 9,        // the lobby filter does not parse
  NotInRoom = 10,
  SessionRefused = 11,  // no frozen configuration, started session, or a spectator
  BadVersion = 12,
};

// The realtime settings asset (content/settings/realtime.asset): which application the client is,
// and where the regions' servers are.
struct RealtimeSettings {
  std::string AppId;
  std::string AppVersion;
  std::string FixedRegion;                       // empty: the best region
  std::map<std::string, std::string> Regions;    // region code -> "host:port"

  // Reads the JSON asset; throws std::runtime_error with the reason when it is malformed.
  static RealtimeSettings Parse(const std::string& json);
  // The built-in asset.
  static const RealtimeSettings& Default();
};

// What a connection is made with.
struct AppSettings {
  std::string AppId;
  std::string AppVersion;
  realtime::Protocol Protocol = realtime::Protocol::Udp;
  std::string FixedRegion;      // empty: the best region of the list
  std::string ServerAddress;    // "host:port": overrides the region list (battle-client --rooms)
  std::map<std::string, std::string> Regions;  // region code -> "host:port"
};

// Sets AppSettings's region list and address from the settings asset, then applies an address
// override "host:port" when not empty. A malformed override throws std::invalid_argument.
[[nodiscard]] AppSettings MakeAppSettings(const RealtimeSettings& settings, const std::string& addressOverride = {});

struct AuthenticationValues {
  std::string UserId;
};

enum class LobbyType : std::uint8_t { Default, SqlLobby };
struct TypedLobby {
  std::string Name;  // empty: the default lobby
  LobbyType Type = LobbyType::Default;
  friend bool operator==(const TypedLobby&, const TypedLobby&) = default;
};

enum class MatchmakingMode : std::uint8_t { FillRoom, SerialMatching, RandomMatching };

struct RoomOptions {
  bool IsOpen = true;
  bool IsVisible = true;
  std::uint8_t MaxPlayers = 0;  // 0: no limit
  bool PublishUserId = true;
  bool DeleteNullProperties = true;
  std::int32_t EmptyRoomTtl = 0;  // ms the room stays when empty
  std::int32_t PlayerTtl = 0;
  Properties CustomRoomProperties;
  std::vector<std::string> CustomRoomPropertiesForLobby;
  std::optional<std::vector<std::string>> Plugins;  // absent: none asked for
};

// Join, Create and JoinOrCreate.
struct EnterRoomParams {
  std::string RoomName;
  realtime::RoomOptions RoomOptions;
  TypedLobby Lobby;
  Properties PlayerProperties;
  std::vector<std::string> ExpectedUsers;
};

// JoinRandom and the join half of JoinRandomOrCreate.
struct JoinRandomRoomParams {
  Properties ExpectedCustomRoomProperties;
  std::uint8_t ExpectedMaxPlayers = 0;  // 0: any
  MatchmakingMode MatchingType = MatchmakingMode::FillRoom;
  TypedLobby Lobby;
  std::string SqlLobbyFilter;  // clauses split by ';', tried in order; see services/rooms/LobbyFilter.h
  std::vector<std::string> ExpectedUsers;
};

struct Player {
  std::int32_t ActorNumber = 0;
  std::string UserId;
  bool IsLocal = false;
  bool IsMasterClient = false;
  bool IsInactive = false;
  Properties CustomProperties;
};

struct Room {
  std::string Name;
  bool IsOpen = true;
  bool IsVisible = true;
  std::uint8_t MaxPlayers = 0;
  std::int32_t MasterClientId = 0;
  std::int32_t EmptyRoomTtl = 0;
  std::int32_t PlayerTtl = 0;
  Properties CustomProperties;
  std::vector<std::string> PropertiesListedInLobby;
  std::vector<std::string> Plugins;
  std::map<std::int32_t, Player> Players;  // by actor number
  [[nodiscard]] std::int32_t PlayerCount() const { return static_cast<std::int32_t>(Players.size()); }
  [[nodiscard]] const Player* GetPlayer(std::int32_t actorNumber) const;
  [[nodiscard]] const Player* FindPlayerByUserId(const std::string& userId) const;
};

// The client's callbacks, called on the thread that calls Client::Service, never from the
// background acknowledgement call. Every member has an empty default.
class ClientListener {
 public:
  virtual ~ClientListener() = default;
  // Connection.
  virtual void OnConnected() {}
  virtual void OnConnectedToMaster() {}  // also after every room exit
  virtual void OnDisconnected(DisconnectCause) {}
  virtual void OnRegionListReceived(const std::string& /*summary*/) {}
  virtual void OnCustomAuthenticationResponse(const std::map<std::string, std::string>&) {}
  virtual void OnCustomAuthenticationFailed(const std::string& /*debugMessage*/) {}
  // Matchmaking.
  virtual void OnFriendListUpdate() {}
  virtual void OnCreatedRoom() {}
  virtual void OnCreateRoomFailed(ErrorCode, const std::string& /*message*/) {}
  virtual void OnJoinedRoom() {}
  virtual void OnJoinRoomFailed(ErrorCode, const std::string&) {}
  virtual void OnJoinRandomFailed(ErrorCode, const std::string&) {}
  virtual void OnLeftRoom() {}
  // In room.
  virtual void OnPlayerEnteredRoom(const Player&) {}
  virtual void OnPlayerLeftRoom(const Player&) {}
  virtual void OnRoomPropertiesUpdate(const Properties& /*changed*/) {}
  virtual void OnPlayerPropertiesUpdate(const Player&, const Properties& /*changed*/) {}
  virtual void OnMasterClientSwitched(const Player&) {}
  // A property update the room refused (a compare-and-set whose expectation failed, a key the
  // sender may not write): nothing changed.
  virtual void OnPropertiesRefused(ErrorCode, const std::string& /*reason*/) {}
  // Errors the room service reports (refused frames and operations).
  virtual void OnErrorInfo(ErrorCode, const std::string& /*info*/) {}
  // State.
  virtual void OnStateChanged(ClientState /*from*/, ClientState /*to*/) {}
  // Session channel of the relay.
  virtual void OnSessionJoined(std::int32_t /*slot*/, const Bytes& /*matchConfig*/) {}
  virtual void OnSessionStarted(std::int32_t /*players*/) {}
  virtual void OnSessionRefused(ErrorCode, const std::string&) {}
};

// The realtime room client over ENet (UDP; channel 0 room operations, 1 session messages, both
// reliable) or over TCP with the same frames, length-prefixed. Frames are versioned MessagePack.
//
// Threads: every call is for the main thread, except SendAcksOnly, which a background call may
// make while the main thread does not pump. One mutex guards the socket; events received by
// SendAcksOnly are queued and dispatched by the next Service. Stop (join) a background call that
// uses the client before destroying it.
class Client {
 public:
  explicit Client(Protocol protocol = Protocol::Udp);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  void AddCallbackTarget(ClientListener* listener);
  void RemoveCallbackTarget(ClientListener* listener);

  std::string AppId;
  std::string AppVersion;
  AuthenticationValues AuthValues;

  // Starts connecting; false when refused at once (no address, an address that does not
  // resolve, no user id, already connecting or connected). Success is OnConnected, then
  // OnConnectedToMaster; failure OnDisconnected with its cause.
  bool ConnectUsingSettings(const AppSettings& settings);
  void Disconnect(DisconnectCause cause = DisconnectCause::DisconnectByClientLogic);

  // Dispatches incoming messages (callbacks run here) and sends outgoing ones.
  void Service();
  void DispatchIncomingCommands();
  void SendOutgoingCommands();
  // Keeps the link alive without other traffic: takes in what arrived (queued, not dispatched)
  // and answers with acknowledgements only. Thread-safe.
  void SendAcksOnly();

  [[nodiscard]] Protocol UsedProtocol() const { return protocol_; }
  [[nodiscard]] ClientState State() const { return state_; }
  [[nodiscard]] bool IsConnected() const;
  [[nodiscard]] bool IsConnectedAndReady() const;  // connected and no operation on its way
  [[nodiscard]] ServerKind Server() const;         // Master outside a room, Game in one
  [[nodiscard]] bool InRoom() const { return state_ == ClientState::Joined; }
  [[nodiscard]] const Room* CurrentRoom() const;
  [[nodiscard]] const Player* LocalPlayer() const;
  [[nodiscard]] DisconnectCause LastDisconnectCause() const { return cause_; }
  [[nodiscard]] std::string CurrentServerAddress() const;

  // Regions: the best region code once connected (the region connected to), and the summary of
  // the region list ("code;code;...").
  [[nodiscard]] std::string BestRegionCode() const;
  [[nodiscard]] std::string SummaryToCache() const;

  // Room operations; false when not sendable now (not on the master server, or not in a room
  // for the in-room ones). The answer is a callback.
  bool OpJoinRoom(const EnterRoomParams& params);
  bool OpCreateRoom(const EnterRoomParams& params);
  bool OpJoinOrCreateRoom(const EnterRoomParams& params);
  bool OpJoinRandomRoom(const JoinRandomRoomParams& params);
  bool OpJoinRandomOrCreateRoom(const JoinRandomRoomParams& join, const EnterRoomParams& create);
  bool OpLeaveRoom(bool becomeInactive = false);

  // Property updates. `expected`, when not empty, makes the update a compare-and-set: the room
  // applies it only when each expected key holds its value (nil: absent). The local mirror
  // changes only from the room's broadcast.
  bool SetRoomProperties(const Properties& set, const Properties& expected = {});
  bool SetPlayerProperties(std::int32_t actorNumber, const Properties& set, const Properties& expected = {});
  bool SetLocalPlayerProperties(const Properties& set);
  bool SetRoomIsOpen(bool open);
  bool SetRoomIsVisible(bool visible);

  // Session channel (channel 1) of the room's relay plugin.
  bool JoinSession();
  bool SendSessionMessage(std::span<const std::uint8_t> frame);
  // Moves the session frames that arrived since the last call into `frames` (entries reused).
  std::size_t TakeSessionFrames(std::vector<Bytes>& frames);

  // Wire counters for benchmarks.
  [[nodiscard]] std::uint64_t BytesSent() const;
  [[nodiscard]] std::uint64_t BytesReceived() const;
  // The transport's socket, for waiting until something arrives (-1: none).
  [[nodiscard]] int SocketHandle() const;

  struct Impl;

 private:
  // One room-entry request from the master server: its frame written by `write`, sent, and the
  // client joining; false when not on the master or not sent.
  template <class Write>
  bool SendRoomEntry(std::uint32_t op, const Write& write);

  Protocol protocol_;
  std::atomic<ClientState> state_{ClientState::Created};
  DisconnectCause cause_ = DisconnectCause::None;
  std::unique_ptr<Impl> impl_;
};

// The client's support facility: background calls every `intervalMs` on a thread of their own
// until the call answers false or is stopped.
class SupportLogic {
 public:
  // Starts a call; its id (never 0).
  static std::uint8_t StartBackgroundCalls(std::function<bool()> call, std::int32_t intervalMs = 100, const std::string& name = {});
  // Stops the call and joins its thread; false when no call has that id. Never call from the call.
  static bool StopBackgroundCalls(std::uint8_t id);
  // Waits for the call to end by itself and joins its thread.
  static void JoinBackgroundCalls(std::uint8_t id);
  [[nodiscard]] static bool IsRunning(std::uint8_t id);
};

}  // namespace realtime
