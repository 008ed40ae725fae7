#pragma once

// Animation settings of views the simulation animates, for fixtures that add them to their assets.

#include <memory>

#include "platform/lockstep/AssetId.h"
#include "platform/lockstep/FixedPoint.h"
#include "simulation/units/GeneratedAssets.h"

namespace sim::testing {

// An idle of 1 s and, with `exit`, an END1 as long.
inline std::unique_ptr<AnimationSettings> IdleViewAnimations(lockstep::AssetId id, bool exit = false) {
  auto settings = std::make_unique<AnimationSettings>();
  settings->Id = id;
  settings->Type = AnimationSettingsType::Swf;
  Animation idle{};
  idle.Id = 1;
  idle.animationName = ANIMATION_NAME_ENUM::IDLE1;
  idle.Duration = lockstep::FixedPoint::FromInt(1);
  settings->animations.push_back(idle);
  if (exit) {
    Animation end = idle;
    end.Id = 2;
    end.animationName = ANIMATION_NAME_ENUM::END1;
    settings->animations.push_back(end);
  }
  return settings;
}

}  // namespace sim::testing
