/*
 * Hands the frame to every SfxInfo record on update. A death only sends an event built from the
 * record, while removing the component calls Stop on the record itself, and only for looped
 * sounds.
 */
#include "simulation/units/SfxSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/core/FrameEvents.h"

namespace sim {

void SfxSystem::Update(Frame& frame) {
  frame.Entities().ForEach<SfxInfo>([&](EntityHandle entity, SfxInfo& sfx) { sfx.Update(frame, entity); });
}

void SfxSystem::OnDeath(Frame& frame, EntityHandle entity, EntityHandle) {
  if (const SfxInfo* sfx = frame.Entities().TryGet<SfxInfo>(entity)) {
    events::OnRemoveSfx(frame.Events(), frame.IsVerified(), frame.Number(), *sfx);
  }
}

void SfxSystem::OnRemoved(Frame& frame, EntityHandle, SfxInfo* component) {
  if (component->isLoop) component->Stop(frame);
}

}  // namespace sim
