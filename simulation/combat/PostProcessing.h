#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FrameHeap.h"
#include "simulation/combat/GeneratedRecords.h"

namespace sim {

class Frame;
class IConfiguration;

// The steps an ability may pass its target list through before it acts on it. They live with
// combat rather than targeting because the re-positioning step draws its candidates with the
// spawn-position patterns.
namespace PostProcessing {

// SetPositions allocates its output; the other kinds allocate on their first run.
void Initialize(Frame& frame, TargetingPostProcessing& step, lockstep::EntityHandle caster);
// SetPositions reads "positionCount"; the other kinds read nothing.
void Configure(TargetingPostProcessing& step, const IConfiguration& configuration, std::int32_t level);
// The step's own output list, refilled from `incoming`; a tag outside 1..4 returns `incoming`.
// The step may allocate its working lists: write it back into its list afterwards.
lockstep::ListPtr<TargetPosition> Run(Frame& frame, TargetingPostProcessing& step, lockstep::EntityHandle caster,
                                      lockstep::ListPtr<TargetPosition> incoming);

// Runs every step of the list in order, each on the previous one's output, writing each back;
// `targets` itself without steps.
lockstep::ListPtr<TargetPosition> RunAll(Frame& frame, lockstep::ListPtr<TargetingPostProcessing> steps,
                                         lockstep::EntityHandle caster, lockstep::ListPtr<TargetPosition> targets);

}  // namespace PostProcessing

}  // namespace sim
