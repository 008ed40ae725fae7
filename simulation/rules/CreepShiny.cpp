/*
 * Gives a creep its shiny gold reward and effect, and keeps the modifier that effect is made from.
 * The manager's Init builds the modifier from the gameplay settings, CreepShiny::Initialize
 * applies it to a creep, and Deinitialize frees it. A creep initialised while there is no manager
 * gets the reward without the effect.
 */
#include <cstdint>
#include <cstring>

#include "simulation/combat/Modifiers.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/lifecycle/ConfigurationSystem.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/rules/GeneratedPrototypes.h"
#include "simulation/units/ConfigurationSettings.h"
#include "simulation/units/ConfigurationValue.h"
#include "simulation/units/EntityExtensions.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

// ---------------------------------------------------------------- CreepShiny

void RecordMethods<CreepShiny>::Initialize(Frame& frame, EntityHandle creep) {
  // Reward and effect do not depend on each other: a creep without a configuration still goes on
  // to the effect.
  if (const ConfigurationValue* configuration = GetConfigurationValue(frame, frame.Assets(), creep)) {
    ConfigurationSystem::ConfigureShinyGoldReward(frame, creep, *configuration, EntityExtensions::Level(creep, frame));
  }
  if (const CreepShinyManager* manager = CreepShinyManager::Instance(frame)) {
    // The manager's effect is shared by every shiny creep: each application works on a copy.
    ModifierUtils::ApplyEffect(frame, manager->Modifier, EntityHandle::None,
                               WaveModifierBehaviorCombat::OnEntity(creep, EAttachPoint::Floor),
                               EntityExtensions::Owner(creep, frame), FixedPoint::Zero(), ERangeType::FiniteRange);
  }
}

// ---------------------------------------------------------------- CreepShinyManager

CreepShinyManager* RecordMethods<CreepShinyManager>::Instance(Frame& frame) {
  return frame.Entities().TryGetSingleton<CreepShinyManager>();
}

void RecordMethods<CreepShinyManager>::Init(Frame& frame) {
  const GameplaySettings* settings = rules::GameplaySettingsOf(frame);
  // Leaves before anything is freed, so a modifier built earlier survives a call without settings.
  if (settings == nullptr) return;
  // Materialising over a modifier still in use would lose the handles of its lists and leave them
  // allocated.
  Deinitialize(frame);
  MaterializationContext context{};
  settings->CreepShinySettings.Modifier.Materialize(frame, Self().Modifier, context);
}

void RecordMethods<CreepShinyManager>::Deinitialize(Frame& frame) {
  TargetEffect_Modifier& modifier = Self().Modifier;
  // The lists must be freed before the memset, which wipes the handles needed to find them. The
  // zeroing also keeps a second call from freeing them again.
  modifier.ClearPointers(frame.Heap());
  std::memset(static_cast<void*>(&modifier), 0, sizeof modifier);
}

}  // namespace sim
