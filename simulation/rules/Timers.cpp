// Gold timers, end-of-wave timers and the onslaught event.

#include <array>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/core/FrameEvents.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/units/EntityExtensions.h"

namespace sim {

namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::PlayerIndex;

// The two seats of a match, in a fixed order so that removals run in the same order on each peer.
constexpr std::array<PlayerIndex, 2> BothPlayers = {PlayerIndex::FromIndex(0), PlayerIndex::FromIndex(1)};

// Exactly zero counts as run out.
bool Over(FixedPoint time) { return time <= FixedPoint::Zero(); }

// The entity of the player's Player component; none (and nothing created) when the player has
// none, so the timers of a player that is not set up are skipped rather than thrown on.
EntityHandle PlayerEntity(Frame& frame, PlayerIndex player) { return rules::FindPlayerEntity(frame, player); }

}  // namespace

// Gameplay's timer operations.

void RecordMethods<Gameplay>::CreateGoldTimer(Frame& frame, PlayerIndex playerWhoKilledAllCreeps) {
  const EntityHandle entity = PlayerEntity(frame, playerWhoKilledAllCreeps);
  if (entity == EntityHandle::None) return;
  auto& store = frame.Entities();
  // The count spans both players, so a single gold timer exists at a time: once the first player
  // to clear has one, a later call for the opponent adds nothing.
  if (store.Has<GoldTimer>(entity) || store.Count<GoldTimer>() > 0) return;
  const GameplaySettings* settings = rules::GameplaySettingsOf(frame);
  if (settings == nullptr) return;
  store.AddOrGet<GoldTimer>(entity).Initialize(frame, playerWhoKilledAllCreeps, settings->GoldOnWaveCompleted);
}

void RecordMethods<Gameplay>::CreateEndWaveTimer(Frame& frame, PlayerIndex playerWhoKilledAllCreeps) {
  const EntityHandle entity = PlayerEntity(frame, playerWhoKilledAllCreeps);
  if (entity == EntityHandle::None) return;
  auto& store = frame.Entities();
  // Looks at this player alone, so unlike the gold timer both players may hold one at once.
  if (store.Has<EndWaveTimer>(entity)) return;
  const GameplaySettings* settings = rules::GameplaySettingsOf(frame);
  if (settings == nullptr) return;
  store.AddOrGet<EndWaveTimer>(entity).Initialize(frame, playerWhoKilledAllCreeps, settings->EndWaveTimer);
}

// Removes all three kinds of per-player timer, not just the end-of-wave one. When a timer's own
// Update calls this, that timer is destroyed and its reference must not be used afterwards.
void RecordMethods<Gameplay>::RemoveEndWaveTimer(Frame& frame) {
  std::array<EntityHandle, 2> entities{};
  // Both handles are looked up before anything is removed, since removing a gold timer runs
  // GoldTimerSystem::OnRemoved.
  for (std::size_t i = 0; i < BothPlayers.size(); ++i) entities[i] = PlayerEntity(frame, BothPlayers[i]);
  auto& store = frame.Entities();
  for (const EntityHandle entity : entities) {
    if (entity != EntityHandle::None) store.Remove<GoldTimer>(entity);
  }
  for (const EntityHandle entity : entities) {
    if (entity != EntityHandle::None) store.Remove<EndWaveTimer>(entity);
  }
  for (const EntityHandle entity : entities) {
    if (entity != EntityHandle::None) store.Remove<EndWaveOnslaught>(entity);
  }
}

// GoldTimer.

void RecordMethods<GoldTimer>::Initialize(Frame& frame, PlayerIndex player, const GoldTimerSettings& settings) {
  // Current starts at a full period, so the first payment comes one Cooldown after the start, not
  // at once.
  GoldTimer& self = Self();
  self.Total = settings.Cooldown;
  self.Current = settings.Cooldown;
  self.Amount = settings.Amount;
  self.Player = player;
  events::GoldTimerStart(frame.Events(), frame.IsVerified(), frame.Number(), player);
}

