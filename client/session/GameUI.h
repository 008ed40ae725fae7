#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "client/backend/MatchRecords.h"
#include "client/match/HudController.h"
#include "client/match/MatchEndHost.h"
#include "client/match/OnslaughtAlerts.h"
#include "client/session/IngameAnalyticsSystem.h"
#include "client/shell/Scene.h"
#include "client/shell/Singleton.h"
#include "platform/engine/Object.h"
#include "simulation/rules/GeneratedRecords.h"

namespace engine {
class Camera;
class Canvas;
}  // namespace engine
namespace sim {
class Frame;
}  // namespace sim

namespace client {

class CinematicMatchEnded;
class GameHudSafeArea;
class GameHudView;
class GameMessageView;
class RemoveLivesFeedback;
class VersusView;
class VictoryDefeatView;
class WaveModifierPickerView;

// What the HUD controller asks of the application; an empty hook is skipped.
struct GameUIHooks {
  // The local "six hours after the last win" notification.
  std::function<void()> scheduleWinNotification;

  static GameUIHooks& Get();
};

// The controller of the match HUD, on the HUD document's root: it holds the HUD's pieces and
// drives them through the match's phases from the gameplay state of the predicted frame (the
// versus intro at warm-up, the HUD, the wave-modifier picker and the wave countdown), sends the
// start-of-match report, and at the end the end-of-match report, the end cinematic and the result
// screen. The end is the verified frame's: a predicted end (which a rollback may undo) only makes
// the controller read the verified frame each engine frame until that has ended too, and the
// winner, waves, lives, medals and mission counters of the report are read there. Main thread.
class GameUI : public SingletonSimulationBehaviour<GameUI>,
               public IUpdatableSceneComponent,
               public ILateUpdatableSceneComponent,
               public IHudController,
               public IMatchEndHost,
               public IWaveAlertsHud {
 public:
  static constexpr std::int32_t SURVIVOR_WAVE = 3;

  engine::Ref<engine::Canvas> canvas;
  engine::Ref<engine::Canvas> blackGradientCanvas;
  engine::Ref<GameHudSafeArea> safeArea;
  engine::Ref<GameHudView> gameHud;
  engine::Ref<WaveModifierPickerView> waveModifierPicker;
  engine::Ref<VictoryDefeatView> victoryDefeat;
  engine::Ref<VersusView> versus;
  engine::Ref<GameMessageView> message;
  engine::Ref<GameMessageView> toastMessage;
  engine::Ref<CinematicMatchEnded> cinematicMatchEnded;
  engine::Ref<RemoveLivesFeedback> removeLivesFeedback;
  // Freezing the world into a picture needs render targets, which the engine does not draw: an
  // enabled flag is reported at initialisation and read as off.
  bool useRenderTextureOptimization = false;
  float countdownSpeed = 1;
  float _countdownDuration = 3;
  float _countdownMinDuration = 1;

  GameUI() = default;
  GameUI(const GameUI&) = delete;
  GameUI& operator=(const GameUI&) = delete;
  ~GameUI() override;

  void Initialize(Scene& scene) override;
  void Deinitialize() override;
  void OnUpdate(SceneContext& context) override;
  void OnLateUpdate(SceneContext& /*context*/) override {}

  // IHudController.
  [[nodiscard]] bool InputDisabled() const override { return _inputDisabled; }
  [[nodiscard]] engine::Canvas* HudCanvas() const override { return canvas.Get(); }
  void EnableInput() { _inputDisabled = false; }
  void DisableInput() { _inputDisabled = true; }

  // IMatchEndHost.
  [[nodiscard]] MatchEndMedals Medals() const override { return medals_; }
  [[nodiscard]] std::string OpponentName() const override { return opponentName; }
  [[nodiscard]] bool UseRenderTextureOptimization() const override { return false; }
  void HideHud() override;
  [[nodiscard]] engine::Image* HeroPortrait() const override;
  [[nodiscard]] std::string HeroPortraitAliveSprite() const override;
  [[nodiscard]] engine::Image* OpponentPortrait() const override;
  void ShowSpotlight(engine::Vector3 position, float innerRadius, float outerRadius) override;
  void HideSpotlight();

  // IWaveAlertsHud.
  void ShowWaveDraw() override;
  void ShowWaveClear(std::int32_t player) override;
  void UpdateFeedbackLives() override;
  void ShowWaitingMessage();
  // The opponent never arrived: this side's match is reported as won for that reason.
  void OnPlayerDisconnectOnPreBattle(const std::string& opponent);

  [[nodiscard]] bool GetSurvivor() const { return medals_.survivor; }
  [[nodiscard]] bool GetConqueror() const { return medals_.conqueror; }
  [[nodiscard]] bool GetUnbreakable() const { return medals_.unbreakable; }
  [[nodiscard]] bool GetBlitz() const { return medals_.blitz; }
  [[nodiscard]] bool GetSlayer() const { return medals_.slayer; }
  [[nodiscard]] bool GetChallenger() const { return medals_.challenger; }
  [[nodiscard]] bool GetCompleteTutorial() const { return _completeTutorial; }
  [[nodiscard]] sim::EGameplayState State() const { return _state; }
  [[nodiscard]] bool EndHandled() const { return _isEndStage; }
  [[nodiscard]] bool StartReportPending() const { return _isStartStage; }
  // The predicted frame has ended and the verified one is being watched.
  [[nodiscard]] bool AwaitingVerifiedEnd() const { return awaitingVerifiedEnd_; }
  // "Win", "Loose" or "Draw" once the end was handled; empty before.
  [[nodiscard]] const std::string& Outcome() const { return outcome_; }
  // The result the result screen was (or is to be) shown with; none before the end report
  // succeeded.
  [[nodiscard]] const std::optional<sim::VeyGameResult>& ShownResult() const { return shownResult_; }
  // The last wave countdown: its seconds and speed.
  [[nodiscard]] float CountdownSeconds() const { return countdownSeconds_; }
  [[nodiscard]] float CountdownSpeedUsed() const { return countdownSpeedUsed_; }

  // The medals of an ended match (all false outside `completeTutorial`, the training arena).
  [[nodiscard]] static MatchEndMedals ComputeMedals(bool completeTutorial, bool win, std::int32_t currentWave, std::int32_t localLives,
                                                    bool bossDefeated, bool bossWave);
  // The wave countdown for a WaveCountdown state of `stateSeconds`: {seconds, speed}.
  [[nodiscard]] std::pair<float, float> CountdownFor(float stateSeconds) const;
  // The reference card ids of the selected deck, else of slot 0 (made the selected slot then);
  // none without any deck.
  [[nodiscard]] static std::optional<std::vector<std::string>> SelectedDeckCards();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void SetGameplayState(sim::EGameplayState state, const sim::Frame& frame);
  void SendStartStageData(const sim::Frame& frame);
  // The end of the match as the verified frame has it.
  void SendAnalyticsOnFinish(const sim::Frame& verified);
  void MatchEnded();
  void StartWaveCountdown(const sim::Frame& frame);
  void ShowWaveText();
  void ShowEndWaveMessage(bool won);
  void ShowCenteredMessage(const std::string& key);
  void Subscribe();
  void Unsubscribe();
  void OnWaveModifierSelectionCompleted();
  [[nodiscard]] backend::EndMatchData BaseReport() const;
  void SendEndReport(backend::EndMatchData report, bool win, std::string reason);

  bool _isStartStage = true;
  bool _isEndStage = false;
  sim::EGameplayState _state = sim::EGameplayState::None;
  bool _versusShown = false;
  bool _inputDisabled = false;
  bool _completeTutorial = true;
  std::string opponentName;
  MatchEndMedals medals_;

  bool awaitingVerifiedEnd_ = false;
  bool subscribed_ = false;
  std::string matchId_;
  // The match analytics of this HUD, and what its result report needs of the verified end.
  IngameAnalyticsSystem ingameAnalytics_;
  MatchResultFacts resultFacts_;
  std::string outcome_;
  // The verified frame's Gameplay singleton when the end was handled.
  std::optional<sim::Gameplay> endGameplay_;
  std::optional<sim::VeyGameResult> shownResult_;
  float countdownSeconds_ = 0;
  float countdownSpeedUsed_ = 0;
};

// Adds GameUI to the engine's component registry; safe to call again.
void RegisterGameUIComponents();

}  // namespace client
