/*
 * Turns a JSON document into effect templates and answers look-ups for them by asset name or by
 * the id derived from that name. Load registers the component types, installs the materials, then
 * builds each effect's object hierarchy into one holder scene and indexes it in both maps. The
 * maps hold plain pointers into that scene, so a found template stays usable only while this
 * object lives. An entry that fails throws, and what was installed before it stays in place.
 */
#include "client/match/ShaderEffectTemplates.h"

#include "client/match/ShaderController.h"
#include "client/match/ShaderLogic.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Material.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/authoring/engine/EngineAssets.h"

namespace client {

namespace {

// The authored fields every effect kind shares.
template <typename T>
engine::TypeBuilder<T>& CommonFields(engine::TypeBuilder<T>& type) {
  // The strings are the keys of the document, so renaming one breaks existing content. The builder
  // is returned so that a kind can chain its own fields.
  return type.Field("ID", &ShaderLogic::_ID)
      .Field("startTime", &ShaderLogic::startTime)
      .Field("loopTime", &ShaderLogic::loopTime)
      .Field("endTime", &ShaderLogic::endTime)
      .Field("loopMinValue", &ShaderLogic::loopMinValue)
      .Field("loopMaxValue", &ShaderLogic::loopMaxValue)
      .Field("endValue", &ShaderLogic::endValue);
}

// Each entry is checked completely before the library is touched, so a bad one leaves its own
// material unchanged, while the entries before it are already installed.
void LoadMaterials(const nlohmann::json& materials) {
  if (!materials.is_array()) throw engine::DocumentError("materials: expected an array");
  for (std::size_t i = 0; i < materials.size(); ++i) {
    const auto& entry = materials[i];
    const std::string where = "materials[" + std::to_string(i) + "]";
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() || entry["name"].get<std::string>().empty()) {
      throw engine::DocumentError(where + ": needs \"name\"");
    }
    // A missing "floats" becomes an empty object and passes; an explicit null does not and throws.
    const nlohmann::json floats = entry.value("floats", nlohmann::json::object());
    if (!floats.is_object()) throw engine::DocumentError(where + ".floats: expected an object");
    for (const auto& [property, value] : floats.items()) {
      if (!value.is_number()) throw engine::DocumentError(where + ".floats." + property + ": expected a number");
    }
    engine::Material& material = engine::MaterialLibrary::Global().GetOrCreate(entry["name"].get<std::string>());
    // Optional: without a string here the material keeps the shader it has.
    if (entry.contains("shader") && entry["shader"].is_string()) material.shader = entry["shader"].get<std::string>();
    for (const auto& [property, value] : floats.items()) material.floats[property] = value.get<float>();
  }
}

}  // namespace

void RegisterShaderComponents() {
  auto& registry = engine::ComponentRegistry::Global();
  // One name stands for all three registrations, which are made together.
  if (registry.Find("ShaderController") != nullptr) return;
  registry.Register<ShaderController>("ShaderController");
  auto tint = registry.Register<TintShaderLogic>("TintShaderLogic");
  CommonFields(tint).Field("tintColor", &TintShaderLogic::tintColor);
  auto material = registry.Register<MaterialShaderLogic>("MaterialShaderLogic");
  CommonFields(material)
      .Field("material", &MaterialShaderLogic::material)
      .Field("propertiesToModify", &MaterialShaderLogic::propertiesToModify);
}

ShaderEffectTemplates::ShaderEffectTemplates() = default;
ShaderEffectTemplates::~ShaderEffectTemplates() = default;

// Returns a reference to the pointer itself, so the application installs a set by assigning
// through it. It does not own the set, and the destructor does not reset it.
ShaderEffectTemplates*& ShaderEffectTemplates::Current() {
  static ShaderEffectTemplates* current = nullptr;
  return current;
}

void ShaderEffectTemplates::Load(const nlohmann::json& document) {
  RegisterShaderComponents();
  if (!document.is_object() || !document.contains("effects") || !document["effects"].is_array()) {
    throw engine::DocumentError("expected {\"effects\": [...]}");
  }
  // Before the effects, so a bad material stops the load before any template is built.
  if (document.contains("materials")) LoadMaterials(document["materials"]);
  // Created once and kept: a later Load adds to the same scene, and templates found earlier stay
  // valid.
  if (!holder_) holder_ = std::make_unique<engine::EngineScene>("ShaderEffects", -1);
  const auto& effects = document["effects"];
  for (std::size_t i = 0; i < effects.size(); ++i) {
    const auto& entry = effects[i];
    // Grows with what is known, from "effects[0]" to "effects[0] (shaders/stun-tint)", so an error
    // points at its entry.
    std::string where = "effects[" + std::to_string(i) + "]";
    if (!entry.is_object() || !entry.contains("asset") || !entry["asset"].is_string() || entry["asset"].get<std::string>().empty()) {
      throw engine::DocumentError(where + ": needs \"asset\", the name of a ShaderEffectsSettings asset");
    }
    const std::string asset = entry["asset"].get<std::string>();
    where += " (" + asset + ")";
    if (!entry.contains("shaderLogic") || !entry["shaderLogic"].is_object()) {
      throw engine::DocumentError(where + ": needs \"shaderLogic\": {object}");
    }
    engine::SceneObject* templateObject = nullptr;
    try {
      templateObject = engine::ComponentRegistry::Global().Build(entry["shaderLogic"], holder_.get(), nullptr);
    } catch (const engine::DocumentError& error) {
      throw engine::DocumentError(where + ": " + error.what());
    }
    // Asked for by the base class, so either kind passes. ShaderController::AddShader makes the
    // same check and would add nothing for such a template.
    if (templateObject->GetComponent<ShaderLogic>() == nullptr) {
      throw engine::DocumentError(where + ": the template has no TintShaderLogic or MaterialShaderLogic");
    }
    // For a repeated asset only the map entries change; the earlier template stays in the holder
    // scene, where pools may still refer to it.
    byName_[asset] = templateObject;
    byId_[sim::authoring::AssetIdOfName(asset).Value] = templateObject;
  }
}

void ShaderEffectTemplates::LoadFile(const std::filesystem::path& path) {
  try {
    Load(engine::ReadJsonFile(path));
  } catch (const engine::DocumentError& error) {
    // Puts the path in front of the entry's own message, since Load knows only the document.
    throw engine::DocumentError(path.string() + ": " + error.what());
  }
}

const engine::SceneObject* ShaderEffectTemplates::Find(const std::string& assetName) const {
  auto it = byName_.find(assetName);
  return it == byName_.end() ? nullptr : it->second;
}

const engine::SceneObject* ShaderEffectTemplates::Find(lockstep::AssetId asset) const {
  auto it = byId_.find(asset.Value);
  return it == byId_.end() ? nullptr : it->second;
}

const engine::SceneObject* ShaderEffectTemplates::Find(const sim::authoring::ShaderEffectsSettingsAsset* asset) const {
  if (asset == nullptr || asset->TypedAsset() == nullptr) return nullptr;
  return Find(asset->TypedAsset()->Id);
}

}  // namespace client
