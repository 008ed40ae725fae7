/*
 * Pairs content assets with engine-side wrapper objects and names the wrapper class for an asset.
 * The database constructor walks the assets once, picks a wrapper for each, lets it hold the
 * asset, runs its load step and stores it by asset id; FindAsset then looks it up. AI functions
 * and actions are recognised by their C++ type and variant, other assets by their kind in one
 * table. WrapperClassOf draws on the same table but returns only a class name. The wrapper methods
 * here build localization keys, convert fixed-point settings to float and give new variant assets
 * their default settings.
 */
#include "simulation/authoring/engine/EngineAssets.h"

#include <functional>
#include <string_view>

#include "platform/lockstep/Log.h"
#include "simulation/authoring/GeneratedPrototypeReaders.h"

namespace sim::authoring {

namespace {

// Returns the first member name with this value, or an empty view when no member has it. Callers
// that append to the result then get only their own prefix or suffix.
template <typename E>
std::string_view MemberName(E value) {
  for (const auto& member : EnumMembersOf(static_cast<const E*>(nullptr))) {
    if (member.Value == static_cast<std::int64_t>(value)) return member.Name;
  }
  return {};
}

// The action variants with a wrapper class of their own.
constexpr EAIActionVariant WrappedActions[] = {
    EAIActionVariant::BuyMercenaryPowerAction, EAIActionVariant::BuyTowerAction,      EAIActionVariant::BuyTowerSkillAction,
    EAIActionVariant::FleeUnitAction,          EAIActionVariant::MoveUnitAction,      EAIActionVariant::ScanPowerAction,
    EAIActionVariant::ScanTowerAction,         EAIActionVariant::ScanUnitAction,      EAIActionVariant::SelectWaveModifierAction,
    EAIActionVariant::SendEmoteAction,         EAIActionVariant::SetBlackboardBool,
};

// Every function variant but the plain base and the response curve has a wrapper class of its own.
bool HasVariantWrapper(EAIFunctionVariant variant) {
  return variant != EAIFunctionVariant::None && variant != EAIFunctionVariant::ResponseCurve &&
         AIFunctionExtensions::IsKnownVariant(variant);
}

// The list variants add only their typed accessor: their function stays in the base's field.
bool IsListVariant(EAIFunctionVariant variant) { return AIFunctionExtensions::ValueType(variant) >= AIValueType::IntList; }

// Creates the wrapper and hands it the asset, but leaves OnLoaded to the database constructor,
// which calls it in one place for all wrapper types.
template <typename W>
std::unique_ptr<EngineAssetBase> Holding(const lockstep::Asset& asset) {
  auto wrapper = std::make_unique<W>();
  wrapper->Hold(asset);
  return wrapper;
}

using Factory = std::function<std::unique_ptr<EngineAssetBase>(const lockstep::Asset&)>;

// Wrapper class names and factories by asset kind; the bot's two kinds are told apart by variant.
const std::map<std::string, std::pair<std::string, Factory>, std::less<>>& ByKind() {
  // Built on the first call and shared afterwards. Callers compare an iterator from one call with
  // end() from another, which is valid only because each call returns this same map.
  static const std::map<std::string, std::pair<std::string, Factory>, std::less<>> kinds = [] {
    std::map<std::string, std::pair<std::string, Factory>, std::less<>> k;
    // The last parameter is a typed null pointer that is never read; it only lets the compiler
    // deduce W, so that the matching Holding<W> is stored. The class name is separate text and has
    // to be kept in step with that type by hand.
    auto add = [&]<typename W>(const char* kind, const char* name, W*) { k[kind] = {name, &Holding<W>}; };
    add("AnimationSettings", "AnimationSettingsAsset", static_cast<AnimationSettingsAsset*>(nullptr));
    add("AnimationListSettings", "AnimationListSettingsAsset", static_cast<AnimationListSettingsAsset*>(nullptr));
    add("ConfigurationSettings", "ConfigurationSettingsAsset", static_cast<ConfigurationSettingsAsset*>(nullptr));
    add("EmoteSettings", "EmoteSettingsAsset", static_cast<EmoteSettingsAsset*>(nullptr));
    add("HudDataSettings", "HudDataSettingsAsset", static_cast<HudDataSettingsAsset*>(nullptr));
    add("MetagameConfigurationSettings", "MetagameConfigurationSettingsAsset", static_cast<MetagameConfigurationSettingsAsset*>(nullptr));
    add("PowerSettings", "PowerSettingsAsset", static_cast<PowerSettingsAsset*>(nullptr));
    add("ShaderEffectsSettings", "ShaderEffectsSettingsAsset", static_cast<ShaderEffectsSettingsAsset*>(nullptr));
    add("StageSettings", "StageSettingsAsset", static_cast<StageSettingsAsset*>(nullptr));
    add("TerrainAudioSettings", "TerrainAudioSettingsAsset", static_cast<TerrainAudioSettingsAsset*>(nullptr));
    add("TerrainSettings", "TerrainSettingsAsset", static_cast<TerrainSettingsAsset*>(nullptr));
    add("UnitSettings", "UnitSettingsAsset", static_cast<UnitSettingsAsset*>(nullptr));
    add("TowerSettings", "TowerSettingsAsset", static_cast<TowerSettingsAsset*>(nullptr));
    add("WaveModifierSettings", "WaveModifierSettingsAsset", static_cast<WaveModifierSettingsAsset*>(nullptr));
    add("AISettings", "AISettingsAsset", static_cast<AISettingsAsset*>(nullptr));
    add("AbilityDefinition", "AbilityDefinitionAsset", static_cast<AbilityDefinitionAsset*>(nullptr));
    add("BotDeckSettings", "BotDeckSettingsAsset", static_cast<BotDeckSettingsAsset*>(nullptr));
    add("BotNameSettings", "BotNameSettingsAsset", static_cast<BotNameSettingsAsset*>(nullptr));
    add("BotSettings", "BotSettingsAsset", static_cast<BotSettingsAsset*>(nullptr));
    add("DebugModifierSettings", "DebugModifierSettingsAsset", static_cast<DebugModifierSettingsAsset*>(nullptr));
    add("FormationSettings", "FormationSettingsAsset", static_cast<FormationSettingsAsset*>(nullptr));
    add("GameplaySettings", "GameplaySettingsAsset", static_cast<GameplaySettingsAsset*>(nullptr));
    add("MovementCustomAnimationCurve", "MovementCustomAnimationCurveAsset", static_cast<MovementCustomAnimationCurveAsset*>(nullptr));
    add("MovementCustomDefault", "MovementCustomDefaultAsset", static_cast<MovementCustomDefaultAsset*>(nullptr));
    add("MovementCustomLERP", "MovementCustomLERPAsset", static_cast<MovementCustomLERPAsset*>(nullptr));
    add("MovementCustomMultiply", "MovementCustomMultiplyAsset", static_cast<MovementCustomMultiplyAsset*>(nullptr));
    add("MovementCustomParable", "MovementCustomParableAsset", static_cast<MovementCustomParableAsset*>(nullptr));
    add("MovementCustomRepeatingFunction", "MovementCustomRepeatingFunctionAsset", static_cast<MovementCustomRepeatingFunctionAsset*>(nullptr));
    add("MovementCustomRoundRobin", "MovementCustomRoundRobinAsset", static_cast<MovementCustomRoundRobinAsset*>(nullptr));
    add("MovementCustomSampleUniform", "MovementCustomSampleUniformAsset", static_cast<MovementCustomSampleUniformAsset*>(nullptr));
    add("MovementCustomSettings", "MovementCustomSettingsAsset", static_cast<MovementCustomSettingsAsset*>(nullptr));
    add("PerkSettings", "PerkSettingsAsset", static_cast<PerkSettingsAsset*>(nullptr));
    add("SpawnGroupSettings", "SpawnGroupSettingsAsset", static_cast<SpawnGroupSettingsAsset*>(nullptr));
    add("StageRandomizerSettings", "StageRandomizerSettingsAsset", static_cast<StageRandomizerSettingsAsset*>(nullptr));
    add("StageWaveSettings", "StageWaveSettingsAsset", static_cast<StageWaveSettingsAsset*>(nullptr));
    add("TargetEffectList", "TargetEffectListAsset", static_cast<TargetEffectListAsset*>(nullptr));
    add("TargetingDefinition", "TargetingDefinitionAsset", static_cast<TargetingDefinitionAsset*>(nullptr));
    add("WaveModifiersSettings", "WaveModifiersSettingsAsset", static_cast<WaveModifiersSettingsAsset*>(nullptr));
    add("UTRoot", "UTRootAsset", static_cast<UTRootAsset*>(nullptr));
    add("Consideration", "ConsiderationAsset", static_cast<ConsiderationAsset*>(nullptr));
    add("AIBlackboard", "AIBlackboardAsset", static_cast<AIBlackboardAsset*>(nullptr));
    add("AIBlackboardInitializer", "AIBlackboardInitializerAsset", static_cast<AIBlackboardInitializerAsset*>(nullptr));
    // AIFunction and AIAction have no entry here, because both users of the table test for those
    // types before they look up the kind.
    add("AIConfig", "AIConfigAsset", static_cast<AIConfigAsset*>(nullptr));
    return k;
  }();
  return kinds;
}

}  // namespace

// Without assigned texts the look-up goes to an empty Localization, so the getters below work with
// no language loaded. The static is shared by all instances and is never modified.
std::string HudDataSettingsAsset::Localized(const std::string& key) const {
  static const Localization keysOnly;
  return (Texts != nullptr ? *Texts : keysOnly).GetLocalizedString(key);
}
// The suffixes in these getters are part of the text keys, so changing one breaks the link to
// existing texts. With the localization key FROST, this asks for FROST_NAME.
std::string HudDataSettingsAsset::GetName() const { return Localized(LocalizationKey + "_NAME"); }
std::string HudDataSettingsAsset::GetDescription() const { return Localized(LocalizationKey + "_DESCRIPTION"); }
std::string HudDataSettingsAsset::GetShortDescription() const { return Localized(LocalizationKey + "_SHORT_DESC"); }
// The skill number goes into the key as it is, with no range check: FROST and skill 2 give
// FROST_SKILL_2_NAME.
std::string HudDataSettingsAsset::GetSkillName(std::int32_t skill) const {
  return Localized(LocalizationKey + "_SKILL_" + std::to_string(skill) + "_NAME");
}
std::string HudDataSettingsAsset::GetSkillDescription(std::int32_t skill) const {
  return Localized(LocalizationKey + "_SKILL_" + std::to_string(skill) + "_DESCRIPTION");
}
std::string HudDataSettingsAsset::GetSkillShortDescription(std::int32_t skill) const {
  return Localized(LocalizationKey + "_SKILL_" + std::to_string(skill) + "_SHORT_DESC");
}
std::optional<std::string> HudDataSettingsAsset::GetSkillSprite(std::int32_t skill) const {
  // The sign is tested before the cast to an unsigned size. With three sprites, skills 0 to 2
  // pass; -1 and 3 log a warning and return no value.
  if (skill < 0 || static_cast<std::size_t>(skill) >= SkillSprites.size()) {
    lockstep::Log::Warning("HUD data {0} has no skill sprite {1}", Name, skill);
    return std::nullopt;
  }
  return SkillSprites[static_cast<std::size_t>(skill)];
}

// Settings has to be set before this call, as there is no null test. The float is a converted
// copy, and the fixed-point setting stays unchanged.
float PowerSettingsAsset::GetRange() const { return Settings->Range.ToFloat(); }
float PowerSettingsAsset::GetCooldown() const { return Settings->Cooldown.ToFloat(); }

AIValueType AIFunctionVariantAsset::ValueType() const { return AIFunctionExtensions::ValueType(variant_); }

std::string AIFunctionVariantAsset::AssetPropertyPath() const {
  // List variants keep the base's property path because their function sits in the base's field.
  // The others get a path of their own, made from Settings_ and the variant's member name.
  return IsListVariant(variant_) ? AIFunctionAsset::AssetPropertyPath() : "Settings_" + std::string(MemberName(variant_));
}

void AIFunctionVariantAsset::OnCreate() {
  // Existing settings are kept, so only an asset created without any gets a new function. It is
  // stamped with this wrapper's variant before the base's OnCreate runs, so the base step already
  // finds Settings filled.
  if (!Settings) {
    auto function = std::make_shared<AIFunction>();
    function->Variant = variant_;
    Settings = std::move(function);
  }
  AIFunctionAsset::OnCreate();
}

// Follows the same order as the function variant above: fill missing settings, set the variant,
// then run the base step.
void AIActionVariantAsset::OnCreate() {
  if (!Settings) {
    auto action = std::make_shared<AIAction>();
    action->Variant = variant_;
    Settings = std::move(action);
  }
  AIActionAsset::OnCreate();
}

std::string WrapperClassOf(const lockstep::Asset& asset) {
  // Functions and actions are tested first, since their class depends on the variant and the kind
  // table does not list them.
  if (const auto* function = dynamic_cast<const AIFunction*>(&asset)) {
    return HasVariantWrapper(function->Variant) ? std::string(MemberName(function->Variant)) + "Asset" : "AIFunctionAsset";
  }
  if (const auto* action = dynamic_cast<const AIAction*>(&asset)) {
    // Only variants in the list get a class name of their own: the member name MoveUnitAction
    // gives MoveUnitActionAsset. A variant outside it gives AIActionAsset.
    for (const auto variant : WrappedActions) {
      if (variant == action->Variant) return std::string(MemberName(variant)) + "Asset";
    }
    return "AIActionAsset";
  }
  const auto it = ByKind().find(std::string_view(asset.Kind()));
  // An empty string tells the caller that this kind has no wrapper class.
  return it == ByKind().end() ? std::string() : it->second.first;
}

EngineAssetDatabase::EngineAssetDatabase(const lockstep::AssetDatabase& assets) {
  assets.ForEach([&](const lockstep::Asset& asset) {
    std::unique_ptr<EngineAssetBase> wrapper;
    if (const auto* function = dynamic_cast<const AIFunction*>(&asset)) {
      // Both branches convert to a pointer to AIFunctionAsset, the base class, so one variable can
      // take either. The variant is passed on because the wrapper's value type and property path
      // are worked out from it.
      auto held = HasVariantWrapper(function->Variant) ? std::make_unique<AIFunctionVariantAsset>(function->Variant) : std::make_unique<AIFunctionAsset>();
      held->Hold(asset);
      wrapper = std::move(held);
    } else if (const auto* action = dynamic_cast<const AIAction*>(&asset)) {
      auto held = std::make_unique<AIActionVariantAsset>(action->Variant);
      held->Hold(asset);
      wrapper = std::move(held);
    } else if (const auto it = ByKind().find(std::string_view(asset.Kind())); it != ByKind().end()) {
      wrapper = it->second.second(asset);
    }
    // An asset of a kind without a wrapper is skipped, and FindAsset later returns null for it.
    if (wrapper == nullptr) return;
    // Runs after Hold on each of the three branches, so the load step can rely on the asset being
    // there.
    wrapper->OnLoaded();
    // Keyed by id; if two assets shared an id, the first wrapper would stay and the second would
    // be destroyed.
    wrappers_.emplace(asset.Id.Value, std::move(wrapper));
  });
}

const EngineAssetBase* EngineAssetDatabase::FindAsset(const lockstep::Asset& asset) const {
  const auto it = wrappers_.find(asset.Id.Value);
  // The id alone is not enough: an asset object from another database may carry the same id.
  // Comparing addresses makes sure the wrapper belongs to this very object, so an equal copy of
  // the asset also gives null.
  if (it == wrappers_.end() || it->second->Asset() != &asset) return nullptr;
  return it->second.get();
}

}  // namespace sim::authoring
