#pragma once

#include <cstdint>
#include <string>

namespace lockstep {
class Asset;
}

namespace sim {

class Frame;
struct RuntimePlayer;

// The check of a player's RuntimePlayer data, which comes from the other peer, before the player
// set-up applies it.
namespace PlayerDataValidation {

// The highest card level a peer may send when the gameplay settings give none (their MaxCardLevel
// is 0): the meta-game's maximum card level while the backend's settings do not say otherwise.
inline constexpr std::uint8_t DefaultMaxCardLevel = 8;

// The highest card level accepted from a peer: the gameplay settings' MaxCardLevel, which follows
// the meta-game's maximum card level, or DefaultMaxCardLevel. The simulation has no card-level
// bound of its own (per-level configuration arrays clamp any level).
[[nodiscard]] std::uint8_t MaxCardLevel(const Frame& frame);

// True when the data can be applied: at most TowersMaxAvailable tower, PowersMaxAvailable power and
// EmotesAvailable emote cards; every tower card names a TowerSettings asset, every power card a
// PowerSettings asset, every emote an EmoteSettings asset and a hero card with a reference a hero's
// settings (IsHeroSettings); every level is at most MaxCardLevel(frame). A tower or power card with
// an empty reference is accepted only as an empty slot (level 0); a hero without a reference is no
// hero.
// On refusal, reason (when given) says why.
[[nodiscard]] bool IsAcceptable(const Frame& frame, const RuntimePlayer& data, std::string* reason = nullptr);

// A hero's settings are a unit's own: a kind derived from UnitSettings (a tower's) is no hero.
[[nodiscard]] bool IsHeroSettings(const lockstep::Asset& asset);

// Refused data loses its cards (towers, powers, emotes and hero), so the set-up gives the player
// the defaults; its name, arena, booster level and difficulty stay. Logs one error naming the player
// and the reason. True when the data was accepted unchanged.
bool Apply(const Frame& frame, std::int32_t player, RuntimePlayer& data);

}  // namespace PlayerDataValidation

}  // namespace sim
