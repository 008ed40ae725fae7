#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace engine {

// A protected store of a few secrets (session tokens, credentials): one file readable and
// writable by the user alone (0600), written whole through a flushed temporary. Values never
// reach a log; a damaged file reads as empty (and the next write replaces it).
class CredentialStore {
 public:
  explicit CredentialStore(std::filesystem::path file);

  [[nodiscard]] bool Has(const std::string& key) const { return values_.count(key) != 0; }
  [[nodiscard]] std::optional<std::string> Get(const std::string& key) const;
  // Each change writes the file at once; false when it could not be written (memory keeps it).
  bool Set(const std::string& key, const std::string& value);
  bool Delete(const std::string& key);

  [[nodiscard]] const std::filesystem::path& File() const { return file_; }

 private:
  bool Write() const;
  std::filesystem::path file_;
  std::map<std::string, std::string> values_;
};

}  // namespace engine
