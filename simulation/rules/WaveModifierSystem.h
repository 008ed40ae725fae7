#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/rules/GeneratedRecords.h"

namespace sim {

// Drives the players' wave-modifier managers from the gameplay states: offers on entering the
// selection, the picks sent during it, the time-out picks on entering the countdown and the held
// modifiers' runs on entering Match. Forwards unit spawns and deaths to every picked modifier.
class WaveModifierSystem : public ListedSystem,
                           public ISignalOnGameplayStateChanged,
                           public ISignalOnSpawnCompleted,
                           public ISignalOnDeath,
                           public ISignalOnComponentRemoved<WaveModifierManager>,
                           public ISignalOnComponentRemoved<WaveModifier> {
 public:
  WaveModifierSystem() : ListedSystem("WaveModifierSystem", lockstep::SystemKind::PerTick) {}

  // Picks only while the selection runs; a pick in another state is refused with a line, and so
  // are the gameplay systems' commands while the selection keeps them paused.
  void Update(Frame& frame) override;
  void OnGameplayStateChanged(Frame& frame, EGameplayState newState) override;
  void OnSpawnCompleted(Frame& frame, EntityHandle entity) override;
  void OnDeath(Frame& frame, EntityHandle entity, EntityHandle killer) override;
  void OnRemoved(Frame& frame, EntityHandle entity, WaveModifierManager* component) override;
  void OnRemoved(Frame& frame, EntityHandle entity, WaveModifier* component) override;

  // The pick of a command's option for the player entity; the command's own Player field is not
  // read.
  static void ProcessCommand(Frame& frame, EntityHandle playerEntity, std::uint8_t modifierId);
  static void OnSelectionStart(Frame& frame);
  static void OnSelectionEnd(Frame& frame);
  static void OnApplyEffects(Frame& frame);

 private:
  static void TakeSelections(Frame& frame);
};

}  // namespace sim
