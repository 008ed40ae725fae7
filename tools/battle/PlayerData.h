#pragma once

// Each player's data for a match, as a person writes it in JSON: a list of one or two players in
// player order, null for a player who keeps the default data ("player N", no cards).
//
//   [{"PlayerName": "Ann", "Hero": {"Settings": "units/footman", "Level": 2},
//     "Towers": [{"Settings": "towers/archer", "Level": 1}, {"Settings": null, "Level": 0}],
//     "Powers": [{"Settings": "powers/fireball", "Level": 3}],
//     "CurrentArenaIndex": 3, "BoosterLevel": 1},
//    null]
//
// Assets are named as in the content. Emotes do not travel with a player's data (its stream
// form has none), so they are refused rather than silently dropped.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lockstep/AssetDatabase.h"
#include "simulation/core/RuntimePlayer.h"

namespace battle {

struct PlayerDataParseResult {
  std::array<std::optional<sim::RuntimePlayer>, 2> Players;
  // "file: player 0: $.Towers[1].Settings: what is wrong", one per problem.
  std::vector<std::string> Errors;
  [[nodiscard]] bool Ok() const { return Errors.empty(); }
};

// Reads the JSON text, then passes each player's bytes through the checks a peer's data gets on
// arrival (card counts, name length). The simulation's own checks at the player set-up (assets of
// the right kind, card levels) come later and are reported from the match.
[[nodiscard]] PlayerDataParseResult ParsePlayerData(std::string_view text, const std::string& fileName,
                                                    const lockstep::AssetDatabase& assets);

// The player's data as the session sends it.
[[nodiscard]] std::vector<std::uint8_t> PlayerDataBytes(const sim::RuntimePlayer& player);

// The default data of a player: named "player N", no cards.
[[nodiscard]] sim::RuntimePlayer DefaultPlayerData(std::int32_t player);

}  // namespace battle
