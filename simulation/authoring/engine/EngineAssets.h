#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/lockstep/AssetDatabase.h"
#include "platform/lockstep/FixedPoint.h"
#include "simulation/bot/AIFunctions.h"
#include "simulation/match/GeneratedAssets.h"
#include "simulation/units/PrototypeAssets.h"
#include "simulation/units/ConfigurationSettings.h"

namespace sim::authoring {

// The texts of the current locale. The client's localisation answers; without one a key is its
// own text.
class Localization {
 public:
  virtual ~Localization() = default;
  // The key itself when the table has no such key; never fails.
  [[nodiscard]] virtual std::string GetLocalizedString(const std::string& key) const { return key; }
};

// The engine-side wrapper of one simulation asset: what the client reaches from an asset it holds.
class EngineAssetBase {
 public:
  virtual ~EngineAssetBase() = default;
  [[nodiscard]] virtual const lockstep::Asset* Asset() const = 0;
  // The name of the field holding the asset.
  [[nodiscard]] virtual std::string AssetPropertyPath() const { return "Settings"; }
  virtual void OnLoaded() { OnPrepare(); }
  virtual void OnPrepare() {}
  virtual void OnDisposed() {}
  // A wrapper created (or reset) by an author: fills an empty asset field with a default asset.
  virtual void OnCreate() {}
  virtual void OnEngineLoad() {}
};

// A wrapper holding an asset of class X in `Settings`.
template <typename X, typename Base = EngineAssetBase>
class EngineAsset : public Base {
 public:
  using Wrapped = X;
  std::shared_ptr<const X> Settings;
  [[nodiscard]] const lockstep::Asset* Asset() const override { return Settings.get(); }
  [[nodiscard]] const X* TypedAsset() const { return Settings.get(); }
  void OnCreate() override {
    if (!Settings) Settings = std::make_shared<X>();
  }
  // Holds a loaded asset, which the content owns.
  void Hold(const lockstep::Asset& asset) { Settings = std::shared_ptr<const X>(std::shared_ptr<void>{}, static_cast<const X*>(&asset)); }
};

// An intermediate wrapper of a base asset class: no field of its own, its asset typed as X.
template <typename X>
class EngineAssetOfBase : public EngineAssetBase {
 public:
  [[nodiscard]] const X* TypedAsset() const { return static_cast<const X*>(Asset()); }
};

// A wrapper deriving from the wrapper of its asset's base class: its own asset in
// "Settings_" + the class name; creation fills its own field, then the base wrapper's.
template <typename X, typename BaseWrapper, const char* FieldName>
class DerivedEngineAsset : public BaseWrapper {
 public:
  std::shared_ptr<const X> OwnSettings;
  [[nodiscard]] const lockstep::Asset* Asset() const override { return OwnSettings.get(); }
  [[nodiscard]] const X* TypedAsset() const { return OwnSettings.get(); }
  [[nodiscard]] std::string AssetPropertyPath() const override { return FieldName; }
  void OnCreate() override {
    if (!OwnSettings) OwnSettings = std::make_shared<X>();
    BaseWrapper::OnCreate();
  }
  // The loaded asset is an asset of the base class too, so both fields hold it.
  void Hold(const lockstep::Asset& asset) {
    OwnSettings = std::shared_ptr<const X>(std::shared_ptr<void>{}, static_cast<const X*>(&asset));
    BaseWrapper::Hold(asset);
  }
};

inline constexpr char SettingsTowerSettings[] = "Settings_TowerSettings";

class BaseAnimationSettingsAsset : public EngineAssetOfBase<BaseAnimationSettings> {};
class BaseMovementCustomItemAsset : public EngineAssetOfBase<BaseMovementCustomItem> {};

enum class AnimationSettingsType : std::int32_t { Swf = 1 };
enum class EStagePhaseType : std::int32_t { PreBattle = 0, Battle = 1, Boss = 2 };

// Engine-only fields name the engine's objects (clips, sprites, text assets) by their names.
class AnimationSettingsAsset : public EngineAsset<AnimationSettings, BaseAnimationSettingsAsset> {
 public:
  AnimationSettingsType Type = AnimationSettingsType::Swf;
  std::string swfAsset, metadataAsset, sortingLayer;
  std::int32_t sortingLayerOrder = 0;
  bool useCustomDuration = false;
  lockstep::FixedPoint customFxDuration{};
  float Scale = 0;
  std::uint32_t Tint = 0xFFFFFFFF;
};
class AnimationListSettingsAsset : public EngineAsset<AnimationListSettings, BaseAnimationSettingsAsset> {};
class ConfigurationSettingsAsset : public EngineAsset<ConfigurationSettings> {
 public:
  std::string File;
};
class EmoteSettingsAsset : public EngineAsset<EmoteSettings> {
 public:
  std::vector<std::string> ContentKeys;
  bool isTauntMessage = false;
  std::string clipAsset, key, sfxKey;
  std::vector<std::string> DynamicSoundGroups;
  [[nodiscard]] lockstep::AssetId GetAssetId() const { return Settings ? Settings->Id : lockstep::AssetId{}; }
};
class HudDataSettingsAsset : public EngineAsset<HudDataSettings> {
 public:
  std::string Name;
  std::string Sprite;
  std::vector<std::string> SkillSprites;
  std::vector<std::string> Descriptions;
  std::string LocalizationKey;
  const Localization* Texts = nullptr;

