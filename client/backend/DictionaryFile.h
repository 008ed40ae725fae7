#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

namespace backend {

// The deciphered stream does not hold the four parts: a negative count, a text length beyond
// the bytes left, a length number over 5 bytes, or an end inside an entry. These types name the
// error in the load and save log lines.
struct DictionaryFileFormatException : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// The file is not one enciphered stream: its length is not whole blocks, or its padding is wrong.
struct DictionaryFileCipherException : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// The build's cipher key is one DES refuses (weak or semi-weak).
struct DictionaryFileKeyException : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// The file could not be read or written.
struct DictionaryFileIOException : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A small typed map kept whole in memory and written whole to one DES-CBC enciphered file in the
// persistent folder: four parts (32-bit integers, 64-bit integers, 32-bit floats, texts), each a
// 32-bit little-endian count and its entries; a text is a 7-bit length number and its UTF-8
// bytes. The file is only read by Load and only written by Save; setters change memory.
//
// 64-bit floats have no part of their own: Save writes one as its shortest round-trip text
// (std::to_chars, locale-free) in the texts part under the same key, and GetDouble reads such a
// text back, so a double survives a reload. After a reload the key holds that text: GetString
// of it gives the text (before, in memory, it holds the double and GetString its default).
class DictionaryFile {
 public:
  using Value = std::variant<std::int32_t, std::int64_t, float, double, std::optional<std::string>>;

  DictionaryFile(std::string fileName, std::string filePath);

  // Loads the file of that name in the persistent folder. Missing: none, or with `create` a new
  // empty file (the folder made too). A damaged file logs the error and keeps the entries read
  // before the damage. None as well when the build's key is refused.
  [[nodiscard]] static std::optional<DictionaryFile> Load(const std::string& fileName, bool create);
  // False for an empty name.
  [[nodiscard]] static bool Exists(const std::string& fileName);
  [[nodiscard]] static std::string GetPath(const std::string& fileName);
  // A missing file or an empty name is no error.
  static void Delete(const std::string& fileName);

  [[nodiscard]] const std::string& FileName() const { return fileName_; }
  [[nodiscard]] const std::string& FilePath() const { return filePath_; }

  // Writes the whole map through "<path>.temp" (write, flush, rename over); on failure logs and
  // leaves the old file. True when written.
  bool Save();

  void Clear() { entries_.clear(); }
  [[nodiscard]] bool Contains(const std::string& key) const { return entries_.count(key) != 0; }
  void Remove(const std::string& key) { entries_.erase(key); }

  void SetInt(const std::string& key, std::int32_t value) { entries_[key] = value; }
  void SetLong(const std::string& key, std::int64_t value) { entries_[key] = value; }
  void SetFloat(const std::string& key, float value) { entries_[key] = value; }
  void SetDouble(const std::string& key, double value) { entries_[key] = value; }
  // An absent text stays in memory only.
  void SetString(const std::string& key, std::optional<std::string> value) { entries_[key] = std::move(value); }
  void SetBool(const std::string& key, bool value) { entries_[key] = std::int32_t{value ? 1 : 0}; }

  // Each gives the stored value of its own type, else the default; no conversion (but for
  // GetDouble reading a saved double's text).
  [[nodiscard]] std::int32_t GetInt(const std::string& key, std::int32_t fallback) const;
  [[nodiscard]] std::int64_t GetLong(const std::string& key, std::int64_t fallback) const;
  [[nodiscard]] float GetFloat(const std::string& key, float fallback) const;
  [[nodiscard]] double GetDouble(const std::string& key, double fallback) const;
  [[nodiscard]] std::optional<std::string> GetString(const std::string& key,
                                                     std::optional<std::string> fallback) const;
  [[nodiscard]] bool GetBool(const std::string& key, bool fallback) const;

  [[nodiscard]] const std::map<std::string, Value>& Entries() const { return entries_; }

  static constexpr const char* TemporarySuffix = ".temp";

  // The 8-character key and initialisation vector: the build's (BATTLE_SAVE_KEY, BATTLE_SAVE_IV)
  // unless a test replaces them; empty texts restore the build's.
  static void UseCipherForTesting(std::string key, std::string iv);

 private:
  std::string fileName_;
  std::string filePath_;
  std::map<std::string, Value> entries_;
};

}  // namespace backend
