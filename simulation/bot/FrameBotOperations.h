#pragma once

// The bot's settings look-ups on a frame. The match's bot settings are the stage's when it
// overrides them, else the terrain's; each look-up caches what it finds on the frame object.

#include "platform/lockstep/PlayerIndex.h"
#include "platform/lockstep/RecordSupport.h"

namespace sim {

class Frame;
class AISettings;
class BotNameSettings;
class BotSettings;
struct BotDifficulty;

namespace bot {

// Logs "Bot settings not configured" on a miss.
[[nodiscard]] const BotSettings* BotSettingsOf(Frame& frame);
// The bot settings' AI settings; logs "AI settings not configured" on a miss.
[[nodiscard]] const AISettings* AISettingsOf(Frame& frame);
// The same answers as the forms above, found again on every call; a miss logs nothing.
[[nodiscard]] const BotSettings* BotSettingsOf(const Frame& frame);
[[nodiscard]] const AISettings* AISettingsOf(const Frame& frame);
// The gameplay settings' bot names; null without them.
[[nodiscard]] const BotNameSettings* DefaultBotNamesOf(const Frame& frame);
// The AI settings' bot entity prototype; empty without AI settings.
[[nodiscard]] lockstep::EntityPrototypeRef AIBotEntity(Frame& frame);
// The bot settings' block for the match's difficulty, or the player's own when its data name one
// other than Normal (the nearest block when the asset lacks it); false and a zeroed block without
// bot settings or blocks.
bool TryGetBotDifficulty(Frame& frame, lockstep::PlayerIndex player, BotDifficulty& difficulty);

}  // namespace bot

}  // namespace sim
