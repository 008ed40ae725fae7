#pragma once

#include "simulation/core/Frame.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/rules/GeneratedPrototypes.h"
#include "simulation/definitions/PrototypeChecks.h"

namespace sim {

// A perk's or stage randomizer's entity: owned by the player, at (0, -1, 0) for player 0 and
// (0, 1, 0) for player 1, holding the settings' materialised behaviour with its configuration;
// configured, then initialised.
template <typename Owned, typename Settings, typename SettingsRef>
lockstep::EntityHandle CreateBehaviourOwner(Frame& frame, const Settings& settings, lockstep::PlayerIndex player,
                                            SettingsRef settingsRef) {
  using lockstep::FixedPoint;
  auto& store = frame.Entities();
  const lockstep::EntityHandle entity = store.Create();
  store.AddOrGet<Owner>(entity).Player = player;
  store.Add<Owned>(entity);
  const FixedPoint y = player.Index() == 1 ? FixedPoint::OneValue() : -FixedPoint::OneValue();
  store.AddOrGet<VeyTransform>(entity).Position = lockstep::FixedVector3{FixedPoint::Zero(), y, FixedPoint::Zero()};

  WaveModifierBehavior behavior{};
  MaterializationContext context{};
  settings.Behavior.Materialize(frame, behavior, context);
  store.AddOrGet<Configuration>(entity).Settings = settings.Configuration;

  Owned& owned = store.Get<Owned>(entity);
  owned.Behavior = behavior;
  owned.Player = player;
  owned.Settings = settingsRef;
  owned.Configure(frame, entity);
  store.Get<Owned>(entity).Behavior.Initialize(frame, entity, player);
  return entity;
}

}  // namespace sim
