/*
 * Answers the hub's veto queries by polling the registered checks, and cuts the hub's subscribers
 * loose when it is destroyed. The checks are called through raw pointers, so a registrant has to
 * take itself off its list before it dies.
 */
#include "client/match/ClientEvents.h"

#include <algorithm>

namespace client {

bool ClientEvents::IsValidDragPosition(engine::Vector2 position) const {
  // The drag check has the opposite sense to the two below: true permits. With answers true,
  // false, true the result is false and the third check isn't asked.
  return std::ranges::all_of(CheckValidUnitDragPosition,
                             [&](ICheckValidUnitDragPosition* check) { return check->CheckValidUnitDragPosition(position); });
}

bool ClientEvents::IsBlockedHolder(lockstep::EntityHandle holder) const {
  return std::ranges::any_of(CheckBlockedHolder, [&](ICheckBlockedHolder* check) { return check->IsBlockedHolder(holder); });
}

bool ClientEvents::IsBlockedTower(lockstep::EntityHandle tower) const {
  return std::ranges::any_of(CheckBlockedTower, [&](ICheckBlockedTower* check) { return check->BlockTower(tower); });
}

void ClientEvents::OnDestroy() {
  EventGameSceneInitialized = {};
  EventAssetsLoaded = {};
  EventSelect = {};
  EventSelectOnEnd = {};
  EventUnselect = {};
  EventUnselectAll = {};
  EventWaveModifierSelect = {};
  EventHideHud = {};
  EventWaveModifierSelectionCompleted = {};
  EventMoveCameraStart = {};
  EventMatchEnded = {};
  EventQuickMenuActionSelect = {};
  EventSpellSelect = {};
  EventSpellStartDrag = {};
  EventSpellUnselect = {};
  EventEntityDrag = {};
  EventVersusCompleted = {};
  EventGoldSpent = {};
  EventTowerBuilt = {};
  EventTowerUpgraded = {};
  EventTowerSkillBought = {};
  EventAttackPowerCast = {};
  CheckBlockedHolder.clear();
  // The base teardown runs last, when the signals are already empty.
  SingletonBehaviour<ClientEvents>::OnDestroy();
}

}  // namespace client
