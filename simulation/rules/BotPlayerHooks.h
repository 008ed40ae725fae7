#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/PlayerIndex.h"

namespace sim {

class Frame;
class BotSettings;
struct RuntimePlayer;

// The bot's decisions the tutorial switches off and on.
enum class BotSwitch : std::uint8_t { Towers, Spells, Units };

// What the player set-up asks of the bot layer above it: a bot's drawn name and deck, and its
// reasoning components; and what the tutorial asks: switching the bot's decisions and removing its
// units' bookkeeping. The bot layer installs them (InstallBotPlayerHooks);
// SystemSetup::CreateSystems installs them for a match. Each is asked only for a bot player or where
// the frame holds the bot's components; there an unset hook throws (RequireHook).
struct BotPlayerHooks {
  // The match's bot settings (the stage's, else the terrain's); null, logged, when there are none.
  const BotSettings* (*BotSettingsOf)(Frame& frame) = nullptr;
  // Fills a bot's name and deck from its bot settings; `opponent` is the other player's data.
  void (*DrawBotPlayer)(Frame& frame, const BotSettings& settings, RuntimePlayer& data,
                        const RuntimePlayer& opponent) = nullptr;
  // Adds and initialises the influence map and the supply-and-demand bookkeeping of a bot player.
  void (*SetUpBotReasoning)(Frame& frame, lockstep::PlayerIndex player, lockstep::EntityHandle entity,
                            const RuntimePlayer& data) = nullptr;
  // At each wave-modifier selection start, before the offers are drawn: the bots' preferences.
  void (*OnWaveModifierSelectionStart)(Frame& frame) = nullptr;
  // Sets the switch on every bot; for Units also on every bot-driven unit.
  void (*SetBotDisabled)(Frame& frame, BotSwitch which, bool disabled) = nullptr;
  // Takes the bot's bookkeeping off every unit that has it.
  void (*RemoveBotUnits)(Frame& frame) = nullptr;
};

// The process's hooks: the same on every peer, installed before the first match.
[[nodiscard]] BotPlayerHooks& InstalledBotPlayerHooks();

}  // namespace sim
