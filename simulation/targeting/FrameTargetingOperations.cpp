#include "simulation/core/Frame.h"
#include "simulation/targeting/GeneratedRecords.h"

namespace sim {

::sim::PathManager* Frame::PathManager() { return entities_.TryGetSingleton<::sim::PathManager>(); }

}  // namespace sim
