#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/lockstep/FixedPoint.h"
#include "simulation/rules/GeneratedRecords.h"

namespace client {

class LoopedFlashEffect;

// What the wave alerts ask of the HUD controller, which implements it on its scene object.
class IWaveAlertsHud {
 public:
  virtual ~IWaveAlertsHud() = default;
  virtual void ShowWaveDraw() = 0;
  virtual void ShowWaveClear(std::int32_t player) = 0;
  virtual void UpdateFeedbackLives() = 0;
  // The controller on an active object of the loaded scenes; none without one.
  [[nodiscard]] static IWaveAlertsHud* Find();
};

// The red and green overlays of the onslaught: a full-screen flash and one looped flash per half.
class OnslaughtEffect : public engine::Component {
 public:
  engine::Ref<LoopedFlashEffect> _flashEffect;
  engine::Ref<LoopedFlashEffect> _topEffect;
  engine::Ref<LoopedFlashEffect> _bottomEffect;
  engine::Color redColor{1, 0, 0, 1};
  engine::Color greenColor{0, 1, 0, 1};

  // The player's half pulses red; nothing while it already does.
  void ShowPreEffect(std::int32_t player);
  void StopPreEffect(std::int32_t player);
  // After `delay` real-time seconds: the full-screen flash, then both halves, the player's red and
  // the other green. Dropped while a sequence runs.
  void ShowEffect(std::int32_t player, float delay);
  [[nodiscard]] bool InPreEffect(std::int32_t player) const { return player >= 0 && player < 2 && _inPreEffect[static_cast<std::size_t>(player)]; }
  [[nodiscard]] bool EffectRunning() const { return _effect.IsRunning(); }

 private:
  [[nodiscard]] LoopedFlashEffect* HalfOf(std::int32_t player) const;
  engine::Routine Sequence(float delay);

  engine::RoutineHandle _effect;
  std::array<bool, 2> _inPreEffect{};
};

// The wave state the onslaught reads from a frame.
struct OnslaughtWaveState {
  std::int32_t currentWave = -1;
  // Both players' shares have spawned and every wave creep that ends the wave is dead.
  bool waveDone = false;
  // By player: its share has spawned and every wave creep it owns is dead.
  std::array<bool, 2> ownWaveDone{};
};

// In ONSLAUGHT matches: the player under countdown has its half pulse red, the HUD says wave clear
// and wave draw, and the time-out plays the red and green sequence.
class OnslaughtSystem : public engine::Component {
 public:
  enum class EState : std::uint8_t { None = 0, ClearWave = 1, WarningEffect = 2, EndWave = 3 };

  engine::Ref<engine::SceneObject> effectTemplate;

  ~OnslaughtSystem() override;

  void OnslaughtStartTimeOut();
  void SetState(EState newState);
  // One frame's pass over the wave state.
  void Observe(const OnslaughtWaveState& wave);
  // The wave state of a frame; none without a wave manager.
  [[nodiscard]] static std::optional<OnslaughtWaveState> WaveStateOf(const sim::Frame& frame);

  [[nodiscard]] EState GetState() const { return _state; }
  [[nodiscard]] std::int32_t CurrentPlayer() const { return _currentPlayer; }
  [[nodiscard]] OnslaughtEffect* Effect() const { return _onslaughtEffect.Get(); }

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  void StopPreEffect();
  void ShowEffect(std::int32_t player, float delay);

  engine::Ref<OnslaughtEffect> _onslaughtEffect;
  std::int32_t _currentWave = -1;
  EState _state = EState::None;
  std::int32_t _currentPlayer = -1;
  bool subscribed_ = false;
};

// A unit of a frame as the exit alert weighs it.
struct ExitCandidate {
  std::int32_t owner = -1;
  sim::EUnitType unitType = sim::EUnitType::Unit;
  bool hasHealth = false;
  bool hasFollowPath = false;
  lockstep::FixedPoint distanceToExit;
};

// While a player has one life left, its half pulses when an enemy unit on a path is near its exit.
class CreepNearExitSystem : public engine::Component {
 public:
  lockstep::FixedPoint _distance = lockstep::FixedPoint::FromInt(2);
  engine::Ref<engine::SceneObject> alertTemplate;

  ~CreepNearExitSystem() override;

  // One frame's pass: the units in the frame's order, the lives by player index and this
  // client's player.
  void Evaluate(const std::vector<ExitCandidate>& units, std::array<std::int32_t, 2> lives, std::int32_t localPlayer);
  [[nodiscard]] static std::vector<ExitCandidate> CandidatesOf(const sim::Frame& frame);
  // Index 0 is the lower half, this client's.
  [[nodiscard]] LoopedFlashEffect* Overlay(std::size_t index) const { return _flashAlertOfPlayer[index].Get(); }
  [[nodiscard]] bool ExitFlag(std::size_t exit) const { return _exitOfPlayer[exit]; }

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  void FlashAlert(std::int32_t exit, std::array<std::int32_t, 2> lives, std::int32_t localPlayer);
  [[nodiscard]] LoopedFlashEffect* OverlayOfExit(std::int32_t exit, std::int32_t localPlayer) const;

  std::array<bool, 2> _exitOfPlayer{};
  std::array<engine::Ref<LoopedFlashEffect>, 2> _flashAlertOfPlayer;
};

}  // namespace client
