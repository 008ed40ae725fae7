/*
 * Lists the backend's route strings and builds the connection check's address. The routes are
 * compile-time literals that carry no host, no HTTP method and no parameters, so the caller
 * supplies all three. CDN_BASE returns a reference to one shared string, and assigning to it
 * changes what every later HEALTH_CHECK call returns. HEALTH_CHECK joins its parts on each call,
 * so a base ending in "/" would give a double slash before "healthy".
 */
#pragma once

#include <string>

namespace backend {

// Routes relative to the backend base address; none begins with "/", some end with it.
struct RoutesUrl {
  // These are plain char pointers, so two of them can't be joined with +; one side has to be a
  // std::string.
  static constexpr const char* USERS_PUT_SET_PLAYER_ID = "users/set-player-id";
  static constexpr const char* USERS_POST_BY_PLAYER_ID = "users/login-by-player-id";
  static constexpr const char* USERS_POST_NEW_GUEST = "users/new-user-guest";
  static constexpr const char* USERS_POST_REFRESH_TOKEN = "users/user-token";
  static constexpr const char* USERS_POST_COMPARE_BY_PLAYERID = "users/compare-by-playerid";
  static constexpr const char* SETTINGS_PUT_EDIT = "settings/edit";
  static constexpr const char* SETTINGS_POST_NEW = "settings/new";
  static constexpr const char* ADMIN_SETTINGS_GET = "admin-settings/";
  // The final slash is part of the route. Appending the id 42 here gives "settings/user/42", while
  // a route without the slash needs one added first.
  static constexpr const char* USER_SETTINGS_GET = "settings/user/";
  static constexpr const char* USER_ACTIONS_GET_BY_USER_ID = "user-actions/user/";
  // A final slash doesn't mean that an id follows: this route and the other two lists below that
  // end in "/" are named for fetching everything.
  static constexpr const char* CARDREFS_GET_ALL = "cards-references/";
  static constexpr const char* CARD_REWARDS_GET_ALL = "cards-rewards/";
  // Extends CARD_REWARDS_GET_ALL by one segment, so a change to the "cards-rewards/" prefix has to
  // be made in both.
  static constexpr const char* CARD_REWARDS_GET_BY_ID = "cards-rewards/card-reward/";
  static constexpr const char* CHESTS_REWARDS_GET_ALL = "chests-rewards/";
  static constexpr const char* DECKS_GET_BY_ID = "user-decks/user/";
  static constexpr const char* DECKS_PUT = "user-decks/edit";
  static constexpr const char* DECKS_POST_NEW = "user-decks/new";
  // Plural "cards" here but singular "card" in the next route, and neither ends in a slash.
  static constexpr const char* CARD_REQUIREMENTS_GET_ALL = "cards-requirements";
  static constexpr const char* CARD_REQUIREMENT_CONFIG_GET_ALL = "card-requirement-config";
  static constexpr const char* LOGIC_LEVEL_UP_CARD_BY_ID = "logic/level-up-card/";
  // Chests are spread over three prefixes, "chests/", "chests-rewards/" and "logic/", so the
  // prefix can't be worked out from the constant's name.
  static constexpr const char* URL_GET_CHEST_BY_ID = "chests/ch/";
  static constexpr const char* URL_GET_CHEST_REWARD_BY_ID = "chests-rewards/chests-reward/";
  static constexpr const char* URL_GET_OPEN_CHEST_BY_PLAYER_ID = "chests/user/";
  // Singular "open-chest" here, but plural "open-chests" in the stars and bravery routes.
  static constexpr const char* URL_OPEN_CHEST = "logic/open-chest";
  static constexpr const char* URL_OPEN_CHEST_STARS = "logic/open-chests-stars";
  static constexpr const char* URL_OPEN_CHEST_BRAVERY = "logic/open-chests-bravery";
  static constexpr const char* URL_CHEST_BY_ARENA = "chests-rewards/chests-reward-by-arena";
  static constexpr const char* URL_TROPHY_ROAD_UI = "logic/trophy-road-ui";
  static constexpr const char* URL_XP_ROAD_UI = "logic/xp-road-ui";
  // The "claimed" routes put the verb last and the "claim" routes below put it first, so the pairs
  // are easy to mix up.
  static constexpr const char* URL_CLAIMED_TROPHY_REWARDS = "logic/trophies-rewards-claimed";
  static constexpr const char* URL_CLAIMED_XP_REWARDS = "logic/xp-rewards-claimed";
  static constexpr const char* URL_CLAIM_TROPHY_REWARD = "logic/claim-trophy-reward";
  static constexpr const char* URL_CLAIM_XP_REWARD = "logic/claim-xp-reward";
  static constexpr const char* FORM_CHESTS_TO_USER = "logic/form-chests-to-user";
  static constexpr const char* UNLOCK_CHEST_CYCLE = "logic/unlock-chests-reward/";
  static constexpr const char* URL_NOTIFY_USER_DISCONNECT = "logic/disconnect-notify/";
  static constexpr const char* URL_LEADERBOARD_UI = "logic/leaderboard-ui/";
  static constexpr const char* URL_LEADERBOARD_REWARDS_UI = "leaderboards-rewards/active/";
  static constexpr const char* URL_LEADERBOARD_CLAIM_REWARD = "leaderboards-rewards/claim";
  static constexpr const char* URL_DAILY_MISSIONS_UI = "logic/daily-missions-ui";
  static constexpr const char* URL_CLAIM_MISSION = "logic/claim-mission-token";
  static constexpr const char* URL_CLAIM_MISSION_ROAD_REWARD = "logic/claim-mission-reward";
  // The name says ALL but the path says "many", as does the token route below.
  static constexpr const char* URL_CLAIM_ALL_MISSION_ROAD_REWARD = "logic/claim-many-mission-reward";
  static constexpr const char* URL_CLAIM_MANY_MISSION_TOKEN = "logic/claim-many-mission-token";
  static constexpr const char* URL_POST_RATE_US = "logic/rate-us";
  static constexpr const char* MATCH_POST_NEW_MATCH = "matches/new-or-update-game";
  static constexpr const char* MATCH_POST_END_MATCH = "matches/finish-game";
  static constexpr const char* MATCH_GET_PRE_BATTLE = "matches/pre-battle/";
  // Not an extension of the route above: "pre-battle-by-user/" is a segment of its own, so it
  // can't be built from MATCH_GET_PRE_BATTLE.
  static constexpr const char* MATCH_GET_PRE_BATTLE_BY_USER = "matches/pre-battle-by-user/";
  static constexpr const char* URL_DELETE_PRIVACY_FRAMEWORK_ALL_INFO = "privacy-framework/coordinated-deletion-system";
  static constexpr const char* URL_GET_PRIVACY_FRAMEWORK_USER_STATUS = "privacy-framework/user";
  static constexpr const char* URL_POST_PRIVACY_FRAMEWORK_CANCEL_DELETION = "privacy-framework/cancel-deletion";
  static constexpr const char* URL_POST_IN_APP_PURCHASES = "in-app-purchase/filtered-for-user";
  static constexpr const char* URL_POST_IN_APP_PURCHASES_RELOAD = "in-app-purchase/reload";
  static constexpr const char* URL_POST_PURCHASE_CONFIRMATION = "user-purchase/purchase-confirmation";
  // Also the prefix of the two purchase routes above, so an appended id must not be "reload" or
  // "filtered-for-user".
  static constexpr const char* URL_GET_IN_APP_PURCHASE_BY_ID = "in-app-purchase/";
  static constexpr const char* URL_OPEN_CHEST_PURCHASE = "logic/open-chest-purchase";
  static constexpr const char* URL_EVENTS_UI = "logic/events-ui/";
  // Differs from URL_EVENTS_UI only by the missing "-ui", and both end in a slash.
  static constexpr const char* URL_EVENTS_PLAY_SUMMON = "logic/events/";

  // The content-delivery host's base address, a setting of the build (no trailing "/").
  static std::string& CDN_BASE();
  // The connection check's address: the content host followed by "/healthy".
  static std::string HEALTH_CHECK() { return CDN_BASE() + "/healthy"; }
};

}  // namespace backend
