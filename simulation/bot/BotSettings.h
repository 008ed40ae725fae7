#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "simulation/core/GeneratedRecords.h"
#include "simulation/bot/GeneratedRecords.h"
#include "simulation/bot/GeneratedAssets.h"

namespace sim {

class Frame;

// The bot's difficulty blocks, names and deck draws. Every draw is one draw of the frame's
// generator with both ends included, so both peers draw the same bot.
namespace BotSettingsExtensions {
// The position of a difficulty on one easy-to-hard scale (Normal 0, Easy -1 ... FirstMatches -4,
// Hard 1 ... VeryKPO 3); 0 for a value outside the enumeration.
[[nodiscard]] std::int32_t GetOrder(EBotDifficulty difficulty);
// The block of that difficulty, else the first block nearest to it on the scale; false, with a
// zeroed block, when the asset holds none.
bool TryGetDifficulty(const BotSettings& settings, EBotDifficulty difficulty, BotDifficulty& block);
// The same block in place; null when the asset holds none.
[[nodiscard]] const BotDifficulty* FindDifficulty(const BotSettings& settings, EBotDifficulty difficulty);
// The block Frame::TryGetBotDifficulty copies, in place (no copy of its lists); null without one.
[[nodiscard]] const BotDifficulty* FindBotDifficulty(Frame& frame, lockstep::PlayerIndex player);
// A name from PlayerName, or from the default name list when PlayerName is empty. With no name
// to draw from nothing is drawn: the empty name, and the asset is reported as misconfigured.
[[nodiscard]] std::string GetRandomPlayerName(Frame& frame, const BotSettings& settings);
}  // namespace BotSettingsExtensions

namespace BotDeckSettingsExtensions {
// A hero of that level; with an empty hero list nothing is drawn and the card stays empty.
[[nodiscard]] HeroCardInfo GetRandomHero(Frame& frame, const BotDeckSettings& deck, std::uint8_t level);
// One card per slot, in slot order; an empty slot draws nothing and gives an empty card (level 0).
[[nodiscard]] std::vector<TowerCardInfo> GetRandomTowers(Frame& frame, const BotDeckSettings& deck, std::uint8_t level);
[[nodiscard]] std::vector<PowerCardInfo> GetRandomPowers(Frame& frame, const BotDeckSettings& deck, std::uint8_t level);
}  // namespace BotDeckSettingsExtensions

namespace WaveFPValueExtensions {
// The Value of the last entry whose Wave is at most the current wave index; 0 when none qualifies
// or there is no wave manager.
[[nodiscard]] lockstep::FixedPoint Get(const std::vector<WaveFPValue>& table, Frame& frame);
}  // namespace WaveFPValueExtensions

}  // namespace sim
