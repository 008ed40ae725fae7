/*
 * Makes entities from prototype references and reads the generic prototypes out of the gameplay
 * settings. The generic getters and factories go through GenericPrototype, which uses the cached
 * settings lookup. Missing settings therefore become an empty reference, and a factory that finds
 * no asset falls back to a bare entity instead of failing.
 */
#include "simulation/definitions/FrameOperations.h"

#include "simulation/core/Frame.h"
#include "simulation/definitions/EntityPrototypes.h"
#include "simulation/definitions/GeneratedAssets.h"

namespace sim::definitions {

namespace {

// Empty without gameplay settings.
lockstep::EntityPrototypeRef GenericPrototype(Frame& frame, lockstep::EntityPrototypeRef GameplayBaseSettings::*field) {
  const GameplayBaseSettings* settings = GameplayBaseSettingsOf(frame);
  // field selects the reference to read, so the generic getters and factories share this one null
  // check.
  return settings != nullptr ? settings->*field : lockstep::EntityPrototypeRef{};
}

}  // namespace

const GameplayBaseSettings* GameplayBaseSettingsOf(Frame& frame) {
  SettingsCache& cache = frame.Settings();
  // Only a found asset is kept: after a null result the next call looks again. Once set, the
  // pointer is returned without reading the configuration.
  if (cache.Gameplay == nullptr) cache.Gameplay = frame.Assets().Get<GameplayBaseSettings>(frame.Config().GameplaySettings);
  return cache.Gameplay;
}

const GameplayBaseSettings* GameplayBaseSettingsOf(const Frame& frame) {
  // Neither reads nor fills the frame's settings cache.
  return frame.Assets().Get<GameplayBaseSettings>(frame.Config().GameplaySettings);
}

lockstep::EntityPrototypeRef GenericVisualEffect(Frame& frame) {
  return GenericPrototype(frame, &GameplayBaseSettings::GenericVisualEffect);
}
lockstep::EntityPrototypeRef GenericProjectile(Frame& frame) { return GenericPrototype(frame, &GameplayBaseSettings::GenericProjectile); }
lockstep::EntityPrototypeRef SquadPrefab(Frame& frame) { return GenericPrototype(frame, &GameplayBaseSettings::SquadPrefab); }
lockstep::EntityPrototypeRef GenericSpawnInScene(Frame& frame) {
  return GenericPrototype(frame, &GameplayBaseSettings::GenericSpawnInScene);
}

lockstep::EntityHandle CreateEntity(Frame& frame, lockstep::EntityPrototypeRef prototype, lockstep::FixedVector3 position) {
  const auto* asset = frame.Assets().Get<EntityPrototypeAsset>(lockstep::AssetId{prototype.Value});
  const lockstep::EntityHandle entity = asset != nullptr ? ::sim::CreateEntity(frame, *asset) : frame.Entities().Create();
  // Runs after the prototype is applied, so the given position replaces an authored one. AddOrGet
  // supplies the transform when the prototype brought none.
  frame.Entities().AddOrGet<VeyTransform>(entity).Position = position;
  return entity;
}

lockstep::EntityHandle CreateModifier(Frame& frame) {
  const auto* asset = frame.Assets().Get<EntityPrototypeAsset>(
      lockstep::AssetId{GenericPrototype(frame, &GameplayBaseSettings::GenericModifier).Value});
  // No transform is added here, unlike in CreateEntity with a position: a modifier has one only if
  // its prototype does.
  return asset != nullptr ? ::sim::CreateEntity(frame, *asset) : frame.Entities().Create();
}

lockstep::EntityHandle CreateGenericSound(Frame& frame, lockstep::PlayerIndex, lockstep::FixedVector3 position) {
  return CreateEntity(frame, GenericPrototype(frame, &GameplayBaseSettings::GenericSound), position);
}

}  // namespace sim::definitions
