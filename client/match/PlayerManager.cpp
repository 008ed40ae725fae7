/*
 * Looks players up in the frame afresh on every call and keeps nothing between calls.
 */
#include "client/match/PlayerManager.h"

#include <stdexcept>

#include "client/match/VeyBehaviour.h"
#include "simulation/rules/GameplayMethods.h"

namespace client {

const sim::Player* PlayerManager::GetPlayer(lockstep::PlayerIndex player) {
  const sim::Frame* frame = VeyBehaviour::Frame();
  if (frame == nullptr) return nullptr;
  const sim::Player* found = sim::Player::Instance(*frame, player);
  // A null result therefore means there is no frame, while a missing player throws. Code that may
  // run before the player exists can ask ExistsPlayer first.
  if (found == nullptr) {
    throw std::runtime_error(
        "Player not found. Make sure that the game has started, if this is the local player you can check "
        "Entities.LocalPlayerEntity.IsValid");
  }
  return found;
}

bool PlayerManager::ExistsPlayer(lockstep::PlayerIndex player) {
  const sim::Frame* frame = VeyBehaviour::Frame();
  return frame != nullptr && sim::Player::Instance(*frame, player) != nullptr;
}

}  // namespace client
