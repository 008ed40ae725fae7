#include "platform/engine/CredentialStore.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/AtomicFile.h"

namespace engine {

CredentialStore::CredentialStore(std::filesystem::path file) : file_(std::move(file)) {
  std::ifstream in(file_, std::ios::binary);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  const auto document = nlohmann::json::parse(text.str(), nullptr, false);
  if (!document.is_object()) return;
  for (const auto& [key, value] : document.items()) {
    if (value.is_string()) values_[key] = value.get<std::string>();
  }
}

std::optional<std::string> CredentialStore::Get(const std::string& key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

bool CredentialStore::Set(const std::string& key, const std::string& value) {
  values_[key] = value;
  return Write();
}

bool CredentialStore::Delete(const std::string& key) {
  if (values_.erase(key) == 0) return true;
  return Write();
}

bool CredentialStore::Write() const {
  AtomicWriteOptions options;
  options.mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
  return WriteFileAtomically(file_, nlohmann::json(values_).dump(), options);
}

}  // namespace engine
