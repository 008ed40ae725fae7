#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/shell/Scene.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/lockstep/SessionRunner.h"
#include "simulation/core/RuntimeConfig.h"
#include "simulation/core/RuntimePlayer.h"

namespace engine {
class SceneObject;
}

namespace client {

// The stage scene's starter of a match without a room (bot match, tutorial, local event match):
// switched off when the scene loads, switched on by the stage scene root for an offline match,
// it then starts a local session of the match the match manager described. While the session
// runs it steps it faster or slower than real time when asked, freezes it while the device has no
// internet connection or the application no focus (both can hold; the match resumes when neither
// does and catches up the frozen time in one step, or is abandoned after 60 s away), and offers a
// development button that saves the verified frame and starts the session again from it.
class LocalMatchRunner : public engine::Component {
 public:
  static constexpr const char* RunnerId = "LOCALDEBUG";
  // Away this long or longer, the match is abandoned.
  static constexpr double AbandonSeconds = 60.0;

  LocalMatchRunner() = default;
  // An engine torn down runs no destroy hooks: the game-start subscription goes here too.
  ~LocalMatchRunner() override;

  lockstep::RecordingFlags RecordingFlags = lockstep::RecordingFlags::Default;
  lockstep::InstantReplaySettings InstantReplayConfig{};
  // Applied to the frame time when this object steps the session itself (any value but 1).
  float SimulationSpeedMultiplier = 1.0f;
  bool DisplaySaveAndReloadButton = false;
  // Used only when no match description exists (the map is then the scene's map object's).
  sim::RuntimeConfig Config{};
  // Its length (at least 1) is the session's player count; its entries are sent as the players'
  // data only when no match description exists.
  std::vector<sim::RuntimePlayer> Players;

  // Starts the local session; a start from frame data of a tick above 0 is a reload. Throws
  // std::runtime_error when the scene holds no map object.
  void StartWithFrame(std::int32_t frameNumber, std::optional<std::vector<std::uint8_t>> frameData);
  // The framework's game-start callback.
  void OnGameStart(lockstep::SessionRunnerBase& runner);
  // What the save-and-reload button does: serialise the verified frame, shut every runner down,
  // wait for them to go and start again from the frame.
  void SaveAndReload();

  [[nodiscard]] bool IsReload() const { return isReload_; }
  [[nodiscard]] bool RunningLocal() const { return runningLocal_; }
  [[nodiscard]] bool ConnectionLost() const { return connectionLost_; }
  [[nodiscard]] bool HasFocus() const { return focus_; }
  // The button's object while it exists.
  [[nodiscard]] engine::SceneObject* SaveAndReloadButton() const { return button_.Get(); }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void OnApplicationFocus(bool focused) override;
  void OnDestroy() override;

 private:
  void WatchConnection();
  // The freezes and their end apply only to a running session past the tutorial.
  [[nodiscard]] bool MayFreeze() const;
  void Freeze();
  // One cause of the freeze ended after `away` seconds: abandons the match, or resumes it once no
  // cause holds, catching up the whole frozen time in one step.
  void Release(double away);
  [[nodiscard]] bool Frozen() const { return connectionLost_ || lostFocusTime_.has_value(); }
  void ShowButton();
  engine::Routine SaveAndReloadRoutine();

  bool isReload_ = false;
  std::optional<double> lostFocusTime_;
  bool focus_ = true;
  bool runningLocal_ = false;
  std::optional<double> lostConnectionTime_;
  bool connectionLost_ = false;
  // The real time of the first loss of the freeze in course.
  std::optional<double> frozenSince_;
  engine::Ref<engine::SceneObject> button_;
};

// A stand-alone test scene's root that starts a local match by itself, without the application's
// match flow: the players of `players` (sent as players 0, 1, ... at the game start) on the map of
// the scene's map object. The application's frame loop updates the runners; this scene puts the
// default runner's session into its own context and updates its components once a frame exists.
class EmptyTestScene : public Scene {
 public:
  enum class MatchType : std::int32_t { Default = 0, PlayerVsBot = 1, BotVsBot = 2 };

  float timeScale = 1.0f;
  MatchType matchType = MatchType::Default;
  // The gameplay settings asset, by name.
  std::string gameplaySettings = "settings/gameplay";
  std::vector<sim::RuntimePlayer> players;

  [[nodiscard]] SceneContext& Context() { return context_; }

 protected:
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void OnInitialize() override {}
  void OnDeinitialize() override {}

 private:
  engine::Routine StartRoutine();
  void StartLocalSession();
  SceneContext context_;
};

// The stage scenes' match-start types, "LocalMatchRunner", "EmptyTestScene" and "MapObject", in
// the engine's component registry; safe to call again.
void RegisterLocalMatchComponents();

}  // namespace client
