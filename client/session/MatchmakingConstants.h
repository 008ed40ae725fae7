#pragma once

namespace client {

// The game's lobbies and the keys of its lobby and room properties.
struct MatchmakingConstants {
  static constexpr const char* LobbyBattle = "BattleLobby";
  static constexpr const char* LobbyGameEvent = "LobbyGameEvent";

  // Lobby properties: published to the lobby and usable in filters.
  static constexpr const char* FILTERING_PROP_ARENA = "C0";
  static constexpr const char* FILTERING_PROP_TROPHIES_OR_MEDALS = "C1";
  static constexpr const char* FILTERING_PROP_CARD_LEVEL = "C2";
  static constexpr const char* FILTERING_PROP_USER_ID = "C3";
  static constexpr const char* FILTERING_PROP_WIN_RATE = "C4";
  static constexpr const char* FILTERING_PROP_EVENT = "C5";

  // Room properties.
  static constexpr const char* PROP_MAP_GUID = "MapGUID";
  static constexpr const char* PROP_STAGE = "Stage";
  static constexpr const char* PROP_TERRAIN = "Terrain";
  static constexpr const char* PROP_STAGE_RND_POSITIVE = "StageRandPos";
  static constexpr const char* PROP_STAGE_RND_NEGATIVE = "StageRandNeg";
  static constexpr const char* MASTER_USER_ID = "MASTER_USER_ID";
  static constexpr const char* NON_MASTER_USER_ID = "NON_MASTER_USER_ID";
  static constexpr const char* MASTER_USER_READY = "MASTER_USER_READY";
  static constexpr const char* NON_MASTER_USER_READY = "NON_MASTER_USER_READY";
};

}  // namespace client
