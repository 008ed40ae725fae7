/*
 * Loads a JSON object of typed entries into a map at construction and writes the whole map back
 * when Save is called. An entry keeps its type's name beside its value, so a float of 3 comes back
 * as a float and not as an int. Setters change the map alone, and the getters and Save go by the
 * alternative the variant holds.
 */
#include "platform/engine/Preferences.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/engine/AtomicFile.h"
#include "platform/engine/Logger.h"

namespace engine {

Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) {
  // An empty path makes a store in memory: nothing is loaded, and Save returns false.
  if (file_.empty() || !std::filesystem::exists(file_)) return;
  try {
    std::ifstream in(file_);
    const auto j = nlohmann::json::parse(in);
    for (const auto& [key, v] : j.items()) {
      const auto type = v.value("type", std::string());
      if (type == "int") values_[key] = v["value"].get<int>();
      else if (type == "float") values_[key] = v["value"].get<float>();
      else if (type == "string") values_[key] = v["value"].get<std::string>();
    }
  } catch (const std::exception& e) {
    // A damaged file is kept aside rather than overwritten on the next save.
    Logger::LogError(std::string("Preferences file unreadable, starting empty: ") + e.what());
    // The error code overload keeps a failed rename from throwing out of the constructor.
    std::error_code ec;
    std::filesystem::rename(file_, file_.string() + ".damaged", ec);
  }
}

int Preferences::GetInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  // The type is checked first because std::get throws on another alternative.
  return it != values_.end() && std::holds_alternative<int>(it->second) ? std::get<int>(it->second) : fallback;
}

float Preferences::GetFloat(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  return it != values_.end() && std::holds_alternative<float>(it->second) ? std::get<float>(it->second) : fallback;
}

std::string Preferences::GetString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  return it != values_.end() && std::holds_alternative<std::string>(it->second) ? std::get<std::string>(it->second) : fallback;
}

bool Preferences::Save() const {
  if (file_.empty()) return false;
  // Made an object at once, so an empty store is written as {} and not as null.
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [key, v] : values_) {
    if (std::holds_alternative<int>(v)) j[key] = {{"type", "int"}, {"value", std::get<int>(v)}};
    else if (std::holds_alternative<float>(v)) j[key] = {{"type", "float"}, {"value", std::get<float>(v)}};
    else j[key] = {{"type", "string"}, {"value", std::get<std::string>(v)}};
  }
  return WriteFileAtomically(file_, j.dump(2));
}

}  // namespace engine
