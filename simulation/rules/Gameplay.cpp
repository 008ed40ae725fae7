// The gameplay state machine.

#include <array>
#include <string>

#include "platform/lockstep/Log.h"
#include "simulation/core/Commands.h"
#include "simulation/core/Frame.h"
#include "simulation/lifecycle/UnitLife.h"
#include "simulation/rules/CommandsOfTick.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/core/FrameEvents.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/rules/GeneratedAssets.h"

namespace sim {

namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::PlayerIndex;

const PlayerIndex Player0 = PlayerIndex::FromIndex(0);
const PlayerIndex Player1 = PlayerIndex::FromIndex(1);

// StateTime counts down, so zero and below both mean over. With 0.05 left and a step of 0.1 it
// falls to -0.05 and the state ends in that tick.
bool TimeOver(FixedPoint stateTime) { return stateTime <= FixedPoint::Zero(); }

void SetSystemEnabled(Frame& frame, std::string_view name, bool enabled) {
  const std::int32_t index = frame.Context().Systems().IndexOf(name);
  if (index < 0) return;  // a system list without it (tests)
  if (enabled) {
    frame.SystemEnable(index);
  } else {
    frame.SystemDisable(index);
  }
}

// The opponent's exit of the path the creep walks, for the result camera.
FixedVector2 ExitPositionOf(Frame& frame, EntityHandle lastAttacker, FixedVector2 positionToZoom) {
  // The given position is the fallback whenever the attacker is unset, already gone from the store
  // or not walking a path.
  if (!lastAttacker.IsValid() || !frame.Entities().Exists(lastAttacker)) return positionToZoom;
  const FollowPath* followPath = frame.Entities().TryGet<FollowPath>(lastAttacker);
  if (followPath == nullptr) return positionToZoom;
  const Owner* owner = frame.Entities().TryGet<Owner>(lastAttacker);
  const lockstep::FixedVector3 exit =
      followPath->GetCurrentPathExitPosition(frame, owner != nullptr ? owner->Player : PlayerIndex::None);
  return {exit.X, exit.Y};
}

// Freezes a unit at the end of the match: pose, movement, spawning, despawning and behaviours.
void FreezeUnit(Frame& frame, EntityHandle entity) {
  auto& store = frame.Entities();
  const Unit* unit = store.TryGet<Unit>(entity);
  if (unit == nullptr) return;
  // Both flags are read before the animator is touched. A kill-to-win unit keeps its current
  // animation, but the steps below still stop it like the others.
  const bool killToWin = unit->KillToWin();
  const bool flying = unit->IsFlying();
  if (Animator* animator = store.TryGet<Animator>(entity); animator != nullptr && !killToWin) {
    // A flying unit holds its walk animation if it has one; the rest take the looped idle.
    if (flying && animator->GetHasWalkAnimation(frame)) {
      animator->PlayWalk(frame);
    } else {
      animator->PlayIdleLooped(frame, 0);
    }
  }
  if (Movement* movement = store.TryGet<Movement>(entity)) movement->SetMovementEnabled(false);
  if (Spawn* spawn = store.TryGet<Spawn>(entity)) spawn->IsDisabled = true;
  if (Despawn* despawn = store.TryGet<Despawn>(entity)) despawn->IsDisabled = true;
  // The unit is looked up again instead of using the first pointer across the calls made in
  // between.
  if (Unit* current = store.TryGet<Unit>(entity)) lifecycle::DisableBehaviours(frame, *current, entity);
}

}  // namespace

// Returns null for a value outside the list, which GameplayStateName turns into the plain number:
// an unlisted 42 becomes "42".
const char* GameplayStateLabel(EGameplayState state) {
  switch (state) {
    case EGameplayState::WaitingForPlayers: return "WaitingForPlayers";
    case EGameplayState::Warmup: return "Warmup";
    case EGameplayState::Match: return "Match";
    case EGameplayState::MatchEnd: return "MatchEnd";
    case EGameplayState::Deactivate: return "Deactivate";
    case EGameplayState::WaveModifierSelection: return "WaveModifierSelection";
    case EGameplayState::WaveCountdown: return "WaveCountdown";
    case EGameplayState::None: return "None";
    case EGameplayState::TutorialPhasePaused: return "TutorialPhasePaused";
  }
  return nullptr;
}