  [[nodiscard]] std::string GetName() const;
  [[nodiscard]] std::string GetDescription() const;
  [[nodiscard]] std::string GetShortDescription() const;
  [[nodiscard]] std::string GetSkillName(std::int32_t skill) const;
  [[nodiscard]] std::string GetSkillDescription(std::int32_t skill) const;
  [[nodiscard]] std::string GetSkillShortDescription(std::int32_t skill) const;
  // The sprite of that skill; none, with a warning, for an index outside SkillSprites.
  [[nodiscard]] std::optional<std::string> GetSkillSprite(std::int32_t skill) const;

 private:
  [[nodiscard]] std::string Localized(const std::string& key) const;
};
class MetagameConfigurationSettingsAsset : public EngineAsset<MetagameConfigurationSettings> {
 public:
  std::vector<std::string> LevelFiles;
};
class PowerSettingsAsset : public EngineAsset<PowerSettings> {
 public:
  std::vector<std::string> ContentKeys;
  AssetRefHudDataSettings HudData{};
  std::vector<std::string> DynamicSoundGroups;
  // Views show these as floats: the raw value / 65536.
  [[nodiscard]] float GetRange() const;
  [[nodiscard]] float GetCooldown() const;
  [[nodiscard]] lockstep::AssetId GetAssetId() const { return Settings ? Settings->Id : lockstep::AssetId{}; }
  [[nodiscard]] ::sim::TargetPlayerSide GetTargetPlayerSide() const { return Settings->TargetPlayerSide; }
  [[nodiscard]] bool GetNoShowInfo() const { return Settings->NoShowInfo; }
};
class ShaderEffectsSettingsAsset : public EngineAsset<ShaderEffectsSettings> {
 public:
  std::string shaderLogic;
};
class StageSettingsAsset : public EngineAsset<StageSettings> {
 public:
  std::string Name;
};
class TerrainAudioSettingsAsset : public EngineAsset<TerrainAudioSettings> {
 public:
  struct MusicInfo {
    EStagePhaseType Type = EStagePhaseType::PreBattle;
    std::string Clip;
    bool Loop = true;
    float Pitch = 1;
    float Volume = 1;
  };
  std::vector<MusicInfo> music;
};
class TerrainSettingsAsset : public EngineAsset<TerrainSettings> {
 public:
  std::vector<std::string> DynamicSoundGroups;
};
class UnitSettingsAsset : public EngineAsset<UnitSettings> {
 public:
  std::vector<std::string> DynamicSoundGroups;
  std::vector<std::string> ContentKeys;
  AssetRefHudDataSettings HudData{};
};
class TowerSettingsAsset : public DerivedEngineAsset<TowerSettings, UnitSettingsAsset, SettingsTowerSettings> {
 public:
  bool centerBuyFeedback = false;
};
class WaveModifierSettingsAsset : public EngineAsset<WaveModifierSettings> {
 public:
  AssetRefHudDataSettings HudData{};
  [[nodiscard]] lockstep::AssetId GetAssetId() const { return Settings ? Settings->Id : lockstep::AssetId{}; }
};

// The wrappers that carry only their asset.
using AISettingsAsset = EngineAsset<AISettings>;
using AbilityDefinitionAsset = EngineAsset<AbilityDefinition>;
using BotDeckSettingsAsset = EngineAsset<BotDeckSettings>;
using BotNameSettingsAsset = EngineAsset<BotNameSettings>;
using BotSettingsAsset = EngineAsset<BotSettings>;
using DebugModifierSettingsAsset = EngineAsset<DebugModifierSettings>;
using FormationSettingsAsset = EngineAsset<FormationSettings>;
using GameplaySettingsAsset = EngineAsset<GameplaySettings>;
using MovementCustomAnimationCurveAsset = EngineAsset<MovementCustomAnimationCurve, BaseMovementCustomItemAsset>;
using MovementCustomDefaultAsset = EngineAsset<MovementCustomDefault, BaseMovementCustomItemAsset>;
using MovementCustomLERPAsset = EngineAsset<MovementCustomLERP, BaseMovementCustomItemAsset>;
using MovementCustomMultiplyAsset = EngineAsset<MovementCustomMultiply, BaseMovementCustomItemAsset>;
using MovementCustomParableAsset = EngineAsset<MovementCustomParable, BaseMovementCustomItemAsset>;
using MovementCustomRepeatingFunctionAsset = EngineAsset<MovementCustomRepeatingFunction, BaseMovementCustomItemAsset>;
using MovementCustomRoundRobinAsset = EngineAsset<MovementCustomRoundRobin, BaseMovementCustomItemAsset>;
using MovementCustomSampleUniformAsset = EngineAsset<MovementCustomSampleUniform, BaseMovementCustomItemAsset>;
using MovementCustomSettingsAsset = EngineAsset<MovementCustomSettings>;
using PerkSettingsAsset = EngineAsset<PerkSettings>;
using SpawnGroupSettingsAsset = EngineAsset<SpawnGroupSettings>;
using StageRandomizerSettingsAsset = EngineAsset<StageRandomizerSettings>;
using StageWaveSettingsAsset = EngineAsset<StageWaveSettings>;
using TargetEffectListAsset = EngineAsset<TargetEffectList>;
using TargetingDefinitionAsset = EngineAsset<TargetingDefinition>;
using WaveModifiersSettingsAsset = EngineAsset<WaveModifiersSettings>;

// The bot's reasoner, blackboard and configuration wrappers.
using UTRootAsset = EngineAsset<UTRoot>;
using ConsiderationAsset = EngineAsset<Consideration>;
using AIBlackboardAsset = EngineAsset<AIBlackboard>;
using AIBlackboardInitializerAsset = EngineAsset<AIBlackboardInitializer>;
using AIConfigAsset = EngineAsset<AIConfig>;

// The bot's function and action wrappers: one asset kind each, told apart by its variant.
class AIFunctionAsset : public EngineAsset<AIFunction> {};
class AIActionAsset : public EngineAsset<AIAction> {};

// The wrapper of one function variant (`DefaultAIFunctionBoolAsset`, `AIFunctionANDAsset`,
// `AIFunctionFPListAsset`, `InputWaveTimeAsset`, ...), typed by the variant's value type. The
// default, logical and input variants keep their function in "Settings_" + the variant's name; the
// list variants keep the base's field.
class AIFunctionVariantAsset : public AIFunctionAsset {
 public:
  explicit AIFunctionVariantAsset(EAIFunctionVariant variant) : variant_(variant) {}
  [[nodiscard]] EAIFunctionVariant Variant() const { return variant_; }
  // The value type T of the variant's AIFunction<T>.
  [[nodiscard]] AIValueType ValueType() const;
  [[nodiscard]] std::string AssetPropertyPath() const override;
  // An empty field gets a function of this variant with its defaults, then the base's creation runs.
  void OnCreate() override;

