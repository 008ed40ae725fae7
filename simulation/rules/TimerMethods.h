#pragma once

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
struct GoldTimerSettings;
struct EndWaveTimerSettings;
struct EndWaveOnslaughtSettings;

struct GoldTimer;
struct EndWaveTimer;
struct EndWaveOnslaught;
struct EventOnslaught;

// Pays the faster player a fixed amount of gold every period until the wave closes.
template <>
struct RecordMethods<GoldTimer> : RecordSelf<GoldTimer> {
  // Total = Current = Cooldown, Amount, Player; raises event GoldTimerStart(player).
  void Initialize(Frame& frame, lockstep::PlayerIndex player, const GoldTimerSettings& settings);
  // Counts down; at 0 or below pays Amount (saturating at 65535), adds the period back and raises
  // GoldTimerReward. At most one payment per tick.
  void Update(Frame& frame);
};

// Closes the wave for both players a fixed time after a player cleared its share.
template <>
struct RecordMethods<EndWaveTimer> : RecordSelf<EndWaveTimer> {
  void Initialize(Frame& frame, lockstep::PlayerIndex player, const EndWaveTimerSettings& settings);
  // Counts down; at 0 or below adds the period back, raises GoldTimerEnd(Player) and closes the
  // wave: WaveModifierSelection, or the end of the match when no wave follows. The component may
  // be gone afterwards: the caller must not use it again.
  void Update(Frame& frame);
};

// The slower player's countdown in an ONSLAUGHT match.
template <>
struct RecordMethods<EndWaveOnslaught> : RecordSelf<EndWaveOnslaught> {
  void Initialize(Frame& frame, lockstep::PlayerIndex player, const EndWaveOnslaughtSettings& settings);
  // The countdown announcement (and the end of extra waves), the time-out. The component may be
  // gone afterwards: the caller must not use it again.
  void Update(Frame& frame);
  // Ends every wave creep not owned by PlayerWithRemainingCreeps (the creeps that player fights).
  void KillCreeps(Frame& frame) const;
};

// The match-wide onslaught object: stops extra waves a fixed time after a wave's own spawns.
template <>
struct RecordMethods<EventOnslaught> : RecordSelf<EventOnslaught> {
  [[nodiscard]] static EventOnslaught* Instance(Frame& frame);
  void StartDisableSpawnsTimer(Frame& frame);
  void EndRound(Frame& frame);
  void Update(Frame& frame);
};

}  // namespace sim
