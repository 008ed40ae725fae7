#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemSetup.h"
#include "simulation/bot/GeneratedRecords.h"

namespace sim {

// Ties the agent and blackboard components to their frame-heap lists over their lifetime.
class BotComponentSystem : public ListedSystem,
                           public ISignalOnComponentAdded<UTAgent>,
                           public ISignalOnComponentRemoved<UTAgent>,
                           public ISignalOnComponentAdded<AIBlackboardComponent>,
                           public ISignalOnComponentRemoved<AIBlackboardComponent> {
 public:
  BotComponentSystem() : ListedSystem("BotComponentSystem", lockstep::SystemKind::SignalOnly) {}

  // A reasoner is made ready by UTManager::Init, not by its arrival.
  void OnAdded(Frame& frame, EntityHandle entity, UTAgent* component) override;
  void OnRemoved(Frame& frame, EntityHandle entity, UTAgent* component) override;
  // A blackboard with a layout takes the layout's initializer, which replaces authored entries.
  void OnAdded(Frame& frame, EntityHandle entity, AIBlackboardComponent* component) override;
  void OnRemoved(Frame& frame, EntityHandle entity, AIBlackboardComponent* component) override;
};

// Counts elapsed nominal ticks in the globals' BotTimerData.
class BotTimerSystem : public ListedSystem {
 public:
  BotTimerSystem() : ListedSystem("BotTimerSystem", lockstep::SystemKind::PerTick) {}

  // OriginalDeltaTime = raw 65536 / update rate (integer division; 0 at rate 0).
  void OnInit(Frame& frame) override;
  void Update(Frame& frame) override;
};

// The bot's systems: component hooks and the bot timer.
void AddBotSystems(SystemMakers& makers);

}  // namespace sim
