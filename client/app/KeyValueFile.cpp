/*
 * Reads the whole file into a sorted map, answers and changes values there, and writes the whole
 * map back on Save. Values stay text in the map and are converted to and from float at each
 * access. Open replaces whatever the map held, so changes not yet saved are lost by it.
 */
#include "client/app/KeyValueFile.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <system_error>

#include "platform/engine/AtomicFile.h"
#include "platform/engine/Logger.h"

namespace client {

namespace fs = std::filesystem;

bool KeyValueFile::Open() {
  entries_.clear();
  std::error_code error;
  if (!fs::exists(path_, error)) {
    if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), error);
    std::ofstream created(path_, std::ios::binary);
    if (!created) {
      engine::Logger::LogError("KeyValueFile: cannot create " + path_.string());
      return false;
    }
    return true;
  }
  if (!fs::is_regular_file(path_, error)) {
    engine::Logger::LogError("KeyValueFile: not a file: " + path_.string());
    return false;
  }
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    engine::Logger::LogError("KeyValueFile: cannot read " + path_.string());
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    // The stream is binary, so the carriage return of a CRLF line has to be removed by hand.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t at = line.find('=');
    // Only the first equals sign separates: "a=b=c" gives key "a" with value "b=c", while "=x" and
    // a line without the sign are skipped. A repeated key keeps its last value.
    if (at == std::string::npos || at == 0) continue;
    entries_[line.substr(0, at)] = line.substr(at + 1);
  }
  return true;
}

bool KeyValueFile::Save() const {
  std::string text;
  for (const auto& [key, value] : entries_) text += key + '=' + value + '\n';
  if (engine::WriteFileAtomically(path_, text)) return true;
  engine::Logger::LogError("KeyValueFile: cannot write " + path_.string());
  return false;
}

float KeyValueFile::GetFloat(const std::string& key, float fallback) const {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return fallback;
  const std::string& text = it->second;
  float value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text, so "0.5x" yields the fallback even though its start
  // parses.
  if (ec != std::errc() || ptr != text.data() + text.size() || text.empty() || !std::isfinite(value)) {
    engine::Logger::LogWarning("KeyValueFile: " + key + " is not a number: " + text);
    return fallback;
  }
  return value;
}

void KeyValueFile::SetFloat(const std::string& key, float value) {
  // Such a key would be split differently, or skipped, when the saved line is read again, so the
  // call changes nothing.
  if (key.empty() || key.find_first_of("=\r\n") != std::string::npos) return;
  char buffer[32];
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec == std::errc()) entries_[key] = std::string(buffer, ptr);
}

}  // namespace client
