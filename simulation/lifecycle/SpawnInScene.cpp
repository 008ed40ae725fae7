/*
 * Turns the SpawnInScene placements into units at OnInit. Two-sided placements first get a
 * mirrored placement, then a second walk gathers the placements, mirrors included, and SpawnUnit
 * handles them one by one. SpawnUnit leaves the creation to CreateUnit and sets the facing
 * afterwards.
 */
#include "simulation/lifecycle/SpawnInScene.h"

#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/units/FrameUnitOperations.h"
#include "simulation/units/GeneratedAssets.h"
#include "simulation/lifecycle/UnitFactories.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedVector3;

void SpawnInSceneUtils::SpawnUnit(Frame& frame, EntityHandle placement) {
  auto& store = frame.Entities();
  const SpawnInScene* scene = store.TryGet<SpawnInScene>(placement);
  if (scene == nullptr) return;
  const auto* settings = frame.Assets().Get<UnitSettings>(scene->Settings);
  if (settings == nullptr) {
    lockstep::Log::Error("Scene unit settings {0} not found", scene->Settings.ToString());
    return;
  }
  const std::uint8_t level = scene->Level == 0 ? 1 : scene->Level;
  const VeyTransform* transform = store.TryGet<VeyTransform>(placement);
  // Position and direction are copied out before CreateUnit, since adding an entity can move the
  // storage that transform points into.
  const FixedVector3 position = transform != nullptr ? transform->Position : FixedVector3{};
  const FixedVector3 direction = EntityExtensions::Direction(placement, frame);
  // The side decides the owner: a two-sided placement at y = -3 goes to player 1 and its mirror at
  // y = 3 to player 0; y = 0 counts as the lower half.
  const lockstep::PlayerIndex player = lockstep::PlayerIndex::FromIndex(position.Y <= lockstep::FixedPoint::Zero() ? 1 : 0);
  const EntityHandle unit = CreateUnit(frame, player, position, *settings, level, EntityHandle::None, 1, ESpawnerType::None);
  EntityExtensions::SetDirection(unit, frame, direction);
}

void SpawnInSceneSystem::OnInit(Frame& frame) {
  auto& store = frame.Entities();
  // Collected first: creating placements and units moves the component storage.
  struct Mirror {
    FixedVector3 Position;
    lockstep::AssetId Settings;
  };
  std::vector<Mirror> mirrors;
  store.ForEach<SpawnInScene>([&](EntityHandle entity, SpawnInScene& scene) {
    if (!scene.BothSides) return;
    const VeyTransform* transform = store.TryGet<VeyTransform>(entity);
    const FixedVector3 p = transform != nullptr ? transform->Position : FixedVector3{};
    mirrors.push_back({FixedVector3{p.X, -p.Y, p.Z}, scene.Settings.Id});
  });
  for (const Mirror& mirror : mirrors) {
    units::CreateSpawnInScene(frame, lockstep::PlayerIndex::None, mirror.Position, mirror.Settings);
  }
  std::vector<EntityHandle> placements;
  // A fresh walk after the mirrors exist, so that they are gathered too and get their units.
  store.ForEach<SpawnInScene>([&](EntityHandle entity, SpawnInScene&) { placements.push_back(entity); });
  for (const EntityHandle placement : placements) SpawnInSceneUtils::SpawnUnit(frame, placement);
}

}  // namespace sim
