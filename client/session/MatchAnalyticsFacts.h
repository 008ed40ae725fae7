#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/session/IngameAnalyticsSystem.h"
#include "simulation/core/GeneratedRecords.h"

namespace backend {
struct MatchResultData;
}
namespace lockstep {
class Asset;
}
namespace sim {
class Frame;
namespace authoring {
class EngineAssetDatabase;
}
}  // namespace sim

namespace client {

// What the match reports read of a running match's frame. A piece the frame lacks (no stage, no
// wave manager, no local player, an asset without wrapper or HUD data) is left empty or 0.
struct MatchFrameFacts {
  std::string terrainName;  // the Name of the stage's terrain settings
  std::string stageName;    // the Name of the stage's engine wrapper
  std::string waveSetName;  // the own name of the wave set the wave manager drew
  MatchDeck localDeck, opponentDeck;
  double averageCardLevel = 0;  // of the local deck
  std::string heroObjectName;   // the own name of the local hero's unit settings
  std::int32_t heroLevel = 0;
  std::int32_t goldRemaining = 0;  // the local player's unspent gold
  std::int32_t matchDuration = 0;  // whole seconds of gameplay time
};

// An asset's own name: the last part of its content path.
[[nodiscard]] std::string AssetObjectName(const lockstep::Asset& asset);

// The facts of `frame` for `localPlayer` (0 or 1; another value names no local player, so no
// deck, hero or gold), with the HUD data and stage names of `wrappers`.
[[nodiscard]] MatchFrameFacts GatherMatchFrameFacts(const sim::Frame& frame, std::int32_t localPlayer,
                                                   const sim::authoring::EngineAssetDatabase& wrappers);
// The same with the HUD's engine-side wrappers of the frame's assets.
[[nodiscard]] MatchFrameFacts GatherMatchFrameFacts(const sim::Frame& frame, std::int32_t localPlayer);

// The terrain and stage names alone.
[[nodiscard]] std::string MatchTerrainName(const sim::Frame& frame);
[[nodiscard]] std::string MatchStageName(const sim::Frame& frame, const sim::authoring::EngineAssetDatabase& wrappers);

// The names of the player's owned cards in the cards data manager's order; none without it.
[[nodiscard]] std::vector<std::string> OwnedCardNames();

// The account's side of the match result, once the backend accepted the end report with
// `answer` (none: the answer carried no result): the stars, trophies and medals of the match
// record the answer installed (0 when it installed none), the next trophy-road requirement, the
// current arena's name, the colosseum flag, the admin trophy cap, the global rank and whether the
// training arena counts as completed. Each missing manager or record leaves its values as they were.
void AddAccountResultFacts(MatchResultFacts& facts, const backend::MatchResultData* answer);

// The enumerator's name ("FirstMatches"); empty for a value outside the enumeration.
[[nodiscard]] std::string BotDifficultyName(sim::EBotDifficulty difficulty);

}  // namespace client
