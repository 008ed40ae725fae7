/*
 * Walks the text components of the loaded scenes and fills in missing materials and canvas
 * renderers. A pause only runs the repair; a quit runs it and then raises a process-wide flag,
 * after which later pauses do nothing. Both routes log a standard exception and carry on, so a
 * failed repair cannot hold up the quit. Materials are handled by name throughout, and an empty
 * name means there is none.
 */
#include "client/ui/RichTextQuitGuard.h"

#include <exception>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/engine/Material.h"
#include "platform/engine/ui/Elements.h"

namespace client {
namespace {

std::string& DefaultMaterialCache() {
  static std::string cache;
  return cache;
}

// An empty clone name means the copy failed; the shared material's own name is then used, so the
// caller still gets a material.
std::string SafeClone(const std::string& material) {
  const std::string copy = engine::MaterialLibrary::Global().Clone(material);
  return copy.empty() ? material : copy;
}

}  // namespace

bool& RichTextQuitGuard::IsQuitting() {
  static bool quitting = false;
  return quitting;
}

void RichTextQuitGuard::ResetForTests() {
  IsQuitting() = false;
  DefaultMaterialCache().clear();
}

void RichTextQuitGuard::Install() {
  auto& e = engine::Engine::Get();
  engine::SceneObject* hook = e.CreateObject("~RichTextQuitGuard");
  e.DontDestroyOnLoad(hook);
  hook->AddComponent<PauseHook>();
}

void RichTextQuitGuard::PauseHook::OnApplicationPause(bool paused) {
  if (paused) PrepareForPossibleKill();
}

void RichTextQuitGuard::PauseHook::OnApplicationQuit() {
  OnWantsToQuit();
  OnQuitting();
}

bool RichTextQuitGuard::OnWantsToQuit() {
  try {
    SanitizeAllScenes();
  } catch (const std::exception& error) {
    engine::Logger::LogWarning(std::string(LogPrefix) + error.what());
  }
  // Set after the repair and outside the try block, so the flag goes up even when the repair
  // threw.
  IsQuitting() = true;
  return true;
}

void RichTextQuitGuard::PrepareForPossibleKill() {
  if (IsQuitting()) return;
  try {
    SanitizeAllScenes();
  } catch (const std::exception& error) {
    engine::Logger::LogWarning(std::string(LogPrefix) + error.what());
  }
}

int RichTextQuitGuard::SanitizeAllScenes() {
  int fixes = 0;
  engine::Engine::Get().Scenes().ForEachSceneFast([&](const engine::EngineScene& scene) {
    if (!scene.IsLoaded()) return;
    for (std::size_t i = 0; i < scene.RootCount(); ++i) fixes += SanitizeUnder(scene.Root(i));
  });
  if (fixes > 0) engine::Logger::Log(std::string(LogPrefix) + "Applied " + std::to_string(fixes) + " fixes before teardown");
  return fixes;
}

std::string RichTextQuitGuard::GetDefaultMaterial() {
  // Only a found name is cached. While the cache is empty, each call searches again, so a material
  // loaded later can still be picked up.
  if (DefaultMaterialCache().empty()) {
    // The first material made with the distance-field shader, else with its mobile variant.
    for (const char* shader : {DistanceFieldShader, MobileDistanceFieldShader}) {
      // The break below leaves only the loop over names; this test keeps the mobile shader from
      // being searched once the first one has given a material.
      if (!DefaultMaterialCache().empty()) break;
      for (const std::string& name : engine::MaterialLibrary::Global().Names()) {
        if (engine::MaterialLibrary::Global().Find(name)->shader == shader) {
          DefaultMaterialCache() = SafeClone(name);
          break;
        }
      }
    }
  }
  return DefaultMaterialCache();
}

int RichTextQuitGuard::SanitizeUnder(engine::SceneObject* root) {
  if (root == nullptr || root->IsDestroyed()) return 0;
  int fixes = 0;
  auto& library = engine::MaterialLibrary::Global();
  std::vector<engine::Text*> texts;
  root->GetComponentsInChildren(texts, true);
  for (engine::Text* text : texts) {
    if (text->IsDestroyed() || !text->richText) continue;
    const std::string fontMaterial = library.FontMaterial(text->font);
    // A text that already has a material keeps it. One without a font, or whose font has no
    // material, is left as it is here, and its sub-meshes fall through to the default below.
    if (!text->font.empty() && text->sharedMaterial.empty() && !fontMaterial.empty()) {
      text->sharedMaterial = SafeClone(fontMaterial);
      ++fixes;
    }
    std::vector<engine::TextSubMesh*> parts;
    // The search starts at the text's own object, so a sub-mesh under two nested texts is met
    // twice; once repaired, it adds nothing to the count the second time.
    text->Owner()->GetComponentsInChildren(parts, true);
    for (engine::TextSubMesh* part : parts) {
      if (part->IsDestroyed()) continue;
      if (part->GetComponent<engine::CanvasRenderer>() == nullptr) {
        part->Owner()->AddComponent<engine::CanvasRenderer>();
        ++fixes;
      }
      if (!part->sharedMaterial.empty()) continue;
      // The order is the text's material, which may have been filled in just above, then a clone
      // of the font's, then the default. A sub-mesh that lacked both renderer and material counts
      // as two fixes.
      std::string material = text->sharedMaterial;
      if (material.empty() && !fontMaterial.empty()) material = SafeClone(fontMaterial);
      if (material.empty()) material = GetDefaultMaterial();
      if (!material.empty()) {
        part->sharedMaterial = material;
        ++fixes;
      }
    }
  }
  return fixes;
}

}  // namespace client
