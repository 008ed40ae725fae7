#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace engine {

// The key/value preferences store: integers, floats and texts, kept in one JSON file and
// written by Save. A key read with another type than it was written gives the default.
class Preferences {
 public:
  explicit Preferences(std::filesystem::path file = {});

  void SetInt(const std::string& key, int value) { values_[key] = value; }
  void SetFloat(const std::string& key, float value) { values_[key] = value; }
  void SetString(const std::string& key, std::string value) { values_[key] = std::move(value); }
  [[nodiscard]] int GetInt(const std::string& key, int fallback = 0) const;
  [[nodiscard]] float GetFloat(const std::string& key, float fallback = 0) const;
  [[nodiscard]] std::string GetString(const std::string& key, const std::string& fallback = "") const;
  [[nodiscard]] bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
  void DeleteKey(const std::string& key) { values_.erase(key); }
  void DeleteAll() { values_.clear(); }
  // Writes the file (through a temporary, so a crash leaves the old one); false on failure.
  bool Save() const;

 private:
  std::filesystem::path file_;
  std::map<std::string, std::variant<int, float, std::string>> values_;
};

}  // namespace engine
