#include "simulation/targeting/FrameTargetingOperations.h"

#include "simulation/core/Frame.h"
#include "simulation/targeting/GeneratedRecords.h"

namespace sim::targeting {

PathManager* PathManagerOf(Frame& frame) { return frame.Entities().TryGetSingleton<PathManager>(); }

const PathManager* PathManagerOf(const Frame& frame) { return frame.Entities().TryGetSingleton<PathManager>(); }

}  // namespace sim::targeting
