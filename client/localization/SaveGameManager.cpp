#include "client/localization/SaveGameManager.h"

#include "platform/engine/Logger.h"
#include "platform/engine/Preferences.h"

namespace client {
namespace {
engine::Preferences*& Installed() {
  static engine::Preferences* store = nullptr;
  return store;
}
}  // namespace

void SaveGameManager::Use(engine::Preferences* preferences) { Installed() = preferences; }

engine::Preferences* SaveGameManager::Store() { return Installed(); }

std::optional<std::string> SaveGameManager::GetLanguage() {
  if (Store() == nullptr || !Store()->HasKey(LanguageKey)) return std::nullopt;
  std::string code = Store()->GetString(LanguageKey);
  if (code.empty()) return std::nullopt;
  return code;
}

void SaveGameManager::SetLanguage(const std::string& code) {
  if (Store() == nullptr) {
    engine::Logger::LogWarning("SaveGameManager: no save game to store the language in");
    return;
  }
  Store()->SetString(LanguageKey, code);
  if (!Store()->Save()) engine::Logger::LogError("SaveGameManager: the save game could not be written");
}

}  // namespace client
