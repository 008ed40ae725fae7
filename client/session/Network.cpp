/*
 * Owns the realtime client and drives it from connection to disposal. Connect records the app,
 * version, region and user, then starts ConnectRoutine, which replaces the client and tries each
 * protocol across frames. Tick services the client, and starts the routine again when a wanted
 * connection is missing. Each client reports to the one Callbacks object, which stores regions and
 * raises events. Replacing or dropping the client happens under clientMutex_ and raises
 * clientGeneration_, by which channels notice that their client is gone.
 */
#include "client/session/Network.h"

#include <exception>
#include <utility>

#include "client/backend/Analytics.h"
#include "client/backend/AppPreferences.h"
#include "client/backend/MatchDataManager.h"
#include "client/session/Log.h"
#include "platform/engine/Engine.h"

namespace Services {

namespace {

constexpr ELogGroup Group = ELogGroup::Network;

// Gives 0 without an engine, which would freeze a deadline, but ConnectRoutine is started only
// through an existing engine.
double Now() {
  engine::Engine* engine = engine::Engine::Current();
  return engine == nullptr ? 0 : engine->GetTime().RealtimeSinceStartup();
}

const char* ProtocolName(realtime::Protocol protocol) { return protocol == realtime::Protocol::Udp ? "UDP" : "TCP"; }

// Freshly created and disconnected clients have nothing to end.
bool IsLive(const realtime::Client& client) {
  const realtime::ClientState state = client.State();
  return state != realtime::ClientState::Created && state != realtime::ClientState::Disconnected;
}

}  // namespace

// The realtime client's callbacks: each is a log line; a few raise the service's events.
class Network::Callbacks final : public realtime::ClientListener {
 public:
  explicit Callbacks(Network& network) : network_(network) {}

  void OnConnected() override {
    Info("OnConnected()");
    // Learned once and then kept, because Connect falls back to it when no region is given. It is
    // stored before the event is raised, so handlers already see it.
    if (network_.bestRegion_.empty() && network_.client_ != nullptr) {
      std::string best = network_.client_->BestRegionCode();
      if (!best.empty()) network_.bestRegion_ = std::move(best);
    }
    network_.OnConnected.Raise();
  }
  void OnConnectedToMaster() override {
    Info("OnConnectedToMaster()");
    // Raised whenever the client reports the master server, with no check that a link was lost
    // before.
    network_.OnReconnected.Raise();
  }
  void OnDisconnected(realtime::DisconnectCause cause) override {
    network_.Logger().Info(Group, "OnDisconnected({0})", realtime::ToString(cause));
    network_.OnDisconnected.Raise();
  }
  void OnRegionListReceived(const std::string& summary) override {
    network_.Logger().Info(Group, "OnRegionListReceived({0})", summary);
    // An empty summary leaves the last known list in place.
    if (!summary.empty()) network_.allRegions_ = summary;
  }
  void OnCustomAuthenticationResponse(const std::map<std::string, std::string>& data) override {
    network_.Logger().Info(Group, "OnCustomAuthenticationResponse({0} values)", data.size());
  }
  void OnCustomAuthenticationFailed(const std::string& debugMessage) override {
    network_.Logger().Info(Group, "OnCustomAuthenticationFailed({0})", debugMessage);
  }
  void OnFriendListUpdate() override { Info("OnFriendListUpdate()"); }
  void OnCreatedRoom() override { Info("OnCreatedRoom()"); }
  void OnCreateRoomFailed(realtime::ErrorCode code, const std::string& message) override {
    network_.Logger().Info(Group, "OnCreateRoomFailed({0}, {1})", code, message);
  }
  void OnJoinedRoom() override { Info("OnJoinedRoom()"); }
  void OnJoinRoomFailed(realtime::ErrorCode code, const std::string& message) override {
    network_.Logger().Info(Group, "OnJoinRoomFailed({0}, {1})", code, message);
  }
  void OnJoinRandomFailed(realtime::ErrorCode code, const std::string& message) override {
    network_.Logger().Info(Group, "OnJoinRandomFailed({0}, {1})", code, message);
  }
  void OnLeftRoom() override { Info("OnLeftRoom()"); }
  void OnPlayerEnteredRoom(const realtime::Player& player) override {
    network_.Logger().Info(Group, "OnPlayerEnteredRoom({0}, {1})", player.ActorNumber, player.UserId);
  }
  void OnPlayerLeftRoom(const realtime::Player& player) override {
    network_.Logger().Info(Group, "OnPlayerLeftRoom({0}, {1})", player.ActorNumber, player.UserId);
    ActionExtensions::SafeInvoke(network_.NotifyUserDisconnect, false);
  }
  void OnRoomPropertiesUpdate(const realtime::Properties& changed) override {
    network_.Logger().Info(Group, "OnRoomPropertiesUpdate({0})", Keys(changed));
  }
  void OnPlayerPropertiesUpdate(const realtime::Player& player, const realtime::Properties& changed) override {
    network_.Logger().Info(Group, "OnPlayerPropertiesUpdate({0}, {1})", player.ActorNumber, Keys(changed));
  }
  void OnMasterClientSwitched(const realtime::Player& player) override {
    network_.Logger().Info(Group, "OnMasterClientSwitched({0})", player.ActorNumber);
  }
  void OnPropertiesRefused(realtime::ErrorCode code, const std::string& reason) override {
    network_.Logger().Info(Group, "OnPropertiesRefused({0}, {1})", code, reason);
  }
  void OnErrorInfo(realtime::ErrorCode code, const std::string& info) override {
    network_.Logger().Error(ELogGroup::Realtime, "OnErrorInfo({0}, {1})", code, info);
  }
  void OnStateChanged(realtime::ClientState from, realtime::ClientState to) override {
    network_.Logger().Info(Group, "OnStateChanged({0} => {1})", realtime::ToString(from), realtime::ToString(to));
  }

