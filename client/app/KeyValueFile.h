#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace client {

// A plain key/value file, one "key=value" line per entry, in place of the encrypted dictionary
// file until that lands. A save writes through a temporary file, so a failed save leaves the
// last good file.
class KeyValueFile {
 public:
  explicit KeyValueFile(std::filesystem::path path) : path_(std::move(path)) {}

  // Reads the file; a missing file is created empty. False (entries empty) when it cannot be
  // read or created.
  bool Open();
  bool Save() const;
  void Clear() { entries_.clear(); }

  // A float entry; the default when the key is missing or its text is not a finite number.
  [[nodiscard]] float GetFloat(const std::string& key, float fallback) const;
  void SetFloat(const std::string& key, float value);
  [[nodiscard]] const std::map<std::string, std::string>& Entries() const { return entries_; }
  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::map<std::string, std::string> entries_;
};

}  // namespace client