std::string GameplayStateName(EGameplayState state) {
  const char* label = GameplayStateLabel(state);
  return label != nullptr ? std::string(label) : std::to_string(static_cast<std::int32_t>(state));
}

Gameplay* RecordMethods<Gameplay>::Instance(Frame& frame) { return rules::GameplayOf(frame); }

const Gameplay* RecordMethods<Gameplay>::Instance(const Frame& frame) { return rules::GameplayOf(frame); }

// Waiting, warm-up, match end and deactivation are inactive. None counts as active because the
// match passes through it between onslaught waves, and the tutorial pause counts too, so commands
// checked against this are still taken then.
bool RecordMethods<Gameplay>::IsActive() const {
  switch (Self().State) {
    case EGameplayState::Match:
    case EGameplayState::WaveModifierSelection:
    case EGameplayState::WaveCountdown:
    case EGameplayState::None:
    case EGameplayState::TutorialPhasePaused:
      return true;
    default:
      return false;
  }
}

bool RecordMethods<Gameplay>::IsInGameEvent(EInGameEvent gameEvent) const { return Self().InGameEvent == gameEvent; }

const GameplaySettings* RecordMethods<Gameplay>::GetGameplaySettings(Frame& frame) { return rules::GameplaySettingsOf(frame); }

bool RecordMethods<Gameplay>::TryGetWaveModifierIndex(Frame& frame, const WaveModifierSettings* waveModifierSettings,
                                                      std::uint8_t& index) {
  index = 0;
  const WaveModifiersSettings* set = WaveModifierManager::GetWaveModifiersSettings(frame);
  if (set == nullptr || waveModifierSettings == nullptr) return false;
  const auto& list = set->AttackWaveModifiers;
  // The index is returned in one byte, so the search stops after entry 255; a match at 256 would
  // wrap to 0. On a miss the index is 0, which is also a valid position, so callers must check the
  // returned bool.
  for (std::size_t i = 0; i < list.size() && i <= 255; ++i) {
    if (list[i].Id == waveModifierSettings->Id) {
      index = static_cast<std::uint8_t>(i);
      return true;
    }
  }
  return false;
}

void RecordMethods<Gameplay>::Initialize(Frame& frame) {
  Gameplay& self = Self();
  self.CurrentTimeSinceLaunch = FixedPoint::Zero();
  self.AreHeroesSpawned = false;
  self.IsEndStageDisabled = false;
  self.IsEndWaveDisabled = false;
  self.IsGoldTimerDisabled = false;
  self.IsEndWaveTimerDisabled = false;
  self.DisableHeroAtStart = false;
  // Must be set before the first SetState, which reads this flag to decide whether the modifier
  // selection is skipped.
  self.IsWaveModifiersDisabled = WaveModifierManager::GetWaveModifiersSettings(frame) == nullptr;
  self.InGameEvent = static_cast<EInGameEvent>(frame.Config().InGameEventType);
  if (const StageSettings* stage = rules::StageSettingsOf(frame)) self.IsEndStageDisabled = stage->DisableEndStage;
  SetState(frame, EGameplayState::WaitingForPlayers);
  // Onslaught overrides come after the general resets above, which would otherwise clear the two
  // timer flags again.
  if (self.InGameEvent == EInGameEvent::ONSLAUGHT) {
    if (WaveManager* waves = WaveManager::Instance(frame)) waves->ConsiderAllCreepsToEndWave = true;
    self.IsGoldTimerDisabled = true;
    self.IsEndWaveTimerDisabled = true;
  }
}

