/*
 * Writes the tutorial's switches straight into the components, or strips AIBotUnit from the
 * entities that carry it. Both functions act on what exists at the call, so a unit that gets its
 * AIBotUnit later does not receive the flag from here.
 */
#include "simulation/bot/BotTutorialSwitches.h"

#include <vector>

#include "simulation/bot/GeneratedRecords.h"
#include "simulation/core/Frame.h"

namespace sim {

void SetBotDisabled(Frame& frame, BotSwitch which, bool disabled) {
  frame.Entities().ForEach<AIBot>([&](lockstep::EntityHandle, AIBot& bot) {
    switch (which) {
      case BotSwitch::Towers: bot.TowersDisabled = disabled; break;
      case BotSwitch::Spells: bot.SpellsDisabled = disabled; break;
      case BotSwitch::Units: bot.UnitsDisabled = disabled; break;
    }
  });
  // Towers and Spells are stored on the bot alone; Units has a second copy on each unit.
  if (which != BotSwitch::Units) return;
  frame.Entities().ForEach<AIBotUnit>([&](lockstep::EntityHandle, AIBotUnit& unit) { unit.IsDisabled = disabled; });
}

void RemoveBotUnits(Frame& frame) {
  // Collected first: removing while the walk runs would move the entries under it.
  std::vector<lockstep::EntityHandle> units;
  frame.Entities().ForEach<AIBotUnit>([&](lockstep::EntityHandle entity, AIBotUnit&) { units.push_back(entity); });
  for (const lockstep::EntityHandle entity : units) frame.Entities().Remove<AIBotUnit>(entity);
}

}  // namespace sim
