#include "simulation/rules/TutorialSystem.h"

#include "simulation/core/Constants.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/GeneratedRecords.h"

namespace sim {

void TutorialSystem::OnInit(Frame& frame) {
  if (Tutorial* tutorial = Tutorial::Instance(frame)) tutorial->Initialize(frame);
}

void TutorialSystem::Update(Frame& frame) {
  if (Tutorial* tutorial = Tutorial::Instance(frame)) tutorial->Update(frame);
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