// Enters a state: stores it, loads its duration, tells the simulation through the signal and the
// outside through the event, then pauses or resumes the stage. State and StateTime are written
// before the signal, so its handlers read the new state.
void RecordMethods<Gameplay>::SetState(Frame& frame, EGameplayState state) {
  Gameplay& self = Self();
  // Without wave modifiers the selection is replaced by the countdown. The inner call asks for
  // another state, so it cannot come back here, and the return keeps the skipped state from being
  // announced.
  if (self.IsWaveModifiersDisabled && state == EGameplayState::WaveModifierSelection) {
    RemoveEndWaveTimer(frame);
    SetState(frame, EGameplayState::WaveCountdown);
    return;
  }
  self.State = state;
  bool found = false;
  if (const GameplaySettings* settings = rules::GameplaySettingsOf(frame)) {
    for (const StateSettings& entry : settings->States) {
      if (entry.State == state) {
        // The first entry for the state wins. The duration replaces the old time, so a negative
        // remainder is not carried over.
        self.StateTime = entry.DurationSeconds;
        found = true;
        break;
      }
    }
  }
  // Without an entry the state is still entered, and StateTime keeps what the previous state left
  // in it.
  if (!found) lockstep::Log::Error("Missing StateSettings for state {0}", GameplayStateName(state));
  frame.Signals().OnGameplayStateChanged(state);
  events::GameplayStateChanged(frame.Events(), frame.IsVerified(), frame.Number(), state);
  // Only these two states switch the stage's system group. The others leave it as it is, so a
  // match that follows the countdown runs with the group enabled.
  if (state == EGameplayState::WaveCountdown) {
    ResumeStage(frame);
  } else if (state == EGameplayState::WaveModifierSelection) {
    PauseStage(frame);
  }
}

void RecordMethods<Gameplay>::Update(Frame& frame) {
  Gameplay& self = Self();
  const FixedPoint dt = frame.DeltaTime();
  self.CurrentTimeSinceLaunch += dt;
  // A pause holds only the state's countdown; the time since launch goes on in all states.
  if (!self.StateTimePaused) self.StateTime -= dt;
  // Readiness is taken only while the match waits for its players.
  if (self.State != EGameplayState::WaitingForPlayers) {
    // This runs before the switch, so the command that completes the readiness and moves the match
    // to Warmup is not refused in its own tick.
    for (int index = 0; index < Frame::PlayerCount; ++index) {
      if (dynamic_cast<const PlayerReadyCommand*>(frame.GetPlayerCommand(index)) != nullptr) {
        RefuseForState("Player ready refused", &self);
      }
    }
  }
  switch (self.State) {
    case EGameplayState::WaitingForPlayers: {
      // Only the two players of the match count, each once, however many Player components name
      // them; a component for any other player index takes no command and never counts.
      std::array<bool, Frame::PlayerCount> ready{};
      frame.Entities().ForEach<Player>([&](EntityHandle, Player& player) {
        const int index = player.PlayerRef.Index();
        if (index < 0 || index >= Frame::PlayerCount) return;
        if (dynamic_cast<const PlayerReadyCommand*>(frame.GetPlayerCommand(index)) != nullptr) {
          // A repeated command is only logged; the flag stays set and the player still counts
          // once.
          if (player.IsReady) lockstep::Log::Error("Player ready refused: player {0} is ready already", index);
          player.IsReady = true;
        }
        // IsReady lives on the component, so the players may answer in different ticks. If player
        // 0 is ready in tick 10 and player 1 in tick 14, the array is filled with both in tick 14
        // and Warmup starts.
        if (player.IsReady) ready[static_cast<std::size_t>(index)] = true;
      });
      int count = 0;
      for (const bool isReady : ready) count += isReady ? 1 : 0;
      if (count >= 2) SetState(frame, EGameplayState::Warmup);
      break;
    }
    case EGameplayState::Warmup:
      if (!self.AreHeroesSpawned && !self.DisableHeroAtStart) SpawnHeroes(frame, std::nullopt);
      // When modifiers are disabled, SetState turns this request into the countdown.
      if (TimeOver(self.StateTime)) SetState(frame, EGameplayState::WaveModifierSelection);
      break;
    case EGameplayState::Match:
      UpdateState_Match(frame);
      // GameplayTime grows here, in the modifier selection and in the countdown, but not in Warmup
      // or None. The step is added even when the match ended in this tick.
      self.GameplayTime += dt;
      break;
    case EGameplayState::MatchEnd:
      if (TimeOver(self.StateTime)) SetState(frame, EGameplayState::Deactivate);
      break;
    case EGameplayState::Deactivate:
    case EGameplayState::TutorialPhasePaused:
      break;
    case EGameplayState::WaveModifierSelection: {
      bool waiting = false;
      frame.Entities().ForEach<WaveModifierManager>([&](EntityHandle, WaveModifierManager& manager) {
        if (!waiting && manager.CurrentWaveModifierOptions.WaitingSelection) waiting = true;
      });
      // The selection ends as soon as no manager waits for a choice, even with time left, or when
      // the time is over, even with a choice still open. While it lasts, the end-wave timer is
      // removed in each tick.
      if (waiting && !TimeOver(self.StateTime)) {
        RemoveEndWaveTimer(frame);
      } else {
        SetState(frame, EGameplayState::WaveCountdown);
        RemoveEndWaveTimer(frame);
      }
      self.GameplayTime += dt;
      break;
    }
    case EGameplayState::WaveCountdown:
      if (TimeOver(self.StateTime)) SetState(frame, EGameplayState::Match);
      self.GameplayTime += dt;
      break;
    case EGameplayState::None:
      // IsGameEnd does more than ask: it ends the match when a player is out of lives. It
      // therefore runs first, and its true answer keeps the time-out from replacing the match's
      // end with NextState.
      if (!IsGameEnd(frame) && TimeOver(self.StateTime)) SetState(frame, self.NextState);
      break;
    default:
      lockstep::Log::Error("Missing implementation of state update: {0}", static_cast<std::int32_t>(self.State));
      break;
  }
}

