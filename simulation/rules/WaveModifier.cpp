// A picked wave modifier's entity and the forwarding of its moments to its behaviour.

#include <cstdint>

#include "simulation/core/Frame.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/rules/GeneratedPrototypes.h"
#include "simulation/definitions/PrototypeChecks.h"
#include "simulation/units/ConfigurationSettings.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::PlayerIndex;

// Builds the modifier on a new entity at level 0. Settings, gold cost and configuration are filled
// in here, while Run is left to the caller.
EntityHandle RecordMethods<WaveModifier>::Create(Frame& frame, const WaveModifierSettings& settings, PlayerIndex player) {
  auto& store = frame.Entities();
  const EntityHandle entity = store.Create();
  store.Add<WaveModifier>(entity);

  // The behaviour is initialised before it is stored; it keeps level 0 until the first pick
  // configures it.
  WaveModifierBehavior behavior{};
  MaterializationContext context{};
  settings.Behavior.Materialize(frame, behavior, context);
  behavior.Initialize(frame, entity, player);

  // Fetched only after Initialize, which receives the frame, so no reference into the store is
  // held across that call.
  WaveModifier& modifier = store.Get<WaveModifier>(entity);
  // Carries over whatever Initialize recorded, such as the handle of an allocated list; from here
  // on the stored record is the one that Deinitialize must release.
  modifier.Behavior = behavior;
  modifier.Player = player;
  modifier.Settings = AssetRefWaveModifierSettings{settings.Id};
  modifier.GoldCost = settings.GoldCost;
  modifier.Level = 0;
  store.AddOrGet<Configuration>(entity).Settings = settings.Configuration;
  return entity;
}

// Reads the values for the current Level, so Level must be set before this call. Without a
// configuration tree, neither the gold cost nor the behaviour changes.
void RecordMethods<WaveModifier>::Configure(Frame& frame, EntityHandle entity) {
  const ConfigurationValue* tree = GetConfigurationValue(frame, frame.Assets(), entity);
  if (tree == nullptr) return;
  WaveModifier& self = Self();
  std::uint16_t goldCost = 0;
  // A tree without this key leaves the cost taken from the settings in Create.
  if (tree->TryGetValue("gold_cost", self.Level, goldCost)) self.GoldCost = goldCost;
  self.Behavior.Configure(frame, entity, *tree, self.Level);
}

void RecordMethods<WaveModifier>::Run(Frame& frame, EntityHandle entity, std::int32_t order) {
  WaveModifier& self = Self();
  self.Behavior.Run(frame, entity, self.Player, self.Level, order);
}

void RecordMethods<WaveModifier>::OnUnitSpawn(Frame& frame, EntityHandle entity, EntityHandle unit) {
  Self().Behavior.OnUnitSpawn(frame, entity, unit);
}

void RecordMethods<WaveModifier>::OnUnitDeath(Frame& frame, EntityHandle entity, EntityHandle deadUnit, EntityHandle killer) {
  WaveModifier& self = Self();
  self.Behavior.OnUnitDeath(frame, entity, deadUnit, killer, self.Player, self.Level);
}

// The player is passed along because several behaviours changed that player's state and must take
// their share back.
void RecordMethods<WaveModifier>::Deinitialize(Frame& frame, EntityHandle entity) {
  WaveModifier& self = Self();
  self.Behavior.Deinitialize(frame, entity, self.Player);
}

}  // namespace sim
