/*
 * Finds the root of a configuration tree, starting from a unit's settings or from an entity. The
 * result points into the loaded asset, so callers do not own it and must not keep it longer than
 * the asset.
 */
#include "simulation/units/ConfigurationSettings.h"

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/units/GeneratedAssets.h"

namespace sim {

namespace {

const ConfigurationValue* TreeOf(AssetRefConfigurationSettings reference, const lockstep::AssetDatabase& assets) {
  if (!reference.IsValid()) return nullptr;
  const auto* settings = assets.Get<ConfigurationSettings>(reference);
  return settings == nullptr ? nullptr : &settings->Value;
}

}  // namespace

const ConfigurationValue* GetConfigurationValue(const UnitSettings& settings, const lockstep::AssetDatabase& assets) {
  return TreeOf(settings.ConfigurationAsset, assets);
}

const ConfigurationValue* GetConfigurationValue(const Frame& frame, const lockstep::AssetDatabase& assets,
                                                lockstep::EntityHandle entity) {
  if (const auto* configuration = frame.Entities().TryGet<Configuration>(entity)) {
    if (const auto* tree = TreeOf(configuration->Settings, assets)) return tree;
  }
  const auto* unit = frame.Entities().TryGet<Unit>(entity);
  if (unit == nullptr || !unit->Settings.IsValid()) return nullptr;
  const auto* settings = assets.Get<UnitSettings>(unit->Settings);
  // Two references are followed here: the Unit names a UnitSettings asset, and that asset names
  // the tree. A break at either one gives null.
  return settings == nullptr ? nullptr : GetConfigurationValue(*settings, assets);
}

}  // namespace sim
