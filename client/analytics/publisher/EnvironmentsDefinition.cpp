/*
 * Supplies two inputs of the analytics library: the key pair for a named environment, fixed at
 * build time, and the game's values that Telvarn adds to an event's global parameters.
 */
#include "client/analytics/publisher/EnvironmentsDefinition.h"

namespace client::telvarn {

// The keys are build settings (BATTLE_ANALYTICS_API_KEY, BATTLE_ANALYTICS_HMAC_KEY); staging
// shares the production pair unless its own are given.
#ifndef BATTLE_ANALYTICS_STAGING_API_KEY
#define BATTLE_ANALYTICS_STAGING_API_KEY BATTLE_ANALYTICS_API_KEY
#endif
#ifndef BATTLE_ANALYTICS_STAGING_HMAC_KEY
// Each staging key falls back separately, so setting just one pairs it with the other production
// key.
#define BATTLE_ANALYTICS_STAGING_HMAC_KEY BATTLE_ANALYTICS_HMAC_KEY
#endif

// Returns a new object owned by the caller, or null for a null or unknown name; "Production" is
// unknown because case counts.
std::unique_ptr<Telvarn::EnvironmentProperties> EnvironmentsDefinition::GetEnvironmentProperties(
    const std::string* environment) {
  if (environment == nullptr) return nullptr;
  if (*environment == "production") {
    return std::make_unique<Telvarn::EnvironmentProperties>(
        Telvarn::EnvironmentProperties{BATTLE_ANALYTICS_API_KEY, BATTLE_ANALYTICS_HMAC_KEY});
  }
  if (*environment == "staging") {
    return std::make_unique<Telvarn::EnvironmentProperties>(
        Telvarn::EnvironmentProperties{BATTLE_ANALYTICS_STAGING_API_KEY, BATTLE_ANALYTICS_STAGING_HMAC_KEY});
  }
  return nullptr;
}

// Telvarn appends user_id and session_id after these entries.
Json::Dictionary CustomGlobalParameters::ToDictionary() const {
  return {{"arena", Arena},
          {"player_level", PlayerLevel},
          {"session_count", SessionCount},
          {"wallet_coin", WalletCoin},
          {"wallet_gem", WalletGem},
          {"wallet_scrolls", WalletScrolls},
          {"wallet_tickets", WalletTickets}};
}

}  // namespace client::telvarn
