/*
 * Brings a unit's components in line with its configuration tree at its present level. The three
 * signals all end in ConfigureUnit, which finds the tree's root and lets the components read their
 * values from it, then settles the shiny reward and last hands the behaviours their child nodes.
 * No state is kept between calls, so running it again reads everything afresh from the tree. In
 * the fields written directly here, a missing key leaves the value as it was.
 */
#include "simulation/lifecycle/ConfigurationSystem.h"

#include <algorithm>
#include <cstdint>

#include "simulation/core/Frame.h"
#include "simulation/core/GeneratedComponentKinds.h"
#include "simulation/combat/GeneratedRecords.h"
#include "simulation/lifecycle/BehaviourDispatch.h"
#include "simulation/units/GeneratedAssets.h"
#include "simulation/units/ConfigurationSettings.h"
#include "simulation/units/ConfigurationValue.h"

namespace sim {

void ConfigurationSystem::OnUnitCreated(Frame& frame, EntityHandle entity, EntityHandle, lockstep::AssetId) {
  ConfigureUnit(frame, entity);
}

void ConfigurationSystem::OnLevelUp(Frame& frame, EntityHandle entity) { ConfigureUnit(frame, entity); }

void ConfigurationSystem::OnUnitUpgrade(Frame& frame, EntityHandle entity, const UpgradeUnitSettings& upgradeSettings) {
  // The settings are switched before ConfigureUnit looks up the root, so the values come from the
  // upgrade's tree. Without a valid reference the unit is configured again from the settings it
  // already has.
  if (upgradeSettings.Configuration.IsValid()) {
    if (Configuration* configuration = frame.Entities().TryGet<Configuration>(entity)) {
      configuration->Settings = upgradeSettings.Configuration;
    }
  }
  ConfigureUnit(frame, entity);
}

void ConfigurationSystem::ConfigureUnit(Frame& frame, EntityHandle entity) {
  auto& store = frame.Entities();
  const Unit* unit = store.TryGet<Unit>(entity);
  if (unit == nullptr) return;
  const ConfigurationValue* root = GetConfigurationValue(frame, frame.Assets(), entity);
  if (root == nullptr) return;
  // Copied by value because the Configure calls below may change the store; the Unit is looked up
  // again before it is written.
  const std::int32_t level = unit->Level;

  // Each component is looked up again: a Configure may add or remove components.
  if (Health* health = store.TryGet<Health>(entity)) health->Configure(frame, entity, *root, level);
  if (Regeneration* regeneration = store.TryGet<Regeneration>(entity)) regeneration->Configure(frame, entity, *root, level);
  if (Resistances* resistances = store.TryGet<Resistances>(entity)) resistances->Configure(frame, entity, *root, level);
  if (Respawn* respawn = store.TryGet<Respawn>(entity)) respawn->Configure(frame, entity, *root, level);
  if (Block* block = store.TryGet<Block>(entity)) block->Configure(frame, entity, *root, level);
  if (Movement* movement = store.TryGet<Movement>(entity)) movement->Configure(frame, entity, *root, level);
  if (TimeToLive* timeToLive = store.TryGet<TimeToLive>(entity)) timeToLive->Configure(frame, entity, *root, level);

  if (SelectableTappable* tappable = store.TryGet<SelectableTappable>(entity)) {
    std::uint16_t taps = 0;
    // Only the low byte is kept: 5 stays 5, while 300 becomes 44.
    if (root->TryGetValue("tapsToKill", level, taps)) tappable->TapsToAction = static_cast<std::uint8_t>(taps & 0xFF);
  }
  if (Unit* configured = store.TryGet<Unit>(entity)) {
    std::uint16_t value = 0;
    // The shared variable is copied only after a successful read, so a gold reward can't end up as
    // the lives penalty when that key is missing.
    if (root->TryGetValue("goldReward", level, value)) configured->GoldReward = value;
    if (root->TryGetValue("livesPenalty", level, value)) configured->LivesPenalty = value;
  }
  // Has to follow the plain goldReward write above, which would otherwise replace the shiny
  // reward.
  ConfigureShinyGoldReward(frame, entity, *root, level);
  ConfigureBehaviours(frame, entity, *root);
}

void ConfigurationSystem::ConfigureShinyGoldReward(Frame& frame, EntityHandle entity, const IConfiguration& configuration,
                                                   std::int32_t level) {
  auto& store = frame.Entities();
  if (!store.HasComponent(ComponentIds::CreepShiny, entity)) return;
  Unit* unit = store.TryGet<Unit>(entity);
  lockstep::FixedPoint value{};
  // The second key is read only when the first one fails, so goldRewardShiny wins where both
  // exist.
  if (unit != nullptr &&
      (configuration.TryGetValue("goldRewardShiny", level, value) || configuration.TryGetValue("goldReward", level, value))) {
    // Rounded down, then held to what 16 bits can store: 12.75 gives 12, -3.5 gives 0 and 70000
    // gives 65535.
    unit->GoldReward = static_cast<std::uint16_t>(std::clamp<std::int64_t>(value.FloorToInt(), 0, 65535));
  }
}

void ConfigurationSystem::ConfigureBehaviours(Frame& frame, EntityHandle entity, const ConfigurationValue& root) {
  // Each behaviour reads its own keys inside the child node named after it; one without a node
  // keeps its authored values. Configure works on a copy written back, and may grow the heap.
  for (std::int32_t i = 0;; ++i) {
    // Unit and list are fetched anew in each round, since the previous Configure may have moved or
    // freed them. The loop has no other end than this check: no unit, no list, or an index past
    // the last behaviour.
    Unit* unit = frame.Entities().TryGet<Unit>(entity);
    lockstep::FrameList<UnitBehavior> list;
    if (unit == nullptr || !frame.Heap().TryResolve(unit->Behaviors, list) || i >= list.Count()) return;
    UnitBehavior behavior = list[i];
    const Utf8String16 name = behavior.Name();
    if (name.ByteCount == 0) continue;
    // The key is a view into the local name, not a copy, so it must not be kept beyond this round.
    const std::string_view key(reinterpret_cast<const char*>(name.Bytes), name.ByteCount);
    const IConfiguration* node = nullptr;
    if (!root.TryGetValue(key, node) || node == nullptr) continue;
    lifecycle::Configure(frame, behavior, entity, *node);
    // The view taken before Configure may be out of date, so the list is resolved again; if it is
    // gone or now too short for i, the configured copy is dropped.
    if (frame.Heap().TryResolve(unit->Behaviors, list) && i < list.Count()) list.Set(i, behavior);
  }
}

}  // namespace sim
