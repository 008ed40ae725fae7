#pragma once

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
struct SfxInfo;

// A sound request the client plays: delay and duration are counted in ticks of SfxInfo::Update.
template <>
struct RecordMethods<SfxInfo> : RecordSelf<SfxInfo> {
  // Duration becomes at least DelayFrame + 1, so the request plays at least once.
  void Initialize(const SfxInfo& source, lockstep::EntityHandle entity, lockstep::FixedPoint x, lockstep::FixedPoint y);
  // Counts one tick; raises EventOnPlaySfx once the delay has passed.
  void Update(Frame& frame, lockstep::EntityHandle owner);
  // Marks the request finished and raises EventOnRemoveSfx.
  void Stop(Frame& frame);
  // Marks the request finished, raising nothing.
  void Deinitialize();
};

}  // namespace sim
