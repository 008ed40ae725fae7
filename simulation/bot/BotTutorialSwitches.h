#pragma once

#include "simulation/rules/BotPlayerHooks.h"

namespace sim {

class Frame;

// The tutorial's switches of the bot's decisions (installed as BotPlayerHooks).
void SetBotDisabled(Frame& frame, BotSwitch which, bool disabled);
void RemoveBotUnits(Frame& frame);

}  // namespace sim
