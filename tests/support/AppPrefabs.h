#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/ComponentRegistry.h"

namespace testsupport {

// Prefabs of the application's (content/prefabs, by name), the documents' source of prefab
// instances while alive.
class AppPrefabs {
 public:
  AppPrefabs(const std::filesystem::path& content, const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, std::filesystem::path>> files;
    for (const std::string& name : names) files.emplace_back(name, content / "prefabs" / (name + ".prefab"));
    library.AddFiles(files);
    engine::ComponentRegistry::Global().SetPrefabs(&library);
  }
  // Those the match's interface scene holds.
  static std::vector<std::string> HudScene() {
    return {"MessageToast", "Hud", "CardHand", "EmoteWheel", "SelectedWaveModifiers", "InfoPanel", "WaveModifierPicker", "Versus", "ResultScreen"};
  }
  ~AppPrefabs() { engine::ComponentRegistry::Global().SetPrefabs(nullptr); }
  AppPrefabs(const AppPrefabs&) = delete;
  AppPrefabs& operator=(const AppPrefabs&) = delete;

  engine::PrefabLibrary library;
};

}  // namespace testsupport
