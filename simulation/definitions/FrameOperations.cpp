#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/core/Hooks.h"
#include "simulation/definitions/EntityPrototypes.h"

namespace sim {

namespace {

// The generic prototypes come from the gameplay settings, the rules' asset, through the match
// state's hook; without gameplay settings they are empty.
lockstep::EntityPrototypeRef GenericPrototype(Frame& frame, lockstep::EntityPrototypeRef GameplayDefaults::*field) {
  GameplayDefaults defaults;
  return TryGetGameplayDefaults(frame, defaults) ? defaults.*field : lockstep::EntityPrototypeRef{};
}

}  // namespace

lockstep::EntityPrototypeRef Frame::GenericVisualEffect() {
  return GenericPrototype(*this, &GameplayDefaults::GenericVisualEffect);
}
lockstep::EntityPrototypeRef Frame::GenericProjectile() {
  return GenericPrototype(*this, &GameplayDefaults::GenericProjectile);
}
lockstep::EntityPrototypeRef Frame::SquadPrefab() {
  return GenericPrototype(*this, &GameplayDefaults::SquadPrefab);
}
lockstep::EntityPrototypeRef Frame::GenericSpawnInScene() {
  return GenericPrototype(*this, &GameplayDefaults::GenericSpawnInScene);
}

// Factories.

lockstep::EntityHandle Frame::CreateEntity(lockstep::EntityPrototypeRef prototype, lockstep::FixedVector3 position) {
  const auto* asset = Assets().Get<EntityPrototypeAsset>(lockstep::AssetId{prototype.Value});
  const lockstep::EntityHandle entity = asset != nullptr ? ::sim::CreateEntity(*this, *asset) : entities_.Create();
  entities_.AddOrGet<VeyTransform>(entity).Position = position;
  return entity;
}

lockstep::EntityHandle Frame::CreateModifier() {
  const auto* asset = Assets().Get<EntityPrototypeAsset>(
      lockstep::AssetId{GenericPrototype(*this, &GameplayDefaults::GenericModifier).Value});
  return asset != nullptr ? ::sim::CreateEntity(*this, *asset) : entities_.Create();
}

lockstep::EntityHandle Frame::CreateGenericSound(lockstep::PlayerIndex, lockstep::FixedVector3 position) {
  return CreateEntity(GenericPrototype(*this, &GameplayDefaults::GenericSound), position);
}

void Frame::SendCreateEmoteEvent(AssetRefEmoteSettings settings, lockstep::PlayerIndex playerRef) {
  events::EventCreateEmote(Events(), IsVerified(), Number(), playerRef, settings);
}

}  // namespace sim