void RecordMethods<GoldTimer>::Update(Frame& frame) {
  GoldTimer& self = Self();
  self.Current -= frame.DeltaTime();
  if (!Over(self.Current)) return;
  // Saturating: a payment never wraps the 16-bit gold count around.
  if (::sim::Player* paid = ::sim::Player::Instance(frame, self.Player)) paid->AddGold(self.Amount);
  // Adding the period instead of resetting to it keeps the overshoot, so payments do not drift.
  // With a period of 5 and Current at -0.05 after the tick, the next wait is 4.95.
  self.Current += self.Total;
  events::GoldTimerReward(frame.Events(), frame.IsVerified(), frame.Number(), self.Player, self.Amount);
}

// EndWaveTimer.

void RecordMethods<EndWaveTimer>::Initialize(Frame&, PlayerIndex player, const EndWaveTimerSettings& settings) {
  EndWaveTimer& self = Self();
  self.Player = player;
  self.Current = settings.Cooldown;
  self.Total = settings.Cooldown;
}

void RecordMethods<EndWaveTimer>::Update(Frame& frame) {
  EndWaveTimer& self = Self();
  self.Current -= frame.DeltaTime();
  if (!Over(self.Current)) return;
  // Done before the wave is closed, because the component may be removed by then. It also leaves a
  // full new period running when there is no Gameplay to close.
  self.Current += self.Total;
  // Copied out so that nothing after this point has to read the component.
  const PlayerIndex player = self.Player;
  events::GoldTimerEnd(frame.Events(), frame.IsVerified(), frame.Number(), player);
  ::sim::Gameplay* gameplay = ::sim::Gameplay::Instance(frame);
  if (gameplay == nullptr) return;
  if (::sim::Gameplay::IsLastWave(frame) && !gameplay->IsEndStageDisabled) {
    // No wave follows: the match is judged as at the last wave's end, not led into a selection
    // for a wave that never comes. (A stage whose end is disabled keeps the selection.)
    gameplay->RemoveEndWaveTimer(frame);
    // The timers are gone before the match is judged, so none is left to fire again. From here on
    // self refers to a removed component, hence the immediate return.
    gameplay->EndLastWave(frame);
    return;
  }
  // The last statement on purpose: handlers of the state change may remove this timer.
  gameplay->SetState(frame, EGameplayState::WaveModifierSelection);
}

// EndWaveOnslaught.

void RecordMethods<EndWaveOnslaught>::Initialize(Frame& frame, PlayerIndex player, const EndWaveOnslaughtSettings& settings) {
  EndWaveOnslaught& self = Self();
  self.ExtraTime = FixedPoint::OneValue();
  self.TimeToShowCountdown = settings.TimeToShowCountdown;
  self.PlayerWithRemainingCreeps = player;
  self.Total = settings.TimeToActivate;
  // One unit is added on top of TimeToActivate, and Update acts when Current falls to ExtraTime,
  // which is also one. With TimeToActivate 10 and TimeToShowCountdown 3, Current starts at 11, the
  // countdown is announced at 4 (7 elapsed) and the time-out comes at 1 (10 elapsed).
  self.Current = settings.TimeToActivate + FixedPoint::OneValue();
  self.EnemiesKilled = false;
  self.CountdownShowed = false;
  // The value sent is Current, so it includes the extra unit.
  events::EndWaveOnslaughtStart(frame.Events(), frame.IsVerified(), frame.Number(), player, self.Current);
}

