#include "simulation/definitions/FrameOperations.h"

#include "simulation/core/Frame.h"
#include "simulation/core/Hooks.h"
#include "simulation/definitions/EntityPrototypes.h"

namespace sim::definitions {

namespace {

// The generic prototypes come from the gameplay settings, the rules' asset, through the match
// state's hook; without gameplay settings they are empty.
lockstep::EntityPrototypeRef GenericPrototype(Frame& frame, lockstep::EntityPrototypeRef GameplayDefaults::*field) {
  GameplayDefaults defaults;
  return TryGetGameplayDefaults(frame, defaults) ? defaults.*field : lockstep::EntityPrototypeRef{};
}

}  // namespace

lockstep::EntityPrototypeRef GenericVisualEffect(Frame& frame) {
  return GenericPrototype(frame, &GameplayDefaults::GenericVisualEffect);
}
lockstep::EntityPrototypeRef GenericProjectile(Frame& frame) { return GenericPrototype(frame, &GameplayDefaults::GenericProjectile); }
lockstep::EntityPrototypeRef SquadPrefab(Frame& frame) { return GenericPrototype(frame, &GameplayDefaults::SquadPrefab); }
lockstep::EntityPrototypeRef GenericSpawnInScene(Frame& frame) {
  return GenericPrototype(frame, &GameplayDefaults::GenericSpawnInScene);
}

lockstep::EntityHandle CreateEntity(Frame& frame, lockstep::EntityPrototypeRef prototype, lockstep::FixedVector3 position) {
  const auto* asset = frame.Assets().Get<EntityPrototypeAsset>(lockstep::AssetId{prototype.Value});
  const lockstep::EntityHandle entity = asset != nullptr ? ::sim::CreateEntity(frame, *asset) : frame.Entities().Create();
  frame.Entities().AddOrGet<VeyTransform>(entity).Position = position;
  return entity;
}

lockstep::EntityHandle CreateModifier(Frame& frame) {
  const auto* asset = frame.Assets().Get<EntityPrototypeAsset>(
      lockstep::AssetId{GenericPrototype(frame, &GameplayDefaults::GenericModifier).Value});
  return asset != nullptr ? ::sim::CreateEntity(frame, *asset) : frame.Entities().Create();
}

lockstep::EntityHandle CreateGenericSound(Frame& frame, lockstep::PlayerIndex, lockstep::FixedVector3 position) {
  return CreateEntity(frame, GenericPrototype(frame, &GameplayDefaults::GenericSound), position);
}

}  // namespace sim::definitions
