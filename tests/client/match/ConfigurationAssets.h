#pragma once

// Per-level configuration assets for tests that lay out towers of their own.

#include <cstdint>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/lockstep/AssetDatabase.h"
#include "simulation/authoring/ConfigurationImporter.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/units/ConfigurationSettings.h"

namespace inputtest {

// A configuration of that id parsed from the JSON text, added to the database.
inline sim::AssetRefConfigurationSettings AddConfiguration(lockstep::AssetDatabase& assets, std::uint64_t id, const char* json) {
  auto configuration = std::make_unique<sim::ConfigurationSettings>();
  configuration->Id = lockstep::AssetId{id};
  sim::authoring::ConfigurationSettingsTools::Parse(nlohmann::json::parse(json), configuration->Value.Dict.Values);
  (void)assets.Add(std::move(configuration));
  return sim::AssetRefConfigurationSettings{lockstep::AssetId{id}};
}

}  // namespace inputtest
