#pragma once

#include <string>

#include "platform/engine/Object.h"

namespace client {

// Repairs every rich text of the loaded scenes (the persistent one too) before the application
// quits and whenever it is paused, so teardown meets no text without a material and no
// sub-mesh without its renderer.
class RichTextQuitGuard {
 public:
  static constexpr bool CreatePerInstanceMaterials = true;
  static constexpr bool IncludePersistentObjects = true;
  // Shaders whose material serves a sub-mesh that has none to take.
  static constexpr const char* DistanceFieldShader = "Distance Field";
  static constexpr const char* MobileDistanceFieldShader = "Mobile/Distance Field";

  // Puts the persistent hook object in place; the application's quit and pause reach it.
  static void Install();
  // The quit request: repairs, then lets the quit go ahead.
  static bool OnWantsToQuit();
  static void OnQuitting() { IsQuitting() = true; }
  static void PrepareForPossibleKill();
  static int SanitizeAllScenes();
  // Fixes below a root; 0 for none.
  static int SanitizeUnder(engine::SceneObject* root);
  [[nodiscard]] static bool& IsQuitting();
  // The cached material of the distance-field shader; empty when no material uses one.
  static std::string GetDefaultMaterial();
  static void ResetForTests();

  // Receives the application's pause and quit.
  class PauseHook : public engine::Component {
   protected:
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
  };

  static constexpr const char* LogPrefix = "[RichTextQuitGuard] ";
};

}  // namespace client
