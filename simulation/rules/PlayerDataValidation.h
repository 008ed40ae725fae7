#pragma once

#include <cstdint>
#include <string>

namespace sim {

class Frame;
struct RuntimePlayer;

// The check of a player's RuntimePlayer data, which comes from the other peer, before the player
// set-up applies it.
namespace PlayerDataValidation {

// The highest card level accepted. The simulation has no card-level bound of its own (per-level
// configuration arrays clamp any level); this is the meta-game's maximum card level
// (SettingsDataManager::MaxCardLevel, 8 while the backend's admin settings do not say otherwise).
// A backend that raises maxLevelOfCards must raise this with it.
inline constexpr std::uint8_t MaxCardLevel = 8;

// True when the data can be applied: at most TowersMaxAvailable tower, PowersMaxAvailable power and
// EmotesAvailable emote cards; every tower card names a TowerSettings asset, every power card a
// PowerSettings asset, every emote an EmoteSettings asset and a hero card with a reference a
// UnitSettings asset; every level is at most MaxCardLevel. A tower or power card with an empty
// reference is accepted only as an empty slot (level 0); a hero without a reference is no hero.
// On refusal, reason (when given) says why.
[[nodiscard]] bool IsAcceptable(const Frame& frame, const RuntimePlayer& data, std::string* reason = nullptr);

// Refused data loses its cards (towers, powers, emotes and hero), so the set-up gives the player
// the defaults; its name, arena, booster level and difficulty stay. Logs one error naming the player
// and the reason. True when the data was accepted unchanged.
bool Apply(const Frame& frame, std::int32_t player, RuntimePlayer& data);

}  // namespace PlayerDataValidation

}  // namespace sim
