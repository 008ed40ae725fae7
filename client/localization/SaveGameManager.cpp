/*
 * Keeps the chosen language and a few counters in a preferences store that other code installs
 * through Use. The store is borrowed and never deleted here, so it must outlive its time as the
 * installed one. Each write is followed by a save; a failure is logged and not reported to the
 * caller.
 */
#include "client/localization/SaveGameManager.h"

#include <string>

#include "platform/engine/Logger.h"
#include "platform/engine/Preferences.h"

namespace client {
namespace {
// Returns a reference so that Use can assign through it. A function-local static is ready at the
// first call, even one made from another static initialiser.
engine::Preferences*& Installed() {
  static engine::Preferences* store = nullptr;
  return store;
}

std::int32_t ReadCounter(const char* key) {
  auto* store = SaveGameManager::Store();
  // A missing store and a missing key both read as 0, so callers cannot tell them apart.
  return store == nullptr ? 0 : store->GetInt(key, 0);
}

void WriteCounter(const char* key, std::int32_t value) {
  auto* store = SaveGameManager::Store();
  if (store == nullptr) {
    engine::Logger::LogWarning(std::string("SaveGameManager: no save game to store ") + key + " in");
    return;
  }
  store->SetInt(key, value);
  if (!store->Save()) engine::Logger::LogError("SaveGameManager: the save game could not be written");
}
}  // namespace

void SaveGameManager::Use(engine::Preferences* preferences) { Installed() = preferences; }

engine::Preferences* SaveGameManager::Store() { return Installed(); }

std::optional<std::string> SaveGameManager::GetLanguage() {
  if (Store() == nullptr || !Store()->HasKey(LanguageKey)) return std::nullopt;
  std::string code = Store()->GetString(LanguageKey);
  // Storing an empty code therefore works as clearing the choice, though the key itself remains.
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

std::int32_t SaveGameManager::GetNotificationCount() { return ReadCounter(NotificationCountKey); }
void SaveGameManager::SetNotificationCount(std::int32_t count) {
  engine::Logger::Log("Notifications: SetNotificationCount " + std::to_string(count));
  WriteCounter(NotificationCountKey, count);
}
std::int32_t SaveGameManager::GetSessionsCount() { return ReadCounter(SessionsCountKey); }
void SaveGameManager::SetSessionsCount(std::int32_t count) { WriteCounter(SessionsCountKey, count); }
std::int32_t SaveGameManager::GetSessionsInDay() { return ReadCounter(SessionsInDayKey); }
void SaveGameManager::SetSessionsInDay(std::int32_t count) { WriteCounter(SessionsInDayKey, count); }

}  // namespace client
