#pragma once

#include "platform/engine/Math.h"
#include "platform/lockstep/EntityHandle.h"

namespace sim {
class Frame;
}

namespace client {

// The selectable entity under a simulation-space point. `isLocal`: the match runs on this device
// without a room (a bot match is then told apart by the frame's configuration).
class FindUnitsHelper {
 public:
  // The main boxes first; only when none contains the point, the secondary boxes of units.
  [[nodiscard]] static bool TryGetSelectableToDrag(const sim::Frame& frame, bool isLocal, engine::Vector2 point,
                                                   lockstep::EntityHandle& entity);
  // Entities with Selectable, VeyTransform and Unit whose box contains the point (edges included):
  // not a disabled Selectable, a wave creep, one of the local player's outside its half, nor,
  // online or against the bot, another player's; with the secondary boxes only units. The highest
  // priority wins, then the lowest on screen, then the first. True when some box contained the
  // point.
  [[nodiscard]] static bool TryGetUnitInsideBounds(const sim::Frame& frame, bool isLocal, engine::Vector2 point,
                                                   bool useMainBound, lockstep::EntityHandle& entity);
  // Any enabled selectable whose main box contains the point; the lowest on screen wins, then the
  // first.
  [[nodiscard]] static bool TryGetSelectableToShowInfo(const sim::Frame& frame, engine::Vector2 point, lockstep::EntityHandle& entity);
};

}  // namespace client