void RecordMethods<EndWaveOnslaught>::Update(Frame& frame) {
  EndWaveOnslaught& self = Self();
  self.Current -= frame.DeltaTime();
  if (self.Current <= self.ExtraTime && !self.EnemiesKilled) {
    // Set before any creep is ended, so the time-out runs once per timer even though Current stays
    // below the threshold on later ticks.
    self.EnemiesKilled = true;
    // Kept as a local because the events below are raised after calls that may remove the
    // component.
    const PlayerIndex slower = self.PlayerWithRemainingCreeps;
    KillCreeps(frame);
    // The slower player pays one life however many creeps were left. The test for more than zero
    // stops the unsigned count from wrapping from 0 to 65535.
    if (::sim::Player* player = ::sim::Player::Instance(frame, slower); player != nullptr && player->Lives > 0) {
      player->Lives = static_cast<std::uint16_t>(player->Lives - 1);
    }
    ::sim::Gameplay* gameplay = ::sim::Gameplay::Instance(frame);
    if (gameplay != nullptr && !gameplay->IsEndStageDisabled && ::sim::Gameplay::IsLastWave(frame)) {
      // No wave follows: judged as at the last wave's end rather than a pause and a selection for
      // a wave that never comes.
      gameplay->RemoveEndWaveTimer(frame);
      // RemoveEndWaveTimer has also removed this onslaught timer, so the branch raises its event
      // from the local copy and returns without reading self.
      gameplay->EndLastWave(frame);
      events::OnslaughtTimeOut(frame.Events(), frame.IsVerified(), frame.Number(), slower);
      return;
    }
    if (gameplay != nullptr) {
      gameplay->SetState(frame, EGameplayState::None);
      // Assigned after SetState, so WaveModifierSelection stands whatever the state change did to
      // NextState.
      gameplay->NextState = EGameplayState::WaveModifierSelection;
    }
    events::OnslaughtTimeOut(frame.Events(), frame.IsVerified(), frame.Number(), slower);
  }
  // The EnemiesKilled test keeps the countdown from being announced in the tick of the time-out.
  // With TimeToShowCountdown 0 both thresholds are met together, and the time-out, handled first,
  // wins.
  if (self.Current <= self.ExtraTime + self.TimeToShowCountdown && !self.CountdownShowed && !self.EnemiesKilled) {
    self.CountdownShowed = true;
    events::EndWaveOnslaughtStartCountdown(frame.Events(), frame.IsVerified(), frame.Number(), self.TimeToShowCountdown,
                                           self.PlayerWithRemainingCreeps);
    if (WaveManager* waves = WaveManager::Instance(frame)) waves->DisableExtraSpawns(frame);
  }
  // Starts another period, but EnemiesKilled and CountdownShowed stay set, so a later period
  // brings no second time-out or announcement. Initialize is what clears them.
  if (Over(self.Current)) self.Current += self.Total;
}

void RecordMethods<EndWaveOnslaught>::KillCreeps(Frame& frame) const {
  const PlayerIndex slower = Self().PlayerWithRemainingCreeps;
  // Collected first: ending a creep runs other systems' code on the store.
  std::vector<EntityHandle> creeps;
  frame.Entities().ForEach<Unit, WaveCreep, Owner>([&](EntityHandle entity, Unit&, WaveCreep&, Owner& owner) {
    // The creeps ended are those whose Owner is not the slower player; creeps owned by the slower
    // player stay.
    if (owner.Player != slower) creeps.push_back(entity);
  });
  for (const EntityHandle creep : creeps) {
    // Ending one creep may have removed another from the list, so each handle is tested again just
    // before use.
    if (frame.Entities().Exists(creep)) EntityExtensions::KillOrDestroy(creep, frame);
  }
}

// EventOnslaught.

EventOnslaught* RecordMethods<EventOnslaught>::Instance(Frame& frame) {
  // Null when the match has no onslaught object; callers test for that.
  return frame.Entities().TryGetSingleton<EventOnslaught>();
}

void RecordMethods<EventOnslaught>::StartDisableSpawnsTimer(Frame& frame) {
  EventOnslaught& self = Self();
  // Arms the countdown. A second call before it runs out starts it over from the full time.
  self.DisableSpawns = true;
  const GameplaySettings* settings = rules::GameplaySettingsOf(frame);
  // Without settings the time is zero, so extra spawns are stopped at the next Update.
  self.TimeToDisableSpawns =
      settings != nullptr ? settings->InGameEvents.EndWaveOnslaughtTimer.TimeToDisableSpawns : FixedPoint::Zero();
}

// Clears the flag alone. The leftover time does no harm, because Update ignores it until
// StartDisableSpawnsTimer sets a new one.
void RecordMethods<EventOnslaught>::EndRound(Frame&) { Self().DisableSpawns = false; }

void RecordMethods<EventOnslaught>::Update(Frame& frame) {
  EventOnslaught& self = Self();
  if (!self.DisableSpawns) return;
  self.TimeToDisableSpawns -= frame.DeltaTime();
  if (!Over(self.TimeToDisableSpawns)) return;
  if (WaveManager* waves = WaveManager::Instance(frame)) waves->DisableExtraSpawns(frame);
  // Makes the stop happen once per arming; otherwise DisableExtraSpawns would be called again on
  // each later tick.
  self.DisableSpawns = false;
}

}  // namespace sim
