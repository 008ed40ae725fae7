#include "simulation/definitions/FrameOperations.h"
#include "simulation/units/UnitFactories.h"

#include <algorithm>

#include "platform/lockstep/Log.h"
#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/units/GeneratedAssets.h"
#include "simulation/units/AnimationSettingsExtensions.h"

namespace sim {

lockstep::EntityHandle CreateUnit(Frame& frame, lockstep::PlayerIndex playerRef, lockstep::FixedVector3 position,
                                  const UnitSettings& settings, std::uint8_t level, lockstep::EntityHandle source,
                                  std::uint8_t upgradeLevel, ESpawnerType spawnerType) {
  auto& store = frame.Entities();
  const lockstep::EntityHandle entity = definitions::CreateEntity(frame, settings.Prefab, position);
  if (level == 0) level = 1;
  if (upgradeLevel == 0) upgradeLevel = 1;
  store.AddOrGet<Unit>(entity).Initialize(frame, playerRef, entity, settings, level, upgradeLevel, source, spawnerType);
  if (!settings.Children.empty()) CreateChildren(frame, entity, settings.Children, playerRef, level, upgradeLevel);
  frame.Signals().OnUnitCreated(entity, source, settings.Id);
  if (upgradeLevel >= 2 && settings.IsUpgradable && !settings.UpgradeSettings.empty()) {
    const std::size_t index = std::min<std::size_t>(upgradeLevel - 1u, settings.UpgradeSettings.size() - 1);
    frame.Signals().OnUnitUpgrade(entity, settings.UpgradeSettings[index]);
  }
  // The unit's store slot may have moved while children were made: look it up again.
  if (const auto* unit = store.TryGet<Unit>(entity); unit != nullptr && unit->IsHero()) frame.Signals().OnHeroSpawned(entity);
  return entity;
}

void CreateChildren(Frame& frame, lockstep::EntityHandle entity, const std::vector<ChildrenSettings>& childrenSettings,
                    lockstep::PlayerIndex playerRef, std::uint8_t level, std::uint8_t upgradeLevel) {
  auto& store = frame.Entities();
  const auto* transform = store.TryGet<VeyTransform>(entity);
  const lockstep::FixedVector3 position = transform != nullptr ? transform->Position : lockstep::FixedVector3{};
  for (const auto& entry : childrenSettings) {
    const auto* settings = frame.Assets().Get<UnitSettings>(entry.Settings);
    if (settings == nullptr) {
      lockstep::Log::Error("Child unit settings {0} not found", entry.Settings.ToString());
      continue;
    }
    const lockstep::EntityHandle child =
        CreateUnit(frame, playerRef, position, *settings, level, entity, upgradeLevel, ESpawnerType::None);
    AddChild(frame, entity, child, entry.AttachPoint, false, false, entry.IgnoreParentAbilities);
  }
}

void AddChild(Frame& frame, lockstep::EntityHandle parentEntity, lockstep::EntityHandle childEntity, EAttachPoint attachPoint,
              bool isDynamic, bool preventMovement, bool ignoreParentAbilities) {
  auto& store = frame.Entities();
  store.AddOrGet<Parent>(childEntity)
      .Initialize(frame, parentEntity, childEntity, attachPoint, isDynamic, preventMovement, ignoreParentAbilities);
}

void DestroyChildrenNonDynamic(Frame& frame, lockstep::EntityHandle entity) {
  auto& store = frame.Entities();
  if (auto* children = store.TryGet<Children>(entity)) children->DestroyChildrenNonDynamic(frame);
}

lockstep::EntityHandle CreateView(Frame& frame, const ViewSettings& view, lockstep::EntityHandle target,
                                  lockstep::EntityPrototypeRef defaultPrototype) {
  auto& store = frame.Entities();
  const AnimationSettings* animation = AnimationSettingsExtensions::GetAnimation(frame, view.Animations, target);
  const bool ownPrototype = animation != nullptr && HasFlag(animation->Type, AnimationSettingsType::Prototype);
  const lockstep::EntityHandle entity = definitions::CreateEntity(frame, ownPrototype ? animation->EntityPrototype : defaultPrototype,
                                                           lockstep::FixedVector3{});
  if (ownPrototype && animation->FxDuration.Raw > 0) {
    if (auto* particle = store.TryGet<Particle>(entity); particle != nullptr && !particle->HasCustomTTLAfterProjectileArrives) {
      particle->CustomTTLAfterProjectileArrives = animation->FxDuration;
    }
  }
  if (animation != nullptr && HasFlag(animation->Type, AnimationSettingsType::Swf)) {
    store.AddOrGet<Animator>(entity).Initialize(frame, entity, *animation);
  }
  return entity;
}

lockstep::EntityHandle CreateEntity(Frame& frame, const ViewSettings& view, lockstep::FixedVector3 position,
                                    lockstep::EntityHandle target, lockstep::EntityPrototypeRef defaultPrototype) {
  auto& store = frame.Entities();
  const lockstep::EntityHandle entity = CreateView(frame, view, target, defaultPrototype);
  store.AddOrGet<VeyTransform>(entity).Position = position;
  return entity;
}

lockstep::EntityHandle CreateProjectile(Frame& frame, const ViewSettings& view, lockstep::EntityHandle target,
                                        lockstep::FixedVector3 position, std::uint8_t variation) {
  const lockstep::EntityHandle entity = CreateEntity(frame, view, position, target, definitions::GenericProjectile(frame));
  if (auto* animator = frame.Entities().TryGet<Animator>(entity)) animator->PlayIdleLooped(frame, variation);
  return entity;
}

}  // namespace sim
