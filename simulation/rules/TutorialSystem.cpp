/*
 * Passes the match's start, its ticks and its wave-creep spawns on to the frame's Tutorial record,
 * which does the steering. The record is looked up at every call; without one, only tutorial
 * commands sent by players get an answer, an error in the log. The spawn handler does not use the
 * record at all: it goes by the Gameplay singleton, the owner and the components of the spawned
 * entity.
 */
#include "simulation/rules/TutorialSystem.h"

#include "platform/lockstep/Log.h"
#include "simulation/core/Commands.h"
#include "simulation/core/Constants.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/GeneratedRecords.h"

namespace sim {

void TutorialSystem::OnInit(Frame& frame) {
  if (Tutorial* tutorial = Tutorial::Instance(frame)) tutorial->Initialize(frame);
}

void TutorialSystem::Update(Frame& frame) {
  if (Tutorial* tutorial = Tutorial::Instance(frame)) {
    tutorial->Update(frame);
    return;
  }
  // A stage without a tutorial takes none of its commands.
  for (int index = 0; index < Frame::PlayerCount; ++index) {
    // A player without a command this tick logs nothing, since dynamic_cast of a null pointer
    // gives null.
    const lockstep::PlayerCommand* command = frame.GetPlayerCommand(index);
    if (dynamic_cast<const TutorialCommand*>(command) != nullptr) {
      lockstep::Log::Error("Tutorial command refused: the stage has no tutorial");
    } else if (dynamic_cast<const TutorialBotAICommand*>(command) != nullptr) {
      lockstep::Log::Error("Tutorial bot command refused: the stage has no tutorial");
    }
  }
}

void TutorialSystem::OnSpawn(Frame& frame, EntityHandle entity) {
  if (Gameplay::Instance(frame) == nullptr) return;
  auto& store = frame.Entities();
  const Owner* owner = store.TryGet<Owner>(entity);
  if (owner == nullptr || owner->Player.Index() == Constants::BotPlayer) return;
  const TutorialUnitSettings* settings = store.TryGet<TutorialUnitSettings>(entity);
  Unit* unit = store.TryGet<Unit>(entity);
  Block* block = store.TryGet<Block>(entity);
  Target* target = store.TryGet<Target>(entity);
  // All four components are checked before the first write, so a unit gets the three changes
  // together or none of them.
  if (settings == nullptr || !settings->NonBlockableByEnemy || unit == nullptr || block == nullptr || target == nullptr) {
    return;
  }
  block->IgnoreBlock = true;
  target->IsDisabled = true;
  unit->Untargetable = true;
}

void TutorialSystem::OnWaveCreepSpawned(Frame& frame, EntityHandle entity) {
  if (Tutorial* tutorial = Tutorial::Instance(frame)) tutorial->OnWaveCreepSpawned(frame, entity);
}

}  // namespace sim
