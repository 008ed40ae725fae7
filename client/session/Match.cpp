/*
 * Carries one match from its request through a room to its start, driven by Tick and by properties
 * shared in the room. Tick counts down the start timeout, follows the network client, raises
 * connection events and, in a room, copies its properties, looks for the start and steps the
 * countdown. The leader writes the automatic start and the countdown; every client, the leader
 * included, starts on reading the ready flag back. Initialize must come before Tick, and
 * Deinitialize leaves the room and drops the borrowed services.
 */
#include "client/session/Match.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "client/session/Log.h"
#include "client/session/Matchmaking.h"
#include "client/session/Network.h"
#include "platform/engine/Engine.h"

namespace Services {

namespace {

constexpr ELogGroup Group = ELogGroup::Matchmaking;

std::shared_ptr<MatchRequest> Validated(std::shared_ptr<MatchRequest> request) {
  if (!request) throw std::invalid_argument("request");
  request->IsValid();
  return request;
}

}  // namespace

// Validated runs before the body, so a null request throws here and Request can be read without a
// check.
Match::Match(std::shared_ptr<MatchRequest> request) : Request(Validated(std::move(request))) {
  StartTimeout = Request->StartTimeout;
}

Match::~Match() = default;

double Match::Now() {
  engine::Engine* engine = engine::Engine::Current();
  return engine == nullptr ? 0 : engine->GetTime().RealtimeSinceStartup();
}

float Match::FrameTime() {
  engine::Engine* engine = engine::Engine::Current();
  return engine == nullptr ? 0 : engine->GetTime().UnscaledDeltaTime();
}

void Match::Initialize(Log& log, Network& network, Matchmaking& matchmaking) {
  log_ = &log;
  network_ = &network;
  matchmaking_ = &matchmaking;
  clientGeneration_ = network.ClientGeneration();
  finished_ = false;
}

void Match::Deinitialize() {
  // Handlers go first, so nothing raised from here on reaches them. LeaveMatch needs network_ to
  // find the room, so the pointers are cleared only after it.
  UpdateConfig.Clear();
  Connected.Clear();
  Reconnected.Clear();
  Disconnected.Clear();
  Updated.Clear();
  Started.Clear();
  TimedOut.Clear();
  StartTimedOut.Clear();
  LeaveMatch();
  log_ = nullptr;
  network_ = nullptr;
  matchmaking_ = nullptr;
  finished_ = true;
}

void Match::Tick() {
  if (network_ == nullptr || log_ == nullptr) return;
  const float frame = FrameTime();
  // Fires once: with 0.02 left, a frame of 0.03 gives -0.01 and raises the event, and later ticks
  // fail this test and go on below unless StartTimeout is set again.
  if (StartTimeout > 0 && !HasStarted) {
    StartTimeout -= frame;
    if (StartTimeout <= 0) {
      StartTimedOut.SafeRaise(*this);
      return;
    }
  }
  // Until the new generation is taken over here, Client() returns null. IsConnected is left alone,
  // so if it was set and the new client is in no room, Disconnected follows in this same tick.
  if (network_->ClientGeneration() != clientGeneration_) {
    clientGeneration_ = network_->ClientGeneration();
    propertiesSynchronized_ = false;
    TimeConnected = 0;
    TimeConnecting = 0;
    log_->Warning(Group, "Network client changed!");
  }
  if (IsInRoom()) {
    TimeConnected += frame;
    TimeConnecting = 0;
    if (!IsConnected) {
      IsConnected = true;
      if (HasStarted) {
        log_->Warning(Group, "Reconnected!");
        Reconnected.SafeRaise(*this);
      } else {
        log_->Warning(Group, "Connected!");
        Connected.SafeRaise(*this);
      }
      // A handler may have called Deinitialize, which nulls the pointers the steps below use.
      if (finished_) return;
    }
    RewriteForRejoin();
    SynchronizeProperties(false);
    if (HasStarted || CheckStart()) return;
    TimeoutStep();
    if (finished_) return;
    Updated.SafeRaise(*this);
    return;
  }
  propertiesSynchronized_ = false;
  TimeConnected = 0;
  TimeConnecting += frame;
  if (IsConnected) {
    IsConnected = false;
    log_->Warning(Group, "Disconnected!");
    Disconnected.SafeRaise(*this);
  }
}

void Match::RewriteForRejoin() {
  const realtime::Room* room = Room();
  if (room == nullptr || Request->Type == EMatchRequestType::Join) return;
  // A lone player in a room with EmptyRoomTtl below 1 keeps the original request. The test is
  // repeated on later ticks, so the switch happens once a second player is in.
  if (room->PlayerCount() <= 1 && room->EmptyRoomTtl < 1) return;
  log_->Info(Group, "Switching match request type: {0} => {1} to reconnect in case of unexpected disconnect",
             ToString(Request->Type), ToString(EMatchRequestType::Join));
  Request->Type = EMatchRequestType::Join;
  Request->Room = room->Name;
  Request->ExpectedUserIDs.clear();
}

void Match::SynchronizeProperties(bool force) {
  if (propertiesSynchronized_ && !force) return;
  // Set before the work, so a failure is logged once rather than on each tick; leaving the room or
  // a new client clears it for another try.
  propertiesSynchronized_ = true;
  try {
    if (!Request->PlayerProperties.empty()) Client()->SetLocalPlayerProperties(Request->PlayerProperties);
    // Takes back the ignore mark that LeaveMatch writes for this user, in case of a return to the
    // same room.
    if (network_ != nullptr && !network_->UserID().empty()) SetIgnorePlayer(network_->UserID(), false);
    SetSpectator(Request->IsSpectator);
    const realtime::Room* room = Room();
    if (room == nullptr) return;
    const realtime::Properties& properties = room->CustomProperties;
    MinStartPlayers = realtime::Require(properties, MatchKeys::MinStartPlayers).AsInt32();
    ExpectedPlayers = realtime::Require(properties, MatchKeys::ExpectedPlayers).AsInt32();
    ExtraSlots = realtime::Require(properties, MatchKeys::ExtraSlots).AsInt32();
    const realtime::Player* local = Player();
    IsSpectator = local != nullptr && realtime::Has(local->CustomProperties, MatchKeys::IsSpectator);
    HasTimeout = realtime::Has(properties, MatchKeys::HasTimeout);
    AutoStart = realtime::Has(properties, MatchKeys::AutoStart);
    if (HasTimeout) {
      Timeout = realtime::Require(properties, MatchKeys::Timeout).AsInt32();
      nextTimeoutUpdateTime_ = Now() + INTERVAL_UPDATE_TIMEOUT;
    }
    log_->Info(Group, "Synchronized room properties");
  } catch (const std::exception& error) {
    log_->Exception(Group, error);
  }
}

// Works in two halves: a client that finds the ready flag starts, while the leader, if no flag is
// there yet, may ask for the start through StartMatch. That call does not set HasStarted itself,
// so the leader too starts on a later pass.
bool Match::CheckStart() {
  const realtime::Room* room = Room();
  if (room == nullptr) return false;
  const realtime::Properties& properties = room->CustomProperties;
  if (realtime::Has(properties, MatchKeys::MatchReady)) {
    if (const realtime::Value* config = realtime::Find(properties, MatchKeys::MatchConfig)) {
      SynchronizeProperties(true);
      try {
        // Parsed into a fresh object, so bad data leaves the previous Config in place; the match
        // starts even then.
        auto loaded = std::make_shared<MatchConfig>();
        loaded->SetData(*config);
        Config = std::move(loaded);
        log_->Info(Group, "Config loaded!");
      } catch (const std::exception& error) {
        log_->Exception(Group, error);
      }
    }
    log_->Info(Group, "Match started!");
    HasStarted = true;
    Started.SafeRaise(*this);
    return true;
  }
  if (!IsLeader() || !realtime::Has(properties, MatchKeys::AutoStart) || Now() < nextStartUpdateTime_) return false;
  const std::int32_t players = GetPlayerCount(false);
  // Spectators do not count. With 4 expected and a minimum of 2, two players are enough; with a
  // minimum of 0, it takes the expected 4.
  if (players >= ExpectedPlayers || (MinStartPlayers >= 1 && players >= MinStartPlayers)) {
    // Moved on before the request, as the flag may take several ticks to come back and each would
    // otherwise ask again.
    nextStartUpdateTime_ = Now() + INTERVAL_UPDATE_START;
    StartMatch();
  }
  return HasStarted;
}

void Match::Start() {
  if (!IsInRoom() || HasStarted) return;
  StartMatch();
}

void Match::StartMatch() {
  const realtime::Room* room = Room();
  if (room == nullptr || log_ == nullptr) return;
  realtime::Value configBytes;
  if (const realtime::Value* data = realtime::Find(room->CustomProperties, MatchKeys::MatchData)) {
    log_->Info(Group, "Updating Config");
    try {
      auto config = std::make_shared<MatchConfig>();
      config->SetData(*data);
      // Handlers can change the config here, before it is serialised for all clients. If reading
      // or serialising it throws, nothing is written to the room and the match stays unstarted.
      UpdateConfig.SafeRaise(*this, *config);
      configBytes = config->GetData();
    } catch (const std::exception& error) {
      log_->Exception(Group, error);
      return;
    }
  }
  const std::int32_t players = GetPlayerCount(false);
  log_->Info(Group, "Starting match! Players: {0} Spectators: {1}", players, GetPlayerCount(true) - players);
  // Applied only while the match has not started: of two starts at once the room takes one.
  Client()->SetRoomProperties(
      {
          {MatchKeys::Timeout, std::int32_t{0}},
          {MatchKeys::MatchConfig, configBytes},
          {MatchKeys::MatchStarted, true},
          {MatchKeys::MatchReady, true},
      },
      {{MatchKeys::MatchStarted, false}});
}

void Match::TimeoutStep() {
  const realtime::Room* room = Room();
  if (room == nullptr) return;
  const realtime::Properties& properties = room->CustomProperties;
  if (realtime::Has(properties, MatchKeys::HasTimeout)) {
    HasTimeout = true;
    try {
      Timeout = realtime::Require(properties, MatchKeys::Timeout).AsInt32();
    } catch (const std::exception& error) {
      log_->Exception(Group, error);
      return;
    }
    // Only the leader steps the shared value: at 30 it writes 29 on condition that the room still
    // holds 30, and the others read the result.
    if (Timeout > 0 && IsLeader() && Now() >= nextTimeoutUpdateTime_) {
      nextTimeoutUpdateTime_ = Now() + INTERVAL_UPDATE_TIMEOUT;
      // Applied only over the value read: a step racing the start or another step is refused.
      Client()->SetRoomProperties({{MatchKeys::Timeout, Timeout - 1}}, {{MatchKeys::Timeout, Timeout}});
    }
  }
  if (HasTimeout && Timeout < 1) TimedOut.SafeRaise(*this);
}

void Match::LeaveMatch() {
  if (!IsInRoom()) return;
  // Must precede OpLeaveRoom, since SetIgnorePlayer does nothing outside a room.
  if (network_ != nullptr) SetIgnorePlayer(network_->UserID(), true);
  if (log_ != nullptr) log_->Warning(Group, "Match.Leave()");
  Client()->OpLeaveRoom(false);
  // Pushes the queued operations out now; after Deinitialize this object no longer touches the
  // client.
  Client()->SendOutgoingCommands();
}

void Match::SetOpen(bool open) {
  if (!IsInRoom()) return;
  if (log_ != nullptr) log_->Warning(Group, "Match.SetOpen({0})", open);
  Client()->SetRoomIsOpen(open);
}

void Match::SetVisibility(bool visible) {
  if (!IsInRoom()) return;
  if (log_ != nullptr) log_->Warning(Group, "Match.SetVisibility({0})", visible);
  Client()->SetRoomIsVisible(visible);
}

void Match::SetSpectator(bool spectator) {
  if (Client() == nullptr) return;
  Client()->SetLocalPlayerProperties({{MatchKeys::IsSpectator, spectator ? realtime::Value(true) : realtime::Value()}});
}

void Match::SetIgnorePlayer(const std::string& userID, bool ignore) {
  if (userID.empty() || !IsInRoom()) return;
  Client()->SetRoomProperties({{Matchmaking::GetPlayerIgnoreKey(userID), ignore ? realtime::Value(true) : realtime::Value()}});
}

// Null for a client of another generation, so the room queries and setters built on this do
// nothing until Tick has taken the new client over.
realtime::Client* Match::Client() const {
  if (network_ == nullptr || network_->ClientGeneration() != clientGeneration_) return nullptr;
  return network_->Client();
}

bool Match::IsInRoom() const {
  const realtime::Client* client = Client();
  return client != nullptr && client->InRoom() && client->CurrentRoom() != nullptr;
}

bool Match::IsOpen() const { return IsInRoom() && Room()->IsOpen; }

bool Match::IsVisible() const { return IsInRoom() && Room()->IsVisible; }

bool Match::IsLeader() const {
  const realtime::Player* local = Player();
  return local != nullptr && local->IsMasterClient;
}

const realtime::Player* Match::Player() const { return IsInRoom() ? Client()->LocalPlayer() : nullptr; }

const realtime::Room* Match::Room() const { return IsInRoom() ? Client()->CurrentRoom() : nullptr; }

bool Match::HasPlayer(const std::string& userID) const { return GetPlayer(userID) != nullptr; }

const realtime::Player* Match::GetPlayer(const std::string& userID) const {
  const realtime::Room* room = Room();
  return room == nullptr ? nullptr : room->FindPlayerByUserId(userID);
}

std::int32_t Match::GetPlayerCount(bool includeSpectators) const {
  const realtime::Room* room = Room();
  if (room == nullptr) return 0;
  if (includeSpectators) return room->PlayerCount();
  std::int32_t count = 0;
  for (const auto& [actor, player] : room->Players) {
    if (!realtime::Has(player.CustomProperties, MatchKeys::IsSpectator)) ++count;
  }
  return count;
}

bool Match::IsPlayerSpectator(const std::string& userID) const {
  const realtime::Player* player = GetPlayer(userID);
  return player != nullptr && realtime::Has(player->CustomProperties, MatchKeys::IsSpectator);
}

// The mark is kept in the room's properties, not the player's, so it can be read for a user who is
// no longer in the room.
bool Match::IsPlayerIgnored(const std::string& userID) const {
  const realtime::Room* room = Room();
  return room != nullptr && realtime::Has(room->CustomProperties, Matchmaking::GetPlayerIgnoreKey(userID));
}

}  // namespace Services
