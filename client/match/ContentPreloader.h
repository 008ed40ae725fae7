#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/ContentCatalog.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace lockstep {
class Asset;
}
namespace sim {
class Frame;
struct RuntimeConfig;
namespace authoring {
class EngineAssetDatabase;
}
}  // namespace sim

namespace client {

// Loads, then releases, the textures, sprite atlases and entity view templates of everything
// that can appear in a match, so a first spawn does not stall.
class ContentPreloader {
 public:
  // The content labels of a settings asset (its wrapper's ContentKeys); null when it has none.
  using LabelsOf = std::function<const std::vector<std::string>*(const lockstep::Asset&)>;

  // Setting: the catalogue preloads go through (the application sets it).
  static engine::ContentCatalog*& Catalog();
  // The wrappers' ContentKeys from the engine-side asset database.
  [[nodiscard]] static LabelsOf FromDatabase(const sim::authoring::EngineAssetDatabase& database);

  // The match's labels, then PreloadAssets(labels). `matchConfig` is the configuration of the
  // match about to be played, none when there is no match information; `source` runs nothing.
  static engine::Routine PreloadAssets(sim::Frame& frame, engine::Component* source, const sim::RuntimeConfig* matchConfig, LabelsOf labelsOf);
  static engine::Routine PreloadAssets(std::vector<std::string> labels);

  // "IngameCommon", "IngameConfiguration", "Perks", then "MercenaryPowers" unless the match has
  // mercenary powers off or there is no match configuration; then every wave's creeps and both
  // players' hero, power and tower cards, each label once.
  [[nodiscard]] static std::vector<std::string> MatchLabels(sim::Frame& frame, const sim::RuntimeConfig* matchConfig, const LabelsOf& labelsOf);
  static void AddCommonLabels(std::vector<std::string>& labels, const sim::RuntimeConfig* matchConfig);
  static void AddCreepLabels(sim::Frame& frame, std::vector<std::string>& labels, const LabelsOf& labelsOf);
  static void AddPlayerLabels(sim::Frame& frame, std::vector<std::string>& labels, const LabelsOf& labelsOf);
  static void AddLabels(std::vector<std::string>& labels, const std::vector<std::string>* more);
};

}  // namespace client