 private:
  EAIFunctionVariant variant_;
};

// A bot action wrapper of one action variant.
class AIActionVariantAsset : public AIActionAsset {
 public:
  explicit AIActionVariantAsset(EAIActionVariant variant) : variant_(variant) {}
  [[nodiscard]] EAIActionVariant Variant() const { return variant_; }
  void OnCreate() override;

 private:
  EAIActionVariant variant_;
};

// The name of a wrapper class for an asset ("PowerSettingsAsset", "InputWaveTimeAsset"); empty
// for an asset no wrapper holds.
[[nodiscard]] std::string WrapperClassOf(const lockstep::Asset& asset);

// The wrappers of the loaded simulation assets, found from the asset the client holds.
class EngineAssetDatabase {
 public:
  // Wraps every asset of the content whose kind has a wrapper; the content must outlive it.
  explicit EngineAssetDatabase(const lockstep::AssetDatabase& assets);
  [[nodiscard]] const EngineAssetBase* FindAsset(const lockstep::Asset& asset) const;
  // The same wrapper, for filling its engine-only fields.
  [[nodiscard]] EngineAssetBase* FindAsset(const lockstep::Asset& asset) {
    return const_cast<EngineAssetBase*>(static_cast<const EngineAssetDatabase&>(*this).FindAsset(asset));
  }
  [[nodiscard]] std::size_t Count() const { return wrappers_.size(); }

