/*
 * Builds a unit from its settings: the prefab entity first, then the Unit component and its
 * companions through lifecycle::Initialize, then the children, then the signals. CreateUnit and
 * CreateChildren call each other through InitializeUnit, so a child with children of its own is
 * built, and signalled, completely before the next sibling starts.
 */
#include "simulation/lifecycle/UnitFactories.h"

#include <algorithm>

#include "platform/lockstep/Log.h"
#include "simulation/combat/GeneratedRecords.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/definitions/FrameOperations.h"
#include "simulation/lifecycle/UnitLife.h"
#include "simulation/units/GeneratedAssets.h"
#include "simulation/units/UnitFactories.h"

namespace sim {

lockstep::EntityHandle CreateUnit(Frame& frame, lockstep::PlayerIndex playerRef, lockstep::FixedVector3 position,
                                  const UnitSettings& settings, std::uint8_t level, lockstep::EntityHandle source,
                                  std::uint8_t upgradeLevel, ESpawnerType spawnerType) {
  const lockstep::EntityHandle entity = definitions::CreateEntity(frame, settings.Prefab, position);
  InitializeUnit(frame, entity, playerRef, settings, level, source, upgradeLevel, spawnerType);
  return entity;
}

void InitializeUnit(Frame& frame, lockstep::EntityHandle entity, lockstep::PlayerIndex playerRef, const UnitSettings& settings,
                    std::uint8_t level, lockstep::EntityHandle source, std::uint8_t upgradeLevel, ESpawnerType spawnerType) {
  auto& store = frame.Entities();
  if (level == 0) level = 1;
  if (upgradeLevel == 0) upgradeLevel = 1;
  lifecycle::Initialize(frame, store.AddOrGet<Unit>(entity), playerRef, entity, settings, level, upgradeLevel, source,
                        spawnerType);
  // Runs after lifecycle::Initialize because that gives this entity its Spawner, which each child
  // copies when this entity is passed to it as source.
  if (!settings.Children.empty()) CreateChildren(frame, entity, settings.Children, playerRef, level, upgradeLevel);
  frame.Signals().OnUnitCreated(entity, source, settings.Id);
  if (upgradeLevel >= 2 && settings.IsUpgradable && !settings.UpgradeSettings.empty()) {
    // Upgrade level 2 with three entries picks index 1, and level 5 is held at the last index, 2.
    // The subtraction on size() relies on the empty check above, as it would wrap around at 0.
    const std::size_t index = std::min<std::size_t>(upgradeLevel - 1u, settings.UpgradeSettings.size() - 1);
    frame.Signals().OnUnitUpgrade(entity, settings.UpgradeSettings[index]);
  }
  // The unit's store slot may have moved while children were made: look it up again.
  if (const auto* unit = store.TryGet<Unit>(entity); unit != nullptr && unit->IsHero()) frame.Signals().OnHeroSpawned(entity);
}

void CreateChildren(Frame& frame, lockstep::EntityHandle entity, const std::vector<ChildrenSettings>& childrenSettings,
                    lockstep::PlayerIndex playerRef, std::uint8_t level, std::uint8_t upgradeLevel) {
  auto& store = frame.Entities();
  const auto* transform = store.TryGet<VeyTransform>(entity);
  // Copied once before the loop: creating children can move the transform's storage. A parent
  // without a transform puts its children at the origin.
  const lockstep::FixedVector3 position = transform != nullptr ? transform->Position : lockstep::FixedVector3{};
  for (const auto& entry : childrenSettings) {
    const auto* settings = frame.Assets().Get<UnitSettings>(entry.Settings);
    if (settings == nullptr) {
      lockstep::Log::Error("Child unit settings {0} not found", entry.Settings.ToString());
      continue;
    }
    // The child's own OnUnitCreated has already fired when AddChild attaches it, so handlers of
    // that signal see it still unattached.
    const lockstep::EntityHandle child =
        CreateUnit(frame, playerRef, position, *settings, level, entity, upgradeLevel, ESpawnerType::None);
    AddChild(frame, entity, child, entry.AttachPoint, {.ignoreParentAbilities = entry.IgnoreParentAbilities});
  }
}

}  // namespace sim
