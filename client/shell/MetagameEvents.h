#pragma once

#include <cstdint>

#include "client/shell/Signal.h"
#include "client/shell/Singleton.h"

namespace client {

// The meta-game event hub: a scene-object singleton whose events menus listen to and the
// account data managers (among others) raise. An event without listeners does nothing.
class MetagameEvents : public SingletonBehaviour<MetagameEvents> {
 public:
  // A new user record or new settings were cached.
  Signal<> UserDataUpdated;
  // New action lists were cached.
  Signal<> UserActionsUpdated;
  // The header refreshes the player level and experience bar.
  Signal<> EventUpdateLevel;
  // The booster level before and after a player level rise.
  Signal<std::int32_t, std::int32_t> EventXpLevelUp;
  // The experience gained.
  Signal<std::int32_t> EventXpAdded;
  // An eased scroll of a scroll-links view ended.
  Signal<> EventScrollReachedPosition;
  // A quick-access link of the deck builder was pressed.
  Signal<> EventQuickAccessButtonPressed;
  // The main menu is active.
  Signal<> EventMainMenuActivated;
  // The match loading view began to show a found match.
  Signal<> MatchFound;
};

}  // namespace client