 private:
  std::map<std::uint64_t, std::unique_ptr<EngineAssetBase>> wrappers_;
};

// `GetEngineAsset` of the look-up extensions: null for a null asset, else the database's answer
// (null too for an asset without a wrapper of class W).
template <typename W>
struct EngineAssetExts {
  [[nodiscard]] static const W* GetEngineAsset(const lockstep::Asset* asset, const EngineAssetDatabase& database) {
    if (asset == nullptr) return nullptr;
    return dynamic_cast<const W*>(database.FindAsset(*asset));
  }
};
using PowerSettingsAssetExts = EngineAssetExts<PowerSettingsAsset>;
using HudDataSettingsAssetExts = EngineAssetExts<HudDataSettingsAsset>;
using UnitSettingsAssetExts = EngineAssetExts<UnitSettingsAsset>;
using TowerSettingsAssetExts = EngineAssetExts<TowerSettingsAsset>;
using WaveModifierSettingsAssetExts = EngineAssetExts<WaveModifierSettingsAsset>;
using EmoteSettingsAssetExts = EngineAssetExts<EmoteSettingsAsset>;
using StageSettingsAssetExts = EngineAssetExts<StageSettingsAsset>;
using BaseAnimationSettingsAssetExts = EngineAssetExts<BaseAnimationSettingsAsset>;
using BaseMovementCustomItemAssetExts = EngineAssetExts<BaseMovementCustomItemAsset>;
using AIFunctionAssetExts = EngineAssetExts<AIFunctionAsset>;
using AIActionAssetExts = EngineAssetExts<AIActionAsset>;
using AnimationSettingsAssetExts = EngineAssetExts<AnimationSettingsAsset>;
using AnimationListSettingsAssetExts = EngineAssetExts<AnimationListSettingsAsset>;
using ConfigurationSettingsAssetExts = EngineAssetExts<ConfigurationSettingsAsset>;
using MetagameConfigurationSettingsAssetExts = EngineAssetExts<MetagameConfigurationSettingsAsset>;
using ShaderEffectsSettingsAssetExts = EngineAssetExts<ShaderEffectsSettingsAsset>;
using TerrainAudioSettingsAssetExts = EngineAssetExts<TerrainAudioSettingsAsset>;
using TerrainSettingsAssetExts = EngineAssetExts<TerrainSettingsAsset>;
using AISettingsAssetExts = EngineAssetExts<AISettingsAsset>;
using AbilityDefinitionAssetExts = EngineAssetExts<AbilityDefinitionAsset>;
using BotDeckSettingsAssetExts = EngineAssetExts<BotDeckSettingsAsset>;
using BotNameSettingsAssetExts = EngineAssetExts<BotNameSettingsAsset>;
using BotSettingsAssetExts = EngineAssetExts<BotSettingsAsset>;
using DebugModifierSettingsAssetExts = EngineAssetExts<DebugModifierSettingsAsset>;
using FormationSettingsAssetExts = EngineAssetExts<FormationSettingsAsset>;
using GameplaySettingsAssetExts = EngineAssetExts<GameplaySettingsAsset>;
using MovementCustomAnimationCurveAssetExts = EngineAssetExts<MovementCustomAnimationCurveAsset>;
using MovementCustomDefaultAssetExts = EngineAssetExts<MovementCustomDefaultAsset>;
using MovementCustomLERPAssetExts = EngineAssetExts<MovementCustomLERPAsset>;
using MovementCustomMultiplyAssetExts = EngineAssetExts<MovementCustomMultiplyAsset>;
using MovementCustomParableAssetExts = EngineAssetExts<MovementCustomParableAsset>;
using MovementCustomRepeatingFunctionAssetExts = EngineAssetExts<MovementCustomRepeatingFunctionAsset>;
using MovementCustomRoundRobinAssetExts = EngineAssetExts<MovementCustomRoundRobinAsset>;
using MovementCustomSampleUniformAssetExts = EngineAssetExts<MovementCustomSampleUniformAsset>;
using MovementCustomSettingsAssetExts = EngineAssetExts<MovementCustomSettingsAsset>;
using PerkSettingsAssetExts = EngineAssetExts<PerkSettingsAsset>;
using SpawnGroupSettingsAssetExts = EngineAssetExts<SpawnGroupSettingsAsset>;
using StageRandomizerSettingsAssetExts = EngineAssetExts<StageRandomizerSettingsAsset>;
using StageWaveSettingsAssetExts = EngineAssetExts<StageWaveSettingsAsset>;
using TargetEffectListAssetExts = EngineAssetExts<TargetEffectListAsset>;
using TargetingDefinitionAssetExts = EngineAssetExts<TargetingDefinitionAsset>;
using WaveModifiersSettingsAssetExts = EngineAssetExts<WaveModifiersSettingsAsset>;
using AIFunctionVariantAssetExts = EngineAssetExts<AIFunctionVariantAsset>;
using UTRootAssetExts = EngineAssetExts<UTRootAsset>;
using ConsiderationAssetExts = EngineAssetExts<ConsiderationAsset>;
using AIBlackboardAssetExts = EngineAssetExts<AIBlackboardAsset>;
using AIBlackboardInitializerAssetExts = EngineAssetExts<AIBlackboardInitializerAsset>;
using AIConfigAssetExts = EngineAssetExts<AIConfigAsset>;
using AIActionVariantAssetExts = EngineAssetExts<AIActionVariantAsset>;

}  // namespace sim::authoring
