#pragma once

#include <vector>

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"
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

// Keeps every bot player's influence map: one layer pair per active tick, tower coverage, and the
// damage handicap at wave starts, on bought towers and on spawned heroes.
class AIManagerSystem : public ListedSystem,
                        public ISignalOnTowerBought,
                        public ISignalOnHeroSpawned,
                        public ISignalOnWaveStart,
                        public ISignalOnComponentAdded<AIManager> {
 public:
  AIManagerSystem() : ListedSystem("AIManagerSystem", lockstep::SystemKind::PerTick) { scratch_.reserve(ScratchReserve); }

  void Update(Frame& frame) override;
  void OnTowerBought(Frame& frame, PlayerIndex player, EntityHandle tower) override;
  void OnHeroSpawned(Frame& frame, EntityHandle hero) override;
  void OnWaveStart(Frame& frame, std::int8_t waveIndex) override;
  // The dictionaries exist before Initialize runs.
  void OnAdded(Frame& frame, EntityHandle entity, AIManager* component) override;

 private:
  // The units a wave start hands the damage handicap to; kept (and reserved for a busy board) so a
  // warm wave start allocates nothing.
  static constexpr std::size_t ScratchReserve = 1024;
  std::vector<EntityHandle> scratch_;
};

// Loads the stage's AI wave data once, at start-up.
class AIWaveManagerSystem : public ListedSystem, public ISignalOnComponentRemoved<AIWaveManager> {
 public:
  AIWaveManagerSystem() : ListedSystem("AIWaveManagerSystem", lockstep::SystemKind::PerTick) {}

  void OnInit(Frame& frame) override;
  // The wave records' path lists go with the list.
  void OnRemoved(Frame& frame, EntityHandle entity, AIWaveManager* component) override;
};

// Keeps every bot player's demand, supply and balance.
class AIUtilityManagerSystem : public ListedSystem,
                               public ISignalOnTowerBought,
                               public ISignalOnUnitUpgrade,
                               public ISignalOnTowerSkillPurchased,
                               public ISignalOnGameplayStateChanged,
                               public ISignalOnComponentRemoved<AIUtilityManager> {
 public:
  AIUtilityManagerSystem() : ListedSystem("AIUtilityManagerSystem", lockstep::SystemKind::PerTick) {}

  void Update(Frame& frame) override;
  void OnTowerBought(Frame& frame, PlayerIndex player, EntityHandle tower) override;
  void OnUnitUpgrade(Frame& frame, EntityHandle entity, const UpgradeUnitSettings& upgradeSettings) override;
  void OnTowerSkillPurchased(Frame& frame, EntityHandle tower, lockstep::FrameBool isFirstSkill) override;
  void OnGameplayStateChanged(Frame& frame, EGameplayState newState) override;
  // Nested lists (per-path records, the modifiers' wave data) go with the component.
  void OnRemoved(Frame& frame, EntityHandle entity, AIUtilityManager* component) override;
};

// Decides whether the bot AI runs, takes the bot's part of a bot player's set-up (its drawn name
// and deck, its reasoning components), creates the bot's entity, gives bot units their reasoners,
// marks creeps with bot tuning, and ticks every reasoner while the gameplay is active.
class AISetupSystem : public ListedSystem,
                      public ISignalDrawBotPlayer,
                      public ISignalSetUpBotReasoning,
                      public ISignalOnPlayerInitialized,
                      public ISignalOnGameplayStateChanged,
                      public ISignalOnComponentAdded<Selectable>,
                      public ISignalOnSquadConfigured,
                      public ISignalOnWaveCreepSpawned {
 public:
  AISetupSystem() : ListedSystem("AISetupSystem", lockstep::SystemKind::PerTick) {
    agents_.reserve(ScratchReserve);
    selectables_.reserve(ScratchReserve);
  }

  // Agents are collected first: actions create units (and their agents, which start next tick)
  // and may destroy agents, which are skipped.
  void Update(Frame& frame) override;
  // Where the match has bot settings: the opponent's booster level and arena when the bot's are
  // unset, then the drawn name, and the drawn deck when the bot brought no hero.
  void DrawBotPlayer(Frame& frame, PlayerIndex player, bool* drawn) override;
  // Adds and initialises the influence map and the supply-and-demand bookkeeping.
  void SetUpBotReasoning(Frame& frame, PlayerIndex player, EntityHandle entity) override;
  void OnPlayerInitialized(Frame& frame, PlayerIndex player, EntityHandle entity) override;
  void OnGameplayStateChanged(Frame& frame, EGameplayState newState) override;
  void OnAdded(Frame& frame, EntityHandle entity, Selectable* component) override;
  void OnSquadConfigured(Frame& frame, EntityHandle entity) override;
  void OnWaveCreepSpawned(Frame& frame, EntityHandle entity) override;

  // PlayVersusBot set and the stage not disabling the bot AI; bot against bot alone is not enough.
  [[nodiscard]] static bool IsAIEnabled(Frame& frame);
  static void TryAddAIToUnit(Frame& frame, EntityHandle entity);
  static void TryAddAICreepData(Frame& frame, EntityHandle entity);

 private:
  // Scratch lists, emptied before each use; kept (and reserved for a busy board) so a warm tick
  // allocates nothing.
  static constexpr std::size_t ScratchReserve = 256;
  std::vector<EntityHandle> agents_;
  std::vector<EntityHandle> selectables_;
};

// Ticks the bot entities' cooldowns, feeds them emotes and selection starts, and keeps the
// tutorial's switches of their decisions.
class AIBotSystem : public ListedSystem,
                    public ISignalEmoteSent,
                    public ISignalOnGameplayStateChanged,
                    public ISignalOnWaveModifierSelectionStart,
                    public ISignalSetBotDisabled,
                    public ISignalOnComponentRemoved<AIBotWaveModifiers> {
 public:
  AIBotSystem() : ListedSystem("AIBotSystem", lockstep::SystemKind::PerTick) {}

  void Update(Frame& frame) override;
  void EmoteSent(Frame& frame, EntityHandle playerEntity, PlayerIndex player, std::uint8_t emoteIndex) override;
  void OnGameplayStateChanged(Frame& frame, EGameplayState newState) override;
  // Every bot's wave-modifier preferences, before the offers are drawn.
  void OnWaveModifierSelectionStart(Frame& frame) override;
  // Sets the switch on every bot; for Units also on every bot-driven unit.
  void SetBotDisabled(Frame& frame, BotSwitch which, lockstep::FrameBool disabled) override;
  void OnRemoved(Frame& frame, EntityHandle entity, AIBotWaveModifiers* component) override;
};

// Ticks every bot unit's idle time and move cooldown.
class AIBotUnitSystem : public ListedSystem, public ISignalRemoveBotUnits, public ISignalOnComponentRemoved<AIBotUnit> {
 public:
  AIBotUnitSystem() : ListedSystem("AIBotUnitSystem", lockstep::SystemKind::PerTick) {}

  void Update(Frame& frame) override;
  // Takes the bot's bookkeeping off every unit that has it.
  void RemoveBotUnits(Frame& frame) override;
  void OnRemoved(Frame& frame, EntityHandle entity, AIBotUnit* component) override;
};

// The bot's systems: component hooks, the bot timer, set-up, the bot and its units, the world model.
void AddBotSystems(SystemMakers& makers);

}  // namespace sim
