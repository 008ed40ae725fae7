/*
 * Creates the hook table on first use, with its hooks null.
 */
#include "simulation/rules/BotPlayerHooks.h"

namespace sim {

BotPlayerHooks& InstalledBotPlayerHooks() {
  static BotPlayerHooks hooks;
  return hooks;
}

}  // namespace sim
