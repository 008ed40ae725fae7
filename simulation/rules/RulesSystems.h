#pragma once

#include "simulation/core/SystemMakers.h"

namespace sim {

// The match-rule systems, added by area.
void AddGameplaySystems(SystemMakers& makers);  // state machine, players, timers, onslaught
void AddWaveSystems(SystemMakers& makers);      // waves, wave and booster levels, emotes, shiny creeps, counters
void AddTowerSystems(SystemMakers& makers);     // holders, towers, barracks
void AddCardSystems(SystemMakers& makers);      // card manager, powers, tutorial
void AddModifierSystems(SystemMakers& makers);  // wave modifiers, perks, stage randomizers
void AddSelectionSystems(SystemMakers& makers); // selection, dragging, taps

inline void AddRulesSystems(SystemMakers& makers) {
  AddGameplaySystems(makers);
  AddWaveSystems(makers);
  AddTowerSystems(makers);
  AddCardSystems(makers);
  AddModifierSystems(makers);
  AddSelectionSystems(makers);
}

}  // namespace sim
