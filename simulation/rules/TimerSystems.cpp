/*
 * Decides when the timer records count down and when they are created, while the counting itself
 * happens in each record's Update. The gold, end-of-wave and onslaught timers are components on
 * player entities, and the match-wide onslaught object is a singleton made at init. Closing a wave
 * can remove timers during a tick, so the end-of-wave loop watches the Gameplay state as it goes.
 */
#include "simulation/rules/TimerSystems.h"

#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/core/FrameEvents.h"
#include "simulation/rules/GeneratedAssets.h"

namespace sim {

namespace {

bool GameplayActive(Frame& frame) {
  const Gameplay* gameplay = Gameplay::Instance(frame);
  return gameplay != nullptr && gameplay->IsActive();
}

}  // namespace

void GoldTimerSystem::Update(Frame& frame) {
  if (!GameplayActive(frame)) return;
  frame.Entities().ForEach<GoldTimer>([&](EntityHandle, GoldTimer& timer) { timer.Update(frame); });
}

// The end event is tied to the removal itself, so whichever code removes the timer need not raise
// it. The component is still readable here.
void GoldTimerSystem::OnRemoved(Frame& frame, EntityHandle, GoldTimer* component) {
  events::GoldTimerEnd(frame.Events(), frame.IsVerified(), frame.Number(), component->Player);
}

void EndWaveTimerSystem::Update(Frame& frame) {
  if (!GameplayActive(frame)) return;
  const Gameplay* gameplay = Gameplay::Instance(frame);
  // Taken before the loop, because a change from this state is how the loop notices that a timer
  // closed the wave.
  const EGameplayState before = gameplay->State;
  bool closed = false;
  frame.Entities().ForEach<EndWaveTimer>([&](EntityHandle, EndWaveTimer& timer) {
    // Returning skips the work for this timer but does not stop ForEach. If both players' timers
    // run out in the same tick, the first closes the wave and the second is left alone instead of
    // closing it again.
    if (closed) return;
    timer.Update(frame);  // may remove the timers
    const Gameplay* now = Gameplay::Instance(frame);
    closed = now == nullptr || now->State != before;
  });
}

void EndWaveOnslaughtSystem::Update(Frame& frame) {
  if (!GameplayActive(frame)) return;
  frame.Entities().ForEach<EndWaveOnslaught>([&](EntityHandle, EndWaveOnslaught& timer) { timer.Update(frame); });
}

void EndWaveOnslaughtSystem::OnWaveCleared(Frame& frame, PlayerIndex player) {
  // The timer goes to the opponent of the player who cleared. If player 0 clears first, player 1
  // gets it; if player 1 then clears while it still exists, the count is 1 and player 0 gets none.
  if (IsPlayingOnslaught(frame) && !HasStartedEvent(frame)) {
    CreateOnslaughtTimer(frame, PlayerRefExtensions::Opponent(player));
  }
}

void EndWaveOnslaughtSystem::CreateOnslaughtTimer(Frame& frame, PlayerIndex playerWhoHaveRemainingCreeps) {
  const EntityHandle entity = rules::FindPlayerEntity(frame, playerWhoHaveRemainingCreeps);
  if (entity == EntityHandle::None || frame.Entities().Has<EndWaveOnslaught>(entity)) return;
  const GameplaySettings* settings = rules::GameplaySettingsOf(frame);
  // Checked before the component is added, so a missing settings asset leaves no uninitialised
  // timer on the entity.
  if (settings == nullptr) return;
  frame.Entities().AddOrGet<EndWaveOnslaught>(entity).Initialize(frame, playerWhoHaveRemainingCreeps,
                                                                 settings->InGameEvents.EndWaveOnslaughtTimer);
}

bool EndWaveOnslaughtSystem::IsPlayingOnslaught(const Frame& frame) {
  return static_cast<EInGameEvent>(frame.Config().InGameEventType) == EInGameEvent::ONSLAUGHT;
}

// Counts timers on both players' entities, not just one player's.
bool EndWaveOnslaughtSystem::HasStartedEvent(Frame& frame) { return frame.Entities().Count<EndWaveOnslaught>() > 0; }

void EventOnslaughtSystem::OnInit(Frame& frame) {
  // The Instance test keeps the object single if one already exists. In other match types none is
  // created here, and the handlers below do nothing when Instance returns null.
  if (!EndWaveOnslaughtSystem::IsPlayingOnslaught(frame) || EventOnslaught::Instance(frame) != nullptr) return;
  const EntityHandle entity = frame.Entities().Create();
  frame.Entities().Add<EventOnslaught>(entity);
}

void EventOnslaughtSystem::Update(Frame& frame) {
  const Gameplay* gameplay = Gameplay::Instance(frame);
  // IsPaused is tested as well, so the time left is kept through a pause.
  if (gameplay == nullptr || !gameplay->IsActive() || gameplay->IsPaused) return;
  if (EventOnslaught* onslaught = EventOnslaught::Instance(frame)) onslaught->Update(frame);
}

void EventOnslaughtSystem::OnWaveBaseSpawnsCompleted(Frame& frame) {
  if (EventOnslaught* onslaught = EventOnslaught::Instance(frame)) onslaught->StartDisableSpawnsTimer(frame);
}

void EventOnslaughtSystem::OnGameplayStateChanged(Frame& frame, EGameplayState newState) {
  if (newState != EGameplayState::WaveCountdown) return;
  // Disarms a stop still pending from the previous wave, which would otherwise cut off extra
  // spawns in the new one.
  if (EventOnslaught* onslaught = EventOnslaught::Instance(frame)) onslaught->EndRound(frame);
}

}  // namespace sim
