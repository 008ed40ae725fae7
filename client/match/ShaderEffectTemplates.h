#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/EngineScene.h"
#include "platform/lockstep/AssetDatabase.h"

namespace sim::authoring {
class ShaderEffectsSettingsAsset;
}

namespace client {

// The shader-effect templates of the content, by the name (and id) of the simulation's
// ShaderEffectsSettings asset they stand for. Templates are object hierarchies kept outside every
// scene; a view's ShaderController pools copies of them. The document also holds the materials
// that material effects copy, installed in engine::MaterialLibrary::Global():
//   {"materials": [{"name": "CanBuyGlow", "shader": ..., "floats": {"_GlowAmount": 0}}],
//    "effects": [{"asset": "shaders/stun-tint", "shaderLogic": {"name": "StunTint",
//      "components": [{"type": "TintShaderLogic", "tintColor": [...], ...}]}}]}
class ShaderEffectTemplates {
 public:
  ShaderEffectTemplates();
  ~ShaderEffectTemplates();
  ShaderEffectTemplates(const ShaderEffectTemplates&) = delete;
  ShaderEffectTemplates& operator=(const ShaderEffectTemplates&) = delete;

  // The templates the match views use; none until the application installs one.
  static ShaderEffectTemplates*& Current();

  // Adds the document's entries (a later entry of the same asset replaces the earlier one).
  // Throws engine::DocumentError naming the entry for a material without a name or with a float
  // that is not a number, for an effect without an asset name, for a template without a
  // ShaderLogic and for a template the component registry cannot build.
  void Load(const nlohmann::json& document);
  void LoadFile(const std::filesystem::path& path);

  // The template of a ShaderEffectsSettings asset; none for an asset without one.
  [[nodiscard]] const engine::SceneObject* Find(const std::string& assetName) const;
  [[nodiscard]] const engine::SceneObject* Find(lockstep::AssetId asset) const;
  [[nodiscard]] const engine::SceneObject* Find(const sim::authoring::ShaderEffectsSettingsAsset* asset) const;
  [[nodiscard]] std::size_t Count() const { return byId_.size(); }

 private:
  std::unique_ptr<engine::EngineScene> holder_;
  std::map<std::string, engine::SceneObject*> byName_;
  std::map<std::uint64_t, engine::SceneObject*> byId_;
};

// Adds the shader effects' components to the engine's component registry; safe to call again.
void RegisterShaderComponents();

}  // namespace client
