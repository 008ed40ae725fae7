#include "simulation/targeting/PathManagerSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/targeting/GeneratedRecords.h"

namespace sim {

void PathManagerSystem::OnInit(Frame& frame) {
  // A singleton: initialising it creates entities, so it is not done inside an entity walk.
  if (PathManager* manager = PathManager::Instance(frame); manager != nullptr) manager->Initialize(frame);
}

}  // namespace sim