namespace {

// IsGameEnd with both players' components found (null for a missing one, which has no lives).
bool EndsOnLives(Frame& frame, Gameplay& gameplay, const Player* player0, const Player* player1) {
  const std::uint16_t lives0 = player0 != nullptr ? player0->Lives : std::uint16_t{0};
  const std::uint16_t lives1 = player1 != nullptr ? player1->Lives : std::uint16_t{0};
  if (lives0 != 0 && lives1 != 0) return false;
  if (lives0 == 0 && lives1 == 0) {
    gameplay.GameplayEnd(frame, -1, EntityHandle::None, FixedVector2{}, false);
  } else if (lives1 == 0) {
    gameplay.GameplayEnd(frame, 0, Gameplay::GetPlayerLastAttacker(frame, Player1), FixedVector2{}, false);
  } else {
    gameplay.GameplayEnd(frame, 1, Gameplay::GetPlayerLastAttacker(frame, Player0), FixedVector2{}, false);
  }
  return true;
}

}  // namespace

bool RecordMethods<Gameplay>::IsGameEnd(Frame& frame) {
  return EndsOnLives(frame, Self(), Player::Instance(frame, Player0), Player::Instance(frame, Player1));
}

void RecordMethods<Gameplay>::UpdateState_Match(Frame& frame) {
  Gameplay& self = Self();
  // Both players are found once: until the match changes below, a look-up finds the same components.
  const Player* player0 = Player::Instance(frame, Player0);
  const Player* player1 = Player::Instance(frame, Player1);
  if (EndsOnLives(frame, self, player0, player1)) return;

  // The flag names the player who made the kill, so it is the opponent who loses. Both flags in
  // one tick make a draw.
  const bool killed0 = player0 != nullptr && player0->KilledKillToWinUnit;
  const bool killed1 = player1 != nullptr && player1->KilledKillToWinUnit;
  if (killed0 && killed1) {
    // Lives are emptied before GameplayEnd because it copies them into the result. If player 0
    // makes the kill while player 1 still has 7 lives, the result shows 0 hearts for player 1.
    SetLivesEmpty(frame, Player0);
    SetLivesEmpty(frame, Player1);
    GameplayEnd(frame, -1, EntityHandle::None, FixedVector2{}, true);
    return;
  }
  if (killed1) {
    SetLivesEmpty(frame, Player0);
    GameplayEnd(frame, 1, EntityHandle::None, PlayerKillToWinUnitPosition(frame, Player1), true);
    return;
  }
  if (killed0) {
    SetLivesEmpty(frame, Player1);
    GameplayEnd(frame, 0, EntityHandle::None, PlayerKillToWinUnitPosition(frame, Player0), true);
    return;
  }

  WaveManager* waves = WaveManager::Instance(frame);
  if (waves == nullptr) return;
  // Both parts are needed: a wave may have spawned everything while creeps still live, and a
  // moment without creeps may come before the spawning is done.
  if (waves->WaveCompleted() && waves->AllWaveCreepsAreDead(frame)) {
    RemoveEndWaveTimer(frame);
    // The leftover timer is removed even if waves are kept from ending.
    if (self.IsEndWaveDisabled) return;
    // Once all waves are completed, the lives decide the winner, and no next wave is prepared.
    if (waves->HasFlag(WaveManagerFlags::AllWavesCompleted)) {
      EndLastWave(frame);
      return;
    }
    waves->OnWaveEnd(frame);
    // The final wave goes straight to the selection, so in onslaught the break in state None is
    // skipped before it.
    if (waves->HasFlag(WaveManagerFlags::FinalWave)) {
      SetState(frame, EGameplayState::WaveModifierSelection);
      return;
    }
    if (self.InGameEvent == EInGameEvent::ONSLAUGHT) {
      // The onslaught break: None runs for its configured duration, then Update enters NextState,
      // here the modifier selection.
      SetState(frame, EGameplayState::None);
      self.NextState = EGameplayState::WaveModifierSelection;
      return;
    }
    SetState(frame, EGameplayState::WaveModifierSelection);
    return;
  }

  // Creeps owned by a player attack its opponent: when player 0's creeps are all spawned and dead,
  // player 1 has cleared its share.
  const auto cleared = [&](PlayerIndex clearer) {
    if (!self.IsGoldTimerDisabled) CreateGoldTimer(frame, clearer);
    if (!self.IsEndWaveTimerDisabled) CreateEndWaveTimer(frame, clearer);
    frame.Signals().OnWaveCleared(clearer);
  };
  if (waves->HasFlag(WaveManagerFlags::WavePlayer0Completed) && waves->AllWaveCreepsAreDead(frame, Player0)) {
    // The other side may still be fighting, so the state stays Match. At most one clearer is
    // handled in a tick, with player 1 checked first.
    cleared(Player1);
    return;
  }
  if (waves->HasFlag(WaveManagerFlags::WavePlayer1Completed) && waves->AllWaveCreepsAreDead(frame, Player1)) {
    cleared(Player0);
  }
}

