/*
 * Drives matchmaking from Tick: a pending match becomes the current one once the client is outside
 * any room, and SynchronizeRoom then sends the room operation its request asks for. While a
 * current match exists and the client is on the master server without a room, that operation is
 * repeated, spaced by nextRoomOperationTime_. The static builders turn a request into the
 * properties, users and options those operations carry. Leave ends both matches and normally the
 * connection, while a best region search may keep the connection open until Tick sees the result.
 */
#include "client/session/Matchmaking.h"

#include <algorithm>
#include <utility>

#include "client/backend/Analytics.h"
#include "client/session/Log.h"
#include "client/session/Network.h"
#include "client/shell/ActionExtensions.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace Services {

namespace {
constexpr ELogGroup Group = ELogGroup::Matchmaking;
}  // namespace

// Seconds since startup. Without an engine the clock stands at 0, so a delay set then does not run
// out until an engine exists.
double Matchmaking::Now() {
  engine::Engine* engine = engine::Engine::Current();
  return engine == nullptr ? 0 : engine->GetTime().RealtimeSinceStartup();
}

Log& Matchmaking::Logger() {
  // A log set by Initialize or Use wins; otherwise a private one is created on first use and kept.
  if (log_ != nullptr) return *log_;
  if (!ownLog_) ownLog_ = std::make_unique<Log>();
  return *ownLog_;
}

std::string Matchmaking::GetPlayerIgnoreKey(const std::string& userID) { return MatchKeys::PlayerIgnorePrefix + userID; }

void Matchmaking::SetNextRoomOperationTime(float delay) { nextRoomOperationTime_ = Now() + delay; }

void Matchmaking::Initialize(client::IServiceProvider& provider) {
  log_ = provider.GetService<Log>();
  network_ = provider.GetService<Network>();
}

void Matchmaking::Deinitialize() {
  CreateRoomName = nullptr;
  // Leave still needs the network and the log, so both pointers are cleared only after it.
  Leave();
  network_ = nullptr;
  log_ = nullptr;
}

std::shared_ptr<Match> Matchmaking::Run(std::shared_ptr<MatchRequest> request) {
  // Built before anything else: if the constructor throws, no connection is started and the
  // pending match stays.
  auto match = std::make_shared<Match>(request);
  if (network_ != nullptr && !network_->IsConnected()) network_->Connect(request->Region);
  // Replaces a pending match that has not started. The current match runs on until the next Tick
  // with a ready client.
  pendingMatch_ = match;
  return match;
}

// Unlike the overload above, this one does not connect the network; a null match just clears the
// pending one.
void Matchmaking::Run(std::shared_ptr<Match> match) { pendingMatch_ = std::move(match); }

void Matchmaking::Tick() {
  realtime::Client* client = network_ != nullptr ? network_->Client() : nullptr;
  if (client != nullptr && client->IsConnectedAndReady()) {
    if (pendingMatch_) {
      // The old match is ended even if the client is still in its room. The new one then waits,
      // and SynchronizeRoom leaves the room if the client remains in it.
      if (currentMatch_) {
        currentMatch_->Deinitialize();
        currentMatch_.reset();
      }
      if (!client->InRoom()) {
        currentMatch_ = std::exchange(pendingMatch_, nullptr);
        Logger().Info(Group, "Processing new Match");
        currentMatch_->Initialize(Logger(), *network_, *this);
        // Drops any delay left from leaving the previous room, so the first operation goes out in
        // this same Tick.
        nextRoomOperationTime_ = Now();
      }
    }
    if (Now() >= nextRoomOperationTime_) SynchronizeRoom();
  }
  // Held here: a handler may end matchmaking and drop the match while it ticks.
  if (const std::shared_ptr<Match> match = currentMatch_) match->Tick();
  // Checked outside the ready test above, so the search can finish whatever state the client is
  // in. The connection is closed only if no match needs it.
  if (findingBestRegion_ && network_ != nullptr && !network_->BestRegion().empty()) {
    engine::Logger::Log("Best region = " + network_->BestRegion());
    findingBestRegion_ = false;
    if (!IsActive() && network_->IsConnected()) network_->Disconnect();
  }
}

