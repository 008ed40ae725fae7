#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/RecordSupport.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
class StageWaveSettings;
class WaveModifierSettings;
class WaveModifiersSettings;
struct WaveModifiersDefaultSettings;

struct AIWaveData;
struct AssetRefWaveModifierSettings;
struct WaveModifier;
struct WaveModifierInfo;
struct WaveModifierManager;

// A picked wave modifier: its behaviour, level and the price of its next level.
template <>
struct RecordMethods<WaveModifier> : RecordSelf<WaveModifier> {
  // A new wave-modifier entity of the player: the materialised behaviour, initialised at level 0,
  // GoldCost from the asset and a Configuration naming the asset's configuration.
  static lockstep::EntityHandle Create(Frame& frame, const WaveModifierSettings& settings, lockstep::PlayerIndex player);

  // With the entity's configuration tree: "gold_cost" at Level sets GoldCost, then the behaviour
  // is configured for Level. Nothing without a tree.
  void Configure(Frame& frame, lockstep::EntityHandle entity);
  void Run(Frame& frame, lockstep::EntityHandle entity, std::int32_t order);
  void OnUnitSpawn(Frame& frame, lockstep::EntityHandle entity, lockstep::EntityHandle unit);
  void OnUnitDeath(Frame& frame, lockstep::EntityHandle entity, lockstep::EntityHandle deadUnit,
                   lockstep::EntityHandle killer);
  void Deinitialize(Frame& frame, lockstep::EntityHandle entity);
};

// A player's offers of wave modifiers and the modifiers it holds. Every random draw comes from the
// frame's generator in the documented order; both peers must draw alike.
template <>
struct RecordMethods<WaveModifierManager> : RecordSelf<WaveModifierManager> {
  [[nodiscard]] static WaveModifierManager* Instance(Frame& frame, lockstep::EntityHandle playerEntity);
  [[nodiscard]] bool WaitingSelection() const;
  // The stage's set unless the stage disables wave modifiers or does not override, else the
  // terrain's; null logs "Wave modifier settings not configured".
  [[nodiscard]] static const WaveModifiersSettings* GetWaveModifiersSettings(Frame& frame);

  void Initialize(Frame& frame, lockstep::EntityHandle entity);
  // Frees the lists and zeroes their handles.
  void Deinitialize(Frame& frame);

  // A new offer of up to Count options; a player without any candidate is left not waiting.
  void GenerateOptions(Frame& frame, lockstep::EntityHandle playerEntity);
  void OnSelectionStart(Frame& frame, lockstep::EntityHandle playerEntity) { GenerateOptions(frame, playerEntity); }

  // The drawn candidates (TempResult): upgrades of the held modifiers, re-offers, then the shuffled
  // pool, then the held ones again. Only the first `total` entries count.
  lockstep::ListPtr<AssetRefWaveModifierSettings> GetRandomModifierList(
      Frame& frame, const WaveModifiersDefaultSettings& defaults, const std::vector<AssetRefWaveModifierSettings>& pool,
      lockstep::ListPtr<lockstep::EntityHandle> held, std::int32_t total, lockstep::EntityHandle playerEntity);
  // The first `count` pool entries not held, in pool order; no draw.
  lockstep::ListPtr<AssetRefWaveModifierSettings> GetNonRandomModifierList(
      Frame& frame, const std::vector<AssetRefWaveModifierSettings>& pool, lockstep::ListPtr<lockstep::EntityHandle> held,
      std::int32_t count);
  // The time-out option: the first free option at or after a random start, cyclically; the start
  // itself when none is free. One draw; none for an empty list (0).
  [[nodiscard]] static std::uint8_t GetRandomOption(Frame& frame, lockstep::ListPtr<WaveModifierInfo> options);

  [[nodiscard]] static bool Contains(Frame& frame, lockstep::ListPtr<lockstep::EntityHandle> held,
                                     AssetRefWaveModifierSettings settings);
  static bool TryGetWaveModifier(Frame& frame, lockstep::ListPtr<lockstep::EntityHandle> held,
                                 AssetRefWaveModifierSettings settings, lockstep::EntityHandle& entity);
  // Below GoldLevel after the next pick, or reaching it with enough gold for its GoldCost.
  [[nodiscard]] static bool ModifierNotMaxxedAndCanAffordModifier(const WaveModifier& modifier, std::uint16_t gold,
                                                                  const WaveModifiersDefaultSettings& defaults);

  // Applies the pick of option x. Refused, changing nothing, while not waiting, for an id outside
  // the offer and for want of gold.
  void SelectModifier(Frame& frame, lockstep::EntityHandle playerEntity, std::uint8_t optionId);
  void OnSelectionEnd(Frame& frame, lockstep::EntityHandle playerEntity);
  void SelectRandomModifier(Frame& frame, lockstep::EntityHandle playerEntity);
  // Runs every held modifier, in order of first pick, with its position as the order.
  void OnApplyEffect(Frame& frame, lockstep::EntityHandle playerEntity);
};

// The bot's view of authored waves and wave modifiers.
namespace StageWaveSettingsExtensions {
// One AIWaveData per wave of the set: its duration and one record per path of the first wave's
// metadata (zero for a path a later wave lacks). Nothing without metadata.
void LoadAIWave(Frame& frame, const StageWaveSettings& settings, lockstep::ListPtr<AIWaveData> waves);
}  // namespace StageWaveSettingsExtensions

namespace WaveModifierSettingsExtensions {
// From the "ai" section of the modifier's configuration: its "tags" replace aiTags when present;
// an EnqueueWave modifier appends the data of its wave set, any other one record per level 1 to 4.
// Nothing without an "ai" section. The asset itself is left as it is.
void LoadAIConfiguration(Frame& frame, const WaveModifierSettings& settings, lockstep::ListPtr<AIWaveData> waves,
                         std::vector<std::string>& aiTags);
}  // namespace WaveModifierSettingsExtensions

}  // namespace sim
