/*
 * Converts between simulation and screen space by mirroring y for local player 1: for that player
 * (2, -3) is drawn at (2, 3, 3), so depth equals the height on screen.
 */
#include "client/match/EntityUtils.h"

#include "client/match/Entities.h"

namespace client {

std::int32_t EntityUtils::LocalPlayer() { return Entities::LocalPlayer; }

engine::Vector3 EntityUtils::ToClientPosition(engine::Vector3 p) {
  const float y = HasToFlip() ? -p.y : p.y;
  return {p.x, y, y};
}

engine::Vector3 EntityUtils::ToClientDirection(engine::Vector3 d) { return HasToFlip() ? FlipSide(d) : d; }

bool EntityUtils::IsOnLocalPlayerSide(engine::Vector3 p) {
  switch (LocalPlayer()) {
    case 0:
      return p.y < 0;
    case 1:
      return p.y >= 0;
    default:
      return false;
  }
}

}  // namespace client
