// The frame's factories of units and views: they need the units' own operations.

#include <algorithm>

#include "platform/lockstep/Log.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/definitions/GeneratedAssets.h"
#include "simulation/units/AnimationSettingsExtensions.h"

namespace sim {

lockstep::EntityHandle Frame::CreateUnit(lockstep::PlayerIndex playerRef, lockstep::FixedVector3 position,
                                         const UnitSettings& settings, std::uint8_t level, lockstep::EntityHandle source,
                                         std::uint8_t upgradeLevel, ESpawnerType spawnerType) {
  const lockstep::EntityHandle entity = CreateEntity(settings.Prefab, position);
  if (level == 0) level = 1;
  if (upgradeLevel == 0) upgradeLevel = 1;
  entities_.AddOrGet<Unit>(entity).Initialize(*this, playerRef, entity, settings, level, upgradeLevel, source, spawnerType);
  if (!settings.Children.empty()) CreateChildren(entity, settings.Children, playerRef, level, upgradeLevel);
  Signals().OnUnitCreated(entity, source, settings.Id);
  if (upgradeLevel >= 2 && settings.IsUpgradable && !settings.UpgradeSettings.empty()) {
    const std::size_t index = std::min<std::size_t>(upgradeLevel - 1u, settings.UpgradeSettings.size() - 1);
    Signals().OnUnitUpgrade(entity, settings.UpgradeSettings[index]);
  }
  // The unit's store slot may have moved while children were made: look it up again.
  if (const auto* unit = entities_.TryGet<Unit>(entity); unit != nullptr && unit->IsHero()) Signals().OnHeroSpawned(entity);
  return entity;
}

void Frame::CreateChildren(lockstep::EntityHandle entity, const std::vector<ChildrenSettings>& childrenSettings,
                           lockstep::PlayerIndex playerRef, std::uint8_t level, std::uint8_t upgradeLevel) {
  const auto* transform = entities_.TryGet<VeyTransform>(entity);
  const lockstep::FixedVector3 position = transform != nullptr ? transform->Position : lockstep::FixedVector3{};
  for (const auto& entry : childrenSettings) {
    const auto* settings = Assets().Get<UnitSettings>(entry.Settings);
    if (settings == nullptr) {
      lockstep::Log::Error("Child unit settings {0} not found", entry.Settings.ToString());
      continue;
    }
    const lockstep::EntityHandle child =
        CreateUnit(playerRef, position, *settings, level, entity, upgradeLevel, ESpawnerType::None);
    AddChild(entity, child, entry.AttachPoint, false, false, entry.IgnoreParentAbilities);
  }
}

void Frame::AddChild(lockstep::EntityHandle parentEntity, lockstep::EntityHandle childEntity, EAttachPoint attachPoint,
                     bool isDynamic, bool preventMovement, bool ignoreParentAbilities) {
  entities_.AddOrGet<Parent>(childEntity)
      .Initialize(*this, parentEntity, childEntity, attachPoint, isDynamic, preventMovement, ignoreParentAbilities);
}

void Frame::DestroyChildrenNonDynamic(lockstep::EntityHandle entity) {
  if (auto* children = entities_.TryGet<Children>(entity)) children->DestroyChildrenNonDynamic(*this);
}

lockstep::EntityHandle Frame::CreateView(const ViewSettings& view, lockstep::EntityHandle target,
                                         lockstep::EntityPrototypeRef defaultPrototype) {
  const AnimationSettings* animation = AnimationSettingsExtensions::GetAnimation(*this, view.Animations, target);
  const bool ownPrototype = animation != nullptr && HasFlag(animation->Type, AnimationSettingsType::Prototype);
  const lockstep::EntityHandle entity = CreateEntity(ownPrototype ? animation->EntityPrototype : defaultPrototype,
                                                     lockstep::FixedVector3{});
  if (ownPrototype && animation->FxDuration.Raw > 0) {
    if (auto* particle = entities_.TryGet<Particle>(entity); particle != nullptr && !particle->HasCustomTTLAfterProjectileArrives) {
      particle->CustomTTLAfterProjectileArrives = animation->FxDuration;
    }
  }
  if (animation != nullptr && HasFlag(animation->Type, AnimationSettingsType::Swf)) {
    entities_.AddOrGet<Animator>(entity).Initialize(*this, entity, *animation);
  }
  return entity;
}

lockstep::EntityHandle Frame::CreateEntity(const ViewSettings& view, lockstep::FixedVector3 position,
                                           lockstep::EntityHandle target, lockstep::EntityPrototypeRef defaultPrototype) {
  const lockstep::EntityHandle entity = CreateView(view, target, defaultPrototype);
  entities_.AddOrGet<VeyTransform>(entity).Position = position;
  return entity;
}

lockstep::EntityHandle Frame::CreateVisualEffect(const ViewSettings& view, lockstep::FixedVector3 position,
                                                 lockstep::EntityHandle target, ::sim::VisualEffect** visualEffect) {
  const lockstep::EntityHandle entity = CreateEntity(view, position, target, GenericVisualEffect());
  auto& effect = entities_.AddOrGet<::sim::VisualEffect>(entity);
  if (visualEffect != nullptr) *visualEffect = &effect;
  return entity;
}

lockstep::EntityHandle Frame::CreateProjectile(const ViewSettings& view, lockstep::EntityHandle target,
                                               lockstep::FixedVector3 position, std::uint8_t variation) {
  const lockstep::EntityHandle entity = CreateEntity(view, position, target, GenericProjectile());
  if (auto* animator = entities_.TryGet<Animator>(entity)) animator->PlayIdleLooped(*this, variation);
  return entity;
}

}  // namespace sim
