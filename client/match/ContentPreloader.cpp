/*
 * Works out which content labels a match needs and loads the matching assets ahead of use. Labels
 * come from a fixed common set, then the creeps of the waves, then each player's hero, powers and
 * towers; a LabelsOf function maps a simulation asset to its labels. The loading routine resolves
 * labels to locations, keeps the types worth preloading and waits frame by frame for the load.
 */
#include "client/match/ContentPreloader.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/Logger.h"
#include "simulation/authoring/engine/EngineAssets.h"
#include "simulation/core/Frame.h"
#include "simulation/core/RuntimeConfig.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/rules/WaveManagerMethods.h"

namespace client {

namespace {

// The result points into the wrapper's own ContentKeys, so it is valid only as long as the wrapper
// is; null means the asset has no wrapper of this type.
template <typename Wrapper>
const std::vector<std::string>* KeysOf(const lockstep::Asset& asset, const sim::authoring::EngineAssetDatabase& database) {
  const auto* wrapper = sim::authoring::EngineAssetExts<Wrapper>::GetEngineAsset(&asset, database);
  return wrapper == nullptr ? nullptr : &wrapper->ContentKeys;
}

bool Preloadable(engine::AssetType type) {
  return type == engine::AssetType::Texture2D || type == engine::AssetType::EntityViewTemplate || type == engine::AssetType::SpriteAtlas;
}

}  // namespace

engine::ContentCatalog*& ContentPreloader::Catalog() {
  // Returned by reference, so callers install the catalog by assigning to the call. While it is
  // null, preloading ends at once.
  static engine::ContentCatalog* catalog = nullptr;
  return catalog;
}

ContentPreloader::LabelsOf ContentPreloader::FromDatabase(const sim::authoring::EngineAssetDatabase& database) {
  // The database is captured by reference and must outlive the returned function. Units are tried
  // before powers; an asset that is neither gives null, which AddLabels ignores.
  return [&database](const lockstep::Asset& asset) -> const std::vector<std::string>* {
    if (const auto* keys = KeysOf<sim::authoring::UnitSettingsAsset>(asset, database)) return keys;
    return KeysOf<sim::authoring::PowerSettingsAsset>(asset, database);
  };
}

void ContentPreloader::AddLabels(std::vector<std::string>& labels, const std::vector<std::string>* more) {
  if (more == nullptr) return;
  for (const auto& label : *more) {
    // Keeps first-seen order: adding B, C to A, B gives A, B, C. The linear search also drops
    // repeats within the added list itself.
    if (std::find(labels.begin(), labels.end(), label) == labels.end()) labels.push_back(label);
  }
}

void ContentPreloader::AddCommonLabels(std::vector<std::string>& labels, const sim::RuntimeConfig* matchConfig) {
  labels.emplace_back("IngameCommon");
  labels.emplace_back("IngameConfiguration");
  labels.emplace_back("Perks");
  // Without a match config the mercenary label is left out, just as when the powers are disabled.
  if (matchConfig != nullptr && !matchConfig->MercenaryPowersDisabled) labels.emplace_back("MercenaryPowers");
}

void ContentPreloader::AddCreepLabels(sim::Frame& frame, std::vector<std::string>& labels, const LabelsOf& labelsOf) {
  const sim::WaveManager* manager = sim::WaveManager::Instance(frame);
  if (manager == nullptr || manager->Waves.IsNone()) return;
  lockstep::FrameList<sim::Wave> waves;
  // The wave list lives on the frame heap, so its handle must be resolved before reading; an unset
  // or unresolvable one adds no labels.
  if (!frame.Heap().TryResolve(manager->Waves, waves)) return;
  for (std::int32_t w = 0; w < waves.Count(); ++w) {
    const sim::Wave wave = waves.Get(w);
    lockstep::FrameList<sim::WaveSpawn> spawns;
    // A wave without spawns is skipped alone; the later waves still count.
    if (wave.Spawns.IsNone() || !frame.Heap().TryResolve(wave.Spawns, spawns)) continue;
    for (std::int32_t s = 0; s < spawns.Count(); ++s) {
      if (const auto* unit = frame.Assets().Get<sim::UnitSettings>(spawns.Get(s).UnitSettings)) AddLabels(labels, labelsOf(*unit));
    }
  }
}

void ContentPreloader::AddPlayerLabels(sim::Frame& frame, std::vector<std::string>& labels, const LabelsOf& labelsOf) {
  frame.Entities().ForEach<sim::Player>([&](lockstep::EntityHandle, sim::Player& player) {
    const sim::RuntimePlayer* found = nullptr;
    try {
      found = &frame.GetPlayerData(player.PlayerRef.Index());
    } catch (const std::out_of_range&) {
      // Leaves only this player's callback, so the remaining players are still visited.
      return;  // a player outside the match has no data
    }
    const sim::RuntimePlayer& data = *found;
    if (data.Hero.Settings.IsValid()) {
      if (const auto* hero = frame.Assets().Get<sim::UnitSettings>(data.Hero.Settings)) AddLabels(labels, labelsOf(*hero));
    }
    for (const auto& card : data.Powers) {
      if (const auto* power = frame.Assets().Get<sim::PowerSettings>(card.Settings)) AddLabels(labels, labelsOf(*power));
    }
    for (const auto& card : data.Towers) {
      if (const auto* tower = frame.Assets().Get<sim::TowerSettings>(card.Settings)) AddLabels(labels, labelsOf(*tower));
    }
  });
}

std::vector<std::string> ContentPreloader::MatchLabels(sim::Frame& frame, const sim::RuntimeConfig* matchConfig, const LabelsOf& labelsOf) {
  std::vector<std::string> labels;
  AddCommonLabels(labels, matchConfig);
  AddCreepLabels(frame, labels, labelsOf);
  AddPlayerLabels(frame, labels, labelsOf);
  return labels;
}

engine::Routine ContentPreloader::PreloadAssets(sim::Frame& frame, engine::Component*, const sim::RuntimeConfig* matchConfig, LabelsOf labelsOf) {
  // The frame is read only here, while the labels are gathered; the waiting that follows works on
  // the finished list and doesn't touch the simulation.
  co_await PreloadAssets(MatchLabels(frame, matchConfig, labelsOf));
}

engine::Routine ContentPreloader::PreloadAssets(std::vector<std::string> labels) {
  engine::ContentCatalog* content = Catalog();
  if (labels.empty() || content == nullptr) co_return;
  auto locations = content->LoadResourceLocationsAsync(labels);
  while (!locations->IsDone()) co_await engine::NextFrame{};
  if (locations->status != engine::ContentOperation::Status::Succeeded) co_return;
  std::vector<engine::ResourceLocation> wanted;
  for (const auto& location : locations->locations) {
    // A label can cover other asset types too; those locations are dropped here and not loaded by
    // this routine.
    if (Preloadable(location.type)) wanted.push_back(location);
  }
  auto load = content->LoadAssetsAsync(wanted);
  while (!load->IsDone()) co_await engine::NextFrame{};
  if (load->status == engine::ContentOperation::Status::Succeeded) content->Release(load);
  else engine::Logger::LogWarning("ContentPreloader: assets not preloaded: " + load->error);
  content->Release(locations);
}

}  // namespace client