void Matchmaking::SynchronizeRoom() {
  // Dereferenced without a check: Tick calls this only with a client that is connected and ready.
  realtime::Client& client = *network_->Client();
  if (!currentMatch_) {
    if (client.InRoom()) {
      Logger().Info(Group, "TryLeaveRoom()");
      SetNextRoomOperationTime(ROOM_OPERATION_DELAY);
      client.OpLeaveRoom(false);
    }
    return;
  }
  if (client.InRoom()) return;
  const MatchRequest& request = *currentMatch_->Request;
  currentMatch_->SetSpectator(request.IsSpectator);
  // No delay is set on this path, so the next Tick tries again at once.
  if (!network_->IsConnectedToMasterServer()) return;

  const std::string& userID = network_->UserID();
  // Both lambdas capture locals by reference and must not outlive this call.
  auto enter = [&](std::string roomName, realtime::RoomOptions options) {
    realtime::EnterRoomParams params;
    params.RoomName = std::move(roomName);
    params.RoomOptions = std::move(options);
    params.Lobby = request.TypedLobby;
    params.PlayerProperties = PlayerPropertiesOf(request);
    params.ExpectedUsers = ExpectedUsersOf(request, userID);
    return params;
  };
  auto random = [&] {
    realtime::JoinRandomRoomParams params;
    params.ExpectedCustomRoomProperties = ExpectedRoomPropertiesOf(request);
    // The player count is not given here; ExpectedRoomPropertiesOf carries it as a room property.
    params.ExpectedMaxPlayers = 0;
    params.MatchingType = request.MatchmakingMode;
    params.Lobby = request.TypedLobby;
    params.SqlLobbyFilter = request.SQLLobbyFilter;
    params.ExpectedUsers = ExpectedUsersOf(request, userID);
    return params;
  };
  switch (request.Type) {
    case EMatchRequestType::Join: {
      // A plain join creates no room, so only the plugin is filled in, not the options from
      // CreateOptionsOf.
      realtime::RoomOptions options;
      if (!request.Plugin.empty()) options.Plugins = std::vector<std::string>{request.Plugin};
      Logger().Info(Group, "TryJoinRoom(), Room: {0}", request.Room);
      client.OpJoinRoom(enter(request.Room, std::move(options)));
      break;
    }
    case EMatchRequestType::Create:
      Logger().Info(Group, "TryCreateRoom(), Room: {0}", request.Room);
      client.OpCreateRoom(enter(request.Room, CreateOptionsOf(request, userID)));
      break;
    case EMatchRequestType::JoinOrCreate:
      Logger().Info(Group, "TryJoinOrCreateRoom(), Room: {0}", request.Room);
      client.OpJoinOrCreateRoom(enter(request.Room, CreateOptionsOf(request, userID)));
      break;
    case EMatchRequestType::JoinRandom:
      Logger().Info(Group, "TryJoinRandomRoom()");
      client.OpJoinRandomRoom(random());
      break;
    case EMatchRequestType::CreateRandom: {
      std::string name = GeneratedRoomName();
      Logger().Info(Group, "TryCreateRandomRoom(), Room: {0}", name);
      client.OpCreateRoom(enter(std::move(name), CreateOptionsOf(request, userID)));
      break;
    }
    case EMatchRequestType::JoinOrCreateRandom:
      Logger().Info(Group, "TryJoinOrCreateRandomRoom()");
      // Sends the random filter together with a room to create. The name is generated anew on each
      // attempt.
      client.OpJoinRandomOrCreateRoom(random(), enter(GeneratedRoomName(), CreateOptionsOf(request, userID)));
      break;
    default: throw NotSupportedError(ToString(request.Type));
  }
  // An operation sent at 10.0 s allows the next at 10.25 s, if the client is still outside a room
  // by then.
  SetNextRoomOperationTime(ROOM_OPERATION_DELAY);
}

std::string Matchmaking::GeneratedRoomName() const {
  std::string name = FuncExtensions::SafeInvoke(CreateRoomName);
  return name.empty() ? backend::AnalyticsUtils::GenerateId() : name;
}

realtime::Properties Matchmaking::PlayerPropertiesOf(const MatchRequest& request) {
  realtime::Properties properties = request.PlayerProperties;
  // Written in both cases, so an entry of the same key in the request never survives; a player who
  // does not spectate gets nil.
  properties[MatchKeys::IsSpectator] = request.IsSpectator ? realtime::Value(true) : realtime::Value();
  return properties;
}