 private:
  void Info(const char* text) { network_.Logger().Info(Group, text); }
  // Joins the property names only, such as "C0, C1"; the values stay out of the log.
  static std::string Keys(const realtime::Properties& properties) {
    std::string keys;
    for (const auto& [key, value] : properties) keys += (keys.empty() ? "" : ", ") + key;
    return keys;
  }
  Network& network_;
};

std::string& Network::ServerAddressOverride() {
  static std::string address;
  return address;
}

std::function<const realtime::RealtimeSettings&()>& Network::SettingsSource() {
  static std::function<const realtime::RealtimeSettings&()> source = [] () -> const realtime::RealtimeSettings& {
    return realtime::RealtimeSettings::Default();
  };
  return source;
}

std::string& Network::ApplicationVersion() {
  static std::string version;
  return version;
}

Network::Network()
    : NotifyUserDisconnect([](bool currentUser) {
        // Sent in the background; nothing waits for the answer.
        if (auto* manager = backend::MatchDataManager::Instance(); manager != nullptr) {
          (void)manager->NotifyUserDisconnect(currentUser);
        }
      }) {}

Network::~Network() {
  EndAckCall(false);
  DisposeClient();
}

void Network::OnDestroy() {
  EndAckCall(false);
  Stop();
  DisposeClient();
}

// Before Initialize and after Deinitialize there is no shared log, so a private one is made on
// first need and kept.
Log& Network::Logger() {
  if (log_ != nullptr) return *log_;
  if (!ownLog_) ownLog_ = std::make_unique<Log>();
  return *ownLog_;
}

void Network::Initialize(client::IServiceProvider& provider) { log_ = provider.GetService<Log>(); }

void Network::Deinitialize() {
  Disconnect();
  EndAckCall(false);
  // Dropped last, since Disconnect still logs through it.
  log_ = nullptr;
}

// Fills in what the caller leaves out. The user id is generated once and stored in the
// preferences, so later connections reuse it. A region given here goes before the settings' fixed
// one.
void Network::Connect(const std::string& region) {
  std::string userID = backend::AppPreferences::GetString(UserIdPreference);
  if (userID.empty()) {
    userID = backend::AnalyticsUtils::GenerateId();
    backend::AppPreferences::SetString(UserIdPreference, userID);
  }
  std::string appID;
  std::string version;
  std::string fixedRegion;
  try {
    const realtime::RealtimeSettings& settings = SettingsSource()();
    appID = settings.AppId;
    version = settings.AppVersion.empty() ? ApplicationVersion() : settings.AppVersion;
    fixedRegion = settings.FixedRegion;
  } catch (const std::exception& error) {
    // If the source throws, appID stays empty and the overload below refuses the call with an
    // error, so no attempt starts.
    Logger().Exception(Group, error);
  }
  Connect(appID, version, region.empty() ? fixedRegion : region, userID);
}

void Network::Connect(const std::string& appID, const std::string& version, const std::string& region,
                      const std::string& userID) {
  if (appID.empty()) {
    Logger().Error(Group, "[Connect] Invalid appID {0}!", appID);
    return;
  }
  if (version.empty()) {
    Logger().Error(Group, "[Connect] Invalid version {0}!", version);
    return;
  }
  if (userID.empty()) {
    Logger().Error(Group, "[Connect] Invalid userID {0}!", userID);
    return;
  }
  // The last fallback for a missing region is the best one learned earlier; if that is unknown
  // too, the region stays empty.
  const std::string chosen = region.empty() && !bestRegion_.empty() ? bestRegion_ : region;
  // Already connected with the same four values, so the running link is left alone.
  if (IsConnected() && appID == appID_ && version == version_ && chosen == region_ && userID == userID_) return;
  // The running routine reads these fields for its settings and log lines, so it is stopped before
  // they change.
  Stop();
  appID_ = appID;
  version_ = version;
  region_ = chosen;
  userID_ = userID;
  reconnectTime_ = 0;
  // The background call's function returns this flag, so it is cleared before the join to let the
  // call finish.
  isPaused_ = false;
  EndAckCall(true);
  StartConnectRoutine();
}

// Both callers make sure no routine is running: Connect stops it first, and Tick checks IsRunning.
// Without an engine nothing starts.
void Network::StartConnectRoutine() {
  engine::Engine* engine = engine::Engine::Current();
  if (engine == nullptr) return;
  connectRoutine_ = engine->Routines().Start(this, ConnectRoutine());
}

// Cancels only the routine. A client left halfway through connecting stays in client_ until the
// next ConnectRoutine, or Disconnect, ends it.
void Network::Stop() {
  if (connectRoutine_) engine::RoutineScheduler::Stop(connectRoutine_);
  connectRoutine_ = {};
}

// Starts from the configured settings, then writes the values recorded by Connect over them. The
// source is asked again for each attempt and may throw, which ConnectRoutine catches.
realtime::AppSettings Network::MakeSettings(realtime::Protocol protocol) const {
  realtime::AppSettings settings = realtime::MakeAppSettings(SettingsSource()(), ServerAddressOverride());
  settings.AppId = appID_;
  settings.AppVersion = version_;
  settings.Protocol = protocol;
  settings.FixedRegion = region_;
  return settings;
}

void Network::CreateClient(realtime::Protocol protocol) {
  if (!callbacks_) callbacks_ = std::make_unique<Callbacks>(*this);
  auto client = std::make_unique<realtime::Client>(protocol);
  client->AddCallbackTarget(callbacks_.get());
  client->AppId = appID_;
  client->AppVersion = version_;
  client->AuthValues.UserId = userID_;
  // The client is fully set up before the lock is taken, so the acknowledgement thread never sees
  // a half-prepared one and is held up only for the swap.
  std::lock_guard lock(clientMutex_);
  client_ = std::move(client);
  ++clientGeneration_;
}

std::unique_ptr<realtime::RoomSessionNetwork> Network::MakeSessionChannel() {
  if (client_ == nullptr) return nullptr;
  // The generation is captured now and compared at each check. A channel made at generation 3
  // reports itself unlinked once DisposeClient has raised the count to 4.
  auto linked = [self = engine::Ref<Network>(this), generation = clientGeneration_] {
    return self && self->ClientGeneration() == generation;
  };
  return std::make_unique<realtime::RoomSessionNetwork>(*client_, std::move(linked));
}

// Takes the client out under the lock, so the acknowledgement call finds null from then on. The
// callbacks are removed before the client is freed. Without a client nothing happens and the
// generation stays as it is.
void Network::DisposeClient() {
  std::unique_ptr<realtime::Client> old;
  {
    std::lock_guard lock(clientMutex_);
    old = std::move(client_);
  }
  if (old) ++clientGeneration_;
  if (old && callbacks_) old->RemoveCallbackTarget(callbacks_.get());
  // A handler running inside Service() got here, so the client is still on the call stack; freeing
  // it now would destroy it under its own call. Tick frees it after Service() returns or throws.
  // Otherwise it is freed as this method returns.
  if (old && inService_) retired_ = std::move(old);
}

void Network::EndClient() {
  if (client_ == nullptr) return;
  {
    std::lock_guard lock(clientMutex_);
    client_->Disconnect(realtime::DisconnectCause::DisconnectByClientLogic);
    // Flushed at once, because the client is freed below and could not send the disconnect later.
    client_->SendOutgoingCommands();
  }
  // Called outside the block above, since DisposeClient takes the same mutex and std::mutex must
  // not be locked twice by one thread.
  DisposeClient();
}

// Leaves the client in place, so that ConnectRoutine can watch its state until the disconnect is
// complete.
bool Network::DisconnectClient() {
  if (client_ == nullptr || !IsLive(*client_)) return false;
  Logger().Warning(Group, "Disconnecting from Realtime");
  std::lock_guard lock(clientMutex_);
  client_->Disconnect(realtime::DisconnectCause::DisconnectByClientLogic);
  client_->SendOutgoingCommands();
  return true;
}

// Ends the old link, then gives UDP and TCP one attempt each. It is suspended between frames while
// Tick services the client, so client_ is checked again after each wait. With no answer on either
// protocol, the two attempts take about 2 + 2 seconds.
engine::Routine Network::ConnectRoutine() {
  if (DisconnectClient()) {
    const double until = Now() + TIMEOUT_DISCONNECT;
    // Waits up to 5 seconds for the old link to close. After that the failure is logged and the
    // client is disposed of anyway.
    while (client_ != nullptr && client_->State() != realtime::ClientState::Disconnected && Now() < until) {
      co_await engine::NextFrame{};
    }
    if (client_ != nullptr && client_->State() != realtime::ClientState::Disconnected) {
      Logger().Error(Group, "Failed to disconnect from Realtime!");
    }
  }
  DisposeClient();
  for (const realtime::Protocol protocol : {realtime::Protocol::Udp, realtime::Protocol::Tcp}) {
    // Does nothing on the first pass; on the second it closes the failed UDP attempt before the
    // TCP client is created.
    EndClient();
    CreateClient(protocol);
    const char* name = ProtocolName(protocol);
    Logger().Warning(Group, "Connecting to Realtime. AppID: {0}, Version: {1}, Region: {2}, UserID: {3}, Protocol: {4}",
                     appID_, version_, region_, userID_, name);
    bool sent = false;
    try {
      // The lock covers only the connect call and is released before the wait below. Held across a
      // suspension, it would block the acknowledgement thread and every other step that locks the
      // client.
      std::lock_guard lock(clientMutex_);
      sent = client_->ConnectUsingSettings(MakeSettings(protocol));
    } catch (const std::exception& error) {
      Logger().Exception(Group, error);
    }
    // An exception leaves sent false, so it counts as a refused attempt and the next protocol is
    // tried at once.
    if (!sent) {
      Logger().Error(Group, "Failed to connect to Realtime! AppID: {0}, Version: {1}, Region: {2}, UserID: {3}, Protocol: {4}",
                     appID_, version_, region_, userID_, name);
      continue;
    }
    const double until = Now() + (protocol == realtime::Protocol::Udp ? TIMEOUT_CONNECT_UDP : TIMEOUT_CONNECT_TCP);
    while (client_ != nullptr && !client_->IsConnected() && Now() < until) co_await engine::NextFrame{};
    // The client was dropped during the wait, so there is nothing left to connect or report.
    if (client_ == nullptr) co_return;
    if (client_->IsConnected()) {
      Logger().Warning(Group,
                       "Connected to Realtime. AppID: {0}, Version: {1}, Region: {2}, UserID: {3}, Protocol: {4}, State: {5}",
                       appID_, version_, region_, userID_, name, realtime::ToString(client_->State()));
      co_return;
    }
    Logger().Error(Group,
                   "Failed to connect to Realtime! AppID: {0}, Version: {1}, Region: {2}, UserID: {3}, Protocol: {4}, State: {5}",
                   appID_, version_, region_, userID_, name, realtime::ToString(client_->State()));
  }
  // Both protocols failed. The TCP client is ended here, and Tick begins counting towards the next
  // attempt.
  EndClient();
}

void Network::Tick() {
  // While paused the client is not serviced and no reconnect time builds up; the background
  // acknowledgements take over.
  if (isPaused_) return;
  if (realtime::Client* client = client_.get(); client != nullptr) {
    // Marks that handlers may be running inside the client, which makes DisposeClient park it
    // instead of freeing it. The catch block clears the mark as well, so an exception cannot leave
    // it set.
    inService_ = true;
    try {
      client->Service();
    } catch (...) {
      inService_ = false;
      retired_.reset();
      throw;
    }
    inService_ = false;
    retired_.reset();
  }
  // An empty user id means that no connection is wanted: Connect has not set one yet, or
  // Disconnect cleared it, perhaps from a handler just above.
  if (userID_.empty()) return;
  if (IsConnected() || connectRoutine_.IsRunning()) {
    reconnectTime_ = 0;
    return;
  }
  engine::Engine* engine = engine::Engine::Current();
  reconnectTime_ += engine == nullptr ? 0 : engine->GetTime().UnscaledDeltaTime();
  // Strictly more than 2 seconds: with frames of 0.5 seconds, the fourth reaches 2.0 and waits,
  // and the fifth starts the routine.
  if (reconnectTime_ > TIMEOUT_RECONNECT) {
    reconnectTime_ = 0;
    StartConnectRoutine();
  }
}

void Network::Pause() {
  if (isPaused_) return;
  isPaused_ = true;
  EndAckCall(false);
  // Tick stops servicing the client while paused, so this call keeps acknowledging in its place.
  // It runs on another thread, hence the lock around client_ and the atomic flag, which its
  // function returns to say whether to go on.
  sendAcksOnlyCallId_ = realtime::SupportLogic::StartBackgroundCalls(
      [this] {
        std::lock_guard lock(clientMutex_);
        if (client_ != nullptr) client_->SendAcksOnly();
        return isPaused_.load();
      },
      ACK_INTERVAL_MS, "Network.SendAcksOnly");
}

void Network::Unpause() {
  // Cleared before the join, so that the call being waited for sees the end of the pause.
  isPaused_ = false;
  EndAckCall(true);
}

// With wait the call is joined, otherwise it is only told to stop. An id of 0 means none is
// recorded, so repeated calls do nothing.
void Network::EndAckCall(bool wait) {
  if (sendAcksOnlyCallId_ == 0) return;
  if (wait) {
    realtime::SupportLogic::JoinBackgroundCalls(sendAcksOnlyCallId_);
  } else {
    realtime::SupportLogic::StopBackgroundCalls(sendAcksOnlyCallId_);
  }
  sendAcksOnlyCallId_ = 0;
}

void Network::Disconnect() {
  Stop();
  EndAckCall(false);
  DisconnectClient();
  DisposeClient();
  // With no user id, Tick makes no further attempts. The learned best region and region list are
  // kept for the next Connect.
  userID_.clear();
  region_.clear();
  version_.clear();
  appID_.clear();
}

}  // namespace Services
