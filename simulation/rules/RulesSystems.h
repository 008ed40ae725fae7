#pragma once

#include <map>
#include <memory>
#include <string_view>

#include "simulation/core/SystemSetup.h"

namespace sim {

template <typename S>
SystemPtr MakeSystem() {
  return std::make_unique<S>();
}

// Systems by name; null for a name the table lacks.
using SystemMakers = std::map<std::string_view, SystemPtr (*)()>;
inline SystemPtr MakeByName(const SystemMakers& makers, const char* name) {
  const auto it = makers.find(name);
  return it == makers.end() ? nullptr : it->second();
}

// The match-rule systems by name; null for a name they do not build.
SystemPtr BuiltGameplaySystem(const char* name);  // state machine, players, timers, onslaught
SystemPtr BuiltWaveSystem(const char* name);      // waves, wave and booster levels, emotes, shiny creeps, counters
SystemPtr BuiltTowerSystem(const char* name);     // holders, towers, barracks
SystemPtr BuiltCardSystem(const char* name);      // card manager, powers, tutorial
SystemPtr BuiltModifierSystem(const char* name);  // wave modifiers, perks, stage randomizers

}  // namespace sim
