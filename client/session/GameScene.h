#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/shell/Scene.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace lockstep {
class SessionRunnerBase;
}
namespace sim {
class Frame;
}
namespace Services {
class Match;
class Network;
}  // namespace Services
namespace realtime {
class RoomSessionNetwork;
}

namespace client {

class ClientEvents;

// The root of every stage scene. Activation starts the match: in a room it exchanges the ready
// keys with the opponent and starts the session runner over the room's relay; without a room it
// switches the scene's LocalMatchRunner on. It then sends every local player's data on the
// runner's game start, waits for both players' data, preloads the match content, sends a ready
// command for every local player and, in a room, waits until the simulation has left
// WaitingForPlayers; only then does the scene turn Active. Each wait for the opponent gives up
// after 45 s (or at once when the room holds fewer than two players) and the start goes on.
// During a room match a lost realtime connection, once back, abandons the match to the start
// scene. Main thread; the waits are routines on this object.
class GameScene : public Scene {
 public:
  static constexpr float WaitingPlayerTimeout = 45.0f;
  static constexpr float StartSyncInterval = 0.5f;
  // The runner a room match is played by.
  static constexpr const char* RunnerId = "GameScene";

  GameScene();
  ~GameScene() override;

  // The predicted frame of the default session runner; none without one (or before its session).
  [[nodiscard]] static sim::Frame* Frame();
  // Fewer than two of the predicted frame's players have their data; true without a frame or
  // without a Player.
  [[nodiscard]] static bool WaitingPlayersData();
  // The default runner's predicted frame has simulated a tick, or there is no running session.
  [[nodiscard]] static bool FirstTickSimulated();
  // The current room holds fewer than two players (spectators counted), or more than 45 s of
  // engine time passed since `startTime`.
  [[nodiscard]] bool CheckWaitingPlayerTimeout(double startTime) const;
  // The opponent is taken as gone: the scene turns Active and "Opponent quit" is reported, each
  // time it is called.
  void OnWaitingPlayerTimeout();
  // Reports "Gameplay singleton not found" when the predicted frame has no Gameplay; goes on.
  void CheckInitialization();
  // The end-of-match clean-up, once per activation: no more match-end or disconnection handling.
  void MatchEnded();

  // Every scene component on the active objects of every loaded engine scene, scene by scene and
  // root by root: the additive HUD scene's components join this scene's. `root` is not used.
  void CollectSceneComponents(engine::SceneObject& root, std::vector<ISceneComponent*>& out) override;

  // Setting: the assets check the activation ends with (the application's downloader); empty:
  // nothing is checked.
  static std::function<engine::Routine(std::string sceneName)>& AssetsCheck();

  [[nodiscard]] bool GameStarted() const { return _started; }
  [[nodiscard]] bool ReconnectionEnabled() const { return _reconnectionEnabled; }
  [[nodiscard]] bool MatchEndedDone() const { return _matchEnded; }
  [[nodiscard]] bool StartSynchronized() const { return _startSync; }
  [[nodiscard]] bool OtherPlayerTimedOut() const { return _otherPlayerTimeout; }
  [[nodiscard]] const std::string& OpponentName() const { return _opponentName; }

 protected:
  void OnInitialize() override;
  void OnDeinitialize() override;
  void OnActivate() override;
  void OnDeactivate() override;
  bool CanUpdateComponents(const SceneContext& context) override;
  void OnDestroy() override;

 private:
  engine::Routine OnlineStartRoutine();
  engine::Routine StartSynchronization(std::shared_ptr<::Services::Match> match);
  engine::Routine OfflineStartRoutine();
  engine::Routine EndOfActivation();
  void StartOnlineRunner();
  void OnGameStarted(lockstep::SessionRunnerBase& runner);
  void OnNetworkDisconnected();
  void OnNetworkReconnected();
  void ShowWaitingPlayerMessage();
  void StopNetworkHandlers();
  // Drops every subscription this object holds elsewhere.
  void Release();

  bool _started = false;
  bool _reconnectionEnabled = false;
  bool _matchEnded = false;
  bool _startSync = false;
  bool _otherPlayerTimeout = false;
  std::string _opponentName;

  // The hub MatchEnded is subscribed on, kept so that the clean-up reaches the same one.
  engine::Ref<ClientEvents> events_;
  // The network service the disconnection handlers are on.
  engine::Ref<::Services::Network> network_;
  int disconnectedHandler_ = 0;
  int reconnectedHandler_ = 0;
  // The room's session channel the online runner plays over; outlives the runner, which is shut
  // down at deactivation.
  std::unique_ptr<realtime::RoomSessionNetwork> sessionNetwork_;
  engine::RoutineHandle activation_;
};

// Adds the stage scene root's type to the engine's component registry; safe to call again.
void RegisterGameSceneComponents();

}  // namespace client