void RecordMethods<Gameplay>::EndLastWave(Frame& frame) {
  if (WaveManager* waves = WaveManager::Instance(frame)) waves->OnWaveEnd(frame);
  const std::uint16_t lives0 = GetPlayerLives(frame, Player0);
  const std::uint16_t lives1 = GetPlayerLives(frame, Player1);
  // More lives win and equal lives draw: 5 against 3 gives 0, 3 against 5 gives 1, and 4 against 4
  // gives -1.
  const std::int32_t winner = lives0 > lives1 ? 0 : (lives1 > lives0 ? 1 : -1);
  GameplayEnd(frame, winner, EntityHandle::None, FixedVector2{}, false);
}

bool RecordMethods<Gameplay>::IsLastWave(Frame& frame) {
  const WaveManager* waves = WaveManager::Instance(frame);
  // The index counts from zero, so with 10 waves index 9 is the last: 9 + 1 >= 10. Without a
  // WaveManager the answer is false.
  return waves != nullptr && waves->CurrentWaveIndex + 1 >= waves->TotalWaves;
}

void RecordMethods<Gameplay>::GameplayEnd(Frame& frame, std::int32_t winner, EntityHandle lastAttacker,
                                         FixedVector2 positionToZoom, bool bossDefeated) {
  Gameplay& self = Self();
  // A stage with its end disabled gets no result, no state change and no frozen units.
  if (self.IsEndStageDisabled) return;
  const FixedVector2 position = ExitPositionOf(frame, lastAttacker, positionToZoom);
  // The result is reset as a whole and filled before SetState, so handlers of the state change can
  // read it complete. Units are frozen after that.
  self.Result = VeyGameResult{};
  self.Result.Player0Hearts = GetPlayerLives(frame, Player0);
  self.Result.Player1Hearts = GetPlayerLives(frame, Player1);
  self.Result.Winner = winner;
  self.Result.BossDefeated = bossDefeated;
  self.Result.EndPosition = position;
  SetState(frame, EGameplayState::MatchEnd);
  frame.Entities().ForEach<Unit>([&](EntityHandle entity, Unit&) { FreezeUnit(frame, entity); });
}

