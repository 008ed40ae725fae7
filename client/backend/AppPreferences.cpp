/*
 * Forwards reads and writes of plain values to one installed store, held as a raw pointer in a
 * function-local static that the accessors share. The store has to be installed before values can
 * persist, and must outlive its installation, since nothing here keeps it alive.
 */
#include "client/backend/AppPreferences.h"

#include "platform/engine/Preferences.h"

namespace backend {
namespace {

engine::Preferences*& Installed() {
  static engine::Preferences* preferences = nullptr;
  return preferences;
}

}  // namespace

void AppPreferences::Use(engine::Preferences* preferences) { Installed() = preferences; }
engine::Preferences* AppPreferences::Get() { return Installed(); }

bool AppPreferences::HasKey(const std::string& key) { return Installed() != nullptr && Installed()->HasKey(key); }

std::string AppPreferences::GetString(const std::string& key, const std::string& fallback) {
  return Installed() != nullptr ? Installed()->GetString(key, fallback) : fallback;
}

int AppPreferences::GetInt(const std::string& key, int fallback) {
  return Installed() != nullptr ? Installed()->GetInt(key, fallback) : fallback;
}

void AppPreferences::SetString(const std::string& key, const std::string& value) {
  if (Installed() == nullptr) return;
  Installed()->SetString(key, value);
  Installed()->Save();
}

void AppPreferences::SetInt(const std::string& key, int value) {
  if (Installed() == nullptr) return;
  Installed()->SetInt(key, value);
  Installed()->Save();
}

void AppPreferences::DeleteKey(const std::string& key) {
  // Deleting an absent key returns early, so the store is not saved when nothing changed.
  if (Installed() == nullptr || !Installed()->HasKey(key)) return;
  Installed()->DeleteKey(key);
  Installed()->Save();
}

}  // namespace backend
