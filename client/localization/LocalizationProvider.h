#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/localization/Locale.h"
#include "platform/engine/ContentCatalog.h"

namespace client {

class LocalizationProvider {
 public:
  virtual ~LocalizationProvider() = default;
  // None when the table lacks the key.
  [[nodiscard]] virtual std::optional<std::string> GetLocalizedString(const std::string& key) const = 0;
  [[nodiscard]] virtual std::optional<std::string> GetLocalizedString(const std::string& key,
                                                                      const std::optional<std::string>& defaultValue) const = 0;
};

// The string table of one locale, read from the text asset named "strings-" + its code.
//
// Format, one entry a line: `"KEY" = "Value"`. Everything from the first "//" on a line is a
// comment, also inside a quoted value (such a line then no longer matches and is skipped). In a
// value, \n is a line break and "" a quote; nothing else is an escape. A later line for the same
// key wins. Tables are downloaded content: they are only matched line by line, never evaluated.
class LocalizationProviderImpl : public LocalizationProvider {
 public:
  LocalizationProviderImpl(const Locale& locale, const std::vector<engine::TextAsset>* assets);

  [[nodiscard]] std::optional<std::string> GetLocalizedString(const std::string& key) const override;
  [[nodiscard]] std::optional<std::string> GetLocalizedString(const std::string& key,
                                                              const std::optional<std::string>& defaultValue) const override;
  // The text, else the key.
  [[nodiscard]] std::string LocalizeString(const std::string& key) const;
  [[nodiscard]] std::size_t Count() const { return database.size(); }

  // Fills the dictionary from the first asset with exactly that name; nothing when none has it.
  static void LoadLocalizationFile(std::map<std::string, std::string>& dictionary, const std::vector<engine::TextAsset>& assets,
                                   const std::string& name);
  // One table's text into the dictionary.
  static void ParseTable(std::map<std::string, std::string>& dictionary, const std::string& text);

  std::map<std::string, std::string> database;
  static constexpr const char* localizationFolder = "Localization";
};

// A provider filled in code. Nothing in the client creates one; tests and tools may.
class LocalizationMemoryProvider : public LocalizationProvider {
 public:
  void Add(const std::string& key, const std::string& text) { strings[key] = text; }
  [[nodiscard]] std::optional<std::string> GetLocalizedString(const std::string& key) const override;
  [[nodiscard]] std::optional<std::string> GetLocalizedString(const std::string& key,
                                                              const std::optional<std::string>& defaultValue) const override;
  std::map<std::string, std::string> strings;
};

namespace LocalizationUtils {
// Upper case (ASCII, as the invariant culture does for keys), then trimmed of surrounding blanks.
[[nodiscard]] std::string ConvertKeyFromCsv(const std::string& key);
}  // namespace LocalizationUtils

}  // namespace client
