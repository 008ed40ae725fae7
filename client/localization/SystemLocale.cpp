/*
 * Translates the device's language name into a locale code through a fixed table, giving none for
 * a name outside it or when no engine is running.
 */
#include <map>

#include "client/localization/Locale.h"
#include "platform/engine/Engine.h"

namespace client {

std::optional<std::string> SystemLocale::LocaleNameOf(const std::string& systemLanguage) {
  // Built once, at the first call. Names must match exactly, including case; plain "Chinese" gets
  // the same code as "ChineseSimplified".
  static const std::map<std::string, std::string> codes = {
      {"English", "en_US"},   {"Spanish", "es"},  {"Korean", "ko"},  {"Portuguese", "pt"},         {"Japanese", "ja"},
      {"German", "de"},       {"Italian", "it"},  {"French", "fr"},  {"Indonesian", "id"},         {"Chinese", "zh_CN"},
      {"ChineseSimplified", "zh_CN"}, {"ChineseTraditional", "zh_TW"},
  };
  auto it = codes.find(systemLanguage);
  if (it == codes.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> SystemLocale::GetSystemLocaleName() {
  const engine::Engine* e = engine::Engine::Current();
  if (e == nullptr) return std::nullopt;
  return LocaleNameOf(engine::Engine::Get().GetDevice().language);
}

}  // namespace client
