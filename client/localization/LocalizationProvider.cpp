/*
 * Turns the text of a string table into a map from key to text and answers lookups from it.
 * Loading picks the asset by name, splits its text into lines, cuts comments, matches each line
 * with PCRE2 and unescapes the value; the finished map then becomes the database, and lookups no
 * longer touch the assets. The memory provider answers by the same lookup rule but is filled by
 * hand.
 */
#include "client/localization/LocalizationProvider.h"

// Must stand before pcre2.h: it makes the unsuffixed names such as pcre2_match mean the 8-bit
// functions, which fit std::string.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client {
namespace {

// Optional blanks, a quoted key, "=", a quoted value, blanks to the end. Both captures are
// greedy, and the pattern is not anchored at the start.
constexpr const char* LinePattern = R"re(\s*"(.*)"\s*=\s*"(.*)"\s*$)re";

// Owns the compiled pattern and one match block that each Match call overwrites, so two threads
// must not share an object. Copying is off because two owners would free the same pointers twice.
class LinePatternCode {
 public:
  LinePatternCode() {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(LinePattern), PCRE2_ZERO_TERMINATED, 0, &error, &offset, nullptr);
    if (code_ == nullptr) throw std::logic_error("the localisation line pattern does not compile");
    match_ = pcre2_match_data_create_from_pattern(code_, nullptr);
  }
  ~LinePatternCode() {
    pcre2_match_data_free(match_);
    pcre2_code_free(code_);
  }
  LinePatternCode(const LinePatternCode&) = delete;
  LinePatternCode& operator=(const LinePatternCode&) = delete;

  bool Match(const std::string& line, std::string& key, std::string& value) {
    const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(line.data()), line.size(), 0, 0, match_, nullptr);
    // The result is the highest captured group plus one, so 3 means that both captures are set; no
    // match and errors are negative. The outputs keep their old contents on false.
    if (rc < 3) return false;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(match_);
    // Offsets come in start and end pairs, the first for the whole match. For the line "A" = "Hi"
    // the entries ov[2] to ov[5] are 1, 2, 7 and 9: a key of one character and a value of two.
    key.assign(line, ov[2], ov[3] - ov[2]);
    value.assign(line, ov[4], ov[5] - ov[4]);
    return true;
  }

 private:
  pcre2_code* code_ = nullptr;
  pcre2_match_data* match_ = nullptr;
};

std::string Unescape(const std::string& raw) {
  std::string lineBreaks;
  lineBreaks.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
      lineBreaks.push_back('\n');
      ++i;
    } else {
      lineBreaks.push_back(raw[i]);
    }
  }
  std::string out;
  out.reserve(lineBreaks.size());
  for (std::size_t i = 0; i < lineBreaks.size(); ++i) {
    out.push_back(lineBreaks[i]);
    // Drops the second quote of a pair, so three quotes in a row give two.
    if (lineBreaks[i] == '"' && i + 1 < lineBreaks.size() && lineBreaks[i + 1] == '"') ++i;
  }
  return out;
}

}  // namespace

void LocalizationProviderImpl::ParseTable(std::map<std::string, std::string>& dictionary, const std::string& text) {
  LinePatternCode pattern;
  std::string key, value;
  std::size_t start = 0;
  // Equality is let in for a text that is empty or ends in a line end: the last, empty line
  // matches nothing and the loop breaks.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (const auto comment = line.find("//"); comment != std::string::npos) line.erase(comment);
    // Only the value is unescaped; the key is stored as written. Entries already in the dictionary
    // stay unless a line has the same key.
    if (pattern.Match(line, key, value)) dictionary[key] = Unescape(value);
    if (end == text.size()) break;
    // "\r\n" is one line end.
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
}

void LocalizationProviderImpl::LoadLocalizationFile(std::map<std::string, std::string>& dictionary,
                                                    const std::vector<engine::TextAsset>& assets, const std::string& name) {
  auto it = std::find_if(assets.begin(), assets.end(), [&](const engine::TextAsset& a) { return a.name == name; });
  if (it != assets.end()) ParseTable(dictionary, it->text);
}

LocalizationProviderImpl::LocalizationProviderImpl(const Locale& locale, const std::vector<engine::TextAsset>* assets) {
  const engine::Engine* e = engine::Engine::Current();
  // Timing needs the engine's clock; without an engine the log reports 0 seconds, but the table is
  // still loaded.
  const double started = e != nullptr ? engine::Engine::Get().GetTime().RealtimeSinceStartup() : 0;
  std::map<std::string, std::string> dictionary;
  if (assets != nullptr) LoadLocalizationFile(dictionary, *assets, "strings-" + locale.GetLanguageCode());
  database = std::move(dictionary);
  const double elapsed = e != nullptr ? engine::Engine::Get().GetTime().RealtimeSinceStartup() - started : 0;
  engine::Logger::Log(fmt::format("Finished loading localizable strings - Loaded {0} entries in {1}s", database.size(), elapsed));
}

std::optional<std::string> LocalizationProviderImpl::GetLocalizedString(const std::string& key) const {
  return GetLocalizedString(key, std::nullopt);
}

std::optional<std::string> LocalizationProviderImpl::GetLocalizedString(const std::string& key,
                                                                        const std::optional<std::string>& defaultValue) const {
  auto it = database.find(key);
  return it != database.end() ? std::optional<std::string>(it->second) : defaultValue;
}

std::string LocalizationProviderImpl::LocalizeString(const std::string& key) const { return GetLocalizedString(key, key).value_or(key); }

std::optional<std::string> LocalizationMemoryProvider::GetLocalizedString(const std::string& key) const {
  return GetLocalizedString(key, std::nullopt);
}

std::optional<std::string> LocalizationMemoryProvider::GetLocalizedString(const std::string& key,
                                                                          const std::optional<std::string>& defaultValue) const {
  auto it = strings.find(key);
  return it != strings.end() ? std::optional<std::string>(it->second) : defaultValue;
}

std::string LocalizationUtils::ConvertKeyFromCsv(const std::string& key) {
  std::string upper = key;
  // The parameter is unsigned because std::toupper is undefined for the negative values a plain
  // char can hold.
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const auto first = upper.find_first_not_of(" \t\r\n\v\f");
  if (first == std::string::npos) return {};
  const auto last = upper.find_last_not_of(" \t\r\n\v\f");
  // Blanks inside the key stay: " play now" has its first letter at 1 and its last at 8, so 8
  // characters are kept, "PLAY NOW".
  return upper.substr(first, last - first + 1);
}

}  // namespace client