bool RecordMethods<Gameplay>::PlayerKilledKillToWinUnit(Frame& frame, PlayerIndex player) {
  const Player* component = Player::Instance(frame, player);
  return component != nullptr && component->KilledKillToWinUnit;
}

FixedVector2 RecordMethods<Gameplay>::PlayerKillToWinUnitPosition(Frame& frame, PlayerIndex player) {
  const Player* component = Player::Instance(frame, player);
  return component != nullptr ? component->KillToWinUnitPosition : FixedVector2{};
}

void RecordMethods<Gameplay>::SetLivesEmpty(Frame& frame, PlayerIndex player) {
  // Unlike the look-ups, which take the first match, this empties the lives on each component that
  // names the player.
  frame.Entities().ForEach<Player>([&](EntityHandle, Player& component) {
    if (component.PlayerRef == player) component.Lives = 0;
  });
}

// A missing player counts as having 0 lives, the same rule EndsOnLives uses.
std::uint16_t RecordMethods<Gameplay>::GetPlayerLives(Frame& frame, PlayerIndex player) {
  const Player* component = Player::Instance(frame, player);
  return component != nullptr ? component->Lives : std::uint16_t{0};
}

EntityHandle RecordMethods<Gameplay>::GetPlayerLastAttacker(Frame& frame, PlayerIndex player) {
  const Player* component = Player::Instance(frame, player);
  return component != nullptr ? component->LastAttacker : EntityHandle::None;
}

void RecordMethods<Gameplay>::PauseStage(Frame& frame) {
  // The whole group is switched by its one name, and IsPaused is kept in step with it.
  SetSystemEnabled(frame, VeyGameplaySystemGroup::GroupName, false);
  Self().IsPaused = true;
}

void RecordMethods<Gameplay>::ResumeStage(Frame& frame) {
  SetSystemEnabled(frame, VeyGameplaySystemGroup::GroupName, true);
  Self().IsPaused = false;
}

namespace {
// These strings are keys into the system list and must match the systems' names exactly; an
// unknown name is skipped without a message.
constexpr std::array<std::string_view, 4> StateTimeSystems = {"CardManagerSystem", "EndWaveTimerSystem",
                                                              "RegenerationSystem", "EndWaveOnslaughtSystem"};
constexpr std::array<std::string_view, 2> TutorialPauseSystems = {"RegenerationSystem", "WaveManagerSystem"};
}  // namespace

void RecordMethods<Gameplay>::PauseStateTime(Frame& frame) {
  // The flag stops the countdown in Update, and the systems are disabled beside it. State itself
  // does not change, so Update keeps running that state's own checks.
  Self().StateTimePaused = true;
  for (const auto name : StateTimeSystems) SetSystemEnabled(frame, name, false);
}

void RecordMethods<Gameplay>::ResumeStateTime(Frame& frame) {
  Self().StateTimePaused = false;
  for (const auto name : StateTimeSystems) SetSystemEnabled(frame, name, true);
}

void RecordMethods<Gameplay>::TutorialPause(Frame& frame) {
  Gameplay& self = Self();
  // The state is saved first, since the next line overwrites it. State is assigned directly
  // instead of through SetState, so no signal or event goes out and StateTime is not reloaded.
  self.PrevState = self.State;
  self.State = EGameplayState::TutorialPhasePaused;
  self.StateTimePaused = true;
  for (const auto name : TutorialPauseSystems) SetSystemEnabled(frame, name, false);
}

void RecordMethods<Gameplay>::TutorialResume(Frame& frame) {
  Gameplay& self = Self();
  // Assigning directly keeps the remaining time: a countdown paused with 12 seconds left goes on
  // from 12, where SetState would start its full duration again.
  self.State = self.PrevState;
  self.StateTimePaused = false;
  for (const auto name : TutorialPauseSystems) SetSystemEnabled(frame, name, true);
}

}  // namespace sim
