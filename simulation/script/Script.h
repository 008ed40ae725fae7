#pragma once

// A match script: the players' commands by tick, as a person writes them in JSON.
//
//   [{"tick": 1, "player": 0, "command": "PlayerReady"},
//    {"tick": 300, "player": 1, "command": "UseEmote", "EmoteIndex": 2}]
//
// "tick" is the tick whose systems see the command (1 is the first), "player" is 0 or 1 and
// "command" names one of the game's commands without its "Command" suffix. The other fields are
// the command's own, by name; an absent field is zero. Field values:
//   integers and bools      JSON integers and true/false, in the field's range
//   FixedPoint              a number or a decimal text, read exactly as the content reads it
//   FixedVector2            [x, y] or {"X": x, "Y": y}
//   EntityHandle            {"index": i, "version": v}, or a number i for {i, 1}; a match
//                           creates its map's entities first, so the map's entity at position i
//                           (slot i + 1 in the content) is {i, 1}
//   PlayerIndex             a player index, -1 for none
//   DragDraggable's Tile    the board tile under WorldPosition: column + row x the grid's column
//                           count, counted on player 0's board (player 1's positions mirrored in y)
//   asset references        the asset's content name, or null

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lockstep/AssetDatabase.h"
#include "platform/lockstep/Command.h"

namespace battle {

struct ScriptEntry {
  std::int32_t Tick = 0;
  std::int32_t Player = 0;
  std::string CommandName;
  std::unique_ptr<lockstep::PlayerCommand> Command;
  // The entry as JSON, for naming the command in the match's log.
  std::string Text;
};

struct Script {
  // By tick; entries of one tick in file order. A player has at most one entry per tick.
  std::vector<ScriptEntry> Entries;
};

struct ScriptParseResult {
  Script Parsed;
  // "file: entry 3: what is wrong", one per problem; empty when the script is good.
  std::vector<std::string> Errors;
  [[nodiscard]] bool Ok() const { return Errors.empty(); }
};

// Reads a script's JSON text. Asset references are looked up in `assets`. Never throws for bad
// input: every problem becomes an error and the result then holds no entries.
[[nodiscard]] ScriptParseResult ParseScript(std::string_view text, const std::string& fileName,
                                            const lockstep::AssetDatabase& assets);

// Every player the bot does not play gets ready on tick 1 (a bot is ready from its set-up).
[[nodiscard]] Script DefaultScript(const std::array<bool, 2>& bots = {});

// "file: entry N: ..." for each entry of a player the bot plays: a bot takes no commands.
[[nodiscard]] std::vector<std::string> BotCommandProblems(const Script& script, const std::array<bool, 2>& bots,
                                                          const std::string& fileName);

// The command names a script may use, in the game's registration order.
[[nodiscard]] const std::vector<std::string>& ScriptCommandNames();

}  // namespace battle