std::vector<std::string> Matchmaking::ExpectedUsersOf(const MatchRequest& request, const std::string& userID) {
  // The own user comes first, then the others without blanks or repeats: user a with b, blank, a,
  // b gives a, b.
  std::vector<std::string> users{userID};
  for (const std::string& id : request.ExpectedUserIDs) {
    if (!id.empty() && std::find(users.begin(), users.end(), id) == users.end()) users.push_back(id);
  }
  return users;
}

realtime::Properties Matchmaking::RoomPropertiesOf(const MatchRequest& request, const std::string& userID) {
  // The request's own properties are copied first, so the keys set below override equal ones. The
  // optional keys, such as the timeout pair, are written only when their condition holds.
  realtime::Properties properties = request.RoomProperties;
  properties[MatchKeys::Marker] = true;
  properties[MatchKeys::MinStartPlayers] = request.MinStartPlayers;
  properties[MatchKeys::ExpectedPlayers] = request.ExpectedPlayers;
  properties[MatchKeys::ExtraSlots] = request.ExtraSlots;
  properties[MatchKeys::MatchStarted] = false;
  if (request.AutoStart) properties[MatchKeys::AutoStart] = true;
  if (request.Timeout > 0) {
    properties[MatchKeys::HasTimeout] = true;
    properties[MatchKeys::Timeout] = request.Timeout;
  }
  if (request.Config && request.Config->RuntimeConfig) properties[MatchKeys::MatchData] = request.Config->GetData();
  properties[GetPlayerIgnoreKey(userID)] = realtime::Value();
  return properties;
}

std::vector<std::string> Matchmaking::LobbyPropertiesOf(const MatchRequest& request) {
  std::vector<std::string> names = request.RoomPropertiesForLobby;
  // Marker and ExpectedPlayers are what ExpectedRoomPropertiesOf filters on, so a change to that
  // filter must be matched here.
  names.insert(names.end(), {MatchKeys::Marker, MatchKeys::ExpectedPlayers, MatchKeys::MatchStarted});
  return names;
}

realtime::Properties Matchmaking::ExpectedRoomPropertiesOf(const MatchRequest& request) {
  realtime::Properties properties = request.ExpectedRoomProperties;
  // Key and value must equal those RoomPropertiesOf writes, or random joins would not find the
  // rooms created here.
  properties[MatchKeys::Marker] = true;
  properties[MatchKeys::ExpectedPlayers] = request.ExpectedPlayers;
  return properties;
}

realtime::RoomOptions Matchmaking::CreateOptionsOf(const MatchRequest& request, const std::string& userID) {
  realtime::RoomOptions options;
  options.IsOpen = request.IsOpen;
  options.IsVisible = request.IsVisible;
  // Clamped, never wrapped: 300 places are 255, not 44.
  const std::int64_t places = static_cast<std::int64_t>(request.ExpectedPlayers) + request.ExtraSlots;
  // The sum is taken in 64 bits, so two large 32-bit counts cannot overflow before the clamp.
  options.MaxPlayers = static_cast<std::uint8_t>(std::clamp<std::int64_t>(places, 0, 255));
  options.PublishUserId = true;
  options.DeleteNullProperties = true;
  options.CustomRoomProperties = RoomPropertiesOf(request, userID);
  options.CustomRoomPropertiesForLobby = LobbyPropertiesOf(request);
  if (!request.Plugin.empty()) options.Plugins = std::vector<std::string>{request.Plugin};
  return options;
}

void Matchmaking::Leave() {
  // The match leaves its room (its ignore key and the leave sent) before the connection goes.
  if (IsActive()) {
    Logger().Warning(Group, "Leave()");
    if (currentMatch_) currentMatch_->Deinitialize();
    currentMatch_.reset();
    pendingMatch_.reset();
  }
  // During a best region search the connection stays; Tick closes it once the region is known and
  // no match is active.
  if (network_ != nullptr && network_->IsConnected() && !findingBestRegion_) network_->Disconnect();
}

void Matchmaking::FindBestRegion() {
  // A known best region is kept, so the search does not run again.
  if (network_ == nullptr || !network_->BestRegion().empty()) return;
  engine::Logger::Log("FindBestRegion");
  if (!network_->IsConnected()) network_->Connect(std::string());
  // Set even when the network was already connected; Tick then only waits for the region.
  findingBestRegion_ = true;
}

}  // namespace Services
