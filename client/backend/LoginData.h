#pragma once

#include "client/backend/CardRecords.h"
#include "client/backend/ChestRecords.h"
#include "client/backend/MatchRecords.h"
#include "client/backend/UserRecords.h"
#include "client/backend/Wire.h"

namespace backend {

// The whole account, as sign-up, log-in and the account switch hand it over. The backend's
// key "cardRequierement" is kept; the settings arrive under "settings".
#define BACKEND_LOGIN_DATA(F)                                          \
  F(Opt<UserData>, user, "user", -1)                                   \
  F(List<DeckData>, userDecks, "userDecks", -1)                        \
  F(List<CardData>, cards, "cards", -1)                                \
  F(List<CardRequirementData>, cardRequierement, "cardRequierement", -1) \
  F(List<ChestData>, userChests, "userChests", -1)                     \
  F(Opt<UserSettingsData>, userSettings, "settings", -1)               \
  F(Opt<MatchData>, lastMatch, "lastMatch", -1)                        \
  F(Opt<TrophiesChangeData>, trophiesChange, "trophiesChange", -1)     \
  F(Opt<TrophiesChangeData>, medalsChange, "medalsChange", -1)         \
  F(Text, ip, "ip", -1)
struct LoginData {
  BACKEND_FIELDS(LoginData, BACKEND_LOGIN_DATA)
};

// The account switch body; keys in this order.
#define BACKEND_SET_PLAYER_DATA(F)                      \
  F(Text, playerIdOnDevice, "playerIdOnDevice", -1)     \
  F(Text, playerIdLinked, "playerIdLinked", -1)         \
  F(Text, keepDataFromLinked, "keepDataFromLinked", -1) \
  F(Text, unityToken, "unity-token", -1)                \
  F(Text, linked, "linked", -1)
struct SetPlayerData {
  BACKEND_FIELDS(SetPlayerData, BACKEND_SET_PLAYER_DATA)
};

}  // namespace backend
