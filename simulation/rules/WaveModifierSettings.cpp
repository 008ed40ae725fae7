// The bot data of authored waves and wave modifiers.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "simulation/core/Frame.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/core/VeyLog.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/rules/GeneratedPrototypes.h"
#include "simulation/units/ConfigurationSettings.h"

namespace sim {

using lockstep::FixedPoint;
using lockstep::FrameList;
using lockstep::ListPtr;

// Appends to waves without clearing it, so entries already there stay in front; a set without
// metadata logs a line and leaves the list as it was.
void StageWaveSettingsExtensions::LoadAIWave(Frame& frame, const StageWaveSettings& settings, ListPtr<AIWaveData> waves) {
  if (settings.WaveMetadata.empty()) {
    VeyLog::AI("Wave metadata is missing in wave settings " + lockstep::AssetIdText(settings.Id) + " with path " +
               settings.Path + ", assuming empty wave.");
    return;
  }
  auto& heap = frame.Heap();
  // The first wave fixes the path count for the whole set. With 2 paths there, a later wave with 3
  // loses its third, and one with 1 gets a zero record as its second.
  const std::size_t paths = settings.WaveMetadata.front().PathMetadata.size();
  for (const WaveMetadata& metadata : settings.WaveMetadata) {
    AIWaveData wave{};
    wave.Duration = metadata.Duration;
    // The capacity is at least 1 even when the first wave has no paths; the wave then carries an
    // allocated but empty list.
    wave.PathWaveData = heap.AllocateList<AIPathWaveData>(std::max<std::int32_t>(1, static_cast<std::int32_t>(paths)));
    FrameList<AIPathWaveData> list = heap.ResolveList(wave.PathWaveData);
    for (std::size_t j = 0; j < paths; ++j) {
      list.Add(j < metadata.PathMetadata.size() ? WavePathMetadataExtensions::ToAIWavePathData(metadata.PathMetadata[j])
                                                : AIPathWaveData{});
    }
    // From here the path list is reachable only through this entry, so whoever frees waves has to
    // free each PathWaveData as well.
    heap.ResolveList(waves).Add(wave);
  }
}

void WaveModifierSettingsExtensions::LoadAIConfiguration(Frame& frame, const WaveModifierSettings& settings,
                                                         ListPtr<AIWaveData> waves, std::vector<std::string>& aiTags) {
  const auto& assets = frame.Assets();
  const auto* configuration =
      settings.Configuration.IsValid() ? assets.Get<ConfigurationSettings>(settings.Configuration) : nullptr;
  const IConfiguration* ai = nullptr;
  // An invalid reference, an absent asset and a missing or null section all end here, before
  // aiTags or waves is touched.
  if (configuration == nullptr || !configuration->Value.TryGetValue("ai", ai) || ai == nullptr) {
    VeyLog::AI("Non-Wave wave modifier " + lockstep::AssetIdText(settings.Id) + " at " + settings.Path +
               " has no AI settings in json file, ai will ignore it.");
    return;
  }
  std::span<const std::string> tags;
  // The span only views the configuration's strings; assign copies them into aiTags.
  if (ai->TryGetStringArray("tags", tags)) aiTags.assign(tags.begin(), tags.end());

  if (settings.Behavior.Tag == "ENQUEUEWAVE") {
    const AssetRefStageWaveSettings wave = settings.Behavior.EnqueueWave.Wave;
    if (const auto* set = wave.IsValid() ? assets.Get<StageWaveSettings>(wave) : nullptr) {
      StageWaveSettingsExtensions::LoadAIWave(frame, *set, waves);
    }
    // Returns even when the wave set is not found: the tags are already replaced by then, but
    // waves gains nothing.
    return;
  }

  auto& heap = frame.Heap();
  // A key without a value at the level reads as zero, so a sparse section still yields all four
  // entries.
  const auto read = [&](const char* key, std::int32_t level) {
    FixedPoint value;
    return ai->TryGetValue(key, level, value) ? value : FixedPoint::Zero();
  };
  // Levels count from 1 but entries from 0: in a list that came in empty, level 3 is at index 2.
  for (std::int32_t level = 1; level <= 4; ++level) {
    AIPathWaveData data{};
    data.GroundValue = read("groundValue", level);
    data.GroundArmorValue = read("groundArmorValue", level);
    data.GroundMagicResistanceValue = read("groundMagicResistanceValue", level);
    data.FlyingValue = read("flyingValue", level);
    data.FlyingArmorValue = read("flyingArmorValue", level);
    data.FlyingMagicResistanceValue = read("flyingMagicResistanceValue", level);
    data.Swarm = read("swarm", level);
    AIWaveData entry{};
    entry.Duration = FixedPoint::Zero();
    entry.PathWaveData = heap.AllocateList<AIPathWaveData>(1);
    heap.ResolveList(entry.PathWaveData).Add(data);
    heap.ResolveList(waves).Add(entry);
  }
}

}  // namespace sim
