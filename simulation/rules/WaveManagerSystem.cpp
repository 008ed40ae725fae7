/*
 * Connects the running match to the singleton wave manager. OnInit picks one of the stage's wave
 * sets at random and hands it over together with its index; after that the system holds no state
 * of its own and only decides when the manager may act. Entering the Match state starts a wave,
 * and Update passes ticks on while gameplay is active.
 */
#include "simulation/rules/WaveManagerSystem.h"

#include <cstdint>

#include "platform/lockstep/Log.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/core/MathUtils.h"
#include "simulation/rules/GeneratedAssets.h"

namespace sim {

void WaveManagerSystem::OnInit(Frame& frame) {
  const StageWaveSettings* waveSet = nullptr;
  std::int32_t balance = 0;
  if (const StageSettings* stage = rules::StageSettingsOf(frame); stage != nullptr && !stage->Waves.empty()) {
    // The bounds are the first and last index, so a stage with three sets draws from 0 to 2.
    // Without any sets there is no draw, and the index stays 0 beside a null set.
    balance = MathUtils::GetRandomNumber(frame, 0, static_cast<std::int32_t>(stage->Waves.size()) - 1);
    waveSet = frame.Assets().Get<StageWaveSettings>(stage->Waves[static_cast<std::size_t>(balance)]);
  }
  if (waveSet == nullptr) lockstep::Log::Error("Wave settings not found");

  // A map may already carry the singleton; otherwise it is created zeroed.
  if (WaveManager::Instance(frame) == nullptr) {
    const EntityHandle entity = frame.Entities().Create();
    frame.Entities().Add<WaveManager>(entity);
  }
  // Looked up again because the component may only just have been added.
  WaveManager* manager = WaveManager::Instance(frame);
  if (manager == nullptr) {
    lockstep::Log::Error("WaveManager not found");
    return;
  }
  manager->Initialize(frame, waveSet, static_cast<std::uint8_t>(balance));
}

void WaveManagerSystem::Update(Frame& frame) {
  const Gameplay* gameplay = Gameplay::Instance(frame);
  // Skipped ticks never reach the manager, so its wave schedule stands still during the tutorial
  // pause.
  if (gameplay == nullptr || !gameplay->IsActive() || gameplay->State == EGameplayState::TutorialPhasePaused) return;
  if (WaveManager* manager = WaveManager::Instance(frame)) manager->Update(frame);
}

void WaveManagerSystem::OnGameplayStateChanged(Frame& frame, EGameplayState newState) {
  if (newState != EGameplayState::Match) return;
  if (WaveManager* manager = WaveManager::Instance(frame)) manager->StartNextWave(frame);
}

void WaveManagerSystem::OnRemoved(Frame& frame, EntityHandle, WaveManager* component) { component->Deinitialize(frame); }

}  // namespace sim
