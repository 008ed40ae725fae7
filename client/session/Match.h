#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "client/session/Event.h"
#include "client/session/MatchRequest.h"

namespace Services {

class Log;
class Network;
class Matchmaking;

// Room and player property keys of this layer.
namespace MatchKeys {
inline constexpr const char* Marker = "MM1475963";
inline constexpr const char* MinStartPlayers = "MinStartPlayers";
inline constexpr const char* ExpectedPlayers = "ExpectedPlayers";
inline constexpr const char* ExtraSlots = "ExtraSlots";
inline constexpr const char* MatchStarted = "MatchStarted";
inline constexpr const char* MatchReady = "MatchReady";
inline constexpr const char* MatchConfig = "MatchConfig";
inline constexpr const char* MatchData = "MatchData";
inline constexpr const char* AutoStart = "AutoStart";
inline constexpr const char* HasTimeout = "HasTimeout";
inline constexpr const char* Timeout = "Timeout";
inline constexpr const char* PlayerIgnorePrefix = "PlayerIgnore_";
inline constexpr const char* IsSpectator = "IsSpectator";
}  // namespace MatchKeys

// One match request's room state: watches the realtime client's room every frame and turns it
// into events; synchronises this layer's properties, lets the master client start the match and
// count the room's time-out down, and hands every client the final configuration. Main thread.
class Match {
 public:
  static constexpr float INTERVAL_UPDATE_START = 1.0f;
  static constexpr float INTERVAL_UPDATE_TIMEOUT = 1.0f;

  // Throws std::invalid_argument("request") for none, and what the request's validation throws.
  explicit Match(std::shared_ptr<MatchRequest> request);
  ~Match();
  Match(const Match&) = delete;
  Match& operator=(const Match&) = delete;

  std::shared_ptr<MatchRequest> Request;
  std::int32_t MinStartPlayers = 0;
  std::int32_t ExpectedPlayers = 0;
  std::int32_t ExtraSlots = 0;
  std::int32_t Timeout = 0;
  bool IsConnected = false;
  bool IsSpectator = false;
  bool HasStarted = false;
  bool HasTimeout = false;
  bool AutoStart = false;
  std::shared_ptr<MatchConfig> Config;
  float TimeConnected = 0;
  float TimeConnecting = 0;
  float StartTimeout = 0;

  // Each handler through the services' safe-invoke (an exception is logged, the rest run).
  Event<Match&, MatchConfig&> UpdateConfig;
  Event<Match&> Connected;
  Event<Match&> Reconnected;
  Event<Match&> Disconnected;
  Event<Match&> Updated;
  Event<Match&> Started;
  Event<Match&> TimedOut;
  Event<Match&> StartTimedOut;

  // By matchmaking when the match becomes current.
  void Initialize(Log& log, Network& network, Matchmaking& matchmaking);
  // Drops the handlers, leaves the match, drops the services and the client.
  void Deinitialize();
  void Tick();

  void LeaveMatch();
  void Start();
  void SetOpen(bool open);
  void SetVisibility(bool visible);
  void SetSpectator(bool spectator);
  void SetIgnorePlayer(const std::string& userID, bool ignore);

  [[nodiscard]] bool IsInitialized() const { return Client() != nullptr; }
  [[nodiscard]] bool IsFinished() const { return finished_; }
  [[nodiscard]] bool IsInRoom() const;
  [[nodiscard]] bool IsOpen() const;
  [[nodiscard]] bool IsVisible() const;
  [[nodiscard]] bool IsLeader() const;
  [[nodiscard]] const realtime::Player* Player() const;
  [[nodiscard]] const realtime::Room* Room() const;
  [[nodiscard]] bool HasPlayer(const std::string& userID) const;
  [[nodiscard]] const realtime::Player* GetPlayer(const std::string& userID) const;
  [[nodiscard]] std::int32_t GetPlayerCount(bool includeSpectators) const;
  [[nodiscard]] bool IsPlayerSpectator(const std::string& userID) const;
  [[nodiscard]] bool IsPlayerIgnored(const std::string& userID) const;
  [[nodiscard]] bool PropertiesSynchronized() const { return propertiesSynchronized_; }

 private:
  void RewriteForRejoin();
  void SynchronizeProperties(bool force);
  // True when the match has started.
  bool CheckStart();
  void StartMatch();
  void TimeoutStep();
  [[nodiscard]] static double Now();
  [[nodiscard]] static float FrameTime();

  Log* log_ = nullptr;
  Network* network_ = nullptr;
  Matchmaking* matchmaking_ = nullptr;
  // The network's client while it is the one this match took; none after it changed until the
  // next tick takes the new one.
  [[nodiscard]] realtime::Client* Client() const;
  std::uint64_t clientGeneration_ = 0;
  double nextStartUpdateTime_ = 0;
  double nextTimeoutUpdateTime_ = 0;
  bool propertiesSynchronized_ = false;
  bool finished_ = false;
};

}  // namespace Services
